// Settings, the document's life (begin, pages, end, overlays), flowing from column to column
// and page to page, pictures, and reading placed primitives back.

#include "platform/document/PrintDocument.h"

#include "platform/base/Failure.h"

#include <limits>

namespace vrm {

namespace {

// Every rejected call to a public operation ends here, so callers see one error code (InvalidCall)
// with a message naming the operation.
[[noreturn]] void misuse(const QString& text) { throw Failure(ErrCode::InvalidCall, text); }

// Orientation 1 swaps the A4 sides (16838 wide, 11906 high); any other value gives portrait,
// though setDocOrientation admits only 0 and 1.
QSize paperSize(int orientation) {
    return orientation == 1 ? QSize(kA4HeightTwips, kA4WidthTwips) : QSize(kA4WidthTwips, kA4HeightTwips);
}

// Zero passes; -5 for DocMarginLeft throws with "DocMarginLeft: a negative length (-5)".
void requireNonNegative(int twips, const char* setting) {
    if (twips < 0) misuse(QStringLiteral("%1: a negative length (%2)").arg(QLatin1String(setting)).arg(twips));
}

// Pages read lately kept ready: the preview paints its page again and again.
constexpr size_t kReadPagesKept = 4;

}  // namespace

// A document built this way owns its font cache; the private constructor lets a stamper share one,
// so font ids it lays out stay readable through this document's m_fonts.
PrintDocument::PrintDocument() : PrintDocument(std::make_shared<doc::FontCache>()) {}

// The cursor starts at the top-left margin corner even before DocBegin.
PrintDocument::PrintDocument(std::shared_ptr<doc::FontCache> fonts) : m_fontCache(std::move(fonts)) {
    m_curX = m_marginLeft;
    m_curY = m_marginTop;
}
PrintDocument::~PrintDocument() = default;

// --- Life of the document --------------------------------------------------------------------

void PrintDocument::DocBegin() {
    // Everything from a previous document goes: held and written-out pages, a parked model, cached
    // read pages, and the page stamp with its settings.
    m_model.clear();
    m_spilled.clear();
    m_parked.reset();
    m_readPages.clear();
    m_pageStamp = {};
    m_stampSettings.reset();
    // The page size is fixed here; a later setDocOrientation changes DocPageHeight/DocPageWidth
    // but not this document's pages until the next DocBegin.
    m_pageSize = paperSize(m_orientation);
    m_model.pageSize = m_pageSize;
    m_state = State::Building;
    m_overlay.reset();
    m_table.reset();
    m_page = 1;
    m_column = 1;
    m_curY = m_marginTop;
    // band() reads m_pageSize and m_column, so it comes after both are set; column 1's left edge
    // is always the left margin.
    m_curX = band().left;
}

void PrintDocument::DocEnd() {
    // Only a building document may end, so a second DocEnd throws.
    if (m_state != State::Building) misuse(QStringLiteral("DocEnd without DocBegin"));
    // An open overlay is closed first, so the handler starts from the restored cursor and working
    // model.
    if (m_overlay) DocOverlayEnd();
    m_table.reset();
    m_state = State::Finished;
    // The state is already Finished here, so the handler can write only inside overlays
    // (requireOutput).
    if (m_onEndDoc) m_onEndDoc(*this);
}

void PrintDocument::DocNewPage() {
    // beginOutput runs before m_page moves, so a spill writes out the pages before the page being
    // left, not that page itself.
    beginOutput("DocNewPage");
    if (m_overlay) misuse(QStringLiteral("DocNewPage while page %1 is reopened").arg(m_overlay->page));
    // Dropping the open table makes the next DocAddTable start a new table on the new page.
    m_table.reset();
    // The new page is not created here; currentPage adds it once output reaches it.
    ++m_page;
    m_column = 1;
    m_curY = m_marginTop;
    m_curX = band().left;
}

void PrintDocument::DocOverlayBegin(int page) {
    if (m_state == State::Idle) misuse(QStringLiteral("DocOverlayBegin without DocBegin"));
    if (m_overlay) misuse(QStringLiteral("DocOverlayBegin while page %1 is reopened").arg(m_overlay->page));
    requirePage(page, "DocOverlayBegin");
    // The flow position is saved whole so DocOverlayEnd can put the cursor back.
    m_overlay = Overlay{m_page, m_column, m_curX, m_curY};
    m_table.reset();
    // Cached read pages may hold the page about to change, or a stamped copy of it.
    m_readPages.clear();
    // A page not held in memory was written out: its one-page record becomes m_model and the
    // working model is parked, which DocPageCount then counts from.
    if (!m_model.holds(page)) {
        // A page written out: its record is reopened in the place of the working model.
        if (!m_spilled.has(page)) misuse(QStringLiteral("DocOverlayBegin: page %1 is not held here").arg(page));
        doc::DocumentModel reopened = m_spilled.get(page);
        reopened.pageSize = m_model.pageSize;
        // The reopened page takes the working image list, so picture indices on it and any
        // pictures added in the overlay keep pointing into one list.
        reopened.images = m_model.images;
        m_parked = std::make_unique<doc::DocumentModel>(std::move(m_model));
        m_model = std::move(reopened);
    }
    m_page = page;
}

void PrintDocument::DocOverlayEnd() {
    if (!m_overlay) misuse(QStringLiteral("DocOverlayEnd without DocOverlayBegin"));
    if (m_parked) {  // the reopened page is written anew
        m_spilled.put(m_model);
        // The image list goes back to the working model, with any pictures the overlay appended,
        // so later picture indices stay valid.
        m_parked->images = std::move(m_model.images);
        m_model = std::move(*m_parked);
        m_parked.reset();
        m_readPages.clear();
    }
    m_page = m_overlay->page;
    m_column = m_overlay->column;
    m_curX = m_overlay->curX;
    m_curY = m_overlay->curY;
    m_overlay.reset();
    m_table.reset();
}

void PrintDocument::setEndDocHandler(std::function<void(PrintDocument&)> handler) { m_onEndDoc = std::move(handler); }

void PrintDocument::setPageStamp(PageStamp stamp) {
    m_pageStamp = std::move(stamp);
    // The snapshot is a separate document sharing the font cache; setting changes after this call
    // do not reach the stamp.
    m_stampSettings.reset(new PrintDocument(m_fontCache));
    m_stampSettings->copySettings(*this);
    // Pages already read may carry an older stamp, or none.
    m_readPages.clear();
}

// Only the cursor, page, column, layout, font, table and preview settings are copied; the model,
// state, overlay, open table, stamp and end handler stay as they are.
void PrintDocument::copySettings(const PrintDocument& from) {
    m_page = from.m_page;
    m_curX = from.m_curX;
    m_curY = from.m_curY;
    m_orientation = from.m_orientation;
    m_pageSize = from.m_pageSize;
    m_marginLeft = from.m_marginLeft;
    m_marginTop = from.m_marginTop;
    m_marginRight = from.m_marginRight;
    m_marginBottom = from.m_marginBottom;
    m_fontName = from.m_fontName;
    m_fontSize = from.m_fontSize;
    m_fontBold = from.m_fontBold;
    m_align = from.m_align;
    m_columns = from.m_columns;
    m_column = from.m_column;
    m_columnSpacing = from.m_columnSpacing;
    m_colSep = from.m_colSep;
    m_rowSep = from.m_rowSep;
    m_tableBorder = from.m_tableBorder;
    m_cellPadX = from.m_cellPadX;
    m_cellPadY = from.m_cellPadY;
    m_previewPage = from.m_previewPage;
    m_zoom = from.m_zoom;
    m_zoomMode = from.m_zoomMode;
}

void PrintDocument::requireOutput(const char* operation) const {
    if (m_state == State::Idle) misuse(QStringLiteral("%1 without DocBegin").arg(QLatin1String(operation)));
    // After DocEnd, output is allowed only on a reopened page.
    if (m_state == State::Finished && !m_overlay)
        misuse(QStringLiteral("%1 after DocEnd outside an overlay").arg(QLatin1String(operation)));
}

void PrintDocument::requirePage(int page, const char* operation) const {
    // The bound is DocPageCount, which counts the working model even while a written-out page is
    // reopened.
    if (page < 1 || page > DocPageCount())
        misuse(QStringLiteral("%1: page %2 does not exist (the document has %3)")
                   .arg(QLatin1String(operation))
                   .arg(page)
                   .arg(DocPageCount()));
}

doc::Page& PrintDocument::currentPage() {
    while (m_model.pageCount() < m_page) m_model.pages.emplace_back();
    return m_model.page(m_page);
}

// --- Pages out of memory ---------------------------------------------------------------------

void PrintDocument::beginOutput(const char* operation) {
    requireOutput(operation);
    // Writing out happens only while building and flowing, when at least one held page lies before
    // the current one and the stores have reached m_spillBytes. With a limit of 0, every such
    // operation writes pages out.
    if (m_state == State::Building && flows() && m_model.firstPage < m_page && m_model.firstPage <= m_model.pageCount() &&
        m_model.storeBytes() >= m_spillBytes)
        spillFinishedPages();
}

// Output only moves forward: the pages before the current one get nothing more but overlays.
// They are written out; the working model keeps the pages from the current one on, and what
// the open table refers to (its geometry, its stored header rows), copied so that the texts
// of the pages written out go.
void PrintDocument::spillFinishedPages() {
    // m_page may not exist yet. With pages 1–5 held and m_page 5, pages 1–4 go out one record each
    // and page 5 stays. With m_page 7, all five go out and the kept model starts empty at page 6.
    const int last = std::min(m_page - 1, m_model.pageCount());
    for (int n = m_model.firstPage; n <= last; ++n) {
        doc::DocumentModel one;
        one.firstPage = n;
        // Each record gets its own copier, so it holds only the text and geometry its page refers
        // to.
        doc::PageCopier copier(m_model, one);
        one.pages.push_back(copier.page(m_model.page(n)));
        m_spilled.put(one);
    }
    doc::DocumentModel kept;
    kept.pageSize = m_model.pageSize;
    kept.firstPage = last + 1;
    doc::PageCopier copier(m_model, kept);
    for (int n = last + 1; n <= m_model.pageCount(); ++n) kept.pages.push_back(copier.page(m_model.page(n)));
    if (m_table) {
        // The column count is read through the old index before the copier remaps the geometry
        // into the kept model.
        const int columns = m_model.geometries[m_table->geometry].columns();
        m_table->geometry = copier.geometry(m_table->geometry);
        for (doc::TableRow& row : m_table->headerRows) row = copier.row(row, columns);
    }
    // Images move whole rather than per page, so picture indices of kept pages stay valid.
    // Written-out records carry none, and copyOfPage supplies them from the working model.
    kept.images = std::move(m_model.images);
    m_model = std::move(kept);
    // Cached views may point into the model just replaced.
    m_readPages.clear();
}

doc::DocumentModel PrintDocument::copyOfPage(int page) const {
    // During an overlay of a written-out page, m_model holds that page and the parked model holds
    // the rest; otherwise both names refer to the working model.
    const doc::DocumentModel& working = m_parked ? *m_parked : m_model;
    doc::DocumentModel one;
    if (m_model.holds(page) || working.holds(page)) {
        const doc::DocumentModel& from = m_model.holds(page) ? m_model : working;
        one.firstPage = page;
        doc::PageCopier copier(from, one);
        one.pages.push_back(copier.page(from.page(page)));
    } else {
        one = m_spilled.get(page);
    }
    // Page size and images always come from the working model, since written-out records carry
    // neither.
    one.pageSize = working.pageSize;
    one.images = working.images;
    return one;
}

PrintDocument::PageView PrintDocument::readPage(int page, const char* operation) const {
    requirePage(page, operation);
    const bool finished = m_state == State::Finished;
    // A stamp applies only outside overlays and to finished pages: all pages once the document is
    // finished, or those before the current page while it is being written.
    const bool stamped = m_pageStamp && !m_overlay && (finished || page < m_page);
    // Unstamped held pages are read in place, with nothing to keep alive.
    if (!stamped && m_model.holds(page)) return {&m_model, &m_model.page(page), {}};
    for (const auto& [number, model] : m_readPages)
        if (number == page) return {model.get(), &model->page(page), model};

    std::shared_ptr<const doc::DocumentModel> model;
    if (stamped) {
        // The stamper starts from the settings snapshot and a copy of the page, in the Finished
        // state, so the stamp's own output must run inside DocOverlayBegin/DocOverlayEnd.
        PrintDocument stamper(m_fontCache);
        stamper.copySettings(*m_stampSettings);
        stamper.m_model = copyOfPage(page);
        stamper.m_state = State::Finished;
        // While building, the page count is passed as 0 because it is not known yet.
        m_pageStamp(stamper, page, finished ? DocPageCount() : 0);
        model = std::make_shared<const doc::DocumentModel>(std::move(stamper.m_model));
    } else {
        model = std::make_shared<const doc::DocumentModel>(copyOfPage(page));
    }
    // At most kReadPagesKept (4) models are cached; a fifth read evicts the oldest. The returned
    // `keep` still holds an evicted model alive for its caller.
    if (m_readPages.size() >= kReadPagesKept) m_readPages.erase(m_readPages.begin());
    m_readPages.emplace_back(page, model);
    return {model.get(), &model->page(page), model};
}

// --- Flow ------------------------------------------------------------------------------------

PrintDocument::Band PrintDocument::band() const {
    const int left = m_marginLeft;
    const int right = m_pageSize.width() - m_marginRight;
    if (m_overlay || m_columns <= 1) return {left, std::max(left, right)};
    // Portrait, margins 720, two columns, spacing 360: width (11186 - 720 - 360) / 2 = 5053, so
    // column 2 spans 6133 to 11186. Overlays ignore columns and use the margins, with max keeping
    // the width non-negative.
    const int width = std::max(0, (right - left - m_columnSpacing * (m_columns - 1)) / m_columns);
    const int colLeft = left + (m_column - 1) * (width + m_columnSpacing);
    return {colLeft, colLeft + width};
}

int PrintDocument::bottomLimit() const { return m_pageSize.height() - m_marginBottom; }

// The top margin is the only top a column has, so a cursor at or above it counts as the top.
bool PrintDocument::atColumnTop() const { return m_curY <= m_marginTop; }

// Columns fill left to right before the page changes, and the cursor goes to the top of the new
// band.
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
    // Sizes go to the cache in twentieths of a point: 10 points at scale 0.8 gives qRound(160) =
    // 160.
    return m_fonts.id(m_fontName, qRound(m_fontSize * 20.0 * scale), m_fontBold);
}

