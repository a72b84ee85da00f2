#pragma once

namespace vrm {

// True when any network interface other than loopback is up.
bool networkIsUp();

}  // namespace vrm
