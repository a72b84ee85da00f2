#pragma once
// Whether the print server answers. Qt's printing asks the print server (CUPS) through libcups
// without any time limit, and a server that takes the connection and then says nothing holds
// the program for minutes before it reads as "no such printer". So the server is asked once,
// within a bound, before a printer is touched.

#include <chrono>
#include <functional>

namespace vrm {

// Asks the print server libcups would use (CUPS_SERVER, the user's or the system's client.conf,
// else the local server's socket) for its default printer. Returns once it answers, whatever the
// answer; a server that cannot be reached or does not answer within `bound` is a Failure that
// names it ("列印伺服器 host:port 沒有回應"). `stopRequested` is asked a few times a second: when
// it says yes the wait ends at once with a Failure that says so.
void requireAnsweringPrintServer(std::chrono::milliseconds bound, const std::function<bool()>& stopRequested = {});

}  // namespace vrm
