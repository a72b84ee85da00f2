#pragma once
// The pieces of the document the five reports share: one run's period, the section heading,
// the rows, totals and export mirroring. Internal to reports/.

#include "platform/base/Decimal.h"
#include "reports/Figures.h"
#include "reports/ListedMaterials.h"
#include "reports/ReportCriteria.h"
#include "reports/ReportRun.h"
#include "reports/ReportStatements.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vrm {

class AdoConnection;
class ReportSheet;

// The table shades: yellow, red in the low byte.
inline constexpr quint32 kYellow = 0x00FFFF;

class ReportWriter {
public:
    ReportWriter(Report report, const ReportCriteria& criteria, const ReportContext& context, ReportSheet& sheet,
                 const ReportEvents& events);

    // Steps before the document: the date boxes' check. False after a status-line message.
    bool readPeriod();
    // The preview's reset with the report's export column count for the period, the title and
    // the program tag; then the document's orientation, begin, body font (when given), bold off
    // and separators.
    void beginDocument(bool landscape, const QString& bodyFont, int pageColumns);
    void endDocument();

    // A paragraph, mirrored as one text cell; a blank export line.
    void paragraph(const QString& text);
    void blankExportLine();
    // Space below the cursor, twips.
    void skip(int twips);
    // Begins a store's section, whose pages all name the store in their header as the
    // section's heading does (ReportSheet::beginSection). Reports A, B and C print one store
    // after another; report D's heading lists its stores and report E has none.
    void beginStoreSection(const QString& store);
    // "分店：…" (or nothing when `store` is not given) and "統計期間：…" at size 12 on the left,
    // 200 twips of space, then the table font, centred, and the yellow title row.
    void heading(const std::optional<QString>& store, const QString& separator, double tableFontSize,
                 const QString& format, const QStringList& titles);
    // A data row under the titles, mirrored: its label (a name, a date) and its figures, each
    // a cell of its own in the document and the export.
    void tableRow(const QString& format, const QStringList& titles, const QString& label, const QStringList& figures,
                  std::optional<quint32> headerShade = kYellow);
    // 150 twips of space, size 12, the text, mirrored.
    void totalLine(const QString& text);

    // Day columns: the table format with one day column per day, and the titles.
    QString dayFormat(const QString& first, const QString& day, const QString& last) const;
    QStringList dayTitles() const;

    QString priceText(const Decimal& price) const;
    QString amountText(const Decimal& amount) const;
    // The list as every section reads it, with each row's price cell: worked out when the list
    // differs from the one before (the sections of a run share one).
    const ListedMaterials& listed(const QList<Material>& materials);
    // Whether the zero option drops a row of this quantity (report C: amount).
    bool dropped(const Decimal& value) const;

    // A section's figures, fetched the way the site chose: per cell, each material's with
    // `perMaterial`; grouped, all at once with the statement `grouped` makes. Both ways' rows
    // read alike (`fields`).
    // The figures answer by the list's rows, which must outlive them.
    MaterialFigures figures(const FigureFields& fields, const ListedMaterials& materials,
                            const MaterialFigures::Statement& perMaterial, const std::function<QString()>& grouped);

    // Says on the status line that no material has the chosen type, or that there is no
    // material at all.
    ReportOutcome noMaterial();

    // The chosen stores in grid order: zone rows are no stores. Empty after the notice that
    // asks for a store.
    QList<StoreRow> chosenStores();
    // Tells the caller which store section is being read (1-based `number` of `count`).
    void storeProgress(const QString& store, int number, int count) const;
    // Whether the caller asks the run to stop here (between stores and between materials).
    bool stopRequested() const;

    const ReportCriteria& criteria;
    const ReportContext& context;
    ReportSheet& sheet;
    const ReportEvents& events;
    ReportStatements sql;
    QDate begin;
    QDate end;
    int days = 0;

private:
    Report m_report;
    std::optional<ListedMaterials> m_listed;
    mutable QString m_zeroAmount;  // the amount picture's 0, the cell of most rows
};

// One report's sections, after the period has been read.
ReportOutcome writeReportA(ReportWriter& w);
ReportOutcome writeReportB(ReportWriter& w);
ReportOutcome writeReportC(ReportWriter& w);
ReportOutcome writeReportD(ReportWriter& w);
ReportOutcome writeReportE(ReportWriter& w);

}  // namespace vrm
