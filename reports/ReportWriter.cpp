#include "reports/ReportWriter.h"

#include "db/Dates.h"
#include "db/Dialect.h"
#include "platform/AdoConnection.h"
#include "preview/ReportSheet.h"
#include "reports/Numbers.h"
#include "startup/Failure.h"
#include "startup/Globals.h"

#include <QElapsedTimer>

namespace vrm {

ReportWriter::ReportWriter(Report report, const ReportCriteria& criteria_, AdoConnection& connection,
                           ReportSheet& sheet_, const ReportEvents& events_)
    : criteria(criteria_), sheet(sheet_), events(events_), m_report(report), m_connection(connection) {}

bool ReportWriter::readPeriod() {
    // The period is checked again here: the run may be given criteria that no check has seen.
    if (const QString problem = periodProblem(criteria, begin, end); !problem.isEmpty()) {
        gMsg = problem;
        if (events.status) events.status(gMsg);
        return false;
    }
    days = int(begin.daysTo(end)) + 1;
    matType = criteria.matType.trimmed();
    beginLiteral = QuotDate(begin);
    endLiteral = QuotDate(end);
    return true;
}

void ReportWriter::beginDocument(int exportColumns, bool landscape, const QString& bodyFont, int pageColumns) {
    const ReportNames& names = reportNames(m_report);
    sheet.ResetPage(exportColumns);
    sheet.fvHeader = names.title;
    sheet.fvProgID = criteria.programName + names.tagSuffix;
    PrintDocument& vsp = sheet.vsp;
    vsp.setDocOrientation(landscape ? 1 : 0);
    vsp.DocBegin();
    if (!bodyFont.isEmpty()) vsp.setDocFontName(bodyFont);
    vsp.setDocFontBold(false);
    vsp.setDocTableSep(QStringLiteral("|;"));
    if (pageColumns > 1) vsp.setDocColumns(pageColumns);
}

void ReportWriter::endDocument() {
    if (sheet.vsp.DocColumns() > 1) sheet.vsp.setDocColumns(1);
    sheet.vsp.DocEnd();
}

void ReportWriter::eachRow(const QString& sql, const std::function<void(const RecordSet&)>& row) {
    QElapsedTimer timer;
    timer.start();
    gSQL = sql;
    for (RecordSet rs = m_connection.execute(gSQL); !rs.isEOF(); rs.MoveNext()) row(rs);
    if (events.statementDone) events.statementDone(timer.nsecsElapsed());
}

DayRow ReportWriter::dayRow(const QString& sql, const QString& dateField,
                            const std::function<double(const RecordSet&, double)>& amountOf) {
    DayRow row(days);
    eachRow(sql, [&](const RecordSet& rs) {
        const double qty = numberOf(rs.text(QStringLiteral("TQty")));
        row.add(dayIndex(rs.value(dateField)), qty, amountOf(rs, qty));
    });
    return row;
}

QList<Material> ReportWriter::materials(const QString& select, const QString& orderBy) {
    QList<Material> list;
    eachRow(select + typeClause() + orderBy, [&](const RecordSet& rs) {
        list.append({rs.text(QStringLiteral("MatName")), numberOf(rs.text(QStringLiteral("MatPrice")))});
    });
    return list;
}

void ReportWriter::paragraph(const QString& text) {
    sheet.vsp.DocParagraph(text);
    sheet.AddFGLine(text);
}

void ReportWriter::blankExportLine() { sheet.AddFGLine(QString()); }

void ReportWriter::skip(int twips) { sheet.vsp.setDocCurY(sheet.vsp.DocCurY() + twips); }

void ReportWriter::heading(const std::optional<QString>& store, const QString& separator, double tableFontSize,
                           const QString& format, const QString& titles) {
    PrintDocument& vsp = sheet.vsp;
    vsp.setDocAlign(6);
    vsp.setDocFontSize(12);
    if (store) paragraph(QStringLiteral("分店：") + *store);
    paragraph(QStringLiteral("統計期間：") + criteria.dateBText + separator + criteria.dateEText);
    skip(200);
    vsp.setDocFontSize(tableFontSize);
    if (m_report == Report::D) vsp.setDocFontBold(true);
    vsp.setDocAlign(7);
    vsp.DocAddTable(format, QString(), titles, std::nullopt, kYellow);
    sheet.AddFGLine(titles);
}

void ReportWriter::tableRow(const QString& format, const QString& titles, const QString& row,
                            std::optional<quint32> headerShade) {
    sheet.vsp.DocAddTable(format, titles, row, headerShade, std::nullopt);
    sheet.AddFGLine(row);
}

void ReportWriter::totalLine(const QString& text) {
    skip(150);
    sheet.vsp.setDocFontSize(12);
    paragraph(text);
}

QString ReportWriter::dayFormat(const QString& first, const QString& day, const QString& last) const {
    return first + day.repeated(days) + last;
}

QString ReportWriter::dayTitles() const {
    QString titles = QStringLiteral("物料名|單價|");
    for (QDate d = begin; d <= end; d = d.addDays(1)) titles += QString::number(d.day()) + u'|';
    return titles + QStringLiteral("總數|合計;");
}

int ReportWriter::dayIndex(const QVariant& dateField) const {
    const std::optional<QDate> date = readDate(dateField);
    if (!date) throw Failure(ErrCode::TypeMismatch, QStringLiteral("\"%1\" is not a date").arg(fieldText(dateField)));
    const qint64 index = begin.daysTo(*date);
    if (index < 0 || index >= days)
        throw Failure(ErrCode::InvalidCall, QStringLiteral("%1 lies outside the period").arg(date->toString(Qt::ISODate)));
    return int(index);
}

QString ReportWriter::dailyOrderSums() const {
    return QStringLiteral("Select orderdate  , sum(Qty) as TQty  , sum(Qty * matprice) as TAmt from MatOrder ") +
           QStringLiteral(" Where OrderDate >= ") + beginLiteral + QStringLiteral("   And OrderDate <= ") + endLiteral;
}

QString ReportWriter::orderNumberFilter(VrmClause clause) const {
    if (criteria.shiftMatRpt == QStringLiteral("Y"))
        return QStringLiteral("   And Left(OrderNo,3) = 'VRM' ") + QStringLiteral("   And OrderNo <> 'VRM' ");
    switch (clause) {
    case VrmClause::NoTrailingBlank: return QStringLiteral("   And OrderNo Like 'VRM%'");
    case VrmClause::TrailingBlank: return QStringLiteral("   And OrderNo Like 'VRM%' ");
    case VrmClause::LowerCase: break;
    }
    return QStringLiteral(" and orderno Like 'VRM%' ");
}

QString ReportWriter::returnClause() const { return criteria.returnOnly ? QStringLiteral(" and qty < 0 ") : QString(); }

QString ReportWriter::typeClause() const {
    return matType.isEmpty() ? QString() : QStringLiteral(" Where mattype = ") + QuotStr(matType);
}

QString ReportWriter::priceText(double price) const { return priceCell(price, criteria.price2, criteria.amountPicture); }

QString ReportWriter::amountText(double amount) const { return formatAmount(amount, criteria.amountPicture); }

bool ReportWriter::dropped(double value) const { return criteria.skipZero && value == 0.0; }

QList<StoreRow> ReportWriter::selectedStores(bool withZones) const {
    QList<StoreRow> chosen;
    for (const StoreRow& row : criteria.stores)
        if (row.selected && (withZones || !row.zone)) chosen.append(row);
    return chosen;
}

double orderAmount(const RecordSet& rs, double) { return numberOf(rs.text(QStringLiteral("TAmt"))); }

void DayRow::add(int day, double qty, double amt) {
    // Two rows of one day (an order date with times of day) add up in the day's cell.
    cells[day] = cells[day].value_or(0.0) + qty;
    quantity += qty;
    amount += amt;
}

QString DayRow::text(bool blankZero) const {
    QString text;
    for (const std::optional<double>& cell : cells) {
        text += u'|';
        if (cell && !(blankZero && *cell == 0.0)) text += plainNumber(*cell);
    }
    return text;
}

}  // namespace vrm