quint32 PrintDocument::storeText(QStringView text) {
    // Texts live in one store per model, addressed by a 32-bit offset; growth past that range
    // throws OutOfMemory rather than wrapping.
    const qsizetype at = m_model.text.size();
    if (at + text.size() > qsizetype(std::numeric_limits<quint32>::max()))
        throw Failure(ErrCode::OutOfMemory, QStringLiteral("The document holds too much text"));
    m_model.text.append(text);
    return static_cast<quint32>(at);
}

doc::HAlign PrintDocument::hAlign() const {
    return m_align;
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
    // The items list keeps drawing order across kinds; each entry indexes the page's vector of
    // that kind.
    page.items.push_back({doc::ItemKind::Text, static_cast<quint32>(page.texts.size())});
    page.texts.push_back(run);
}

// --- Pictures --------------------------------------------------------------------------------

void PrintDocument::DocPicture(const QImage& picture, int x1, int y1, int x2, int y2) {
    // The output checks and any writing out happen even when the picture turns out to be null.
    beginOutput("DocPicture");
    if (picture.isNull()) return;
    quint32 index = 0;
    // Copies of one QImage share a cacheKey, so the same picture placed many times is stored once;
    // the search is linear in the number of images.
    for (; index < m_model.images.size(); ++index)
        if (m_model.images[index].cacheKey() == picture.cacheKey()) break;
    if (index == m_model.images.size()) m_model.images.push_back(picture);
    doc::Page& page = currentPage();
    page.items.push_back({doc::ItemKind::Picture, static_cast<quint32>(page.pictures.size())});
    // Normalising makes reversed corners give the same rectangle.
    page.pictures.push_back({QRect(QPoint(x1, y1), QPoint(x2, y2)).normalized(), index});
}

