#pragma once
// Print servers for the tests of printing: none at all, or the CUPS test server's queue that
// refuses every job (scripts/lib/cups.sh).

#include "TestSupport.h"

#include <QString>
#include <QTemporaryDir>

namespace vrm::test {

// While it lives, libcups of this thread, and so Qt's printing, asks a print server whose
// socket does not exist: the system has no printer, whatever the machine has.
class NoPrintServer {
public:
    NoPrintServer();
    ~NoPrintServer();
    NoPrintServer(const NoPrintServer&) = delete;
    NoPrintServer& operator=(const NoPrintServer&) = delete;

private:
    QTemporaryDir m_dir;
    ScopedEnv m_server;
};

// The queue of the CUPS test server that refuses every job (VRM_TEST_CUPS_REFUSING); empty
// when there is no CUPS test server here.
QString refusingTestPrinter();

}  // namespace vrm::test
