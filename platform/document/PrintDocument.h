#pragma once
// The print document: the page builder behind the preview window. The reports drive it
// with the Doc* operations and settings; layout flows text and tables into pages of positioned
// primitives (platform/document/DocumentModel.h) measured without any device; paintPage draws a finished
// page on any QPainter: the preview, a printer, a PDF file or an image.
//
// Pages go out of memory as the layout finishes them: past a few megabytes of laid-out pages,
// those before the page being laid out are written to a temporary file and read back (a few
// at a time) when painted. The page header and footer are stamped on a page as it is read,
// once the page count is known (setPageStamp), so the end of a document costs nothing a page.
//
// Units: positions and lengths in twips (1/1440 inch) from the top-left corner of the page,
// font sizes in points. Paper is A4. Pages are numbered from 1.
//
// Misuse (output before DocBegin, an overlay of a page that does not exist, a bad table
// format...) throws vrm::Failure.

#include "platform/document/DocumentFonts.h"
#include "platform/document/DocumentModel.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "platform/document/PageRecords.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

namespace vrm {

// Where text and tables go across the page.
using Align = doc::HAlign;

inline constexpr int kA4WidthTwips = 11906;
inline constexpr int kA4HeightTwips = 16838;

// A text of a page as the layout placed it (free text, not table cells).
struct PlacedText {
    QString text;
    QRect box;      // the text's extent, twips
    int align = 0;  // 0 left, 1 centred, 2 right
    QString family;
    double points = 0;
    bool bold = false;
};

// A table row of a page as the layout placed it.
struct PlacedRow {
    QRect box;
    QStringList cells;  // a wrapped cell holds its lines separated by "\n"
    QList<QRect> cellBoxes;
    QList<double> cellPoints;  // the size each cell is drawn in: `points`, or less for a figure shrunk to fit
    std::optional<quint32> shade;  // 24-bit colour, red in the low byte
    bool header = false;           // a row of the header string (top of a new table, or where it continues)
    QString family;
    double points = 0;
    bool bold = false;
};

class PrintDocument {
public:
    PrintDocument();
    ~PrintDocument();
    PrintDocument(const PrintDocument&) = delete;
    PrintDocument& operator=(const PrintDocument&) = delete;

    // --- Operations ------------------------------------------------------------------------

    // Discards any previous document; output starts on page 1 at the top-left margin corner.
    void DocBegin();
    // Finishes the document, then raises the end-of-document event (see setEndDocHandler).
    void DocEnd();
    // Starts a new page; the cursor goes to the top margin, first column.
    void DocNewPage();
    // Writes the text at the cursor as one paragraph (wrapped between the margins); following
    // output starts on the next line.
    void DocParagraph(const QString& text);
    // Writes the text at the cursor without ending the line; DocCurX moves past the text.
    void DocText(const QString& text);
    // Lays out table rows at the cursor. Strings as DocTableSep says: format "<1800|>850;",
    // header and body "a|b;c|d;". Shades are 24-bit colours with red in the low byte. Rows of
    // consecutive calls are one table: the header is drawn at the top of a new table and where
    // the table continues in the next column or page, never between rows of one column.
    void DocAddTable(const QString& format, const QString& header, const QString& body,
                     std::optional<quint32> headerShade = std::nullopt,
                     std::optional<quint32> bodyShade = std::nullopt);
    // The same for one body row given as its cells, with the header row (none when empty) as
    // cells too: no character of a cell is read as a separator. Only the format is a string.
    void DocAddTableRow(const QString& format, const QStringList& cells, const QStringList& header = {},
                        std::optional<quint32> headerShade = std::nullopt,
                        std::optional<quint32> bodyShade = std::nullopt);
    // Draws the picture scaled into the rectangle (x1, y1)-(x2, y2) of the current page.
    void DocPicture(const QImage& picture, int x1, int y1, int x2, int y2);
    // Reopens an existing page: further output is drawn on top of it, without flowing, between
    // the page margins (whatever DocColumns says).
    void DocOverlayBegin(int page);
    // Closes the reopened page; the cursor returns to where the layout was.
    void DocOverlayEnd();

    // Called by DocEnd once the document is finished; the handler may add overlays.
    void setEndDocHandler(std::function<void(PrintDocument&)> handler);

    // Laid out on a finished page whenever the page is read (painted, or its primitives read):
    // called with a document that holds that page, as this document's settings were when the
    // stamp was set, with the page's number and the page count; it lays its texts and pictures
    // out between DocOverlayBegin(page) and DocOverlayEnd(). A page may be read, and so stamped,
    // more than once: the stamp must lay out the same every time. DocBegin forgets it. Set
    // while the document is still being written, it stamps the pages the layout has passed,
    // with a page count of 0: not known yet.
    using PageStamp = std::function<void(PrintDocument& page, int number, int pageCount)>;
    void setPageStamp(PageStamp stamp);

