#pragma once
// What a report writes to, with or without a window: the print document, the export
// lines that mirror every printed line, and the page header and footer stamped on every page
// when the document ends. The preview window holds one and shows it; a run without a window
// uses one of its own. Nothing of it is told to a window: the window reads it when shown.

#include "core/Site.h"
#include "platform/base/SpillFile.h"
#include "platform/document/PrintDocument.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

namespace vrm {

// The zoom of the percentage view: where a report starts, and where the preview bar's switch
// goes from the fitted view.
inline constexpr double kPreviewPercent = 80;

// The logo's place on every page, twips.
inline constexpr QPoint kLogoPlace{800, 500};

class ReportSheet {
public:
    // The page header names the site's customer and shows its logo (the built-in one when the
    // site names none, or one that cannot be read).
    explicit ReportSheet(const Site& site = {});
    ~ReportSheet();
    ReportSheet(const ReportSheet&) = delete;
    ReportSheet& operator=(const ReportSheet&) = delete;

    // The site of the reports written from now on: its customer and logo.
    void setSite(const Site& site);

    // Prepares the document settings for a new report and empties the export lines. With a
    // column count the export has that many columns and is offered to the user; without,
    // 100 columns and no export.
    void ResetPage(std::optional<int> exportColumnCount = std::nullopt);
    // Appends one line of the report to the export as one row, cut at the document's column
    // separator (cells past the column count are dropped); a trailing row separator is dropped.
    // Its cells are text.
    void addExportLine(const QString& pvLine);
    // Appends one row given as its cells: the texts (names, dates, titles, headings) and then
    // the figures the report formatted. Cells stay as given, whatever characters they hold.
    void addExportRow(const QStringList& texts, const QStringList& figures = {});
    // The same of a table row: its label, the one text cell, and its figures.
    void addExportTableRow(const QString& label, const QStringList& figures);

    // Whether the report lays its pages out (the default). A run that writes only the export
    // (the batch command without --pdf or --print) says it wants none: the reports then make
    // their export lines alone, the same lines, and the document stays without pages or
    // sections. No export line depends on the layout. ResetPage keeps the setting.
    void setPagesWanted(bool wanted) { m_pagesWanted = wanted; }
    bool pagesWanted() const { return m_pagesWanted; }

    // Marks the start of a section of the report (a store's, in the reports that print one
    // store after another) under the heading it prints ("分店：S001"): the page header of every
    // page that holds a part of it repeats the heading, so a page that continues a section says
    // whose it is. A section runs until the next one begins, and begins on the page that output
    // goes to next (the reports begin theirs at the top of a page or page column). Nothing of
    // the layout or the export changes. ResetPage forgets the sections.
    // `key` is what a reader finds the section by (a store's ID).
    void beginSection(const QString& heading, const QString& key = {});
    // Stamps the page header and footer on the pages laid out so far, the page count not known
    // yet ("頁次:3/…"), for a preview that shows them while the report is written, pages laid
    // out later too. The end of the document stamps every page for good.
    void stampWhileWriting();
    // The headings of the sections that have a part on a page (1-based), in their order.
    QStringList sectionHeadings(int page) const;
    // The first page of the section found by `key`: the first whose key is it, ignoring case,
    // else the first whose key begins with it. None when no section is found, or the key is empty.
    std::optional<int> sectionPage(const QString& key) const;
    // Each section's heading and the page it begins on, in their order (a PDF's outline).
    struct SectionStart {
        QString heading;
        int firstPage = 0;
    };
    std::vector<SectionStart> sectionStarts() const;

    // The export: one row per mirrored line, each with at most exportColumns() cells. The
    // lines are kept in a temporary file, not in memory (a month-end report of 2,000 stores
    // mirrors a million of them); ExportReader reads them back in order.
    int exportRowCount() const { return int(m_lineCount); }
    // One row, read back from the nearest of the points kept every kCheckpointLines lines.
    QStringList exportRow(int row) const;
    // How many of a row's first cells are text; the cells after them are figures.
    int exportTextCells(int row) const;
    QList<QStringList> exportLines() const;
    int exportColumns() const { return m_columns; }
    bool exportOffered() const { return m_exportOffered; }

    // The export separators as addExportLine and ResetPage last copied them.
    QChar exportColumnSeparator() const { return m_exportColumnSeparator; }
    QChar exportRowSeparator() const { return m_exportRowSeparator; }

    // The logo's printed size, twips.
    QSize logoSizeTwips() const;
    // The built-in picture, used when no logo file is set or readable.
    static QImage defaultLogo();
    // The text of the print-time line for a moment: "列印時間: 2026/12/13 下午 02:12:04".
    static QString printTimeText(const QDateTime& when);

    // Set by the reports: the page title and the program tag of the footer.
    QString pageTitle;
    QString footerProgramTag;

    PrintDocument document;
    QImage logo;

private:
    // The load: the logo (the LogoFile picture when readable) and the document's first settings.
    void loadSheet();
    void loadLogo();
    QString m_customerName;
    QString m_logoFile;
    struct Section {
        QString heading;
        QString key;
        int firstPage = 0;
        int lastPage = 0;  // 0 while it runs
    };
    std::vector<Section> m_sections;
    // The headings of the sections on a page; a running section reaches page `runningTo`.
    static QStringList headingsOn(const std::vector<Section>& sections, int page, int runningTo);

    struct PageHeader;
    void setPageStamp(QDateTime printedAt);
    QDateTime m_writingTime;  // the print time of the pages stamped while the report is written
    static void stampPage(PrintDocument& document, const PageHeader& header, int page, int pages);
    static void stampSections(PrintDocument& document, const PageHeader& header, int page);

    friend class ExportReader;
    // A line is kept as its length in bytes (4 bytes) and its units: the count of its text
    // cells first, then each cell as its length and its characters (a count or length below
    // 0x8000 in one unit, a larger one in two, the first with the high bit set). This costs one
    // unit a cell, as a separator would, and no character of a cell can be taken for a
    // boundary, so none needs replacing.
    static constexpr int kCheckpointLines = 256;
    SpillFile m_lines;
    qsizetype m_lineCount = 0;
    std::vector<quint64> m_checkpoints;  // where lines 0, 256, 512, ... start
    QString m_line;                      // the line being added, reused
    void addLine(std::span<const QString> texts, std::span<const QString> figures);
    int m_columns = 100;
    bool m_pagesWanted = true;
    bool m_exportOffered = false;
    QChar m_exportColumnSeparator = u'#';
    QChar m_exportRowSeparator = u';';
};

// Reads the export lines of a sheet in order, from a given row on, a large piece of the
// temporary file at a time. The views next() gives hold until its next call.
class ExportReader {
public:
    explicit ExportReader(const ReportSheet& sheet, qsizetype firstRow = 0);
    // The next row's cells (at most exportColumns() of them); false after the last row.
    bool next(std::vector<QStringView>& cells);
    // How many of the row's first cells are text; the cells after them are figures.
    int textCells() const { return m_texts; }

private:
    // Makes the line at m_offset whole in the buffer; answers its units.
    const QChar* line(qsizetype& units);

    const ReportSheet& m_sheet;
    qsizetype m_row = 0;
    quint64 m_offset = 0;
    QByteArray m_buffer;
    quint64 m_bufferAt = 0;  // the file offset of the buffer's first byte
    int m_texts = 0;
};

}  // namespace vrm
