// The two ways of fetching the reports' figures, the statements of one store and material at a
// time and the few grouped ones, give byte-identical CSV exports: on generated databases with
// decimal and negative quantities, times of day, several zones, stores without orders, both
// order-number rules, duplicate and blank-edged material names, null prices and apostrophes,
// for all five reports and every option, on SQLite and PostgreSQL.

#include "DbTestSupport.h"
#include "TestSupport.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "preview/CsvExport.h"
#include "preview/ReportSheet.h"
#include "reports/ReportRun.h"
#include "startup/InitGlobal.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <memory>
#include <random>

using namespace vrm;
using namespace vrm::test;

namespace {

// A random chain: two zones of stores (one store never orders), materials of two types, order
// lines and warehouse receipts around the period 2026/03/01 to 2026/03/10.
class ChainGenerator {
public:
    explicit ChainGenerator(unsigned seed) : m_random(seed) {}

    QStringList statements() {
        QStringList sql;
        const QStringList materials{QStringLiteral("麵粉"), QStringLiteral("砂糖"), QStringLiteral("Baker's 酵母"),
                                    QStringLiteral(" 奶油 "), QStringLiteral("Milk"), QStringLiteral("milk"),
                                    QStringLiteral("紙杯"), QStringLiteral("無價"), QStringLiteral("鹽")};
        for (int i = 0; i < materials.size(); ++i) {
            const QString price = materials.at(i) == QStringLiteral("無價") ? QStringLiteral("NULL") : decimal(200, 4, false);
            sql << QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M%1', %2, %3, '%4')")
                       .arg(i, 2, 10, QLatin1Char('0'))
                       .arg(QuotLiteral(materials.at(i)), price, pick({"A", "B"}));
        }
        // The same name listed twice, at another price.
        sql << QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M99', '麵粉', 41.5, 'A')");

        // Names as the order lines carry them: the listed ones, the blank-edged one without its
        // blanks, and one that no list holds.
        const QStringList ordered{QStringLiteral("麵粉"), QStringLiteral("砂糖"), QStringLiteral("Baker's 酵母"),
                                  QStringLiteral("奶油"), QStringLiteral(" 奶油 "), QStringLiteral("Milk"),
                                  QStringLiteral("MILK"), QStringLiteral("紙杯"), QStringLiteral("無價"),
                                  QStringLiteral("鹽"), QStringLiteral("不明")};
        const QStringList stores{QStringLiteral("N01"), QStringLiteral("N02"), QStringLiteral("S01"), QStringLiteral("S02")};
        for (int i = 0; i < 260; ++i) {
            const QString orderNo = pick({"VRM%1", "VRM%1", "VRM%1", "VRM", "PO%1", "vrm%1"}).arg(i);
            const QString price = chance(10) ? QStringLiteral("NULL") : decimal(200, 4, false);
            sql << QStringLiteral("insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty, MatNo, MatPrice) "
                                  "values ('%1', '%2', '%3', %4, %5, NULL, %6)")
                       .arg(orderNo, dateTime(), stores.at(int(m_random() % stores.size())),
                            QuotLiteral(ordered.at(int(m_random() % ordered.size()))), decimal(50, 4, true), price);
        }
        for (int i = 0; i < 80; ++i) {
            sql << QStringLiteral("insert into matio (OpDate, StoreID, MatName, inQty) values ('%1', '%2', %3, %4)")
                       .arg(dateTime(), pick({"VRM", "VRM", "VRM", "N01"}),
                            QuotLiteral(ordered.at(int(m_random() % ordered.size()))), decimal(80, 4, true));
        }
        sql << QStringLiteral("insert into xxPARAM (ParamID, ParamValue) values ('VRM604_D_AddTax', 'y')");
        return sql;
    }

private:
    static QString QuotLiteral(const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; }
    bool chance(int percent) { return int(m_random() % 100) < percent; }
    QString pick(std::initializer_list<const char*> options) {
        return QString::fromUtf8(*(options.begin() + m_random() % options.size()));
    }
    // A number below `whole` with up to `decimals` decimals; negative now and then.
    QString decimal(int whole, int decimals, bool negatives) {
        const int places = int(m_random() % (decimals + 1));
        QString text = QString::number(m_random() % whole);
        if (places > 0) text += u'.' + QString::number(m_random() % 10000).rightJustified(4, u'0').left(places);
        if (negatives && chance(20)) text.prepend(u'-');
        return text;
    }
    // A moment from two days before the period to two days after it, often at midnight.
    QString dateTime() {
        const QDate day = QDate(2026, 2, 27).addDays(qint64(m_random() % 14));
        const QTime time = chance(50) ? QTime(0, 0) : QTime(int(m_random() % 24), int(m_random() % 60), int(m_random() % 60));
        return day.toString(QStringLiteral("yyyy/MM/dd")) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
    }

