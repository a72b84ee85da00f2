/*
 * Holds each report's fixed names, export width and letter, and the checks a run makes first: the
 * period must read and be in order, then the store grid must have a selected row.
 */
#include "reports/ReportCriteria.h"

#include "db/Dates.h"
#include "sheet/XlsWidth.h"
#include "core/Failure.h"

#include <algorithm>
#include <array>

namespace vrm {

const ReportNames& reportNames(Report report) {
    static const std::array<ReportNames, 5> names{{
        {QStringLiteral("總部應收帳款月報(A)"), QStringLiteral("(A)"), QStringLiteral("fmVRM604_cmdPrint1_Click")},
        {QStringLiteral("總部應收帳款月報表(B)"), QStringLiteral("(B)"), QStringLiteral("fmVRM604_cmdPrint2_Click")},
        {QStringLiteral("分店每日進貨金額表(C)"), QStringLiteral("(C)"), QStringLiteral("fmVRM604_cmdPrintRptC_Click")},
        {QStringLiteral("總部應收帳款月報(D)"), QStringLiteral("(D)"), QStringLiteral("fmVRM604_cmdPrint4_Click")},
        {QStringLiteral("總倉進貨統計表"), QStringLiteral("(E)"), QStringLiteral("fmVRM604_cmdPrint5_Click")},
    }};
    // at() throws for a value outside the five reports rather than reading past the table.
    return names.at(size_t(report));
}

int exportColumns(Report report, int days) {
    switch (report) {
    case Report::B: return 35;
    case Report::C: return 10;
    case Report::A:
    case Report::D:
    case Report::E: break;
    }
    return dayExportColumns(days);
}

// The letter follows the enum's order: Report::C is 'A' + 2, that is "C".
QString reportLetter(Report report) { return QString(QChar(u'A' + int(report))); }

bool reportOfLetter(const QString& letter, Report& report) {
    const QString l = letter.trimmed().toUpper();
    // After trimming and upper-casing, " b " becomes "B" and gives Report::B; any other length or
    // letter fails and leaves report untouched.
    if (l.size() != 1 || l.at(0) < u'A' || l.at(0) > u'E') return false;
    report = Report(l.at(0).unicode() - u'A');
    return true;
}

QString periodProblem(const ReportCriteria& criteria, const DateFormat& dates, QDate& begin, QDate& end) {
    const QString b = criteria.dateBText.trimmed();
    const QString e = criteria.dateEText.trimmed();
    if (b.isEmpty() || e.isEmpty()) return QStringLiteral("請輸入查詢日期區間");
    const std::optional<QDate> dB = readDate(dateBoxStored(b, dates));
    const std::optional<QDate> dE = readDate(dateBoxStored(e, dates));
    // An empty box is a message, but text that is no date is a Failure.
    if (!dB || !dE) throw Failure(ErrCode::TypeMismatch);
    // Equal dates pass, giving a period of one day.
    if (*dB > *dE) return QStringLiteral("日期設定錯誤");
    begin = *dB;
    end = *dE;
    return {};
}

QString criteriaProblem(const ReportCriteria& criteria, const DateFormat& dates) {
    QDate begin, end;
    // The dates read here are only checked; each report reads its period again.
    if (const QString problem = periodProblem(criteria, dates, begin, end); !problem.isEmpty()) return problem;
    if (criteria.stores.isEmpty()) return QStringLiteral("沒有建立分店資料");
    // Any selected row counts, a zone row as well as a store.
    if (std::none_of(criteria.stores.begin(), criteria.stores.end(), [](const StoreRow& r) { return r.selected; }))
        return QStringLiteral("請選擇要列印的分店");
    return {};
}

bool perCellSetting(const QString& value) {
    return value.trimmed().compare(QStringLiteral("PerCell"), Qt::CaseInsensitive) == 0;
}

}  // namespace vrm
