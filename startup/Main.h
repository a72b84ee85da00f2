#pragma once

#include <QString>

namespace vrm {

class fmVRM604;

// The program's start: ends at once when another instance runs, then runs the start-up
// sequence for the executable's own folder and name.
void Main();

// The start-up sequence: program folder, settings, message catalogue, shared connection, main
// window, rights check (or the stop box), placement and showing of the main window.
void StartUpSequence(const QString& programFolder, const QString& exeName);

// The main window, once start-up created it.
fmVRM604* mainForm();

}  // namespace vrm