    // Finished pages are written to a temporary file once the pages held in memory take more
    // than this many bytes of texts and cell bounds; 0 writes each page out as soon as the
    // layout is past it. Small documents stay in memory.
    static constexpr quint64 kDefaultSpillBytes = quint64(8) << 20;
    void setSpillBytes(quint64 bytes) { m_spillBytes = bytes; }
    // How many pages are held in memory; the others are in the temporary file.
    int heldPages() const { return static_cast<int>(m_model.pages.size()); }

    // --- Reading the document -------------------------------------------------------------

    // Number of pages (pages come into being when output reaches them).
    int DocPageCount() const;
    // The page that output goes to next (it exists once output reaches it).
    int DocCurPage() const { return m_page; }
    // Whether DocEnd has run since the last DocBegin.
    bool finished() const { return m_state == State::Finished; }
    // Size of the document's pages, twips.
    QSize pageSizeTwips() const;
    // Paints a page (1-based) on any painter, scaled from twips to the painter's device
    // resolution; the painter's current transformation applies on top. Paints no paper.
    void paintPage(int page, QPainter& painter) const;
    // Paints a page taking the painter's current coordinates as twips (for a preview that
    // sets its own zoom).
    void paintPageInTwips(int page, QPainter& painter) const;

    // The free texts, table rows and pictures of a page, as placed.
    QList<PlacedText> pageTexts(int page) const;
    QList<PlacedRow> pageRows(int page) const;
    QList<QRect> pagePictures(int page) const;

    // --- Settings (each applies to the output that follows) -------------------------------

    int DocCurX() const { return m_curX; }
    void setDocCurX(int twips) { m_curX = twips; }
    int DocCurY() const { return m_curY; }
    void setDocCurY(int twips) { m_curY = twips; }

    const QString& DocFontName() const { return m_fontName; }
    void setDocFontName(const QString& name) { m_fontName = name; }
    double DocFontSize() const { return m_fontSize; }
    void setDocFontSize(double points);
    bool DocFontBold() const { return m_fontBold; }
    void setDocFontBold(bool bold) { m_fontBold = bold; }

    // Where following text and tables go across the page: left (text from DocCurX), centred or
    // right between the margins. Text is anchored by its top edge at DocCurY in every case.
    Align DocAlign() const { return m_align; }
    void setDocAlign(Align align);

    // 0 portrait, 1 landscape; the page size is fixed at DocBegin.
    int DocOrientation() const { return m_orientation; }
    void setDocOrientation(int orientation);
    // Height of the page in the current orientation.
    int DocPageHeight() const;
    int DocPageWidth() const;

    int DocMarginLeft() const { return m_marginLeft; }
    void setDocMarginLeft(int twips);
    int DocMarginTop() const { return m_marginTop; }
    void setDocMarginTop(int twips);
    int DocMarginRight() const { return m_marginRight; }
    void setDocMarginRight(int twips);
    int DocMarginBottom() const { return m_marginBottom; }
    void setDocMarginBottom(int twips);

    int DocColumns() const { return m_columns; }
    void setDocColumns(int columns);
    // Setting it moves the cursor to the top of that column on the current page.
    int DocColumn() const { return m_column; }
    void setDocColumn(int column);
    // Space between two page columns.
    int DocColumnSpacing() const { return m_columnSpacing; }
    void setDocColumnSpacing(int twips);

    // Two characters: column separator, row separator.
    QString DocTableSep() const;
    void setDocTableSep(const QString& separators);
    // 0 none, 1 rule below the table, 2 rule above, 3 above and below, 4 box, 5 box and column
    // rules, 6 column rules, 7 full grid (box, column and row rules).
    int DocTableBorder() const { return m_tableBorder; }
    void setDocTableBorder(int code);
    // Space between a cell's edge and its text (horizontal, vertical), before any scaling.
    int DocCellPaddingX() const { return m_cellPadX; }
    void setDocCellPaddingX(int twips);
    int DocCellPaddingY() const { return m_cellPadY; }
    void setDocCellPaddingY(int twips);

    // Preview state, kept for the preview window.
    int DocPreviewPage() const { return m_previewPage; }
    void setDocPreviewPage(int page) { m_previewPage = page; }
    double DocZoom() const { return m_zoom; }
    void setDocZoom(double percent) { m_zoom = percent; }
    int DocZoomMode() const { return m_zoomMode; }
    void setDocZoomMode(int mode) { m_zoomMode = mode; }

private:
    enum class State { Idle, Building, Finished };

    // A document sharing the fonts of another: where a page stamp lays out.
    explicit PrintDocument(std::shared_ptr<doc::FontCache> fonts);

    // Horizontal room for flowing output: the current page column, or the margins in an overlay.
    struct Band {
        int left;
        int right;
        int width() const { return right - left; }
    };

    // A table's header as the caller gave it: a header string (rows at the row separator), or
    // the cells of one row.
    struct TableHeader {
        QString text;
        QStringList cells;
        bool isEmpty() const { return text.isEmpty() && cells.isEmpty(); }
        bool operator==(const TableHeader&) const = default;
    };
    // The cells of one row, as views into the caller's texts.
    using CellViews = std::vector<QStringView>;

