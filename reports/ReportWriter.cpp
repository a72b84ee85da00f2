/*
 * ReportWriter holds the shared state of one report run. readPeriod must succeed first, setting
 * begin, end, days and the statements' period; beginDocument then resets the sheet and opens its
 * print document, heading, tableRow and totalLine write the body, and endDocument closes it. A
 * written paragraph or row reaches the print document only when the sheet wants pages, but is
 * always mirrored into the export rows. Across a run's sections it keeps the priced material list
 * and the zero amount text, so repeated sections do not redo them.
 */
#include "reports/ReportWriter.h"

#include "sheet/ReportSheet.h"
#include "reports/Numbers.h"

namespace vrm {

ReportWriter::ReportWriter(Report report, const ReportCriteria& criteria_, const ReportContext& context_,
                           ReportSheet& sheet_, const ReportEvents& events_)
    : criteria(criteria_),
      context(context_),
      sheet(sheet_),
      events(events_),
      sql(criteria_, context_, events_),
      m_report(report) {}

bool ReportWriter::readPeriod() {
    // The period is checked again here: the run may be given criteria that no check has seen.
    if (const QString problem = periodProblem(criteria, context.dates, begin, end); !problem.isEmpty()) {
        if (events.status) events.status(problem);
        return false;
    }
    // Both ends count: a period of one day gives 1. days sizes the day format, the titles and the
    // export columns.
    days = int(begin.daysTo(end)) + 1;
    sql.setPeriod(begin, end);
    return true;
}

void ReportWriter::beginDocument(bool landscape, const QString& bodyFont, int pageColumns) {
    const ReportNames& names = reportNames(m_report);
    // The export column count depends on days, so readPeriod must run before this.
    sheet.ResetPage(exportColumns(m_report, days));
    sheet.pageTitle = names.title;
    sheet.footerProgramTag = criteria.programName + names.tagSuffix;
    PrintDocument& document = sheet.document;
    document.setDocOrientation(landscape ? 1 : 0);
    document.DocBegin();
    if (!bodyFont.isEmpty()) document.setDocFontName(bodyFont);
    document.setDocFontBold(false);
    document.setDocTableSep(QStringLiteral("|;"));
    // Page columns are only set above one; endDocument puts them back to one before DocEnd.
    if (pageColumns > 1) document.setDocColumns(pageColumns);
}

void ReportWriter::endDocument() {
    if (sheet.document.DocColumns() > 1) sheet.document.setDocColumns(1);
    sheet.document.DocEnd();
}

void ReportWriter::paragraph(const QString& text) {
    if (sheet.pagesWanted()) sheet.document.DocParagraph(text);
    sheet.addExportRow({text});
}

void ReportWriter::blankExportLine() { sheet.addExportRow({}); }

// Moves the cursor down by the given twips; nothing is mirrored to the export.
void ReportWriter::skip(int twips) { sheet.document.setDocCurY(sheet.document.DocCurY() + twips); }

namespace {

QString storeHeading(const QString& store) { return QStringLiteral("分店：") + store; }

}  // namespace

void ReportWriter::beginStoreSection(const QString& store) { sheet.beginSection(storeHeading(store), store); }

void ReportWriter::heading(const std::optional<QString>& store, const QString& separator, double tableFontSize,
                           const QString& format, const QStringList& titles) {
    PrintDocument& document = sheet.document;
    document.setDocAlign(Align::Left);
    document.setDocFontSize(12);
    if (store) paragraph(storeHeading(*store));
    paragraph(QStringLiteral("統計期間：") + criteria.dateBText + separator + criteria.dateEText);
    skip(200);
    document.setDocFontSize(tableFontSize);
    // beginDocument turned bold off, so only report D's table is bold.
    if (m_report == Report::D) document.setDocFontBold(true);
    document.setDocAlign(Align::Centre);
    // The title row is shaded yellow and has no header titles of its own.
    if (sheet.pagesWanted()) document.DocAddTableRow(format, titles, {}, std::nullopt, kYellow);
    sheet.addExportRow(titles);
}

void ReportWriter::tableRow(const QString& format, const QStringList& titles, const QString& label,
                            const QStringList& figures, std::optional<quint32> headerShade) {
    // The titles and headerShade go with each data row to the document; the export gets the label
    // and figures as separate cells.
    if (sheet.pagesWanted()) sheet.document.DocAddTableRow(format, QStringList{label} + figures, titles, headerShade, std::nullopt);
    sheet.addExportTableRow(label, figures);
}

void ReportWriter::totalLine(const QString& text) {
    skip(150);
    sheet.document.setDocFontSize(12);
    paragraph(text);
}

QString ReportWriter::dayFormat(const QString& first, const QString& day, const QString& last) const {
    // With days 3, first "<1300|>550|", day ">420|", last ">600|>750;" this gives
    // "<1300|>550|>420|>420|>420|>600|>750;".
    return first + day.repeated(days) + last;
}

QStringList ReportWriter::dayTitles() const {
    QStringList titles{QStringLiteral("物料名"), QStringLiteral("單價")};
    // Each day's day of the month, so a period across a month end reads "30", "31", "1", "2"; days
    // + 4 titles in all, matching the format's columns.
    for (QDate d = begin; d <= end; d = d.addDays(1)) titles += QString::number(d.day());
    return titles << QStringLiteral("總數") << QStringLiteral("合計");
}

QString ReportWriter::priceText(const Decimal& price) const {
    return priceCell(price, criteria.price2, criteria.amountPicture);
}

QString ReportWriter::amountText(const Decimal& amount) const {
    // Zero is formatted once per writer and reused; any other amount is formatted each time.
    if (!amount.isZero()) return formatAmount(amount, criteria.amountPicture);
    if (m_zeroAmount.isNull()) m_zeroAmount = formatAmount(amount, criteria.amountPicture);
    return m_zeroAmount;
}

const ListedMaterials& ReportWriter::listed(const QList<Material>& materials) {
    // The same list is read for every store; comparing it is far cheaper than its table of names.
    if (!m_listed || m_listed->materials != materials) {
        QStringList prices;
        prices.reserve(materials.size());
        for (const Material& m : materials) prices.append(priceText(m.price));
        m_listed.reset();
        m_listed.emplace(materials, prices);
    }
    return *m_listed;
}

// Nothing is dropped unless the skip-zero option is set.
bool ReportWriter::dropped(const Decimal& value) const { return criteria.skipZero && value.isZero(); }

MaterialFigures ReportWriter::figures(const FigureFields& fields, const ListedMaterials& materials,
                                      const MaterialFigures::Statement& perMaterial, const std::function<QString()>& grouped) {
    // grouped is only called here, on the grouped path, so its statement is built once per
    // section.
    if (sql.perCell()) return MaterialFigures(sql, begin, days, fields, materials, perMaterial);
    return MaterialFigures(sql, begin, days, fields, materials, grouped());
}

ReportOutcome ReportWriter::noMaterial() {
    // The message depends on whether a material type was chosen.
    const QString said = sql.matType.isEmpty() ? QStringLiteral("沒有建立物料資料")
                                               : QStringLiteral("沒有物料類別為「%1」的物料").arg(sql.matType);
    if (events.status) events.status(said);
    return ReportOutcome::NoMaterial;
}

QList<StoreRow> ReportWriter::chosenStores() {
    QList<StoreRow> chosen;
    for (const StoreRow& row : criteria.stores)
        if (row.selected && row.kind == StoreRowKind::Store) chosen.append(row);
    if (chosen.isEmpty()) {
        if (events.notice) events.notice(QStringLiteral("請先選擇要列印的分店"));
    }
    return chosen;
}

void ReportWriter::storeProgress(const QString& store, int number, int count) const {
    if (events.storeProgress) events.storeProgress(store, number, count);
}

// An unset stopRequested never stops the run.
bool ReportWriter::stopRequested() const { return events.stopRequested && events.stopRequested(); }

}  // namespace vrm
