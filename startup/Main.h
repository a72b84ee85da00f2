#pragma once

namespace vrm {

class fmVRM604;

// The start-up sequence: single instance, program folder, settings, shared connection, main
// window, placement.
void Main();

// The main window, once start-up created it.
fmVRM604* mainForm();

}  // namespace vrm
