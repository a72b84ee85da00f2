#include "PrintServers.h"

#include <cups/cups.h>

namespace vrm::test {

NoPrintServer::NoPrintServer()
    : m_server("CUPS_SERVER", (m_dir.path() + QStringLiteral("/no-cupsd.sock")).toUtf8()) {
    // libcups keeps the server it read from CUPS_SERVER per thread: it is told again.
    cupsSetServer(qgetenv("CUPS_SERVER").constData());
}

NoPrintServer::~NoPrintServer() {
    // Back to what the environment says once CUPS_SERVER is restored (after this body).
    cupsSetServer(nullptr);
}

QString refusingTestPrinter() { return qEnvironmentVariable("VRM_TEST_CUPS_REFUSING"); }

}  // namespace vrm::test