// --- Settings --------------------------------------------------------------------------------

void PrintDocument::setDocFontSize(double points) {
    // The negated test also rejects NaN, which fails both comparisons.
    if (!(points > 0 && points <= 1000)) misuse(QStringLiteral("DocFontSize: %1 points").arg(points));
    m_fontSize = points;
}

void PrintDocument::setDocAlign(Align align) {
    if (align != Align::Left && align != Align::Centre && align != Align::Right)
        misuse(QStringLiteral("DocAlign: no alignment %1").arg(int(align)));
    m_align = align;
}

void PrintDocument::setDocOrientation(int orientation) {
    if (orientation != 0 && orientation != 1) misuse(QStringLiteral("DocOrientation: %1").arg(orientation));
    m_orientation = orientation;
}

// These follow the current orientation setting, not the size fixed at DocBegin, so they can differ
// from pageSizeTwips.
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
    // The cursor is not moved. Column 3 of 3 becomes column 2 after setDocColumns(2).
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
    // Equal characters could not tell a cell from a row, so both must differ.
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

int PrintDocument::DocPageCount() const { return m_parked ? m_parked->pageCount() : m_model.pageCount(); }

// Before DocBegin the size follows the orientation setting; afterwards it is the size fixed at
// DocBegin.
QSize PrintDocument::pageSizeTwips() const { return m_state == State::Idle ? paperSize(m_orientation) : m_pageSize; }