    std::mt19937 m_random;
};

class ReportWays : public ::testing::TestWithParam<std::tuple<Engine, unsigned>> {
protected:
    TempInstall install;
    ScopedScriptedDialogs script;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<ScopedSharedConnection> shared;
    ReportEvents events;

    void SetUp() override {
        VRM_REQUIRE_ENGINE(std::get<0>(GetParam()));
        InitGlobal();
        db = std::make_unique<TestDatabase>(std::get<0>(GetParam()));
        db->createSchema();
        db->exec(ChainGenerator(std::get<1>(GetParam())).statements());
        shared = std::make_unique<ScopedSharedConnection>(*db);
    }

    // The CSV export of a run, or "stopped" when it ends without a document.
    QByteArray csv(Report report, const ReportCriteria& criteria) {
        ReportSheet sheet;
        if (produceReport(report, criteria, sessionContext(), sheet, events) != ReportOutcome::Finished) return "stopped";
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        writeCsv(buffer, sheet);
        return buffer.data();
    }
};

TEST_P(ReportWays, GiveTheSameExportForEveryReportAndOption) {
    ReportCriteria base;
    base.dateBText = QStringLiteral("2026/03/01");
    base.dateEText = QStringLiteral("2026/03/10");
    base.programName = QStringLiteral("VRM604");
    base.amountPicture = QStringLiteral("#,##0.00");
    // Every row of the grid, the zone rows among them; E01 has no orders.
    constexpr StoreRowKind zone = StoreRowKind::Zone;
    constexpr StoreRowKind store = StoreRowKind::Store;
    base.stores = {{QStringLiteral("N"), zone, true},    {QStringLiteral("N01"), store, true},
                   {QStringLiteral("N02"), store, true}, {QStringLiteral("S"), zone, false},
                   {QStringLiteral("S01"), store, true}, {QStringLiteral("S02"), store, false},
                   {QStringLiteral("E01"), store, true}};
    int compared = 0;
    int withRows = 0;
    for (int options = 0; options < 16; ++options) {
        for (const char* type : {"", "A", "NOSUCH"}) {
            ReportCriteria c = base;
            c.returnOnly = options & 1;
            c.price2 = options & 2;
            c.skipZero = options & 4;
            c.shiftMatRpt = (options & 8) ? QStringLiteral("Y") : QStringLiteral("N");
            c.matType = QString::fromUtf8(type);
            for (Report report : {Report::A, Report::B, Report::C, Report::D, Report::E}) {
                c.perCellStatements = true;
                const QByteArray perCell = csv(report, c);
                c.perCellStatements = false;
                const QByteArray grouped = csv(report, c);
                ASSERT_EQ(perCell, grouped) << "report " << reportLetter(report).toStdString() << ", options " << options
                                            << ", type \"" << type << '"';
                ++compared;
                if (perCell.count('\n') > 8) ++withRows;
            }
        }
    }
    EXPECT_EQ(compared, 16 * 3 * 5);
    EXPECT_GT(withRows, 100);  // the comparison is of reports with figures, not of empty ones
}

INSTANTIATE_TEST_SUITE_P(Chains, ReportWays,
                         ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::Values(1u, 2u)),
                         [](const ::testing::TestParamInfo<std::tuple<Engine, unsigned>>& info) {
                             return engineName(std::get<0>(info.param)) + "Seed" + std::to_string(std::get<1>(info.param));
                         });

}  // namespace