    // The table being added to. A DocAddTable call continues it when nothing else was written
    // since, the cursor is where the table ended, and format, font, alignment and ruling are the
    // same; otherwise the call starts a new table.
    struct OpenTable {
        QString format;
        QString fontName;
        double fontSize = 0;
        bool fontBold = false;
        Align align = Align::Left;
        int border = 0, padX = 0, padY = 0, bandWidth = 0;
        quint32 geometry = 0;
        int page = 0, column = 0, endY = 0;
        TableHeader header;  // the header whose rows are stored in headerRows
        bool headerStored = false;
        std::vector<doc::TableRow> headerRows;
    };

    struct Overlay {
        int page, column, curX, curY;
    };

    void requireOutput(const char* operation) const;
    // requireOutput, then writes finished pages out where memory asks for it: before an
    // operation nothing refers to the stores but the pages and the open table.
    void beginOutput(const char* operation);
    void spillFinishedPages();
    // A page to paint or read, and the model it lies in (kept alive by `keep` where needed).
    struct PageView {
        const doc::DocumentModel* model;
        const doc::Page* page;
        std::shared_ptr<const doc::DocumentModel> keep;
    };
    PageView readPage(int page, const char* operation) const;
    // A model of one page alone, as laid out.
    doc::DocumentModel copyOfPage(int page) const;
    void copySettings(const PrintDocument& from);
    void requirePage(int page, const char* operation) const;
    doc::Page& currentPage();
    Band band() const;
    int bottomLimit() const;
    bool atColumnTop() const;
    bool flows() const { return !m_overlay.has_value(); }
    // Moves on to the next column, or the top of the next page.
    void advance();
    quint16 currentFont(double scale = 1.0);
    quint32 storeText(QStringView text);
    void addText(QStringView text, quint16 font, qint32 x, qint32 y, qint32 width, doc::HAlign align);
    doc::HAlign hAlign() const;
    // Table helpers (DocumentLayoutTable.cpp).
    bool continues(const OpenTable& table, const QString& format) const;
    OpenTable openTable(const QString& format);
    // Lays out the rows that eachRow hands over (as CellViews) under the header.
    template <class EachRow>
    void addRows(const QString& format, const TableHeader& header, EachRow&& eachRow,
                 std::optional<quint32> headerShade, std::optional<quint32> bodyShade);
    // One body row at the cursor, moving on where it does not fit; the header first where due.
    void addRow(OpenTable& table, const CellViews& cells, const TableHeader& header, bool& headerDue,
                std::optional<quint32> headerShade, std::optional<quint32> bodyShade);
    // A row taller than the room a page column gives, in pieces, one a column.
    void addTallRow(OpenTable& table, const doc::TableRow& row, const TableHeader& header, bool& headerDue,
                    std::optional<quint32> headerShade);
    doc::TableRow storeRow(const doc::TableGeometry& g, const CellViews& cells, std::optional<quint32> shade);
    int headerHeight(OpenTable& table, const TableHeader& header);
    void placeHeader(OpenTable& table, const TableHeader& header, std::optional<quint32> shade);
    void placeRow(const OpenTable& table, doc::TableRow row);

    doc::DocumentModel m_model;  // the pages not written out
    std::shared_ptr<doc::FontCache> m_fontCache;
    doc::FontCache& m_fonts = *m_fontCache;
    doc::SpilledPages m_spilled;
    quint64 m_spillBytes = kDefaultSpillBytes;
    // The model of the pages not written out, while an overlay has a written page in m_model.
    std::unique_ptr<doc::DocumentModel> m_parked;
    PageStamp m_pageStamp;
    std::unique_ptr<PrintDocument> m_stampSettings;  // the settings a stamp starts from
    // Pages read lately (written out, or stamped), the latest last.
    mutable std::vector<std::pair<int, std::shared_ptr<const doc::DocumentModel>>> m_readPages;

    State m_state = State::Idle;
    int m_page = 1;  // current page; it exists once output reached it
    int m_curX = 0;
    int m_curY = 0;
    std::optional<Overlay> m_overlay;
    std::optional<OpenTable> m_table;
    CellViews m_cells;  // reused for the rows of a table string
    std::function<void(PrintDocument&)> m_onEndDoc;

    int m_orientation = 0;
    QSize m_pageSize{kA4WidthTwips, kA4HeightTwips};
    int m_marginLeft = 720;
    int m_marginTop = 1200;
    int m_marginRight = 720;
    int m_marginBottom = 1000;
    QString m_fontName = QStringLiteral("Times New Roman");
    double m_fontSize = 10;
    bool m_fontBold = false;
    Align m_align = Align::Left;
    int m_columns = 1;
    int m_column = 1;
    int m_columnSpacing = 360;
    QChar m_colSep = u'|';
    QChar m_rowSep = u';';
    int m_tableBorder = 7;
    int m_cellPadX = 60;
    int m_cellPadY = 40;
    int m_previewPage = 1;
    double m_zoom = 100;
    int m_zoomMode = 3;
};

}  // namespace vrm
