/*
 * Carries a report from its criteria to a finished document: produceReport builds a ReportWriter
 * over the criteria, context, sheet and events, lets it read and check the period, then hands it
 * to the writer function of the chosen report. The remaining functions give the store progress
 * text, the refusal when MatPrice is missing, and a context from the session.
 */
#include "reports/ReportRun.h"

#include "reports/ReportWriter.h"

namespace vrm {

QString storeProgressText(const QString& store, int number, int count) {
    return QStringLiteral("列印中.... 分店：%1 (%2/%3)").arg(store).arg(number).arg(count);
}

QString lackingColumnRefusal(Report report, const QStringList& orderTableLacks) {
    // Only report E skips MatPrice; the column name must match its case, as QStringList::contains
    // compares case-sensitively here.
    const bool valuesOrderLines = report != Report::E;
    if (!valuesOrderLines || !orderTableLacks.contains(QStringLiteral("MatPrice"))) return {};
    return QStringLiteral("MatOrder 缺少 MatPrice 欄位且無法新增, 無法列印此報表");
}

ReportContext reportContext(const Session& session, const DateFormat& siteDates) {
    return {session.database(), session.dialect, siteDates};
}

ReportOutcome produceReport(Report report, const ReportCriteria& criteria, const ReportContext& context,
                            ReportSheet& sheet, const ReportEvents& events) {
    ReportWriter writer(report, criteria, context, sheet, events);
    // Every report writer relies on begin, end, days and the period literals that readPeriod sets,
    // so it must come first.
    if (!writer.readPeriod()) return ReportOutcome::Stopped;
    switch (report) {
    case Report::A: return writeReportA(writer);
    case Report::B: return writeReportB(writer);
    case Report::C: return writeReportC(writer);
    case Report::D: return writeReportD(writer);
    case Report::E: return writeReportE(writer);
    }
    return ReportOutcome::Stopped;
}

}  // namespace vrm
