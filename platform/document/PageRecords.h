#pragma once
// Pages as self-contained records: a page copied out of a model with the texts, cell bounds,
// cell fonts and table geometries it refers to and nothing else, written to bytes and read
// back. The layout writes its finished pages out this way, so the memory it holds stays that
// of the pages still being laid out, however long the document.

#include "platform/document/DocumentModel.h"

#include "platform/base/SpillFile.h"

#include <QByteArray>
#include <QByteArrayView>

#include <unordered_map>
#include <vector>

namespace vrm::doc {

// Copies pages, table rows and geometries of one model into another, each row's cells and each
// geometry once however often they are placed (a header row repeated in two page columns).
class PageCopier {
public:
    PageCopier(const DocumentModel& from, DocumentModel& into) : m_from(from), m_into(into) {}

    // The index in `into` of a geometry of `from`.
    quint32 geometry(quint32 index);
    // A row of a table of `columns` columns, its cells in `into`.
    TableRow row(const TableRow& row, int columns);
    // A page, everything it refers to in `into` (pictures keep their image indices).
    Page page(const Page& page);

private:
    const DocumentModel& m_from;
    DocumentModel& m_into;
    std::unordered_map<quint32, quint32> m_geometries;  // index in `from` -> in `into`
    std::unordered_map<quint32, quint32> m_cells;       // cellsAt in `from` -> in `into`
};

// A model of one page (as PageCopier makes it) as bytes, and back. The bytes are read by the
// same program that wrote them; the page size and images are the document's and not written.
QByteArray encodePage(const DocumentModel& onePage);
DocumentModel decodePage(QByteArrayView bytes, int number);

// The finished pages of a document written out to a temporary file, by number.
class SpilledPages {
public:
    // Writes the model's one page as the record of its number: the next page, or anew one
    // written before (an overlay reopened it).
    void put(const DocumentModel& onePage);
    bool has(int number) const { return number >= 1 && size_t(number) <= m_places.size(); }
    int count() const { return static_cast<int>(m_places.size()); }
    // A model of that page alone.
    DocumentModel get(int number) const;
    void clear();

private:
    struct Place {
        quint64 offset;
        qsizetype size;
    };
    SpillFile m_file;
    std::vector<Place> m_places;  // by page number - 1
};

}  // namespace vrm::doc
