#pragma once
// What a report writes to, with or without a window: the print document `vsp`, the export
// lines that mirror every printed line, and the page header and footer stamped on every page
// when the document ends. The preview window holds one and shows it; a run without a window
// uses one of its own. Nothing of it is told to a window: the window reads it when shown.

#include "platform/document/PrintDocument.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vrm {

// The zoom of the percentage view: where a report starts, and where the preview bar's switch
// goes from the fitted view.
inline constexpr double kPreviewPercent = 80;

// The logo's place on every page, twips.
inline constexpr QPoint kLogoPlace{800, 500};

class ReportSheet {
public:
    ReportSheet();
    ~ReportSheet();
    ReportSheet(const ReportSheet&) = delete;
    ReportSheet& operator=(const ReportSheet&) = delete;

    // Prepares the document settings for a new report and empties the export lines. With a
    // column count the export has that many columns and is offered to the user; without,
    // 100 columns and no export.
    void ResetPage(std::optional<int> pvFGCols = std::nullopt);
    // Appends one line of the report to the export as one row, cut at the document's column
    // separator (cells past the column count are dropped); a trailing row separator is dropped.
    // Its cells are text.
    void AddFGLine(const QString& pvLine);
    // Appends one row given as its cells: the texts (names, dates, titles, headings) and then
    // the figures the report formatted. Cells stay as given, whatever characters they hold.
    void AddFGRow(const QStringList& texts, const QStringList& figures = {});

    // Marks the start of a section of the report (a store's, in the reports that print one
    // store after another) under the heading it prints ("分店：S001"): the page header of every
    // page that holds a part of it repeats the heading, so a page that continues a section says
    // whose it is. A section runs until the next one begins, and begins on the page that output
    // goes to next (the reports begin theirs at the top of a page or page column). Nothing of
    // the layout or the export changes. ResetPage forgets the sections.
    void beginSection(const QString& heading);
    // The headings of the sections that have a part on a page (1-based), in their order.
    QStringList sectionHeadings(int page) const;

    // The export: one row per mirrored line, each with at most exportColumns() cells.
    int exportRowCount() const { return int(m_lines.size()); }
    QStringList exportRow(int row) const;
    // The same cells as views into the kept line, into a list that is reused: a long export
    // reads 100,000 rows without a copy of a cell. They hold while the line is kept.
    void exportRowViews(int row, std::vector<QStringView>& cells) const;
    // How many of a row's first cells are text; the cells after them are figures.
    int exportTextCells(int row) const;
    QList<QStringList> exportLines() const;
    int exportColumns() const { return m_columns; }
    bool exportOffered() const { return m_exportOffered; }

    // The export separators as AddFGLine and ResetPage last copied them.
    QChar fgColSep() const { return m_fgColSep; }
    QChar fgRowSep() const { return m_fgRowSep; }

    // The logo's printed size, twips.
    QSize logoSizeTwips() const;
    // The built-in picture, used when no logo file is set or readable.
    static QImage defaultLogo();
    // The text of the print-time line for a moment: "列印時間: 2026/12/13 下午 02:12:04".
    static QString printTimeText(const QDateTime& when);

    // Set by the reports: the page title and the program tag of the footer.
    QString fvHeader;
    QString fvProgID;

    PrintDocument vsp;
    QImage imgLogo;

    // Settings of the original preview control that this document engine has no use for
    // (two switches and four numbers). ResetPage and the load still set them, in their
    // places, so the values can be checked; nothing reads them.
    struct ControlExtras {
        bool switchOne = true;
        bool switchTwo = true;
        int value1 = 0, value2 = 0;  // 120, 70
        int value3 = 0, value4 = 0;  // 6000, 3000
    };
    const ControlExtras& controlExtras() const { return m_extras; }

private:
    // The load: the logo (the LogoFile picture when readable) and the document's first settings.
    void loadSheet();
    struct Section {
        QString heading;
        int firstPage = 0;
        int lastPage = 0;  // 0 while it runs
    };
    std::vector<Section> m_sections;

    struct PageHeader;
    void setPageStamp();
    static void stampPage(PrintDocument& vsp, const PageHeader& header, int page, int pages);
    static void stampSections(PrintDocument& vsp, const PageHeader& header, int page);

    // A line is kept in one string, the count of its text cells first, then each cell as its
    // length and its characters (a count or length below 0x8000 in one unit, a larger one in
    // two, the first with the high bit set). A long report mirrors 100,000 lines of 35 cells
    // that are seldom read cell by cell: this costs one unit a cell, as a separator would, and
    // no character of a cell can be taken for a boundary, so none needs replacing.
    QList<QString> m_lines;
    void addLine(const QStringList& texts, const QStringList& figures);
    int m_columns = 100;
    bool m_exportOffered = false;
    QChar m_fgColSep = u'#';
    QChar m_fgRowSep = u';';
    ControlExtras m_extras;
};

}  // namespace vrm
