#pragma once
// Printing's failures in the user's words, and what the print system (CUPS) answered. Qt's
// printing hands a job to CUPS as its painter ends and does not look at the answer, so a
// queue that refuses the job would go unnoticed; libcups keeps its last answer per thread,
// and it is read back here. The boxes name the cause; CUPS's own words go to the error log.

#include "platform/base/Failure.h"

#include <QString>

namespace vrm {

// What the print system answered the last request this thread made through libcups.
struct PrintSystemAnswer {
    enum class Kind {
        Accepted,      // the request succeeded
        NoSuchPrinter, // the server has no printer of that name
        Unreachable,   // no print server answers
        NotAccepting,  // the queue takes no jobs (stopped by an administrator)
        NotAllowed,    // the user may not print there
        Refused,       // any other refusal
    };
    Kind kind = Kind::Accepted;
    // The server and libcups's words, for the log: "CUPS /run/cups/cups.sock: Destination
    // "P1" is not accepting jobs."
    QString systemText;
};

PrintSystemAnswer lastPrintSystemAnswer();

// "沒有印表機" (no name) or "沒有印表機「P1」": there is no printer to print on.
Failure noPrinterFailure(const QString& printerName, const QString& systemReason);

// The print system's refusal of a print on the printer, in words that name its cause.
Failure printRefusedFailure(const QString& printerName, const PrintSystemAnswer& answer);

// A print that could not go on for a reason the print system did not give: `cause` in the
// user's words, `systemReason` in Qt's or ours.
Failure printFailure(const QString& cause, const QString& systemReason);

// The printer's name as the texts quote it: 「P1」.
QString quotedPrinter(const QString& printerName);

}  // namespace vrm
