#pragma once
// Printing a print document on a printer (or on a printer set to PDF output): A4 in the
// document's orientation, full-page coordinates, one printed page per document page.

class QPrinter;

namespace vrm {

class PrintDocument;

// Prints pages firstPage to lastPage (1-based, inclusive; lastPage 0 means the last page) on
// the printer. A document without pages prints nothing. Throws Failure when the range is
// outside the document, and a Failure in the user's words (platform/print/PrintFailures.h) when
// there is no printer, the printer cannot start or finish, or the print system refuses the job.
void DocPrint(const PrintDocument& document, QPrinter& printer, int firstPage = 1, int lastPage = 0);

}  // namespace vrm
