// The five reports on small hand-made databases, on SQLite and PostgreSQL: the export lines
// compared line by line with what the rows give by hand, and the document's shape.

#include "DbTestSupport.h"
#include "PdfReading.h"
#include "SamePages.h"
#include "TestSupport.h"
#include "XlsReader.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "platform/document/PdfWriter.h"
#include "platform/engine/RecordSet.h"
#include "sheet/ReportSheet.h"
#include "sheet/XlsExport.h"
#include "reports/ReportRun.h"
#include "core/Clock.h"
#include "core/Failure.h"
#include "core/Globals.h"
#include "core/InitGlobal.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vrm;
using namespace vrm::test;

namespace {

// The export lines of a sheet, each row's cells joined by "|" as the report wrote them.
QStringList exportText(const ReportSheet& sheet) {
    QStringList lines;
    for (const QStringList& cells : sheet.exportLines()) lines << cells.join(u'|');
    return lines;
}

class Reports : public ::testing::TestWithParam<Engine> {
protected:
    TempInstall install;
    ScopedScriptedDialogs script;
    std::unique_ptr<TestDatabase> db;
    Session session;  // on db
    Site site;
    ReportSheet sheet;
    ReportCriteria criteria;
    QStringList statusMessages, notices, progress, storeProgress;
    int statements = 0;
    ReportEvents events{[this](const QString& m) { statusMessages << m; },
                        [this](const QString& m) { progress << m; }, [this](const QString& m) { notices << m; },
                        [this](const QString&, qint64) { ++statements; },
                        [this](const QString& store, int number, int count) {
                            storeProgress << QStringLiteral("%1 %2/%3").arg(store).arg(number).arg(count);
                        },
                        {}};

