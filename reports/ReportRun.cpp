#include "reports/ReportRun.h"

#include "db/Connection.h"
#include "reports/ReportWriter.h"

namespace vrm {

QString storeProgressText(const QString& store, int number, int count) {
    return QStringLiteral("列印中.... 分店：%1 (%2/%3)").arg(store).arg(number).arg(count);
}

ReportContext sessionContext() { return {sharedConnection(), currentDialect(), siteDateFormat()}; }

ReportOutcome produceReport(Report report, const ReportCriteria& criteria, const ReportContext& context,
                            ReportSheet& sheet, const ReportEvents& events) {
    ReportWriter writer(report, criteria, context, sheet, events);
    if (!writer.readPeriod()) return ReportOutcome::Stopped;
    bool finished = false;
    switch (report) {
    case Report::A: finished = writeReportA(writer); break;
    case Report::B: finished = writeReportB(writer); break;
    case Report::C: finished = writeReportC(writer); break;
    case Report::D: finished = writeReportD(writer); break;
    case Report::E: finished = writeReportE(writer); break;
    }
    return finished ? ReportOutcome::Finished : ReportOutcome::Stopped;
}

}  // namespace vrm
