#pragma once
// An outline (the bookmarks a PDF reader lists beside the pages) added to a finished PDF file,
// through qpdf: Qt's PDF writer makes none.

#include <QString>

#include <vector>

class QIODevice;

namespace vrm {

struct PdfOutlineEntry {
    QString title;
    int page = 1;  // 1-based, in the PDF
};

// Writes the PDF file `source` to `target` with an outline of the entries in their order, each
// opening its page at the top: the file's bytes as they are, then an incremental update that
// adds the outline. Nothing of the pages is parsed, inflated or deflated, so the pass costs
// little more than copying the bytes. Entries on pages the file does not have are left out.
// Throws Failure when the file cannot be read.
void writeWithOutline(const QString& source, QIODevice& target, const std::vector<PdfOutlineEntry>& entries);

}  // namespace vrm
