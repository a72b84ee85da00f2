// The two ways of fetching the reports' figures, the statements of one store and material at a
// time and the few grouped ones, on the two engines give byte-identical CSV exports: on
// generated databases with decimal and negative quantities, times of day (a fraction of a
// second apart too) and dates stored without one, several zones (their rows chosen too),
// stores without orders, both order-number rules, duplicate and blank-edged material names,
// null prices and apostrophes, and values that are no number or no date on lines no report
// shows (SQLite only), for all five reports and every option, over a period in 2026 and one
// that ends on the last day there is. Every run is compared with SQLite's per-cell run:
// SQLite's text dates must give what PostgreSQL's timestamps give. A run that wants no pages
// (the batch command writing only exports) lays out none and gives the same bytes.

#include "DbTestSupport.h"
#include "TestSupport.h"

#include "db/Dialect.h"
#include "sheet/CsvExport.h"
#include "sheet/ReportSheet.h"
#include "reports/ReportRun.h"
#include "core/Failure.h"
#include "core/InitGlobal.h"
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
            // Order numbers of the head office, the bare "VRM", and others. (Whether LIKE minds
            // the case of "vrm…" is the engine's own rule: SQLite's does not, PostgreSQL's does.)
            const QString orderNo = pick({"VRM", "VRM", "VRM", "", "PO", "VR"}) + (chance(15) ? QString() : QString::number(i));
            const QString price = chance(10) ? QStringLiteral("NULL") : decimal(200, 4, false);
            sql << QStringLiteral("insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty, MatNo, MatPrice) "
                                  "values ('%1', '%2', '%3', %4, %5, NULL, %6)")
                       .arg(orderNo, dateTime(), stores.at(int(m_random() % stores.size())),
                            QuotLiteral(ordered.at(int(m_random() % ordered.size()))), decimal(50, 4, true), price);
        }
        // Lines a fraction of a second apart, as a server's clock stamps them: of a material
        // listed twice, with the same and with other quantities.
        for (int i = 0; i < 12; ++i) {
            const QString at = QDate(2026, 3, 1 + i % 10).toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" 10:00:00");
            const QString qty = decimal(50, 2, true);
            for (const char* fraction : {".250", ".750"})
                sql << QStringLiteral("insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty, MatNo, MatPrice) "
                                      "values ('VRM9%1', '%2%3', '%4', '麵粉', %5, NULL, 12.5)")
                           .arg(i)
                           .arg(at, QString::fromLatin1(fraction), stores.at(i % stores.size()),
                                i % 3 == 0 ? decimal(50, 2, true) : qty);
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
    // A moment from two days before either period to two days after it (the second ends on
    // 9999/12/31), often at midnight, now and then stored as the day alone.
    QString dateTime() {
        const QDate day = chance(80) ? QDate(2026, 2, 27).addDays(qint64(m_random() % 14))
                                     : QDate(9999, 12, 27).addDays(qint64(m_random() % 5));
        const QString date = day.toString(QStringLiteral("yyyy/MM/dd"));
        if (chance(20)) return date;
        const QTime time = chance(50) ? QTime(0, 0) : QTime(int(m_random() % 24), int(m_random() % 60), int(m_random() % 60));
        return date + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
    }

    std::mt19937 m_random;
};

// The same chain on every engine the tests can reach.
class ReportWays : public ::testing::TestWithParam<unsigned> {
protected:
    TempInstall install;
    ScopedScriptedDialogs script;
    struct Chain {
        Engine engine;
        std::unique_ptr<TestDatabase> db;
        std::unique_ptr<AdoConnection> connection;
    };
    std::vector<Chain> chains;

    void SetUp() override {
        InitGlobal(install.prog(), install.programName());
        const QStringList statements = ChainGenerator(GetParam()).statements();
        for (Engine engine : kEngines) {
            if (!unavailableReason(engine).empty()) continue;
            Chain chain{engine, std::make_unique<TestDatabase>(engine), nullptr};
            chain.db->createSchema();
            chain.db->exec(statements);
            // Values no typed column keeps, on lines that no report shows: another store's, an
            // order number of another prefix, a receipt of a store. Never read, they change
            // nothing, so SQLite still gives what PostgreSQL gives.
            if (engine == Engine::SQLite)
                chain.db->exec(
                    {QStringLiteral("insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty, MatNo, MatPrice) "
                                    "values ('VRM9999', '2026/03/05 10:00:00', 'S02', '麵粉', 'abc', NULL, '1,5')"),
                     QStringLiteral("insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty, MatNo, MatPrice) "
                                    "values ('VRM9998', '2026/03/99', 'S02', '麵粉', 1, NULL, 2)"),
                     QStringLiteral("insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty, MatNo, MatPrice) "
                                    "values ('PO9999', '2026/03/05 10:00:00', 'N01', '麵粉', '1,000', NULL, 2)"),
                     QStringLiteral("insert into matio (OpDate, StoreID, MatName, inQty) "
                                    "values ('2026/03/05 10:00:00', 'N01', '麵粉', '2 箱')")});
            chain.connection = chain.db->connect();
            chains.push_back(std::move(chain));
        }
    }

