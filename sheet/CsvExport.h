#pragma once
// The export lines of a report as a CSV file.

#include <QString>

class QIODevice;

namespace vrm {

class ReportSheet;

// Writes the export: UTF-8 with a byte-order mark (spreadsheets then read it as Unicode), CR LF
// after every line, every line exactly as many fields as the export has columns. A field is
// quoted when it holds a comma (amounts such as 1,234), a quote or a line break, with its
// quotes doubled. A text cell that begins with =, +, -, @, a tab or a carriage return gets a
// leading ' so that a spreadsheet shows it rather than running it as a formula; figures
// (-5, -1,234) are written as they are. A failed write is a Failure.
void writeCsv(QIODevice& out, const ReportSheet& sheet);

// Writes the file whole or not at all: through a temporary file in the same folder, renamed
// over the target when complete, so a failure leaves an earlier file as it was.
void saveCsv(const ReportSheet& sheet, const QString& path);

}  // namespace vrm