    void SetUp() override {
        VRM_REQUIRE_ENGINE(GetParam());
        site = InitGlobal(install.prog(), install.programName());
        sheet.setSite(site);
        db = std::make_unique<TestDatabase>(GetParam());
        db->createSchema();
        // Three materials of two types; S01 orders flour on the 1st and 3rd, sugar and its
        // return on the 2nd, paper cups under the bare order number "VRM"; a purchase that is
        // no head-office order; S02 flour at another price; one line after the period.
        db->exec({QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M01', '麵粉', 35, 'A')"),
                  QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M02', '砂糖', 12.5, 'A')"),
                  QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M03', '紙杯', 2, 'B')")});
        order("VRM001", "2026/01/01", "S01", "麵粉", "10", "35");
        order("VRM002", "2026/01/03", "S01", "麵粉", "4", "35");
        order("VRM003", "2026/01/02", "S01", "砂糖", "5", "12.5");
        order("VRM004", "2026/01/02", "S01", "砂糖", "-5", "12.5");
        order("VRM", "2026/01/01", "S01", "紙杯", "2", "2");
        order("PO001", "2026/01/02", "S01", "麵粉", "100", "35");
        order("VRM005", "2026/01/02", "S02", "麵粉", "3", "30");
        order("VRM006", "2026/01/04", "S01", "麵粉", "7", "35");
        session = openSession(*db);

        criteria.dateBText = QStringLiteral("2026/01/01");
        criteria.dateEText = QStringLiteral("2026/01/03");
        criteria.stores = {{QStringLiteral("N"), StoreRowKind::Zone, false},
                           {QStringLiteral("S01"), StoreRowKind::Store, true},
                           {QStringLiteral("S02"), StoreRowKind::Store, false},
                           {QStringLiteral("S03"), StoreRowKind::Store, false}};
        criteria.programName = QStringLiteral("VRM604");
    }

    // An order line; `date` may carry its time of day ("2026/01/03 14:00:00").
    void order(const char* no, const char* date, const char* store, const char* material, const char* qty,
               const char* price) const {
        QString at = QString::fromUtf8(date);
        if (at.size() == 10) at += QStringLiteral(" 00:00:00");
        orderStoredAs(no, at, store, material, qty, price);
    }
    // An order line whose date is stored as given: "2026/01/03" stays without a time of day.
    void orderStoredAs(const char* no, const QString& date, const char* store, const char* material, const char* qty,
                       const char* price) const {
        db->exec(QStringLiteral("insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty, MatNo, MatPrice) "
                                "values ('%1', '%2', '%3', '%4', %5, NULL, %6)")
                     .arg(QString::fromUtf8(no), date, QString::fromUtf8(store),
                          QString::fromUtf8(material), QString::fromUtf8(qty), QString::fromUtf8(price)));
    }
    void receipt(const char* date, const char* store, const char* material, const char* qty) const {
        QString at = QString::fromUtf8(date);
        if (at.size() == 10) at += QStringLiteral(" 00:00:00");
        db->exec(QStringLiteral("insert into matio (OpDate, StoreID, MatName, inQty) values ('%1', '%2', '%3', %4)")
                     .arg(at, QString::fromUtf8(store), QString::fromUtf8(material),
                          QString::fromUtf8(qty)));
    }
    void choose(const QStringList& ids) {
        for (StoreRow& row : criteria.stores) row.selected = ids.contains(row.id);
    }

    ReportOutcome run(Report report) {
        return produceReport(report, criteria, reportContext(session, site.dates), sheet, events);
    }
    QStringList lines(Report report) {
        EXPECT_EQ(run(report), ReportOutcome::Finished);
        EXPECT_TRUE(sheet.document.finished());
        return exportText(sheet);
    }
    // The lines of a report fetched both ways; they must agree.
    QStringList linesBothWays(Report report) {
        criteria.perCellStatements = true;
        const QStringList perCell = lines(report);
        criteria.perCellStatements = false;
        const QStringList grouped = lines(report);
        EXPECT_EQ(perCell, grouped) << "per cell against grouped, report " << reportLetter(report).toStdString();
        return grouped;
    }
};

// --- Report A ---------------------------------------------------------------------------------

TEST_P(Reports, ReportAPrintsEachMaterialByDay) {
    EXPECT_EQ(lines(Report::A), (QStringList{QStringLiteral("分店：S01"),
                                             QStringLiteral("統計期間：2026/01/01  -至- 2026/01/03"),
                                             QStringLiteral("物料名|單價|1|2|3|總數|合計"),
                                             QStringLiteral("麵粉|35|10||4|14|490"),
                                             QStringLiteral("砂糖|13||0||0|0"),
                                             QStringLiteral("紙杯|2|2|||2|4"),
                                             QStringLiteral("總金額：494")}));
    EXPECT_EQ(sheet.exportColumns(), 35);
    EXPECT_EQ(sheet.pageTitle, QStringLiteral("總部應收帳款月報(A)"));
    EXPECT_EQ(sheet.footerProgramTag, QStringLiteral("VRM604(A)"));
    EXPECT_EQ(sheet.document.DocOrientation(), 0);
    EXPECT_EQ(sheet.document.DocPageCount(), 1);
}

TEST_P(Reports, ReportAGivesEachStoreItsOwnPageAfterABlankExportLine) {
    choose({QStringLiteral("S01"), QStringLiteral("S02")});
    const QStringList got = lines(Report::A);
    ASSERT_EQ(got.size(), 15);
    EXPECT_EQ(got.at(7), QString());
    EXPECT_EQ(got.mid(8), (QStringList{QStringLiteral("分店：S02"),
                                       QStringLiteral("統計期間：2026/01/01  -至- 2026/01/03"),
                                       QStringLiteral("物料名|單價|1|2|3|總數|合計"),
                                       QStringLiteral("麵粉|35||3||3|90"),
                                       QStringLiteral("砂糖|13||||0|0"),
                                       QStringLiteral("紙杯|2||||0|0"),
                                       QStringLiteral("總金額：90")}));
    EXPECT_EQ(sheet.document.DocPageCount(), 2);
}

struct OptionCase {
    std::string name;
    std::function<void(ReportCriteria&)> set;
    QStringList rows;  // report A's rows and total line of S01
};

TEST_P(Reports, ReportAOptions) {
    const std::vector<OptionCase> cases{
        {"SkipZero", [](ReportCriteria& c) { c.skipZero = true; },
         {QStringLiteral("麵粉|35|10||4|14|490"), QStringLiteral("紙杯|2|2|||2|4"), QStringLiteral("總金額：494")}},
        {"ReturnOnly", [](ReportCriteria& c) { c.returnOnly = true; },
         {QStringLiteral("麵粉|35||||0|0"), QStringLiteral("砂糖|13||-5||-5|-63"), QStringLiteral("紙杯|2||||0|0"),
          QStringLiteral("總金額：-63")}},
        {"TwoDecimalPrices", [](ReportCriteria& c) { c.price2 = true; },
         {QStringLiteral("麵粉|35|10||4|14|490"), QStringLiteral("砂糖|12.50||0||0|0"), QStringLiteral("紙杯|2|2|||2|4"),
          QStringLiteral("總金額：494")}},
        {"ShiftedOrderNumbers", [](ReportCriteria& c) { c.shiftMatRpt = QStringLiteral("Y"); },
         {QStringLiteral("麵粉|35|10||4|14|490"), QStringLiteral("砂糖|13||0||0|0"), QStringLiteral("紙杯|2||||0|0"),
          QStringLiteral("總金額：490")}},
        {"MaterialType", [](ReportCriteria& c) { c.matType = QStringLiteral(" B "); },
         {QStringLiteral("紙杯|2|2|||2|4"), QStringLiteral("總金額：4")}},
        {"AmountPicture", [](ReportCriteria& c) { c.amountPicture = QStringLiteral("#,##0.00"); },
         {QStringLiteral("麵粉|35.00|10||4|14|490.00"), QStringLiteral("砂糖|12.50||0||0|0.00"),
          QStringLiteral("紙杯|2.00|2|||2|4.00"), QStringLiteral("總金額：494.00")}},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReportCriteria saved = criteria;
        c.set(criteria);
        EXPECT_EQ(lines(Report::A).mid(3), c.rows);
        criteria = saved;
    }
}

TEST_P(Reports, DayColumnsFollowThePeriodAcrossTheMonthEnd) {
    criteria.dateBText = QStringLiteral("2025/12/30");
    criteria.dateEText = QStringLiteral("2026/01/02");
    const QStringList got = lines(Report::A);
    EXPECT_EQ(got.at(2), QStringLiteral("物料名|單價|30|31|1|2|總數|合計"));
    EXPECT_EQ(got.at(3), QStringLiteral("麵粉|35|||10||10|350"));
}

TEST_P(Reports, SixteenDaysArePortraitAndSeventeenLandscape) {
    for (Report report : {Report::A, Report::D, Report::E}) {
        SCOPED_TRACE(reportLetter(report).toStdString());
        criteria.dateEText = QStringLiteral("2026/01/16");
        ASSERT_EQ(run(report), ReportOutcome::Finished);
        EXPECT_EQ(sheet.document.DocOrientation(), 0);
        criteria.dateEText = QStringLiteral("2026/01/17");
        ASSERT_EQ(run(report), ReportOutcome::Finished);
        EXPECT_EQ(sheet.document.DocOrientation(), 1);
    }
    criteria.dateEText = QStringLiteral("2026/01/31");
    for (Report report : {Report::B, Report::C}) {
        ASSERT_EQ(run(report), ReportOutcome::Finished);
        EXPECT_EQ(sheet.document.DocOrientation(), 0);
    }
}

// The day reports export one cell per day: over a period longer than 31 days the export grows
// with it and keeps the quantity and amount totals; shorter periods keep 35 columns.
TEST_P(Reports, TheExportOfADayReportIsWideEnoughForItsPeriod) {
    receipt("2026/02/09", "VRM", "麵粉", "6");
    order("VRM007", "2026/02/09", "S01", "麵粉", "6", "35");
    criteria.dateEText = QStringLiteral("2026/02/09");  // 40 days
    for (Report report : {Report::A, Report::D, Report::E}) {
        SCOPED_TRACE(reportLetter(report).toStdString());
        ASSERT_EQ(run(report), ReportOutcome::Finished);
        EXPECT_EQ(sheet.exportColumns(), 44);
        const int titles = report == Report::E ? 1 : 2;
        const QStringList titleCells = sheet.exportRow(titles);
        ASSERT_EQ(titleCells.size(), 44);
        EXPECT_EQ(titleCells.mid(41), (QStringList{QStringLiteral("9"), QStringLiteral("總數"), QStringLiteral("合計")}));
        const QStringList flour = sheet.exportRow(titles + 1);
        ASSERT_EQ(flour.size(), 44);
        EXPECT_EQ(flour.at(0), QStringLiteral("麵粉"));
        EXPECT_EQ(flour.at(41), QStringLiteral("6"));
    }
    // The workbook's column names follow: F0 to F43.
    const QTemporaryDir out;
    const QString book = out.filePath(QStringLiteral("report.xls"));
    ASSERT_TRUE(writeXls(sheet, book));
    QString error;
    const std::optional<QList<XlsSheet>> sheets = readWithXlrd(book, &error);
    ASSERT_TRUE(sheets) << error.toStdString();
    ASSERT_GE(sheets->at(0).rows.size(), 3);
    EXPECT_EQ(sheets->at(0).rows.at(0).size(), 44);
    EXPECT_EQ(sheets->at(0).rows.at(0).last(), QStringLiteral("F43"));
    EXPECT_EQ(sheets->at(0).rows.at(2).last(), QStringLiteral("合計"));

    criteria.dateEText = QStringLiteral("2026/01/31");
    ASSERT_EQ(run(Report::A), ReportOutcome::Finished);
    EXPECT_EQ(sheet.exportColumns(), 35);
}

// --- Report B ---------------------------------------------------------------------------------

TEST_P(Reports, ReportBPrintsEachMaterialOverThePeriod) {
    choose({QStringLiteral("S01"), QStringLiteral("S02")});
    EXPECT_EQ(lines(Report::B), (QStringList{QStringLiteral("分店：S01"),
                                             QStringLiteral("統計期間：2026/01/01 -至- 2026/01/03"),
                                             QStringLiteral("物料名|單價|數量|金額"),
                                             QStringLiteral("麵粉|35|14|490"),
                                             QStringLiteral("砂糖|13|0|0"),
                                             QStringLiteral("紙杯|2|2|4"),
                                             QStringLiteral("總金額：494"),
                                             QString(),
                                             QStringLiteral("分店：S02"),
                                             QStringLiteral("統計期間：2026/01/01 -至- 2026/01/03"),
                                             QStringLiteral("物料名|單價|數量|金額"),
                                             QStringLiteral("麵粉|35|3|90"),
                                             QStringLiteral("砂糖|13|0|0"),
                                             QStringLiteral("紙杯|2|0|0"),
                                             QStringLiteral("總金額：90")}));
    EXPECT_EQ(sheet.footerProgramTag, QStringLiteral("VRM604(B)"));
    EXPECT_EQ(sheet.document.DocPageCount(), 2);
    EXPECT_EQ(sheet.document.DocColumns(), 1);
}

TEST_P(Reports, ReportBDropsAMaterialOfZeroQuantityEvenWithAnAmount) {
    // An order of 5 at 12.5 and a return of 5 at 10: quantity 0, amount 12.5.
    db->exec(QStringLiteral("update matorder set MatPrice = 10 where OrderNo = 'VRM004'"));
    EXPECT_EQ(lines(Report::B).at(4), QStringLiteral("砂糖|13|0|13"));
    criteria.skipZero = true;
    EXPECT_EQ(lines(Report::B).mid(3), (QStringList{QStringLiteral("麵粉|35|14|490"), QStringLiteral("紙杯|2|2|4"),
                                                    QStringLiteral("總金額：494")}));
}

TEST_P(Reports, ReportBContinuesInTheRightColumnUnderRepeatedTitles) {
    QStringList inserts;
    for (int i = 0; i < 120; ++i)
        inserts << QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('X%1', '材料%1', 1, 'X')")
                       .arg(i, 3, 10, QLatin1Char('0'));
    db->exec(inserts);
    criteria.matType = QStringLiteral("X");
    ASSERT_EQ(run(Report::B), ReportOutcome::Finished);
    // Every page column that the table reaches starts with the yellow title row.
    int columnsStartedWithTitles = 0;
    for (int page = 1; page <= sheet.document.DocPageCount(); ++page) {
        const QList<PlacedRow> rows = sheet.document.pageRows(page);
        ASSERT_FALSE(rows.isEmpty());
        int previousLeft = -1;
        for (const PlacedRow& row : rows) {
            if (row.box.left() != previousLeft) {
                EXPECT_EQ(row.cells.value(0), QStringLiteral("物料名")) << "page " << page;
                EXPECT_EQ(row.shade, std::optional<quint32>(0x00FFFF));
                ++columnsStartedWithTitles;
            } else {
                EXPECT_NE(row.cells.value(0), QStringLiteral("物料名")) << "titles between rows, page " << page;
            }
            previousLeft = row.box.left();
        }
    }
    EXPECT_GE(columnsStartedWithTitles, 3);
    EXPECT_EQ(exportText(sheet).size(), 3 + 120 + 1);
}

// --- Report C ---------------------------------------------------------------------------------

TEST_P(Reports, ReportCPrintsTheAmountOfEachDay) {
    EXPECT_EQ(lines(Report::C), (QStringList{QStringLiteral("分店：S01"),
                                             QStringLiteral("統計期間：2026/01/01 -至- 2026/01/03"),
                                             QStringLiteral("日期|總金額"),
                                             QStringLiteral("2026/01/01|354"),
                                             QStringLiteral("2026/01/02|0"),
                                             QStringLiteral("2026/01/03|140"),
                                             QStringLiteral("合計|494")}));
    EXPECT_EQ(sheet.exportColumns(), 10);
    EXPECT_EQ(sheet.pageTitle, QStringLiteral("分店每日進貨金額表(C)"));
}

TEST_P(Reports, ReportCOptions) {
    criteria.matType = QStringLiteral("B");
    EXPECT_EQ(lines(Report::C).mid(3), (QStringList{QStringLiteral("2026/01/01|4"), QStringLiteral("合計|4")}));
    criteria.matType.clear();
    criteria.skipZero = true;
    EXPECT_EQ(lines(Report::C).mid(3), (QStringList{QStringLiteral("2026/01/01|354"), QStringLiteral("2026/01/03|140"),
                                                    QStringLiteral("合計|494")}));
    criteria.skipZero = false;
    criteria.returnOnly = true;
    EXPECT_EQ(lines(Report::C).mid(3), (QStringList{QStringLiteral("2026/01/02|-63"), QStringLiteral("合計|-63")}));
}

TEST_P(Reports, ReportCPutsTwoStoresOnAPage) {
    choose({QStringLiteral("S01"), QStringLiteral("S02"), QStringLiteral("S03")});
    const QStringList got = lines(Report::C);
    EXPECT_EQ(got.count(QString()), 2);
    EXPECT_EQ(got.at(got.indexOf(QStringLiteral("分店：S03")) - 1), QString());
    EXPECT_EQ(got.last(), QStringLiteral("合計|0"));  // S03 has no order lines
    ASSERT_EQ(sheet.document.DocPageCount(), 2);
    const auto storeHeading = [&](int page, const QString& store) -> std::optional<QRect> {
        for (const PlacedText& t : sheet.document.pageTexts(page))
            if (t.text == QStringLiteral("分店：") + store) return t.box;
        return std::nullopt;
    };
    const auto s1 = storeHeading(1, QStringLiteral("S01"));
    const auto s2 = storeHeading(1, QStringLiteral("S02"));
    const auto s3 = storeHeading(2, QStringLiteral("S03"));
    ASSERT_TRUE(s1 && s2 && s3);
    EXPECT_EQ(s1->top(), s2->top());
    EXPECT_GT(s2->left(), s1->left() + 3000);
    EXPECT_EQ(s3->left(), s1->left());
    EXPECT_EQ(s3->top(), s1->top());
}

// --- Report D ---------------------------------------------------------------------------------

TEST_P(Reports, ReportDSumsTheChosenStoresAndSkipsZones) {
    choose({QStringLiteral("N"), QStringLiteral("S01"), QStringLiteral("S02")});
    EXPECT_EQ(lines(Report::D), (QStringList{QStringLiteral("分店：S01,S02"),
                                             QStringLiteral("統計期間：2026/01/01  -至- 2026/01/03"),
                                             QStringLiteral("物料名|單價|1|2|3|總數|合計"),
                                             QStringLiteral("麵粉|35|10|3|4|17|580"),
                                             QStringLiteral("砂糖|13|||||0"),
                                             QStringLiteral("紙杯|2|2|||2|4"),
                                             QStringLiteral("總金額：584")}));
    EXPECT_EQ(sheet.pageTitle, QStringLiteral("總部應收帳款月報(D)"));
    for (const PlacedRow& row : sheet.document.pageRows(1)) EXPECT_TRUE(row.bold);
}

TEST_P(Reports, ReportDWithOnlyZonesChosenAsksForAStore) {
    choose({QStringLiteral("N")});
    EXPECT_EQ(run(Report::D), ReportOutcome::Stopped);
    EXPECT_EQ(notices, QStringList{QStringLiteral("請先選擇要列印的分店")});
    EXPECT_FALSE(sheet.document.finished());
}

struct TaxCase {
    const char* qty;
    bool returnOnly;
    const char* switchValue;  // nullptr: no parameter
    const char* line;
};

TEST_P(Reports, ReportDAddsTheBusinessTaxWhenTheSiteAsks) {
    const std::vector<TaxCase> cases{
        {"10000", false, "Y", "合計金額：10,000       營業稅：500       總計金額：10,500"},
        {"1010", false, "Y", "合計金額：1,010       營業稅：51       總計金額：1,061"},
        {"1009", false, "y", "合計金額：1,009       營業稅：50       總計金額：1,059"},
        {"-1010", true, "Y", "合計金額：-1,010       營業稅：-50       總計金額：-1,060"},
        {"1010", false, "N", "總金額：1,010"},
        {"1010", false, "", "總金額：1,010"},
        {"1010", false, nullptr, "總金額：1,010"},
    };
    db->exec(QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('T01', '稅測', 1, 'T')"));
    criteria.matType = QStringLiteral("T");
    for (const TaxCase& c : cases) {
        SCOPED_TRACE(c.line);
        db->exec({QStringLiteral("delete from matorder where MatName = '稅測'"), QStringLiteral("delete from xxPARAM")});
        order("VRM900", "2026/01/02", "S01", "稅測", c.qty, "1");
        if (c.switchValue)
            db->exec(QStringLiteral("insert into xxPARAM (ParamID, ParamValue) values ('VRM604_D_AddTax', '%1')")
                         .arg(QString::fromUtf8(c.switchValue)));
        criteria.returnOnly = c.returnOnly;
        EXPECT_EQ(lines(Report::D).last(), QString::fromUtf8(c.line));
    }
}

// A run reads only the connection it is given, the site's switch of report D included: the
// fixture's session here is on another database, without the switch.
TEST_P(Reports, ARunReadsEverythingThroughTheConnectionItIsGiven) {
    TestDatabase other(GetParam());
    other.createSchema();
    other.exec({QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('T01', '稅測', 1, 'T')"),
                QStringLiteral("insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty, MatNo, MatPrice) "
                               "values ('VRM900', '2026/01/02 00:00:00', 'S01', '稅測', 1010, NULL, 1)"),
                QStringLiteral("insert into xxPARAM (ParamID, ParamValue) values ('VRM604_D_AddTax', 'Y')")});
    const std::unique_ptr<AdoConnection> connection = other.connect();
    const ReportContext context{*connection, dialectFor(connection->provider(), connection->connectionString),
                                site.dates};
    criteria.matType = QStringLiteral("T");
    ASSERT_EQ(produceReport(Report::D, criteria, context, sheet, events), ReportOutcome::Finished);
    EXPECT_EQ(exportText(sheet).last(), QStringLiteral("合計金額：1,010       營業稅：51       總計金額：1,061"));
}

// --- Report E ---------------------------------------------------------------------------------

TEST_P(Reports, ReportECountsTheCentralWarehouseReceiptsAtListPrice) {
    receipt("2026/01/02", "VRM", "麵粉", "10");
    receipt("2026/01/02", "S01", "麵粉", "99");
    receipt("2026/01/05", "VRM", "麵粉", "7");
    receipt("2026/01/03", "VRM", "紙杯", "-1");
    criteria.returnOnly = true;  // plays no part
    criteria.shiftMatRpt = QStringLiteral("Y");
    criteria.stores = {{QStringLiteral("S09"), StoreRowKind::Store, true}};
    EXPECT_EQ(lines(Report::E), (QStringList{QStringLiteral("統計期間：2026/01/01  -至- 2026/01/03"),
                                             QStringLiteral("物料名|單價|1|2|3|總數|合計"),
                                             QStringLiteral("麵粉|35||10||10|350"),
                                             QStringLiteral("砂糖|13||||0|0"),
                                             QStringLiteral("紙杯|2|||-1|-1|-2"),
                                             QStringLiteral("總金額：348")}));
    EXPECT_EQ(progress, (QStringList{QStringLiteral("麵粉"), QStringLiteral("砂糖"), QStringLiteral("紙杯")}));
    EXPECT_EQ(sheet.pageTitle, QStringLiteral("總倉進貨統計表"));
    // The first title row is yellow; data rows have no shade.
    const QList<PlacedRow> rows = sheet.document.pageRows(1);
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows.at(0).shade, std::optional<quint32>(0x00FFFF));
    EXPECT_EQ(rows.at(1).shade, std::nullopt);

    // A new list price gives the same receipts another value.
    db->exec(QStringLiteral("update matlist set MatPrice = 40 where MatName = '麵粉'"));
    EXPECT_EQ(lines(Report::E).at(2), QStringLiteral("麵粉|40||10||10|400"));
}

// --- Exact figures, the whole last day, the statements ----------------------------------------

TEST_P(Reports, DecimalQuantitiesAddUpExactly) {
    // 0.3 + 0.6 - 0.9 is 0, not the -1.1e-16 of binary arithmetic: on three days (added by the
    // report) and on one day (added by the database).
    db->exec(QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('X01', '鹽', 35, 'X')"));
    order("VRM201", "2026/01/01", "S01", "鹽", "0.3", "35");
    order("VRM202", "2026/01/02", "S01", "鹽", "0.6", "35");
    order("VRM203", "2026/01/03", "S01", "鹽", "-0.9", "35");
    order("VRM204", "2026/01/02", "S02", "鹽", "0.3", "35");
    order("VRM205", "2026/01/02", "S02", "鹽", "0.6", "35");
    order("VRM206", "2026/01/02", "S02", "鹽", "-0.9", "35");
    criteria.matType = QStringLiteral("X");
    choose({QStringLiteral("S01"), QStringLiteral("S02")});

    const QStringList a = linesBothWays(Report::A);
    EXPECT_EQ(a.at(3), QStringLiteral("鹽|35|0.3|0.6|-0.9|0|0"));
    ASSERT_EQ(a.size(), 11);
    EXPECT_EQ(a.at(9), QStringLiteral("鹽|35||0||0|0"));
    EXPECT_EQ(linesBothWays(Report::B).at(3), QStringLiteral("鹽|35|0|0"));
    EXPECT_EQ(linesBothWays(Report::D).at(3), QStringLiteral("鹽|35|0.3|0.6|-0.9||0"));
    EXPECT_EQ(linesBothWays(Report::C).mid(3, 4),
              (QStringList{QStringLiteral("2026/01/01|11"), QStringLiteral("2026/01/02|21"),
                           QStringLiteral("2026/01/03|-32"), QStringLiteral("合計|0")}));

    // A total of exactly 0 is what the zero option leaves out.
    criteria.skipZero = true;
    EXPECT_EQ(linesBothWays(Report::A),
              (QStringList{QStringLiteral("分店：S01"), QStringLiteral("統計期間：2026/01/01  -至- 2026/01/03"),
                           QStringLiteral("物料名|單價|1|2|3|總數|合計"), QStringLiteral("總金額：0"), QString(),
                           QStringLiteral("分店：S02"), QStringLiteral("統計期間：2026/01/01  -至- 2026/01/03"),
                           QStringLiteral("物料名|單價|1|2|3|總數|合計"), QStringLiteral("總金額：0")}));
    EXPECT_EQ(linesBothWays(Report::D).size(), 4);
}

TEST_P(Reports, TheBusinessTaxIsWorkedOutOnTheExactTotal) {
    // 644.9 + 279.2 + 85.9 is 1009.9999999999999 in binary: a tax of 50 where 51 is due.
    db->exec({QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('T01', '稅測', 1, 'T')"),
              QStringLiteral("insert into xxPARAM (ParamID, ParamValue) values ('VRM604_D_AddTax', 'Y')")});
    order("VRM301", "2026/01/01", "S01", "稅測", "644.9", "1");
    order("VRM302", "2026/01/02", "S01", "稅測", "279.2", "1");
    order("VRM303", "2026/01/03", "S02", "稅測", "85.9", "1");
    criteria.matType = QStringLiteral("T");
    choose({QStringLiteral("S01"), QStringLiteral("S02")});
    EXPECT_EQ(linesBothWays(Report::D).last(), QStringLiteral("合計金額：1,010       營業稅：51       總計金額：1,061"));
}

TEST_P(Reports, EveryLineOfTheLastDayCountsWhateverItsTime) {
    // Lines at 09:00 and 14:00 of the 1st and at 14:00 and 23:59:59 of the last day; one the
    // first second after the period.
    order("VRM401", "2026/01/01 09:00:00", "S01", "紙杯", "1", "2");
    order("VRM402", "2026/01/01 14:00:00", "S01", "紙杯", "2", "2");
    order("VRM403", "2026/01/03 14:00:00", "S01", "紙杯", "3", "2");
    order("VRM404", "2026/01/03 23:59:59", "S01", "紙杯", "4", "2");
    order("VRM405", "2026/01/04 00:00:00", "S01", "紙杯", "100", "2");
    receipt("2026/01/03 16:30:00", "VRM", "紙杯", "6");
    receipt("2026/01/04 00:00:00", "VRM", "紙杯", "100");
    criteria.matType = QStringLiteral("B");

    EXPECT_EQ(linesBothWays(Report::A).at(3), QStringLiteral("紙杯|2|5||7|12|24"));
    EXPECT_EQ(linesBothWays(Report::B).at(3), QStringLiteral("紙杯|2|12|24"));
    EXPECT_EQ(linesBothWays(Report::D).at(3), QStringLiteral("紙杯|2|5||7|12|24"));
    EXPECT_EQ(linesBothWays(Report::E).at(2), QStringLiteral("紙杯|2|||6|6|12"));
    // Report C: one line a day, whatever the times of its order lines.
    EXPECT_EQ(linesBothWays(Report::C).mid(3),
              (QStringList{QStringLiteral("2026/01/01|10"), QStringLiteral("2026/01/03|14"), QStringLiteral("合計|24")}));
}

// A date stored without a time of day is a line of that day: counted on the period's first
// and last day, left out the day after, in every report and both ways.
TEST_P(Reports, ADateStoredWithoutATimeOfDayCountsOnItsDay) {
    orderStoredAs("VRM411", QStringLiteral("2026/01/01"), "S01", "紙杯", "1", "2");
    orderStoredAs("VRM412", QStringLiteral("2026/01/03"), "S01", "紙杯", "2", "2");
    orderStoredAs("VRM413", QStringLiteral("2026/01/04"), "S01", "紙杯", "100", "2");
    orderStoredAs("VRM414", QStringLiteral("2025/12/31 23:59:59"), "S01", "紙杯", "100", "2");
    receipt("2026/01/01", "VRM", "紙杯", "1");
    db->exec(QStringLiteral("insert into matio (OpDate, StoreID, MatName, inQty) values ('2026/01/03', 'VRM', '紙杯', 3)"));
    criteria.matType = QStringLiteral("B");

    EXPECT_EQ(linesBothWays(Report::A).at(3), QStringLiteral("紙杯|2|3||2|5|10"));
    EXPECT_EQ(linesBothWays(Report::B).at(3), QStringLiteral("紙杯|2|5|10"));
    EXPECT_EQ(linesBothWays(Report::C).mid(3),
              (QStringList{QStringLiteral("2026/01/01|6"), QStringLiteral("2026/01/03|4"), QStringLiteral("合計|10")}));
    EXPECT_EQ(linesBothWays(Report::D).at(3), QStringLiteral("紙杯|2|3||2|5|10"));
    EXPECT_EQ(linesBothWays(Report::E).at(2), QStringLiteral("紙杯|2|1||3|4|8"));
}

// A date stored in another form than "YYYY/MM/DD" (an SQLite column keeps any text): counted
// on the day it names when that day lies in the period, whatever its text sorts beside;
// refused, with its row, when the engine's bounds let it in but it names another day.
TEST_P(Reports, ADateStoredInAnotherFormCountsOnItsDayOrIsRefused) {
    if (GetParam() != Engine::SQLite) GTEST_SKIP() << "a timestamp column keeps no text";
    // "2026/01/1 09:00:00" sorts between the 9th and the 10th.
    orderStoredAs("VRM431", QStringLiteral("2026/01/1 09:00:00"), "S01", "紙杯", "1", "2");
    orderStoredAs("VRM432", QStringLiteral("2026/01/09 09:00:00"), "S01", "紙杯", "5", "2");
    criteria.dateEText = QStringLiteral("2026/01/31");
    criteria.matType = QStringLiteral("B");
    EXPECT_EQ(linesBothWays(Report::C).mid(3),
              (QStringList{QStringLiteral("2026/01/01|6"), QStringLiteral("2026/01/09|10"), QStringLiteral("合計|16")}));
    EXPECT_EQ(linesBothWays(Report::A).at(3).section(u'|', 2, 2), QStringLiteral("3"));

    // "2026/2/5" sorts between "2026/11/01" and "2027/01/01".
    orderStoredAs("VRM433", QStringLiteral("2026/2/5"), "S01", "紙杯", "1", "2");
    criteria.dateBText = QStringLiteral("2026/11/01");
    criteria.dateEText = QStringLiteral("2026/12/31");
    for (Report report : {Report::A, Report::B, Report::C, Report::D})
        for (bool perCell : {false, true}) {
            SCOPED_TRACE(reportLetter(report).toStdString() + (perCell ? " per cell" : " grouped"));
            criteria.perCellStatements = perCell;
            try {
                run(report);
                ADD_FAILURE() << "the run counted the line";
            } catch (const Failure& f) {
                EXPECT_TRUE(f.description().contains(
                    QStringLiteral("MatOrder 的 OrderDate 不在統計期間內: '2026/2/5' (StoreID=S01, MatName=紙杯, OrderNo=VRM433)")))
                    << f.description().toStdString();
            }
        }
}

// The period may end on 9999/12/31, the last day that a four-digit year (and SQL Server's
// datetime) can name.
TEST_P(Reports, ThePeriodMayEndOnTheLastDayThereIs) {
    orderStoredAs("VRM421", QStringLiteral("9999/12/30 08:00:00"), "S01", "紙杯", "1", "2");
    orderStoredAs("VRM422", QStringLiteral("9999/12/31 00:00:00"), "S01", "紙杯", "2", "2");
    orderStoredAs("VRM423", QStringLiteral("9999/12/31 23:59:59"), "S01", "紙杯", "4", "2");
    db->exec(QStringLiteral("insert into matio (OpDate, StoreID, MatName, inQty) values ('9999/12/31 12:00:00', 'VRM', '紙杯', 3)"));
    criteria.dateBText = QStringLiteral("9999/12/30");
    criteria.dateEText = QStringLiteral("9999/12/31");
    criteria.matType = QStringLiteral("B");

    EXPECT_EQ(linesBothWays(Report::A).at(3), QStringLiteral("紙杯|2|1|6|7|14"));
    EXPECT_EQ(linesBothWays(Report::B).at(3), QStringLiteral("紙杯|2|7|14"));
    EXPECT_EQ(linesBothWays(Report::C).mid(3),
              (QStringList{QStringLiteral("9999/12/30|2"), QStringLiteral("9999/12/31|12"), QStringLiteral("合計|14")}));
    EXPECT_EQ(linesBothWays(Report::D).at(3), QStringLiteral("紙杯|2|1|6|7|14"));
    EXPECT_EQ(linesBothWays(Report::E).at(2), QStringLiteral("紙杯|2||3|3|6"));
}

TEST_P(Reports, MaterialsAreMatchedAsTheDatabaseComparesTheirNames) {
    // A name listed twice shows the same sums on both rows; a listed name with outer blanks
    // matches its order lines as the per-cell literal (blanks trimmed) does; a null price
    // gives no amount; case differences are the database's own business.
    db->exec({QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('D01', '奶油', 50, 'D')"),
              QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('D02', '奶油', 55, 'D')"),
              QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('D03', ' Milk ', 20, 'D')"),
              QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('D04', 'milk', 21, 'D')"),
              QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('D05', '無價', NULL, 'D')")});
    order("VRM501", "2026/01/01", "S01", "奶油", "2", "50");
    order("VRM502", "2026/01/02", "S01", "Milk", "3", "20");
    order("VRM503", "2026/01/02", "S01", " Milk ", "100", "20");
    order("VRM504", "2026/01/03", "S01", "無價", "5", "NULL");
    criteria.matType = QStringLiteral("D");
    const QStringList a = linesBothWays(Report::A);
    EXPECT_EQ(a.mid(3, 4), (QStringList{QStringLiteral("奶油|50|2|||2|100"), QStringLiteral("奶油|55|2|||2|100"),
                                        QStringLiteral(" Milk |20||3||3|60"), QStringLiteral("milk|21||||0|0")}));
    EXPECT_EQ(a.at(7), QStringLiteral("無價|0|||5|5|0"));
    linesBothWays(Report::B);
    linesBothWays(Report::D);
}

TEST_P(Reports, GroupedStatementsDoNotGrowWithMaterialsOrDays) {
    choose({QStringLiteral("S01"), QStringLiteral("S02"), QStringLiteral("S03")});
    criteria.dateEText = QStringLiteral("2026/01/31");
    struct Count {
        Report report;
        int grouped;  // material list (or type list) and the figures
        int perCell;
    };
    // Three materials, three stores: per cell, report A and B read the list and each material
    // in every store; D and E each material once; C the material names and one statement a store.
    for (const Count& c : {Count{Report::A, 1 + 3, 3 * (1 + 3)}, Count{Report::B, 1 + 3, 3 * (1 + 3)},
                           Count{Report::C, 1 + 3, 1 + 3}, Count{Report::D, 2, 1 + 3}, Count{Report::E, 2, 1 + 3}}) {
        SCOPED_TRACE(reportLetter(c.report).toStdString());
        for (const bool perCell : {false, true}) {
            criteria.perCellStatements = perCell;
            statements = 0;
            ASSERT_EQ(run(c.report), ReportOutcome::Finished);
            // Report D reads its tax switch besides, on the same connection.
            EXPECT_EQ(statements, perCell ? c.perCell : c.grouped) << (perCell ? "per cell" : "grouped");
        }
    }
}

TEST_P(Reports, StoreSectionsTellTheirProgress) {
    choose({QStringLiteral("S01"), QStringLiteral("S02")});
    for (Report report : {Report::A, Report::B, Report::C}) {
        storeProgress.clear();
        ASSERT_EQ(run(report), ReportOutcome::Finished);
        EXPECT_EQ(storeProgress, (QStringList{QStringLiteral("S01 1/2"), QStringLiteral("S02 2/2")}));
    }
    EXPECT_EQ(storeProgressText(QStringLiteral("S02"), 2, 203), QStringLiteral("列印中.... 分店：S02 (2/203)"));
}

// --- Figures and headings on the page ----------------------------------------------------------

// The line of a PDF page (pdftotext -layout: a table row on one line) that holds a text.
QString pdfLineWith(const PrintDocument& document, int page, const QString& text) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    writePdf(document, path, page, page);
    for (const QString& line : pdfPageLayoutText(path, 1).split(u'\n'))
        if (line.contains(text)) return line;
    return {};
}

// The cells of the first row of a page whose first cell is `label`.
QStringList rowCells(const PrintDocument& document, int page, const QString& label) {
    for (const PlacedRow& row : document.pageRows(page))
        if (row.cells.value(0) == label) return row.cells;
    return {};
}

// A figure wider than its column prints whole on one line, drawn smaller, on the page and in
// the PDF: report B's quantity column (700 twips at 12 points) with 107.5, report D's day
// column (420 twips at 7 points) with 115.5. The export holds the figures as they are.
TEST_P(Reports, AFigureWiderThanItsColumnPrintsWholeOnOneLine) {
    order("VRM010", "2026/01/02", "S01", "麵粉", "93.5", "35");  // 10 + 93.5 + 4 = 107.5 over the period
    order("VRM011", "2026/01/02", "S02", "麵粉", "19", "30");    // with S02's 3 and S01's 93.5: 115.5 on the 2nd
    struct Case {
        Report report;
        QStringList stores;
        int column;
        QString figure;
    };
    for (const Case& c : {Case{Report::B, {QStringLiteral("S01")}, 2, QStringLiteral("107.5")},
                          Case{Report::D, {QStringLiteral("S01"), QStringLiteral("S02")}, 3, QStringLiteral("115.5")}}) {
        SCOPED_TRACE(reportLetter(c.report).toStdString());
        choose(c.stores);
        const QStringList got = lines(c.report);
        ASSERT_GE(got.size(), 4);
        EXPECT_EQ(got.at(3).split(u'|').value(c.column), c.figure);
        const QStringList cells = rowCells(sheet.document, 1, QStringLiteral("麵粉"));
        EXPECT_EQ(cells.value(c.column), c.figure);
        const QString line = pdfLineWith(sheet.document, 1, QStringLiteral("麵粉"));
        EXPECT_TRUE(line.contains(c.figure)) << line.toStdString();
    }
}

// Report D's heading lists the chosen stores; where the list is longer than a line, lines end
// only between two stores, never inside an ID.
TEST_P(Reports, ReportDsStoreListBreaksOnlyBetweenStores) {
    QStringList ids;
    criteria.stores.clear();
    for (int i = 1; i <= 60; ++i) {
        ids << QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0'));
        criteria.stores.append({ids.last(), StoreRowKind::Store, true});
    }
    const QString list = QStringLiteral("分店：") + ids.join(u',');
    EXPECT_EQ(lines(Report::D).first(), list);

    QStringList heading;  // the lines of the store list as placed on the page
    for (const PlacedText& t : sheet.document.pageTexts(1)) {
        if (t.text.startsWith(QStringLiteral("統計期間："))) break;
        heading << t.text;
    }
    ASSERT_GE(heading.size(), 2) << "the list is longer than a line";
    EXPECT_EQ(heading.join(QString()), list);
    for (const QString& line : heading) {
        const QString items = line.startsWith(QStringLiteral("分店：")) ? line.mid(3) : line;
        for (const QString& id : items.split(u',', Qt::SkipEmptyParts)) EXPECT_TRUE(ids.contains(id)) << line.toStdString();
    }
}

// --- Page headers of store sections ------------------------------------------------------------

// The texts stamped in the header band of a page (above the top margin) that name stores.
QStringList headerStores(const PrintDocument& document, int page) {
    QStringList found;
    for (const PlacedText& t : document.pageTexts(page))
        if (t.box.y() + t.box.height() <= document.DocMarginTop() && t.text.startsWith(QStringLiteral("分店：")))
            found << t.text;
    return found;
}

// The first page whose body has a text.
int pageOfBodyText(const PrintDocument& document, const QString& text) {
    for (int page = 1; page <= document.DocPageCount(); ++page)
        for (const PlacedText& t : document.pageTexts(page))
            if (t.text == text && t.box.y() >= document.DocMarginTop()) return page;
    return 0;
}

// A store's section that runs over several pages (in report B over several page columns too)
// names its store in the header of every page, in the form of the section's heading, left on
// the print-time line clear of the logo; the pages break where they break without the page
// header and footer, the body starting at the top margin.
TEST_P(Reports, EveryPageOfAStoreSectionNamesItsStoreInTheHeader) {
    QStringList materials;
    for (int i = 0; i < 200; ++i) materials << QStringLiteral("('X%1', '材料%1', 1, 'X')").arg(i, 3, 10, QLatin1Char('0'));
    db->exec(QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ") + materials.join(u','));
    criteria.matType = QStringLiteral("X");
    choose({QStringLiteral("S01"), QStringLiteral("S02")});
    for (Report report : {Report::A, Report::B}) {
        SCOPED_TRACE(reportLetter(report).toStdString());
        ReportSheet bare;  // the same report without the page header and footer
        bare.document.setEndDocHandler({});
        ASSERT_EQ(produceReport(report, criteria, reportContext(session, site.dates), bare, events), ReportOutcome::Finished);
        ASSERT_EQ(run(report), ReportOutcome::Finished);
        const PrintDocument& d = sheet.document;

        ASSERT_EQ(d.DocPageCount(), bare.document.DocPageCount());
        const int second = pageOfBodyText(d, QStringLiteral("分店：S02"));
        ASSERT_GE(second, 3) << "S01's section runs over more than one page";
        ASSERT_LT(second, d.DocPageCount()) << "and so does S02's";
        // A store's section is found by its ID, as the preview's typed store goes to it.
        EXPECT_EQ(sheet.sectionPage(QStringLiteral("S01")), 1);
        EXPECT_EQ(sheet.sectionPage(QStringLiteral("s02")), second);
        EXPECT_EQ(sheet.sectionPage(QStringLiteral("S03")), std::nullopt);
        for (int page = 1; page <= d.DocPageCount(); ++page) {
            SCOPED_TRACE(page);
            EXPECT_EQ(headerStores(d, page), QStringList{page < second ? QStringLiteral("分店：S01") : QStringLiteral("分店：S02")});
            const QList<PlacedRow> rows = d.pageRows(page);
            const QList<PlacedRow> bareRows = bare.document.pageRows(page);
            ASSERT_EQ(rows.size(), bareRows.size());
            for (int r = 0; r < rows.size(); ++r) {
                EXPECT_EQ(rows[r].cells, bareRows[r].cells) << "row " << r;
                EXPECT_EQ(rows[r].box, bareRows[r].box) << "row " << r;
            }
            const QList<PlacedText> bareTexts = bare.document.pageTexts(page);
            const QList<PlacedText> texts = d.pageTexts(page);
            ASSERT_GE(texts.size(), bareTexts.size());
            for (int t = 0; t < bareTexts.size(); ++t) {
                EXPECT_EQ(texts[t].text, bareTexts[t].text);
                EXPECT_EQ(texts[t].box, bareTexts[t].box);
            }
            if (page != 1 && page != second) {
                EXPECT_EQ(rows.first().box.y(), d.DocMarginTop()) << "the body starts at the top margin";
                EXPECT_TRUE(rows.first().header) << "under the repeated titles";
            }

            // Bold 8 points, left, on the print-time line, clear of the logo and the print time.
            for (const PlacedText& t : d.pageTexts(page)) {
                if (!t.text.startsWith(QStringLiteral("分店：")) || t.box.y() >= d.DocMarginTop()) continue;
                EXPECT_EQ(t.box.y(), d.DocMarginTop() - 300);
                EXPECT_TRUE(t.bold);
                EXPECT_EQ(t.points, 8);
                EXPECT_EQ(t.align, 0);
                for (const QRect& logo : d.pagePictures(page)) EXPECT_FALSE(t.box.intersects(logo));
                for (const PlacedText& other : d.pageTexts(page)) {
                    if (other.text.startsWith(QStringLiteral("列印時間"))) {
                        EXPECT_LT(t.box.right(), other.box.left());
                    }
                }
            }
        }
    }
}

// A report whose finished pages are all written out of memory as the layout passes them reads,
// paints and writes as PDF the same pages as the report kept in memory: with the page header
// and footer, the store headings of sections over several pages (report A), page columns (B)
// and two stores on a page (C).
TEST_P(Reports, PagesWrittenOutAtOnceAreThePagesKeptInMemory) {
    QStringList materials;
    for (int i = 0; i < 200; ++i) materials << QStringLiteral("('X%1', '材料%1', 1, 'X')").arg(i, 3, 10, QLatin1Char('0'));
    db->exec(QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ") + materials.join(u','));
    choose({QStringLiteral("S01"), QStringLiteral("S02"), QStringLiteral("S03")});
    ScopedClock clock(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9)));
    QTemporaryDir dir;
    for (Report report : {Report::A, Report::B, Report::C}) {
        SCOPED_TRACE(reportLetter(report).toStdString());
        criteria.matType = report == Report::C ? QString() : QStringLiteral("X");
        ReportSheet spilled;
        spilled.document.setSpillBytes(0);
        ASSERT_EQ(produceReport(report, criteria, reportContext(session, site.dates), spilled, events), ReportOutcome::Finished);
        ASSERT_EQ(run(report), ReportOutcome::Finished);
        ASSERT_GE(sheet.document.DocPageCount(), 2);
        EXPECT_LE(spilled.document.heldPages(), 2);
        if (report != Report::C) {
            EXPECT_FALSE(headerStores(spilled.document, sheet.document.DocPageCount()).isEmpty());
        }
        expectSamePages(sheet.document, spilled.document);

        const QString kept = dir.filePath(QStringLiteral("kept.pdf"));
        const QString written = dir.filePath(QStringLiteral("written.pdf"));
        writePdf(sheet.document, kept, 1, 0);
        writePdf(spilled.document, written, 1, 0);
        ASSERT_EQ(pdfPages(written), sheet.document.DocPageCount());
        for (int page = 1; page <= sheet.document.DocPageCount(); ++page)
            EXPECT_EQ(pdfPageLayoutText(written, page), pdfPageLayoutText(kept, page)) << "page " << page;
    }
}

// Report C puts two stores on a page: its header names both; reports D (whose heading lists
// its stores) and E (no stores) name none.
TEST_P(Reports, APageOfTwoStoreSectionsNamesBothAndReportsWithoutSectionsNone) {
    choose({QStringLiteral("S01"), QStringLiteral("S02"), QStringLiteral("S03")});
    ASSERT_EQ(run(Report::C), ReportOutcome::Finished);
    ASSERT_EQ(sheet.document.DocPageCount(), 2);
    EXPECT_EQ(headerStores(sheet.document, 1), (QStringList{QStringLiteral("分店：S01  分店：S02")}));
    EXPECT_EQ(headerStores(sheet.document, 2), (QStringList{QStringLiteral("分店：S03")}));
    for (Report report : {Report::D, Report::E}) {
        SCOPED_TRACE(reportLetter(report).toStdString());
        ASSERT_EQ(run(report), ReportOutcome::Finished);
        EXPECT_EQ(headerStores(sheet.document, 1), QStringList());
    }
}

// --- Shared stops and failures ----------------------------------------------------------------

// The caller is asked between store sections and before each material's row (where a per-cell
// run reads its figures), and may stop the run at any of those checks: the report then ends
// there without finishing its document, both ways of fetching the figures.
TEST_P(Reports, ARunStopsWhereverTheCallerAsks) {
    choose({QStringLiteral("S01"), QStringLiteral("S02")});
    struct Checks {
        Report report;
        int checks;  // two stores of three materials each, or three materials in all
    };
    for (const Checks c : {Checks{Report::A, 2 * (1 + 3)}, Checks{Report::B, 2 * (1 + 3)}, Checks{Report::C, 2},
                           Checks{Report::D, 3}, Checks{Report::E, 3}}) {
        for (const bool perCell : {false, true}) {
            SCOPED_TRACE(reportLetter(c.report).toStdString() + (perCell ? " per cell" : " grouped"));
            criteria.perCellStatements = perCell;
            int asked = 0;
            events.stopRequested = [&] {
                ++asked;
                return false;
            };
            ASSERT_EQ(run(c.report), ReportOutcome::Finished);
            EXPECT_EQ(asked, c.checks);
            for (int stopAt = 1; stopAt <= c.checks; ++stopAt) {
                asked = 0;
                storeProgress.clear();
                events.stopRequested = [&] { return ++asked == stopAt; };
                EXPECT_EQ(run(c.report), ReportOutcome::Cancelled) << "stopped at check " << stopAt;
                EXPECT_EQ(asked, stopAt);
                EXPECT_FALSE(sheet.document.finished());
                if (c.report != Report::D && c.report != Report::E) {
                    EXPECT_EQ(storeProgress.size(), stopAt <= c.checks / 2 ? 1 : 2) << "stopped at check " << stopAt;
                }
            }
        }
    }
    events.stopRequested = nullptr;
    EXPECT_TRUE(notices.isEmpty());
}

// A material type that no material has, or a material list without a row, leaves nothing to
// report: every report stops without a document and says why on the status line.
TEST_P(Reports, WithoutAMaterialToReportEveryReportStopsSayingWhy) {
    struct Case {
        const char* type;
        bool emptyList;
        const char* message;
        std::vector<Report> reports;
    };
    for (const Case& c : {Case{"NOSUCH", false, "沒有物料類別為「NOSUCH」的物料", {Report::A, Report::B, Report::C, Report::D, Report::E}},
                          Case{"", true, "沒有建立物料資料", {Report::A, Report::B, Report::C, Report::D, Report::E}}}) {
        if (c.emptyList) db->exec(QStringLiteral("delete from matlist"));
        criteria.matType = QString::fromUtf8(c.type);
        for (Report report : c.reports)
            for (bool perCell : {false, true}) {
                SCOPED_TRACE(reportLetter(report).toStdString() + (perCell ? " per cell " : " grouped ") + c.message);
                criteria.perCellStatements = perCell;
                statusMessages.clear();
                EXPECT_EQ(run(report), ReportOutcome::NoMaterial);
                EXPECT_FALSE(sheet.document.finished());
                EXPECT_EQ(statusMessages, QStringList{QString::fromUtf8(c.message)});
            }
    }
    EXPECT_TRUE(notices.isEmpty());
}

// A zone row is no store: reports A, B and C leave it out as report D does, and ask for a
// store when only zone rows are chosen.
TEST_P(Reports, ZoneRowsAreNoStoreSections) {
    choose({QStringLiteral("N"), QStringLiteral("S02")});
    for (Report report : {Report::A, Report::B, Report::C}) {
        SCOPED_TRACE(reportLetter(report).toStdString());
        storeProgress.clear();
        const QStringList got = lines(report);
        EXPECT_EQ(got.first(), QStringLiteral("分店：S02"));
        EXPECT_FALSE(got.contains(QStringLiteral("分店：N")));
        EXPECT_EQ(storeProgress, QStringList{QStringLiteral("S02 1/1")});
    }
    choose({QStringLiteral("N")});
    for (Report report : {Report::A, Report::B, Report::C, Report::D}) {
        SCOPED_TRACE(reportLetter(report).toStdString());
        notices.clear();
        EXPECT_EQ(run(report), ReportOutcome::Stopped);
        EXPECT_EQ(notices, QStringList{QStringLiteral("請先選擇要列印的分店")});
        EXPECT_FALSE(sheet.document.finished());
    }
}

TEST_P(Reports, ThePeriodIsCheckedFirst) {
    criteria.dateEText = QStringLiteral(" ");
    EXPECT_EQ(run(Report::A), ReportOutcome::Stopped);
    criteria.dateEText = QStringLiteral("2025/12/31");
    EXPECT_EQ(run(Report::C), ReportOutcome::Stopped);
    EXPECT_EQ(statusMessages, (QStringList{QStringLiteral("請輸入查詢日期區間"), QStringLiteral("日期設定錯誤")}));
    EXPECT_EQ(statusMessages.constLast(), QStringLiteral("日期設定錯誤"));
}

TEST_P(Reports, ADatabaseFailureIsThrown) {
    db->exec(QStringLiteral("drop table matorder"));
    for (Report report : {Report::A, Report::B, Report::C, Report::D}) {
        SCOPED_TRACE(reportLetter(report).toStdString());
        EXPECT_THROW(run(report), Failure);
        EXPECT_FALSE(sheet.document.finished());
    }
}

// Another program holds the order table in a transaction: the run waits a few seconds, then
// fails with the engine's own words, as a time-out of the database client.
TEST_P(Reports, ALockHeldByAnotherProgramFailsTheRunInTheEnginesWords) {
    const std::unique_ptr<AdoConnection> holder = db->connect();
    if (GetParam() == Engine::SQLite) {
        holder->execute(QStringLiteral("begin exclusive"));
    } else {
        holder->execute(QStringLiteral("begin"));
        holder->execute(QStringLiteral("lock table matorder in access exclusive mode"));
    }
    try {
        run(Report::A);
        ADD_FAILURE() << "the run went through a held lock";
    } catch (const Failure& f) {
        EXPECT_EQ(f.code(), ErrCode::Timeout);
        EXPECT_TRUE(f.description().contains(GetParam() == Engine::SQLite ? QStringLiteral("database is locked")
                                                                           : QStringLiteral("lock timeout")))
            << f.description().toStdString();
    }
    EXPECT_FALSE(sheet.document.finished());
    holder->execute(QStringLiteral("rollback"));
}

// A value that is no number in a column the reports sum (Qty, MatPrice, inQty), or no date in
// a date column, fails the run naming the table, the column, the value and the row, in every
// report that shows the line and both ways, instead of being counted as the number or the day
// it begins with. An SQLite column keeps any text; PostgreSQL's typed columns refuse such
// values when they are stored.
TEST_P(Reports, AValueThatIsNoNumberOrNoDateFailsTheRunNamingIt) {
    if (GetParam() != Engine::SQLite) GTEST_SKIP() << "typed columns keep no such value";
    struct BadValue {
        QString insert;
        const char* named;
        std::vector<Report> reports;
    };
    const auto orderLine = [](const char* values) -> QString {
        return QStringLiteral("insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty, MatPrice) values ('VRM009', ") +
               QString::fromUtf8(values) + u')';
    };
    const auto receipt = [](const char* values) -> QString {
        return QStringLiteral("insert into matio (OpDate, StoreID, MatName, inQty) values (") + QString::fromUtf8(values) + u')';
    };
    const std::vector<Report> storeReports{Report::A, Report::B, Report::C, Report::D};
    const std::vector<BadValue> values{
        {orderLine("'2026/01/02 00:00:00', 'S01', '麵粉', '1,000', 35"),
         "MatOrder 的 Qty 不是數字: '1,000' (StoreID=S01, MatName=麵粉, OrderNo=VRM009", storeReports},
        {orderLine("'2026/01/02 00:00:00', 'S01', '麵粉', 'abc', 35"), "'abc'", storeReports},
        {orderLine("'2026/01/02 00:00:00', 'S01', '麵粉', 3, '1,585'"),
         "MatOrder 的 MatPrice 不是數字: '1,585' (StoreID=S01, MatName=麵粉, OrderNo=VRM009", storeReports},
        // Beside a null: no amount, but the value that is no number is still refused.
        {orderLine("'2026/01/02 00:00:00', 'S01', '麵粉', '1,000', NULL"), "MatOrder 的 Qty 不是數字: '1,000'", storeReports},
        {orderLine("'2026/01/02 00:00:00', 'S01', '麵粉', NULL, '1,585'"), "MatOrder 的 MatPrice 不是數字: '1,585'", storeReports},
        {orderLine("'2026/01/02 junk', 'S01', '麵粉', 1, 35"),
         "MatOrder 的 OrderDate 不是日期: '2026/01/02 junk' (StoreID=S01, MatName=麵粉, OrderNo=VRM009)", storeReports},
        {orderLine("'2026/01/99', 'S01', '麵粉', 1, 35"), "MatOrder 的 OrderDate 不是日期: '2026/01/99'", storeReports},
        {receipt("'2026/01/02 00:00:00', 'VRM', '麵粉', '2 箱'"),
         "matio 的 inQty 不是數字: '2 箱' (StoreID=VRM, MatName=麵粉, OpDate=2026/01/02 00:00:00)", {Report::E}},
        {receipt("'2026/01/02 25:00', 'VRM', '麵粉', 2"),
         "matio 的 OpDate 不是日期: '2026/01/02 25:00' (StoreID=VRM, MatName=麵粉, inQty=2)", {Report::E}}};
    choose({QStringLiteral("S01")});
    criteria.dateEText = QStringLiteral("2026/01/31");  // so that 2026/01/99 lies between its bounds as text
    for (const BadValue& v : values) {
        db->exec(v.insert);
        for (Report report : v.reports)
            for (bool perCell : {false, true}) {
                SCOPED_TRACE(std::string(v.named) + " report " + reportLetter(report).toStdString() + (perCell ? " per cell" : ""));
                criteria.perCellStatements = perCell;
                try {
                    run(report);
                    ADD_FAILURE() << "the run counted the value";
                } catch (const Failure& f) {
                    EXPECT_TRUE(f.description().contains(QString::fromUtf8(v.named))) << f.description().toStdString();
                }
            }
        db->exec({QStringLiteral("delete from matorder where OrderNo = 'VRM009'"), QStringLiteral("delete from matio where StoreID = 'VRM'")});
    }
}

// A report reads only what it shows: a value that is no number on a line it leaves out (a
// material of another type or not listed, another store, another order number, after the
// period) changes nothing, both ways.
TEST_P(Reports, AValueOnALineTheReportDoesNotShowIsNotRead) {
    if (GetParam() != Engine::SQLite) GTEST_SKIP() << "typed columns keep no such value";
    struct Unshown {
        const char* values;  // of OrderNo, OrderDate, StoreID, MatName, Qty, MatPrice
        std::vector<Report> reports;
    };
    const std::vector<Unshown> lines{
        {"'VRM009', '2026/01/02 00:00:00', 'S01', '紙杯', 'abc', '1,5'", {Report::A, Report::B, Report::C, Report::D}},
        {"'VRM009', '2026/01/02 00:00:00', 'S01', '不明', 'abc', '1,5'", {Report::A, Report::B, Report::C, Report::D}},
        {"'VRM009', '2026/01/02 00:00:00', 'S02', '麵粉', 'abc', '1,5'", {Report::A, Report::B, Report::C, Report::D}},
        {"'PO009', '2026/01/02 00:00:00', 'S01', '麵粉', 'abc', '1,5'", {Report::A, Report::B, Report::C, Report::D}},
        {"'VRM009', '2026/01/04 10:00:00', 'S01', '麵粉', 'abc', '1,5'", {Report::A, Report::B, Report::C, Report::D}},
    };
    criteria.matType = QStringLiteral("A");  // 麵粉 and 砂糖; 紙杯 is of type B and 不明 is not listed
    choose({QStringLiteral("S01")});
    for (const Unshown& u : lines)
        for (Report report : u.reports) {
            SCOPED_TRACE(std::string(u.values) + " report " + reportLetter(report).toStdString());
            const QStringList clean = linesBothWays(report);
            db->exec(QStringLiteral("insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty, MatPrice) values (%1)")
                         .arg(QString::fromUtf8(u.values)));
            EXPECT_EQ(linesBothWays(report), clean);
            db->exec(QStringLiteral("delete from matorder where Qty = 'abc'"));
        }
    db->exec(QStringLiteral("insert into matio (OpDate, StoreID, MatName, inQty) values ('2026/01/02 00:00:00', 'S01', '麵粉', 'abc')"));
    db->exec(QStringLiteral("insert into matio (OpDate, StoreID, MatName, inQty) values ('2026/01/02 00:00:00', 'VRM', '紙杯', 'abc')"));
    linesBothWays(Report::E);
}

TEST_P(Reports, ApostrophesInNamesAreLiterals) {
    db->exec(QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('Q01', 'Baker''s 酵母', 20, 'Q')"));
    order("VRM100", "2026/01/02", "S01", "Baker''s 酵母", "3", "20");
    criteria.matType = QStringLiteral("Q");
    EXPECT_EQ(lines(Report::A).at(3), QStringLiteral("Baker's 酵母|20||3||3|60"));
    EXPECT_EQ(lines(Report::C).at(3), QStringLiteral("2026/01/02|60"));
}

INSTANTIATE_TEST_SUITE_P(Engines, Reports, ::testing::ValuesIn(kEngines),
                         [](const ::testing::TestParamInfo<Engine>& info) { return engineName(info.param); });

}  // namespace
