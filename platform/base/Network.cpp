/*
 * Reports whether any non-loopback interface is up by walking the system's interface list, which
 * it always frees.
 */
#include "platform/base/Network.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace vrm {

bool networkIsUp() {
    ifaddrs* list = nullptr;
    // A failed query counts as no network, and there is no list to free.
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (const ifaddrs* a = list; a && !up; a = a->ifa_next)
        up = (a->ifa_flags & IFF_UP) && !(a->ifa_flags & IFF_LOOPBACK);
    freeifaddrs(list);
    return up;
}

}  // namespace vrm
