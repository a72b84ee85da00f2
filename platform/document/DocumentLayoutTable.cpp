// Tables: DocAddTable lays rows out at the cursor, one after another down the page column.
// A table wider than the room between the margins is scaled down as a whole (columns, font,
// padding) so that it fits; it is never cut. Where rows do not fit they continue at the top of
// the next column or page, after the header row; a row taller than a whole column is broken
// there into pieces that each fit, so nothing is drawn below the bottom margin.

#include "platform/document/PrintDocument.h"

#include "platform/document/TableStrings.h"
#include "platform/base/Failure.h"

#include <cmath>

namespace vrm {

namespace {

// Width of the ruling of tables, before scaling (half a point).
constexpr int kRuleTwips = 10;

quint32 shadeFlags(std::optional<quint32> shade) {
    return shade ? doc::TableRow::kShaded | (*shade & 0xFFFFFFu) : 0u;
}

// The font, the table's or a smaller one, in which no word of the cell that holds a digit is
// wider than the room: such a word is never broken, so it is drawn smaller instead, as a
// spreadsheet shrinks a figure to fit its column.
quint16 fittingFont(doc::FontCache& fonts, quint16 font, QStringView cell, qreal room) {
    const qreal widest = fonts.widestFigure(font, cell);
    if (widest <= room) return font;
    const int size = fonts.sizeTwips(font);
    int fitting = std::max(1, static_cast<int>(std::floor(size * room / widest)));
    quint16 smaller = fonts.resized(font, fitting);
    while (fitting > 1 && fonts.widestFigure(smaller, cell) > room) smaller = fonts.resized(font, --fitting);
    return smaller;
}

}  // namespace

template <class EachRow>
void PrintDocument::addRows(const QString& format, const TableHeader& header, EachRow&& eachRow,
                            std::optional<quint32> headerShade, std::optional<quint32> bodyShade) {
    if (!m_table || !continues(*m_table, format)) m_table = openTable(format);
    OpenTable& table = *m_table;

    // A new table starts with its header; a table continuing from the previous call does not
    // repeat it. Either way the header comes again where the rows move to a new column or page.
    bool headerDue = table.endY < 0 && !header.isEmpty();
    eachRow(m_model.geometries[table.geometry].columns(),
            [&](const CellViews& cells) { addRow(table, cells, header, headerDue, headerShade, bodyShade); });
    if (headerDue) {  // a new table given a header and no body
        if (flows() && m_curY + headerHeight(table, header) > bottomLimit() && !atColumnTop()) advance();
        placeHeader(table, header, headerShade);
    }

    table.page = m_page;
    table.column = m_column;
    table.endY = m_curY;
    m_curX = band().left;
}

void PrintDocument::DocAddTable(const QString& format, const QString& header, const QString& body,
                                std::optional<quint32> headerShade, std::optional<quint32> bodyShade) {
    beginOutput("DocAddTable");
    addRows(
        format, TableHeader{header, {}},
        [&](int columns, const auto& add) {
            doc::forEachTableRow(body, m_rowSep, [&](QStringView rowText) {
                m_cells.clear();
                doc::forEachTableCell(rowText, m_colSep, columns, [&](int, QStringView cell) { m_cells.push_back(cell); });
                add(m_cells);
            });
        },
        headerShade, bodyShade);
}

void PrintDocument::DocAddTableRow(const QString& format, const QStringList& cells, const QStringList& header,
                                   std::optional<quint32> headerShade, std::optional<quint32> bodyShade) {
    beginOutput("DocAddTableRow");
    addRows(
        format, TableHeader{{}, header},
        [&](int columns, const auto& add) {
            m_cells.clear();
            for (qsizetype c = 0; c < cells.size() && c < columns; ++c) m_cells.emplace_back(cells.at(c));
            add(m_cells);
        },
        headerShade, bodyShade);
}

void PrintDocument::addRow(OpenTable& table, const CellViews& cells, const TableHeader& header, bool& headerDue,
                           std::optional<quint32> headerShade, std::optional<quint32> bodyShade) {
    const doc::TableRow row = storeRow(m_model.geometries[table.geometry], cells, bodyShade);
    const auto need = [&] { return row.height + (headerDue ? headerHeight(table, header) : 0); };
    if (flows() && m_curY + need() > bottomLimit() && !atColumnTop()) {
        advance();
        headerDue = !header.isEmpty();
    }
    if (flows() && m_curY + need() > bottomLimit()) {
        addTallRow(table, row, header, headerDue, headerShade);
        return;
    }
    if (headerDue) placeHeader(table, header, headerShade);
    headerDue = false;
    placeRow(table, row);
}

// Each piece holds as many of the cells' lines as the room below the cursor takes (at least
// one, so the layout always moves on), under the header where it is due; a cell shorter than
// the row has its lines in the first pieces. Pieces are rows of their own, stored anew: the
// row as first stored stays in the text store unused.
void PrintDocument::addTallRow(OpenTable& table, const doc::TableRow& row, const TableHeader& header, bool& headerDue,
                               std::optional<quint32> headerShade) {
    const doc::TableGeometry& g = m_model.geometries[table.geometry];
    // The cells' lines, copied: storing the pieces moves the text store.
    std::vector<QStringList> lines(size_t(g.columns()));
    qsizetype total = 1;
    for (int c = 0; c < g.columns(); ++c) {
        lines[size_t(c)] = m_model.cell(row, c).toString().split(u'\n');
        total = std::max(total, lines[size_t(c)].size());
    }
    for (qsizetype from = 0; from < total;) {
        if (from > 0) {
            advance();
            headerDue = !header.isEmpty();
        }
        const int room = bottomLimit() - m_curY - (headerDue ? headerHeight(table, header) : 0) - 2 * g.padY;
        const qsizetype to = std::min(total, from + std::max<qsizetype>(1, room / std::max(1, g.lineHeight)));
        doc::TableRow piece;
        piece.flags = row.flags;
        piece.cellsAt = static_cast<quint32>(m_model.cellBounds.size());
        qsizetype pieceLines = 1;
        for (int c = 0; c < g.columns(); ++c) {
            const QStringList& cell = lines[size_t(c)];
            if (const quint16 font = m_model.cellFont(row, c, g.font); font != g.font)
                m_model.cellFonts.push_back({piece.cellsAt + quint32(c), font});
            m_model.cellBounds.push_back(storeText({}));
            const qsizetype end = std::min(to, cell.size());
            for (qsizetype l = from; l < end; ++l) {
                if (l > from) storeText(u"\n");
                storeText(cell.at(l));
            }
            pieceLines = std::max(pieceLines, end - from);
        }
        m_model.cellBounds.push_back(storeText({}));
        piece.height = static_cast<qint32>(pieceLines) * g.lineHeight + 2 * g.padY;
        if (headerDue) placeHeader(table, header, headerShade);
        headerDue = false;
        placeRow(table, piece);
        from = to;
    }
}

bool PrintDocument::continues(const OpenTable& table, const QString& format) const {
    return table.page == m_page && table.column == m_column && table.endY == m_curY && table.format == format &&
           table.fontName == m_fontName && table.fontSize == m_fontSize && table.fontBold == m_fontBold &&
           table.align == m_align && table.border == m_tableBorder && table.padX == m_cellPadX &&
           table.padY == m_cellPadY && table.bandWidth == band().width();
}

PrintDocument::OpenTable PrintDocument::openTable(const QString& format) {
    const std::vector<doc::TableColumn> columns = doc::parseTableFormat(format, m_colSep, m_rowSep);
    qint64 total = 0;
    for (const auto& column : columns) total += column.width;
    const Band b = band();
    const double scale = total > b.width() ? double(b.width()) / double(total) : 1.0;

    doc::TableGeometry g;
    g.edges.reserve(columns.size() + 1);
    g.edges.push_back(0);
    qint64 sum = 0;
    for (const auto& column : columns) {
        sum += column.width;
        g.edges.push_back(static_cast<qint32>(std::floor(double(sum) * scale)));  // scaled edges never pass the band
        g.aligns.push_back(column.align);
    }
    g.font = currentFont(scale);
    g.padX = static_cast<qint32>(std::lround(m_cellPadX * scale));
    g.lineHeight = static_cast<qint32>(m_fonts.lineHeight(g.font));
    g.rule = std::max(1, static_cast<int>(std::lround(kRuleTwips * scale)));
    g.border = m_tableBorder;
    g.padY = static_cast<qint32>(std::lround(m_cellPadY * scale));

    OpenTable table;
    table.format = format;
    table.fontName = m_fontName;
    table.fontSize = m_fontSize;
    table.fontBold = m_fontBold;
    table.align = m_align;
    table.border = m_tableBorder;
    table.padX = m_cellPadX;
    table.padY = m_cellPadY;
    table.bandWidth = b.width();
    table.geometry = static_cast<quint32>(m_model.geometries.size());
    table.endY = -1;  // nothing laid out yet
    m_model.geometries.push_back(std::move(g));
    return table;
}

doc::TableRow PrintDocument::storeRow(const doc::TableGeometry& g, const CellViews& cells, std::optional<quint32> shade) {
    doc::TableRow row;
    row.cellsAt = static_cast<quint32>(m_model.cellBounds.size());
    row.flags = shadeFlags(shade);
    qreal textHeight = g.lineHeight;
    std::vector<doc::LineSpan> spans;
    for (int c = 0; c < g.columns(); ++c) {
        // Missing cells are empty; cells beyond the last column are dropped.
        const QStringView cell = size_t(c) < cells.size() ? cells[size_t(c)] : QStringView();
        m_model.cellBounds.push_back(storeText({}));
        const qreal inner = g.edges[c + 1] - g.edges[c] - 2 * g.padX;
        const bool oneLine = !cell.contains(u'\n') &&
                             (m_fonts.surelyFits(g.font, cell.size(), inner) || m_fonts.width(g.font, cell) <= inner);
        if (oneLine) {
            storeText(cell);
            continue;
        }
        const quint16 font = fittingFont(m_fonts, g.font, cell, inner);
        if (font != g.font) {
            m_model.cellFonts.push_back({row.cellsAt + quint32(c), font});
            row.flags |= doc::TableRow::kCellFonts;
        }
        spans.clear();
        m_fonts.wrap(font, cell, inner, inner, spans);
        for (size_t i = 0; i < spans.size(); ++i) {
            if (i > 0) storeText(u"\n");
            storeText(cell.sliced(spans[i].start, spans[i].length));
        }
        textHeight = std::max(textHeight, qreal(spans.size()) * m_fonts.lineHeight(font));
    }
    m_model.cellBounds.push_back(storeText({}));
    row.height = static_cast<qint32>(std::ceil(textHeight)) + 2 * g.padY;
    return row;
}

int PrintDocument::headerHeight(OpenTable& table, const TableHeader& header) {
    if (!table.headerStored || !(table.header == header)) {
        table.header = header;
        table.headerRows.clear();
        const doc::TableGeometry& g = m_model.geometries[table.geometry];
        CellViews cells;
        const auto store = [&] {
            doc::TableRow row = storeRow(g, cells, std::nullopt);
            row.flags |= doc::TableRow::kHeader;
            table.headerRows.push_back(row);
        };
        if (!header.cells.isEmpty()) {
            for (const QString& cell : header.cells) cells.emplace_back(cell);
            store();
        } else {
            doc::forEachTableRow(header.text, m_rowSep, [&](QStringView rowText) {
                cells.clear();
                doc::forEachTableCell(rowText, m_colSep, g.columns(), [&](int, QStringView cell) { cells.push_back(cell); });
                store();
            });
        }
        table.headerStored = true;
    }
    int height = 0;
    for (const auto& row : table.headerRows) height += row.height;
    return height;
}

void PrintDocument::placeHeader(OpenTable& table, const TableHeader& header, std::optional<quint32> shade) {
    headerHeight(table, header);
    for (doc::TableRow row : table.headerRows) {
        row.flags |= shadeFlags(shade);
        placeRow(table, row);
    }
}

void PrintDocument::placeRow(const OpenTable& table, doc::TableRow row) {
    const doc::TableGeometry& g = m_model.geometries[table.geometry];
    const Band b = band();
    const int x = table.align == Align::Centre  ? b.left + (b.width() - g.width()) / 2
                  : table.align == Align::Right ? b.right - g.width()
                                                : b.left;
    row.y = m_curY;
    doc::Page& page = currentPage();
    bool joined = false;
    if (!page.items.empty() && page.items.back().kind == doc::ItemKind::Table) {
        doc::TableSegment& seg = page.segments[page.items.back().index];
        const doc::TableRow& last = page.rows.back();
        if (seg.geometry == table.geometry && seg.x == x && last.y + last.height == row.y) {
            ++seg.rowCount;
            joined = true;
        }
    }
    if (!joined) {
        page.items.push_back({doc::ItemKind::Table, static_cast<quint32>(page.segments.size())});
        page.segments.push_back({table.geometry, x, static_cast<quint32>(page.rows.size()), 1});
    }
    page.rows.push_back(row);
    m_curY += row.height;
}

}  // namespace vrm