QList<PlacedText> PrintDocument::pageTexts(int page) const {
    const PageView view = readPage(page, "pageTexts");
    QList<PlacedText> out;
    for (const doc::TextRun& run : view.page->texts) {
        PlacedText t;
        // Text runs hold offsets into their own model's store, so they are sliced from view.model,
        // which may be a written-out or stamped copy.
        t.text = view.model->slice(run.textAt, run.textLength).toString();
        t.box = QRect(run.x, run.y, run.width, run.height);
        t.align = static_cast<int>(run.align);
        t.family = m_fonts.family(run.font);
        // The cache keeps sizes in twips of type, twenty to a point, so 200 reads as 10 points.
        t.points = m_fonts.sizeTwips(run.font) / 20.0;
        t.bold = m_fonts.bold(run.font);
        out.push_back(std::move(t));
    }
    return out;
}

QList<PlacedRow> PrintDocument::pageRows(int page) const {
    const PageView view = readPage(page, "pageRows");
    const doc::DocumentModel& m = *view.model;
    const doc::Page& p = *view.page;
    QList<PlacedRow> out;
    for (const doc::TableSegment& seg : p.segments) {
        // All rows of a segment share one geometry; its edges hold columns + 1 offsets from seg.x,
        // so cell c spans edges[c] to edges[c + 1].
        const doc::TableGeometry& g = m.geometries[seg.geometry];
        for (quint32 i = 0; i < seg.rowCount; ++i) {
            const doc::TableRow& row = p.rows[seg.firstRow + i];
            PlacedRow r;
            r.box = QRect(seg.x, row.y, g.width(), row.height);
            for (int c = 0; c < g.columns(); ++c) {
                r.cells.push_back(m.cell(row, c).toString());
                r.cellBoxes.push_back(QRect(seg.x + g.edges[c], row.y, g.edges[c + 1] - g.edges[c], row.height));
                // A cell's own font can be smaller than the geometry's, so each cell's size is
                // reported next to the row's size.
                r.cellPoints.push_back(m_fonts.sizeTwips(m.cellFont(row, c, g.font)) / 20.0);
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
    const PageView view = readPage(page, "pagePictures");
    QList<QRect> out;
    // Only the rectangles are returned, not the images they show.
    for (const doc::PictureItem& pic : view.page->pictures) out.push_back(pic.rect);
    return out;
}

}  // namespace vrm
