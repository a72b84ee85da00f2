// Settings, the document's life (begin, pages, end, overlays), flowing from column to column
// and page to page, pictures, and reading placed primitives back.

#include "platform/document/PrintDocument.h"

#include "platform/base/Failure.h"

#include <limits>

namespace vrm {

namespace {

[[noreturn]] void misuse(const QString& text) { throw Failure(ErrCode::InvalidCall, text); }

QSize paperSize(int orientation) {
    return orientation == 1 ? QSize(kA4HeightTwips, kA4WidthTwips) : QSize(kA4WidthTwips, kA4HeightTwips);
}

void requireNonNegative(int twips, const char* setting) {
    if (twips < 0) misuse(QStringLiteral("%1: a negative length (%2)").arg(QLatin1String(setting)).arg(twips));
}

}  // namespace

PrintDocument::PrintDocument() {
    m_curX = m_marginLeft;
    m_curY = m_marginTop;
}
PrintDocument::~PrintDocument() = default;

// --- Life of the document --------------------------------------------------------------------

void PrintDocument::DocBegin() {
    m_model.clear();
    m_pageSize = paperSize(m_orientation);
    m_model.pageSize = m_pageSize;
    m_state = State::Building;
    m_overlay.reset();
    m_table.reset();
    m_page = 1;
    m_column = 1;
    m_curY = m_marginTop;
    m_curX = band().left;
}

void PrintDocument::DocEnd() {
    if (m_state != State::Building) misuse(QStringLiteral("DocEnd without DocBegin"));
    if (m_overlay) DocOverlayEnd();
    m_table.reset();
    m_state = State::Finished;
    if (m_onEndDoc) m_onEndDoc(*this);
}

void PrintDocument::DocNewPage() {
    requireOutput("DocNewPage");
    if (m_overlay) misuse(QStringLiteral("DocNewPage while page %1 is reopened").arg(m_overlay->page));
    m_table.reset();
    ++m_page;
    m_column = 1;
    m_curY = m_marginTop;
    m_curX = band().left;
}

void PrintDocument::DocOverlayBegin(int page) {
    if (m_state == State::Idle) misuse(QStringLiteral("DocOverlayBegin without DocBegin"));
    if (m_overlay) misuse(QStringLiteral("DocOverlayBegin while page %1 is reopened").arg(m_overlay->page));
    requirePage(page, "DocOverlayBegin");
    m_overlay = Overlay{m_page, m_column, m_curX, m_curY};
    m_table.reset();
    m_page = page;
}

void PrintDocument::DocOverlayEnd() {
    if (!m_overlay) misuse(QStringLiteral("DocOverlayEnd without DocOverlayBegin"));
    m_page = m_overlay->page;
    m_column = m_overlay->column;
    m_curX = m_overlay->curX;
    m_curY = m_overlay->curY;
    m_overlay.reset();
    m_table.reset();
}

void PrintDocument::setEndDocHandler(std::function<void(PrintDocument&)> handler) { m_onEndDoc = std::move(handler); }

void PrintDocument::requireOutput(const char* operation) const {
    if (m_state == State::Idle) misuse(QStringLiteral("%1 without DocBegin").arg(QLatin1String(operation)));
    if (m_state == State::Finished && !m_overlay)
        misuse(QStringLiteral("%1 after DocEnd outside an overlay").arg(QLatin1String(operation)));
}

void PrintDocument::requirePage(int page, const char* operation) const {
    if (page < 1 || page > DocPageCount())
        misuse(QStringLiteral("%1: page %2 does not exist (the document has %3)")
                   .arg(QLatin1String(operation))
                   .arg(page)
                   .arg(DocPageCount()));
}

doc::Page& PrintDocument::currentPage() {
    while (m_model.pages.size() < static_cast<size_t>(m_page)) m_model.pages.emplace_back();
    return m_model.pages[m_page - 1];
}

// --- Flow ------------------------------------------------------------------------------------

PrintDocument::Band PrintDocument::band() const {
    const int left = m_marginLeft;
    const int right = m_pageSize.width() - m_marginRight;
    if (m_overlay || m_columns <= 1) return {left, std::max(left, right)};
    const int width = std::max(0, (right - left - m_columnSpacing * (m_columns - 1)) / m_columns);
    const int colLeft = left + (m_column - 1) * (width + m_columnSpacing);
    return {colLeft, colLeft + width};
}

int PrintDocument::bottomLimit() const { return m_pageSize.height() - m_marginBottom; }

bool PrintDocument::atColumnTop() const { return m_curY <= m_marginTop; }

void PrintDocument::advance() {
    if (m_column < m_columns) {
        ++m_column;
    } else {
        ++m_page;
        m_column = 1;
    }
    m_curY = m_marginTop;
    m_curX = band().left;
}

// --- Shared pieces of the layout -------------------------------------------------------------

quint16 PrintDocument::currentFont(double scale) {
    return m_fonts.id(m_fontName, qRound(m_fontSize * 20.0 * scale), m_fontBold);
}

quint32 PrintDocument::storeText(QStringView text) {
    const qsizetype at = m_model.text.size();
    if (at + text.size() > qsizetype(std::numeric_limits<quint32>::max()))
        throw Failure(ErrCode::OutOfMemory, QStringLiteral("The document holds too much text"));
    m_model.text.append(text);
    return static_cast<quint32>(at);
}

doc::HAlign PrintDocument::hAlign() const {
    switch (m_align % 3) {
    case 1: return doc::HAlign::Centre;
    case 2: return doc::HAlign::Right;
    default: return doc::HAlign::Left;
    }
}

void PrintDocument::addText(QStringView text, quint16 font, qint32 x, qint32 y, qint32 width, doc::HAlign align) {
    doc::Page& page = currentPage();
    doc::TextRun run;
    run.x = x;
    run.y = y;
    run.width = width;
    run.height = static_cast<qint32>(m_fonts.lineHeight(font));
    run.textAt = storeText(text);
    run.textLength = static_cast<quint32>(text.size());
    run.font = font;
    run.align = align;
    page.items.push_back({doc::ItemKind::Text, static_cast<quint32>(page.texts.size())});
    page.texts.push_back(run);
}

// --- Pictures --------------------------------------------------------------------------------

void PrintDocument::DocPicture(const QImage& picture, int x1, int y1, int x2, int y2) {
    requireOutput("DocPicture");
    if (picture.isNull()) return;
    quint32 index = 0;
    for (; index < m_model.images.size(); ++index)
        if (m_model.images[index].cacheKey() == picture.cacheKey()) break;
    if (index == m_model.images.size()) m_model.images.push_back(picture);
    doc::Page& page = currentPage();
    page.items.push_back({doc::ItemKind::Picture, static_cast<quint32>(page.pictures.size())});
    page.pictures.push_back({QRect(QPoint(x1, y1), QPoint(x2, y2)).normalized(), index});
}

// --- Settings --------------------------------------------------------------------------------

void PrintDocument::setDocFontSize(double points) {
    if (!(points > 0 && points <= 1000)) misuse(QStringLiteral("DocFontSize: %1 points").arg(points));
    m_fontSize = points;
}

void PrintDocument::setDocAlign(int code) {
    if (code < 0 || code > 8) misuse(QStringLiteral("DocAlign: no alignment code %1").arg(code));
    m_align = code;
}

void PrintDocument::setDocOrientation(int orientation) {
    if (orientation != 0 && orientation != 1) misuse(QStringLiteral("DocOrientation: %1").arg(orientation));
    m_orientation = orientation;
}

int PrintDocument::DocPageHeight() const { return paperSize(m_orientation).height(); }
int PrintDocument::DocPageWidth() const { return paperSize(m_orientation).width(); }

void PrintDocument::setDocMarginLeft(int twips) {
    requireNonNegative(twips, "DocMarginLeft");
    m_marginLeft = twips;
}
void PrintDocument::setDocMarginTop(int twips) {
    requireNonNegative(twips, "DocMarginTop");
    m_marginTop = twips;
}
void PrintDocument::setDocMarginRight(int twips) {
    requireNonNegative(twips, "DocMarginRight");
    m_marginRight = twips;
}
void PrintDocument::setDocMarginBottom(int twips) {
    requireNonNegative(twips, "DocMarginBottom");
    m_marginBottom = twips;
}

void PrintDocument::setDocColumns(int columns) {
    if (columns < 1 || columns > 100) misuse(QStringLiteral("DocColumns: %1").arg(columns));
    m_columns = columns;
    m_column = std::min(m_column, m_columns);
    m_table.reset();
}

void PrintDocument::setDocColumn(int column) {
    if (column < 1 || column > m_columns)
        misuse(QStringLiteral("DocColumn: column %1 of %2").arg(column).arg(m_columns));
    m_column = column;
    m_table.reset();
    m_curY = m_marginTop;
    m_curX = band().left;
}

void PrintDocument::setDocColumnSpacing(int twips) {
    requireNonNegative(twips, "DocColumnSpacing");
    m_columnSpacing = twips;
}

QString PrintDocument::DocTableSep() const {
    QString separators(m_colSep);
    separators.append(m_rowSep);
    return separators;
}

void PrintDocument::setDocTableSep(const QString& separators) {
    if (separators.size() != 2 || separators[0] == separators[1])
        misuse(QStringLiteral("DocTableSep: \"%1\" is not two different characters").arg(separators));
    m_colSep = separators[0];
    m_rowSep = separators[1];
}

void PrintDocument::setDocTableBorder(int code) {
    if (code < 0 || code > 7) misuse(QStringLiteral("DocTableBorder: no border code %1").arg(code));
    m_tableBorder = code;
}

void PrintDocument::setDocCellPaddingX(int twips) {
    requireNonNegative(twips, "DocCellPaddingX");
    m_cellPadX = twips;
}

void PrintDocument::setDocCellPaddingY(int twips) {
    requireNonNegative(twips, "DocCellPaddingY");
    m_cellPadY = twips;
}

// --- Reading the document --------------------------------------------------------------------

int PrintDocument::DocPageCount() const { return static_cast<int>(m_model.pages.size()); }

QSize PrintDocument::pageSizeTwips() const { return m_state == State::Idle ? paperSize(m_orientation) : m_pageSize; }

QList<PlacedText> PrintDocument::pageTexts(int page) const {
    requirePage(page, "pageTexts");
    QList<PlacedText> out;
    for (const doc::TextRun& run : m_model.pages[page - 1].texts) {
        PlacedText t;
        t.text = m_model.slice(run.textAt, run.textLength).toString();
        t.box = QRect(run.x, run.y, run.width, run.height);
        t.align = static_cast<int>(run.align);
        t.family = m_fonts.family(run.font);
        t.points = m_fonts.sizeTwips(run.font) / 20.0;
        t.bold = m_fonts.bold(run.font);
        out.push_back(std::move(t));
    }
    return out;
}

QList<PlacedRow> PrintDocument::pageRows(int page) const {
    requirePage(page, "pageRows");
    const doc::Page& p = m_model.pages[page - 1];
    QList<PlacedRow> out;
    for (const doc::TableSegment& seg : p.segments) {
        const doc::TableGeometry& g = m_model.geometries[seg.geometry];
        for (quint32 i = 0; i < seg.rowCount; ++i) {
            const doc::TableRow& row = p.rows[seg.firstRow + i];
            PlacedRow r;
            r.box = QRect(seg.x, row.y, g.width(), row.height);
            for (int c = 0; c < g.columns(); ++c) {
                r.cells.push_back(m_model.cell(row, c).toString());
                r.cellBoxes.push_back(QRect(seg.x + g.edges[c], row.y, g.edges[c + 1] - g.edges[c], row.height));
                r.cellPoints.push_back(m_fonts.sizeTwips(m_model.cellFont(row, c, g.font)) / 20.0);
            }
            if (row.shaded()) r.shade = row.shade();
            r.header = row.header();
            r.family = m_fonts.family(g.font);
            r.points = m_fonts.sizeTwips(g.font) / 20.0;
            r.bold = m_fonts.bold(g.font);
            out.push_back(std::move(r));
        }
    }
    return out;
}

QList<QRect> PrintDocument::pagePictures(int page) const {
    requirePage(page, "pagePictures");
    QList<QRect> out;
    for (const doc::PictureItem& pic : m_model.pages[page - 1].pictures) out.push_back(pic.rect);
    return out;
}

}  // namespace vrm