    // The CSV export of a run; when it ends without a document, what it said. Without pages
    // wanted, a page laid out is said too.
    static QByteArray result(const Chain& chain, Report report, const ReportCriteria& criteria, bool pages = true) {
        QByteArray said;
        ReportEvents events;
        events.status = events.notice = [&](const QString& message) { said += "said: " + message.toUtf8() + '\n'; };
        const ReportContext context{*chain.connection,
                                    dialectFor(chain.connection->provider(), chain.connection->connectionString),
                                    DateFormat{QStringLiteral("YYYY/MM/DD"), QStringLiteral("/")}};
        ReportSheet sheet;
        sheet.setPagesWanted(pages);
        try {
            if (produceReport(report, criteria, context, sheet, events) != ReportOutcome::Finished) return "stopped\n" + said;
        } catch (const Failure& f) {
            return "failed: " + f.description().toUtf8();
        }
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        writeCsv(buffer, sheet);
        if (!pages && sheet.document.DocPageCount() > 0) buffer.write("pages laid out: " + QByteArray::number(sheet.document.DocPageCount()));
        return buffer.data();
    }

    // Every report with every option and type over the period, compared across engines and
    // ways; answers how many of the runs had figures.
    int compareAll(const ReportCriteria& base) {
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
                    const QByteArray reference = result(chains.front(), report, c);
                    EXPECT_FALSE(reference.startsWith("failed")) << reference.toStdString();
                    for (const Chain& chain : chains)
                        for (bool perCell : {true, false})
                            for (bool pages : {true, false}) {
                                c.perCellStatements = perCell;
                                const QByteArray got = result(chain, report, c, pages);
                                if (got == reference) continue;
                                ADD_FAILURE() << engineName(chain.engine) << (perCell ? " per cell" : " grouped")
                                              << (pages ? "" : " without pages")
                                              << ", report " << reportLetter(report).toStdString() << ", options " << options
                                              << ", type \"" << type << "\":\n"
                                              << got.toStdString() << "\nagainst SQLite per cell:\n" << reference.toStdString();
                                return withRows;  // one difference told is enough
                            }
                    if (reference.count('\n') > 8) ++withRows;
                }
            }
        }
        return withRows;
    }

    // Every row of the grid, the zone rows among them (N chosen, as the "all stores" gesture of
    // a click on the first row and a shift-click on the last chooses it); E01 has no orders.
    static ReportCriteria criteria(const char* from, const char* to) {
        ReportCriteria c;
        c.dateBText = QString::fromUtf8(from);
        c.dateEText = QString::fromUtf8(to);
        c.programName = QStringLiteral("VRM604");
        c.amountPicture = QStringLiteral("#,##0.00");
        constexpr StoreRowKind zone = StoreRowKind::Zone;
        constexpr StoreRowKind store = StoreRowKind::Store;
        c.stores = {{QStringLiteral("N"), zone, true},    {QStringLiteral("N01"), store, true},
                    {QStringLiteral("N02"), store, true}, {QStringLiteral("S"), zone, false},
                    {QStringLiteral("S01"), store, true}, {QStringLiteral("S02"), store, false},
                    {QStringLiteral("E01"), store, true}};
        return c;
    }
};

TEST_P(ReportWays, GiveTheSameExportOnEveryEngineForEveryReportAndOption) {
    EXPECT_GT(compareAll(criteria("2026/03/01", "2026/03/10")), 100);  // reports with figures, not empty ones
}

TEST_P(ReportWays, GiveTheSameExportOverAPeriodEndingOnTheLastDayThereIs) {
    EXPECT_GT(compareAll(criteria("9999/12/29", "9999/12/31")), 50);
}

// The zone row chosen with the stores is no section of its own, and a type without materials
// ends every report the same way.
TEST_P(ReportWays, ZoneRowsAreNoSectionsAndATypeWithoutMaterialsStopsEveryReport) {
    ReportCriteria c = criteria("2026/03/01", "2026/03/10");
    for (Report report : {Report::A, Report::B, Report::C}) {
        const QByteArray csv = result(chains.front(), report, c);
        EXPECT_TRUE(csv.contains("分店：N01")) << reportLetter(report).toStdString();
        EXPECT_FALSE(csv.contains("分店：N\r\n")) << reportLetter(report).toStdString();
    }
    c.matType = QStringLiteral("NOSUCH");
    for (Report report : {Report::A, Report::B, Report::C, Report::D, Report::E})
        EXPECT_EQ(result(chains.front(), report, c), "stopped\nsaid: 沒有物料類別為「NOSUCH」的物料\n")
            << reportLetter(report).toStdString();
}

// The grouped statements say nothing of the order of their rows, and the rows of one name
// need not come together (a name listed twice comes once for each of its list rows): asked to
// answer its rows in the reverse order, SQLite gives the same exports.
TEST_P(ReportWays, GiveTheSameExportWhateverTheOrderOfTheGroupedRows) {
    const Chain& sqlite = chains.front();
    ASSERT_EQ(sqlite.engine, Engine::SQLite);
    ReportCriteria c = criteria("2026/03/01", "2026/03/10");
    for (int options = 0; options < 8; ++options) {
        c.returnOnly = options & 1;
        c.price2 = options & 2;
        c.skipZero = options & 4;
        for (Report report : {Report::A, Report::B, Report::C, Report::D, Report::E}) {
            c.perCellStatements = true;
            const QByteArray reference = result(sqlite, report, c);
            c.perCellStatements = false;
            sqlite.connection->execute(QStringLiteral("PRAGMA reverse_unordered_selects = ON"));
            const QByteArray reversed = result(sqlite, report, c);
            sqlite.connection->execute(QStringLiteral("PRAGMA reverse_unordered_selects = OFF"));
            EXPECT_EQ(reversed, reference) << "report " << reportLetter(report).toStdString() << ", options " << options;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Chains, ReportWays, ::testing::Values(1u, 2u),
                         [](const ::testing::TestParamInfo<unsigned>& info) { return "Seed" + std::to_string(info.param); });

}  // namespace
