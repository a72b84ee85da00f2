#pragma once
// The laid-out document: pages as lists of positioned primitives in twips, from the top-left
// corner of the page. Built once by the layout; the painter only reads it. Texts live in one
// store of the model and primitives refer to them by offset, so a header row repeated on the
// pages of a model is stored once, and a table row costs one small record plus its text.
// A model holds a run of consecutive pages: the layout's working model holds the pages still
// being laid out (the finished ones before them are written out, see PageRecords.h), and a page
// read back is a model of that one page.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vrm::doc {

enum class HAlign : quint8 { Left, Centre, Right };

// A run of text on one line. The box is the text's own extent; `align` is how it was placed.
struct TextRun {
    qint32 x = 0, y = 0, width = 0, height = 0;
    quint32 textAt = 0, textLength = 0;
    quint16 font = 0;
    HAlign align = HAlign::Left;
};

// What the rows of one table share: column edges (relative to the table's left edge, already
// scaled), cell alignment, font and padding. One per table, shared by all its segments.
struct TableGeometry {
    std::vector<qint32> edges;  // column count + 1 edges, edges[0] == 0
    std::vector<HAlign> aligns;
    quint16 font = 0;
    qint32 padX = 0;
    qint32 padY = 0;
    qint32 lineHeight = 0;
    qint32 rule = 0;  // width of the ruling, twips
    int border = 0;   // DocTableBorder code
    int columns() const { return static_cast<int>(aligns.size()); }
    qint32 width() const { return edges.back(); }
};

// A row: its place, and its cells as offsets into the document's text store (the cell texts of
// a row lie one after another; cellsAt indexes `cellBounds`, which holds columns + 1 offsets).
// A wrapped cell holds its lines separated by line feeds.
struct TableRow {
    static constexpr quint32 kShaded = 1u << 24;
    static constexpr quint32 kHeader = 1u << 25;     // a row of the header string
    static constexpr quint32 kCellFonts = 1u << 26;  // a cell of it has a font of its own (CellFont)
    qint32 y = 0, height = 0;
    quint32 cellsAt = 0;
    quint32 flags = 0;  // low 24 bits: shade (red in the low byte) when kShaded is set
    bool shaded() const { return flags & kShaded; }
    quint32 shade() const { return flags & 0xFFFFFFu; }
    bool header() const { return flags & kHeader; }
    bool cellFonts() const { return flags & kCellFonts; }
};

// A cell drawn in a font of its own rather than its table's: a figure too wide for its column,
// drawn smaller so that it fits. Few cells have one, so they are kept apart from the rows.
struct CellFont {
    quint32 cell = 0;  // the cell's index in cellBounds (its row's cellsAt + its column)
    quint16 font = 0;
};

// Consecutive rows of one table on one page column.
struct TableSegment {
    quint32 geometry = 0;
    qint32 x = 0;  // left edge of the table on the page
    quint32 firstRow = 0, rowCount = 0;
};

struct PictureItem {
    QRect rect;
    quint32 image = 0;
};

enum class ItemKind : quint8 { Text, Table, Picture };

// Paint order of the page: overlays come after the body and so are painted on top of it.
struct PageItem {
    ItemKind kind;
    quint32 index;
};

struct Page {
    std::vector<PageItem> items;
    std::vector<TextRun> texts;
    std::vector<TableRow> rows;
    std::vector<TableSegment> segments;
    std::vector<PictureItem> pictures;
};

struct DocumentModel {
    QSize pageSize;  // twips, of every page of the document
    int firstPage = 1;        // the number of pages.front(); the pages before it are held elsewhere
    std::vector<Page> pages;  // consecutive pages from firstPage on
    QString text;                      // every text of the document, one after another
    std::vector<quint32> cellBounds;   // see TableRow
    std::vector<CellFont> cellFonts;   // by cell, ascending
    std::vector<TableGeometry> geometries;
    std::vector<QImage> images;

    // The pages of the document up to the last one held here.
    int pageCount() const { return firstPage - 1 + static_cast<int>(pages.size()); }
    bool holds(int number) const { return number >= firstPage && number <= pageCount(); }
    Page& page(int number) { return pages[size_t(number - firstPage)]; }
    const Page& page(int number) const { return pages[size_t(number - firstPage)]; }
    // The bytes of the stores that grow with the rows (texts and cell bounds), an estimate of
    // what the model holds.
    quint64 storeBytes() const { return quint64(text.size()) * 2 + cellBounds.size() * sizeof(quint32); }

    QStringView slice(quint32 at, quint32 length) const { return QStringView(text).sliced(at, length); }
    // The text of cell `column` of a row.
    QStringView cell(const TableRow& row, int column) const {
        const quint32 from = cellBounds[row.cellsAt + column];
        return slice(from, cellBounds[row.cellsAt + column + 1] - from);
    }
    // The font cell `column` of a row is drawn in.
    quint16 cellFont(const TableRow& row, int column, quint16 tableFont) const {
        if (!row.cellFonts()) return tableFont;
        const quint32 cell = row.cellsAt + quint32(column);
        const auto it = std::lower_bound(cellFonts.begin(), cellFonts.end(), cell,
                                         [](const CellFont& f, quint32 c) { return f.cell < c; });
        return it != cellFonts.end() && it->cell == cell ? it->font : tableFont;
    }
    void clear() {
        firstPage = 1;
        pages.clear();
        text.clear();
        cellBounds.clear();
        cellFonts.clear();
        geometries.clear();
        images.clear();
    }
};

}  // namespace vrm::doc
