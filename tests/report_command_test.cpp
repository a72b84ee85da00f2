// The batch command vrm604-report, run as a process on a whole test site: its CSV equals the
// export of the same run through the window, its PDF reads back with poppler-utils, and its
// usage errors, refusals and empty runs give their exit codes and messages.

#include "DbTestSupport.h"
#include "FileNodes.h"
#include "PdfReading.h"
#include "ReadOnlyFolder.h"
#include "SilentListener.h"
#include "TestSupport.h"
#include "XlsReader.h"

#include "db/Connection.h"
#include "platform/text/LegacyText.h"
#include "platform/text/SettingsStore.h"
#include "platform/widgets/Grid.h"
#include "ui/preview/PreviewWindow.h"
#include "app/ReportCommand.h"
#include "core/Clock.h"
#include "core/Failure.h"
#include "core/Globals.h"
#include "core/InitGlobal.h"
#include "ui/criteria/DateBox.h"
#include "ui/criteria/CriteriaWindow.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vrm;
using namespace vrm::test;

namespace {

// The environment the command and the shells around it run in: this one, without a display.
QProcessEnvironment offscreenEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

struct CommandRun {
    int exitCode = -1;
    QString out;
    QString err;
};

class ReportCommandTest : public ::testing::Test {
protected:
    TempInstall install;
    TestSite site{install};
    ScopedScriptedDialogs script;
    ScopedClock clock{QDateTime(QDate(2026, 1, 10), QTime(9, 0))};
    QTemporaryDir out;
    QString command = install.prog() + QStringLiteral("/vrm604-report");
    Site settings;

    void SetUp() override {
        install.writeIni("[PARAM]\nDefUserID=U001\nCustName=測試總部\n");
        ASSERT_TRUE(QFile::copy(QStringLiteral(VRM604_REPORT_EXE), command));
        settings = InitGlobal(install.prog(), install.programName());
        const Session session = openSession(QStringLiteral("Provider=SQLite;Data Source=") + site.mainDatabase());
        for (const char* sql : {
                 "insert into store (StoreID, CompNo, StoreName, ZoneNo, ListNo) values ('S01', '01', '台北店', 'Z1', 1)",
                 "insert into store (StoreID, CompNo, StoreName, ZoneNo, ListNo) values ('S02', '01', '台中店', 'Z2', 1)",
                 "insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M01', '麵粉', 35, 'A')",
                 "insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M02', 'Baker''s 酵母', 1200.5, 'A')",
                 "insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty, MatNo, MatPrice) "
                 "values ('VRM001', '2026/01/01 00:00:00', 'S01', '麵粉', 10, 'M01', 35)",
                 "insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty, MatNo, MatPrice) "
                 "values ('VRM002', '2026/01/03 00:00:00', 'S02', 'Baker''s 酵母', 4, 'M02', 1200.5)",
                 "insert into matio (OpDate, StoreID, MatName, inQty) values ('2026/01/02 00:00:00', 'VRM', '麵粉', 8)"})
            session.database().execute(QString::fromUtf8(sql));
    }

    // The command as a scheduled run starts it: the menu's hand-over written just before.
    CommandRun run(const QStringList& args, bool handOver = true, const QString& startFolder = {},
                   const QString& locale = {}) {
        if (handOver) site.handOver();
        QProcess p;
        if (!startFolder.isEmpty()) p.setWorkingDirectory(startFolder);
        QProcessEnvironment env = offscreenEnvironment();
        if (!locale.isEmpty()) env.insert(QStringLiteral("LC_ALL"), locale);
        p.setProcessEnvironment(env);
        p.start(command, args);
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // The same report through the window: the button, then "存檔CSV" in the preview.
    QByteArray windowCsv(Report report, const QStringList& stores, int* pages) {
        const Session session = openSession(QStringLiteral("Provider=SQLite;Data Source=") + site.mainDatabase());
        CriteriaWindow form(settings, session);
        form.load();
        QApplication::setActiveWindow(&form);
        form.fromDate->setText(QStringLiteral("2026/01/01"));
        form.toDate->setText(QStringLiteral("2026/01/03"));
        for (int row = 1; row < form.storeGrid->Rows(); ++row)
            form.storeGrid->setSelected(row, stores.contains(form.storeGrid->TextMatrix(row, 0)));
        const QString path = out.filePath(QStringLiteral("window.csv"));
        QFile::remove(path);
        script->saveAs(path);
        const PreviewWindow::ModalStep previous = previewWindow().setModalStep([&](PreviewWindow& w) {
            *pages = w.sheet().document.DocPageCount();
            QTest::mouseClick(w.saveCsvButton, Qt::LeftButton);
        });
        QTest::mouseClick(form.reportButton(report), Qt::LeftButton);
        previewWindow().setModalStep(previous);
        return readAll(path);
    }
};

struct SameCase {
    const char* letter;
    Report report;
    QStringList stores;
};

TEST_F(ReportCommandTest, EachReportWritesTheWindowsExportAndAPdfOfItsPages) {
    const std::vector<SameCase> cases{{"A", Report::A, {QStringLiteral("S01"), QStringLiteral("S02")}},
                                      {"B", Report::B, {QStringLiteral("S02")}},
                                      {"C", Report::C, {QStringLiteral("Z1"), QStringLiteral("S01"), QStringLiteral("S02")}},
                                      {"D", Report::D, {QStringLiteral("Z1"), QStringLiteral("S01"), QStringLiteral("S02")}},
                                      {"E", Report::E, {QStringLiteral("S01")}}};
    for (const SameCase& c : cases) {
        SCOPED_TRACE(c.letter);
        int pages = 0;
        const QByteArray expected = windowCsv(c.report, c.stores, &pages);
        ASSERT_FALSE(expected.isEmpty());
        const QString csv = out.filePath(QStringLiteral("%1.csv").arg(QString::fromLatin1(c.letter)));
        const QString pdf = out.filePath(QStringLiteral("%1.pdf").arg(QString::fromLatin1(c.letter)));
        const CommandRun r = run({QStringLiteral("--report"), QString::fromLatin1(c.letter), QStringLiteral("--from=20260101"),
                           QStringLiteral("--to"), QStringLiteral("2026/01/03"), QStringLiteral("--stores"),
                           c.stores.join(u','), QStringLiteral("--csv"), csv, QStringLiteral("--pdf"), pdf});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(readAll(csv), expected);
        ASSERT_EQ(pdfPages(pdf), pages);
        const QString last = pdfPageText(pdf, pages);
        EXPECT_TRUE(last.contains(QStringLiteral("頁次:%1/%1").arg(pages))) << last.toStdString();
        EXPECT_TRUE(last.contains(QStringLiteral("程式編號:VRM604(%1)").arg(QString::fromLatin1(c.letter)))) << last.toStdString();
        EXPECT_TRUE(r.out.contains(csv) && r.out.contains(pdf)) << r.out.toStdString();
    }
}

// A PDF reader lists the stores of a report that prints one after another, each entry opening
// the page where its section begins (the heading printed there); the text still extracts. A
// report without store sections has no outline.
TEST_F(ReportCommandTest, ThePdfsOutlineHasAnEntryForEachStoreOnItsFirstPage) {
    struct Case {
        const char* letter;
        QStringList stores;
        QStringList entries;
    };
    const QStringList both{QStringLiteral("S01"), QStringLiteral("S02")};
    for (const Case& c : {Case{"A", both, {QString::fromUtf8("分店：S01"), QString::fromUtf8("分店：S02")}},
                          Case{"B", {QStringLiteral("S02")}, {QString::fromUtf8("分店：S02")}}, Case{"E", both, {}}}) {
        SCOPED_TRACE(c.letter);
        const QString pdf = out.filePath(QStringLiteral("outline-%1.pdf").arg(QString::fromLatin1(c.letter)));
        const CommandRun r = run({QStringLiteral("--report"), QString::fromLatin1(c.letter), QStringLiteral("--from=2026/01/01"),
                                  QStringLiteral("--to=2026/01/03"), QStringLiteral("--stores"), c.stores.join(u','),
                                  QStringLiteral("--pdf"), pdf});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const std::vector<PdfOutlineItem> outline = pdfOutline(pdf);
        ASSERT_EQ(outline.size(), size_t(c.entries.size()));
        int previous = 0;
        for (size_t i = 0; i < outline.size(); ++i) {
            EXPECT_EQ(outline[i].title, c.entries[int(i)]);
            EXPECT_TRUE(outline[i].utf16);
            EXPECT_GT(outline[i].page, previous);
            previous = outline[i].page;
            const QString page = pdfPageText(pdf, outline[i].page);
            EXPECT_TRUE(page.contains(c.entries[int(i)])) << page.toStdString();
            // The page before holds none of this store's section.
            if (outline[i].page > 1) {
                EXPECT_FALSE(pdfPageText(pdf, outline[i].page - 1).contains(c.entries[int(i)]));
            }
        }
        EXPECT_TRUE(pdfPageText(pdf, pdfPages(pdf)).contains(QStringLiteral("程式編號:VRM604(%1)").arg(QString::fromLatin1(c.letter))));
    }
}

// The footer's print time is written in Traditional Chinese whatever the machine's locale.
TEST_F(ReportCommandTest, ThePrintTimeIsTraditionalChineseWhateverTheLocale) {
    for (const QString& locale : {QStringLiteral("C"), QStringLiteral("en_US.UTF-8"), QStringLiteral("de_DE.UTF-8")}) {
        SCOPED_TRACE(locale.toStdString());
        const QString pdf = out.filePath(locale + QStringLiteral(".pdf"));
        const CommandRun r = run({QStringLiteral("--report=E"), QStringLiteral("--from=2026/01/01"), QStringLiteral("--to=2026/01/03"),
                                  QStringLiteral("--all-stores"), QStringLiteral("--pdf"), pdf},
                                 true, {}, locale);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString page = pdfPageText(pdf, 1);
        static const QRegularExpression printTime(QStringLiteral("列印時間: \\d{4}/\\d{1,2}/\\d{1,2} [上下]午 \\d\\d:\\d\\d:\\d\\d"));
        EXPECT_TRUE(printTime.match(page).hasMatch()) << page.toStdString();
    }
}

TEST_F(ReportCommandTest, AnXlsIsWrittenAsTheWindowWritesIt) {
    const QString xls = out.filePath(QStringLiteral("a.xls"));
    writeFile(xls, "earlier");
    const CommandRun r = run({QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/01"), QStringLiteral("--to=2026/01/03"),
                       QStringLiteral("--all-stores"), QStringLiteral("--xls"), xls});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(readAll(xls).startsWith("\xD0\xCF\x11\xE0"));  // a compound file
}

struct PeriodCase {
    const char* letter;
    int days;
    bool withXls;
    bool refused;
    int csvFields;  // of every CSV line, when written
};

// An Excel 97-2003 sheet has 256 columns: with --xls, a day report (A, D, E) of more than 252
// days is refused before the report runs, and the outputs of an earlier run stay as they were.
// Without --xls, and in the reports of a fixed width, the CSV keeps every column.
TEST_F(ReportCommandTest, APeriodLongerThanAWorkbookHoldsIsRefusedBeforeAnyOutput) {
    const std::vector<PeriodCase> cases{{"A", 253, true, true, 0},   {"D", 253, true, true, 0},
                                        {"E", 366, true, true, 0},   {"A", 252, true, false, 256},
                                        {"B", 300, true, false, 35}, {"A", 300, false, false, 304}};
    const QDate to(2026, 1, 3);
    for (const PeriodCase& c : cases) {
        const QString name = QStringLiteral("%1-%2").arg(QString::fromLatin1(c.letter)).arg(c.days);
        SCOPED_TRACE(name.toStdString() + (c.withXls ? " with --xls" : ""));
        const QString pdf = out.filePath(name + QStringLiteral(".pdf"));
        const QString csv = out.filePath(name + QStringLiteral(".csv"));
        const QString xls = out.filePath(name + QStringLiteral(".xls"));
        const auto earlier = [](const QString& file) -> QByteArray { return QByteArray("earlier ") + file.toUtf8(); };
        for (const QString& file : {pdf, csv, xls}) writeFile(file, earlier(file));
        QStringList args{QStringLiteral("--report"), QString::fromLatin1(c.letter),
                         QStringLiteral("--from"), to.addDays(1 - c.days).toString(QStringLiteral("yyyy/MM/dd")),
                         QStringLiteral("--to"), to.toString(QStringLiteral("yyyy/MM/dd")),
                         QStringLiteral("--all-stores"), QStringLiteral("--pdf"), pdf, QStringLiteral("--csv"), csv};
        if (c.withXls) args << QStringLiteral("--xls") << xls;
        const CommandRun r = run(args);
        if (c.refused) {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.err, QStringLiteral("Excel 97-2003 工作表最多 256 欄: 日報表最多 252 天, 本報表 %1 天, "
                                            "無法存成 XLS. 請縮短統計期間, 或存成 CSV.\n").arg(c.days));
            EXPECT_EQ(r.out, QString());
            for (const QString& file : {pdf, csv, xls}) EXPECT_EQ(readAll(file), earlier(file));
            continue;
        }
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(readAll(pdf).startsWith("%PDF"));
        const QList<int> fields = csvFieldCounts(csv);
        ASSERT_FALSE(fields.isEmpty());
        EXPECT_EQ(fields, QList<int>(fields.size(), c.csvFields));
        if (!c.withXls) {
            EXPECT_EQ(readAll(xls), earlier(xls));
            continue;
        }
        const std::optional<QList<XlsSheet>> book = readWithXlrd(xls);
        ASSERT_TRUE(book && !book->isEmpty());
        qsizetype widest = 0;
        for (const QStringList& row : book->at(0).rows) widest = std::max(widest, row.size());
        EXPECT_EQ(widest, c.csvFields);
    }
}

struct UsageCase {
    std::string name;
    QStringList args;
    QString says;
};

TEST_F(ReportCommandTest, UsageErrorsGiveOneLineAndExitCodeTwo) {
    const std::vector<UsageCase> cases{
        {"NoReport", {QStringLiteral("--from=2026/01/01")}, QStringLiteral("--report")},
        {"BadLetter", {QStringLiteral("--report=F")}, QStringLiteral("--report")},
        {"UnknownOption", {QStringLiteral("--report=A"), QStringLiteral("--colour")}, QStringLiteral("--colour")},
        {"NoStores",
         {QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/01"), QStringLiteral("--to=2026/01/03"),
          QStringLiteral("--csv=x.csv")},
         QStringLiteral("--stores")},
        {"NoOutput",
         {QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/01"), QStringLiteral("--to=2026/01/03"),
          QStringLiteral("--all-stores")},
         QStringLiteral("--pdf")},
        {"BadDate",
         {QStringLiteral("--report=A"), QStringLiteral("--from=2026/02/30"), QStringLiteral("--to=2026/03/01"),
          QStringLiteral("--all-stores"), QStringLiteral("--csv=x.csv")},
         QStringLiteral("日期格式錯誤!!")},
        {"RepeatedOutput",
         {QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/01"), QStringLiteral("--to=2026/01/03"),
          QStringLiteral("--all-stores"), QStringLiteral("--csv=x.csv"), QStringLiteral("--csv=y.csv")},
         QStringLiteral("--csv")},
        {"RepeatedReport",
         {QStringLiteral("--report=A"), QStringLiteral("--report=B"), QStringLiteral("--from=2026/01/01"),
          QStringLiteral("--to=2026/01/03"), QStringLiteral("--all-stores"), QStringLiteral("--csv=x.csv")},
         QStringLiteral("--report")},
        {"OneFileTwice",
         {QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/01"), QStringLiteral("--to=2026/01/03"),
          QStringLiteral("--all-stores"), QStringLiteral("--csv=x.csv"), QStringLiteral("--xls=./x.csv")},
         QStringLiteral("x.csv")},
        {"UnknownStore",
         {QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/01"), QStringLiteral("--to=2026/01/03"),
          QStringLiteral("--stores=S09"), QStringLiteral("--csv=x.csv")},
         QStringLiteral("S09")},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandRun r = run(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(install.prog() + QStringLiteral("/x.csv")));
}

TEST_F(ReportCommandTest, HelpExplainsTheOptions) {
    const CommandRun r = run({QStringLiteral("--help")}, false);
    EXPECT_EQ(r.exitCode, 0);
    for (const char* option : {"--report", "--from", "--to", "--type", "--stores", "--all-stores", "--return-only",
                               "--price2", "--skip-zero", "--pdf", "--csv", "--xls", "--print"})
        EXPECT_TRUE(r.out.contains(QString::fromLatin1(option))) << option;
    EXPECT_TRUE(r.out.contains(QStringLiteral("flock")));  // scheduled runs of one user take turns
}

// cron starts jobs without a language setting: the help is still readable text.
TEST_F(ReportCommandTest, HelpIsUtf8UnderTheCLocaleToo) {
    const CommandRun r = run({QStringLiteral("--help")}, false, {}, QStringLiteral("C"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("用法: vrm604-report"))) << r.out.left(80).toStdString();
}

TEST_F(ReportCommandTest, VersionAnswersTheProjectsVersionAndTouchesNothing) {
    const CommandRun r = run({QStringLiteral("--version")}, false);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QStringLiteral("vrm604-report " VRM_PROJECT_VERSION "\n"));
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

TEST_F(ReportCommandTest, WithoutTheMenusHandOverTheRunIsRefused) {
    const QString csv = out.filePath(QStringLiteral("a.csv"));
    const CommandRun r = run({QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/01"), QStringLiteral("--to=2026/01/03"),
                       QStringLiteral("--all-stores"), QStringLiteral("--csv"), csv},
                      false);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("程式停止執行"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(csv));
}

TEST_F(ReportCommandTest, ARunWithNothingToPrintWritesNothingAndSaysWhy) {
    const QString csv = out.filePath(QStringLiteral("a.csv"));
    CommandRun r = run({QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/01"), QStringLiteral("--to=2026/01/03"),
                 QStringLiteral("--all-stores"), QStringLiteral("--type=NOSUCH"), QStringLiteral("--csv"), csv});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.trimmed(), QStringLiteral("沒有物料類別為「NOSUCH」的物料"));
    EXPECT_FALSE(QFile::exists(csv));
    r = run({QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/05"), QStringLiteral("--to=2026/01/03"),
             QStringLiteral("--all-stores"), QStringLiteral("--csv"), csv});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("日期設定錯誤"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(csv));
}

// A zone code chooses the stores of its zone; the zone row itself is no store section.
TEST_F(ReportCommandTest, AZoneCodeChoosesTheStoresOfItsZone) {
    const auto csvOf = [&](const QString& stores) {
        const QString csv = out.filePath(stores + QStringLiteral(".csv"));
        const CommandRun r = run({QStringLiteral("--report=B"), QStringLiteral("--from=2026/01/01"),
                                  QStringLiteral("--to=2026/01/03"), QStringLiteral("--stores=") + stores,
                                  QStringLiteral("--csv"), csv});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return readAll(csv);
    };
    const QByteArray zone = csvOf(QStringLiteral("Z1"));
    EXPECT_EQ(zone, csvOf(QStringLiteral("S01")));
    EXPECT_FALSE(zone.contains("分店：Z1"));
    EXPECT_EQ(csvOf(QStringLiteral("Z1,Z2")), csvOf(QStringLiteral("S01,S02")));
}

// A store's section over several pages of the command's PDF names its store at the head of
// every page, as the preview does; the first page of each section has its heading besides.
TEST_F(ReportCommandTest, EveryPageOfAStoresSectionInThePdfNamesTheStore) {
    {
        const Session session = openSession(QStringLiteral("Provider=SQLite;Data Source=") + site.mainDatabase());
        QStringList materials;
        for (int i = 0; i < 150; ++i) materials << QStringLiteral("('X%1', '材料%1', 1, 'A')").arg(i, 3, 10, QLatin1Char('0'));
        session.database().execute(QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ") +
                                   materials.join(u','));
    }
    const QString pdf = out.filePath(QStringLiteral("a.pdf"));
    const CommandRun r = run({QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/01"), QStringLiteral("--to=2026/01/03"),
                              QStringLiteral("--stores=S01,S02"), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const int pages = pdfPages(pdf);
    ASSERT_GE(pages, 4) << "two sections of two pages at least";
    int s02 = 0;  // the first page of S02's section
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdfPageText(pdf, page);
        if (!s02 && text.count(QStringLiteral("分店：S02")) == 2) s02 = page;
        const QString store = s02 ? QStringLiteral("分店：S02") : QStringLiteral("分店：S01");
        const QString other = s02 ? QStringLiteral("分店：S01") : QStringLiteral("分店：S02");
        EXPECT_TRUE(text.contains(store)) << "page " << page << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(other)) << "page " << page << ": " << text.toStdString();
        EXPECT_EQ(text.count(store), page == 1 || page == s02 ? 2 : 1) << "page " << page;
    }
    EXPECT_GT(s02, 2);
    EXPECT_LT(s02, pages);
}

TEST_F(ReportCommandTest, PrintsOnTheNamedPrinter) {
    // Through CUPS to the virtual PDF printer that scripts/test sets up where cupsd can run.
    const CupsTestPrinter cups;
    if (cups.name().isEmpty()) GTEST_SKIP() << "no CUPS test server on this machine";
    const CommandRun r = run({QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/01"), QStringLiteral("--to=2026/01/03"),
                              QStringLiteral("--all-stores"), QStringLiteral("--print"), cups.name()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString printed = cups.waitForPrintedPdf();
    ASSERT_FALSE(printed.isEmpty()) << "no PDF came out of the CUPS printer";
    EXPECT_EQ(pdfPages(printed), 2);  // one store a page
}

// A print server that takes the connection and never answers: the run ends, its wait bounded,
// saying that the print server did not answer, not that there is no such printer.
TEST_F(ReportCommandTest, APrintServerThatDoesNotAnswerIsNamed) {
    const SilentListener server;
    const ScopedEnv cups("CUPS_SERVER", server.address().toUtf8());
    const CommandRun r = run({QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/01"), QStringLiteral("--to=2026/01/03"),
                              QStringLiteral("--all-stores"), QStringLiteral("--print"), QStringLiteral("VRM604-PDF")});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains(QStringLiteral("列印伺服器 %1 沒有回應").arg(server.address()))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("沒有印表機"))) << r.err.toStdString();
    EXPECT_TRUE(fromCp950(readAll(install.errFile())).contains(QStringLiteral("列印伺服器 %1 沒有回應").arg(server.address())));
}

// A stop request (SIGTERM, as from cron or an administrator) ends a run that waits for a print
// server, without first waiting the wait out.
TEST_F(ReportCommandTest, AStopRequestEndsARunThatWaitsForThePrintServer) {
    const SilentListener server;
    const ScopedEnv cups("CUPS_SERVER", server.address().toUtf8());
    site.handOver();
    QProcess p;
    p.setProcessEnvironment(offscreenEnvironment());
    p.start(command, {QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/01"), QStringLiteral("--to=2026/01/03"),
                      QStringLiteral("--all-stores"), QStringLiteral("--print"), QStringLiteral("VRM604-PDF")});
    ASSERT_TRUE(server.waitForClient(std::chrono::seconds(60))) << "the run never reached its printing";

    p.terminate();  // SIGTERM

    const bool ended = p.waitForFinished(120000);
    if (!ended) p.kill();
    ASSERT_TRUE(ended) << "the stop request was not honoured";
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);  // ended by the signal, as a stopped program is
    EXPECT_FALSE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("沒有回應")));
}

TEST_F(ReportCommandTest, ShowsWhichStoreItReadsOnATerminalOnly) {
    const QString csv = out.filePath(QStringLiteral("A.csv"));
    const QStringList args{QStringLiteral("--report"), QStringLiteral("A"), QStringLiteral("--from"), QStringLiteral("2026/01/01"),
                           QStringLiteral("--to"), QStringLiteral("2026/01/03"), QStringLiteral("--all-stores"),
                           QStringLiteral("--csv"), csv};
    // Standard error on a terminal: script(1) gives the command one.
    site.handOver();
    QString line = command;
    for (const QString& a : args) line += QStringLiteral(" '") + a + u'\'';
    QProcess p;
    p.setProcessEnvironment(offscreenEnvironment());
    p.start(QStringLiteral("script"), {QStringLiteral("-qec"), line, QStringLiteral("/dev/null")});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString terminal = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << terminal.toStdString();
    EXPECT_TRUE(terminal.contains(QStringLiteral("\r列印中.... 分店：S01 (1/2)\033[K"))) << terminal.toStdString();
    EXPECT_TRUE(terminal.contains(QStringLiteral("\r列印中.... 分店：S02 (2/2)\033[K")));
    // The progress line is cleared before the written file is named.
    EXPECT_TRUE(terminal.contains(QStringLiteral("\r\033[K") + csv)) << terminal.toStdString();

    // Through a pipe (cron's mail): nothing but the file's name.
    const CommandRun piped = run(args);
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_EQ(piped.err, QString());
    EXPECT_EQ(piped.out, csv + u'\n');
}

// A relative output is taken from the folder the command was started in, not from the program
// folder the start-up moves to.
TEST_F(ReportCommandTest, ARelativeOutputIsWrittenWhereTheCommandWasStarted) {
    const CommandRun r = run({QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/01"), QStringLiteral("--to=2026/01/03"),
                              QStringLiteral("--all-stores"), QStringLiteral("--csv"), QStringLiteral("a.csv")},
                             true, out.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("a.csv"))));
    EXPECT_FALSE(QFile::exists(install.prog() + QStringLiteral("/a.csv")));
    EXPECT_EQ(r.out.trimmed(), QFileInfo(out.filePath(QStringLiteral("a.csv"))).absoluteFilePath());
}

// The files the program runs on are never an output: the program, the catalogue, the
// template, the settings file and the database stay as they were.
TEST_F(ReportCommandTest, AnOutputThatIsOneOfTheProgramsFilesIsRefused) {
    writeFile(install.prog() + QStringLiteral("/Report.xls"), QByteArray("a template"));
    struct Protected {
        const char* option;
        QString path;  // as typed, started in the program folder
    };
    const std::vector<Protected> files{{"--pdf", QStringLiteral("vrm604-report")},
                                       {"--csv", QStringLiteral("ZKMSG.MDB")},
                                       {"--xls", QStringLiteral("Report.xls")},
                                       {"--csv", install.dat() + QStringLiteral("/ZKPARAM.INI")},
                                       {"--csv", QStringLiteral("../DAT/../DAT/ZKPARAM.INI")},
                                       {"--csv", site.mainDatabase()}};
    for (const Protected& f : files) {
        SCOPED_TRACE(f.path.toStdString());
        const QString target = QDir(install.prog()).absoluteFilePath(f.path);
        const QByteArray before = readAll(target);
        ASSERT_FALSE(before.isEmpty());
        const CommandRun r = run({QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/01"),
                                  QStringLiteral("--to=2026/01/03"), QStringLiteral("--all-stores"),
                                  QString::fromLatin1(f.option), f.path},
                                 true, install.prog());
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QFileInfo(target).fileName())) << r.err.toStdString();
        EXPECT_EQ(readAll(target), before);
    }
}

// Nor the files a start reads or writes: the menu database of the hand-over, the per-user
// settings store, the two logs, and the main database under another name (a hard link); and two
// outputs may not be one file through a hard link. Each is refused as a usage error, stays what
// it was, and the next run starts as before.
TEST_F(ReportCommandTest, AnOutputThatIsAFileTheStartUsesIsRefusedHoweverItIsNamed) {
    writeFile(install.logFile(), QByteArray("earlier activity\r\n"));
    writeFile(install.errFile(), QByteArray("earlier errors\r\n"));
    const QString mainLink = out.filePath(QStringLiteral("chain-link.db"));
    ASSERT_EQ(::link(QFile::encodeName(site.mainDatabase()).constData(), QFile::encodeName(mainLink).constData()), 0);
    const QString first = out.filePath(QStringLiteral("first.csv"));
    const QString second = out.filePath(QStringLiteral("second.xls"));
    writeFile(first, QByteArray("an earlier output"));
    ASSERT_EQ(::link(QFile::encodeName(first).constData(), QFile::encodeName(second).constData()), 0);
    // How the file is seen to be kept: whole, or (a log, which the start appends to, and the
    // settings store, whose hand-over the start clears) as what it was.
    enum class Kept { Whole, AppendedTo, AsTheSettingsStore };
    struct Case {
        const char* name;
        QStringList outputs;
        QString file;
        Kept kept;
        QString says;
    };
    const QString programFile = QStringLiteral("輸出不可以是程式使用的檔案: ");
    const std::vector<Case> cases{
        {"ActivityLog", {QStringLiteral("--pdf"), install.logFile()}, install.logFile(), Kept::AppendedTo,
         programFile + install.logFile()},
        {"ErrorLog", {QStringLiteral("--xls"), install.errFile()}, install.errFile(), Kept::AppendedTo,
         programFile + install.errFile()},
        {"MainDatabaseLinked", {QStringLiteral("--csv"), mainLink}, site.mainDatabase(), Kept::Whole, programFile + mainLink},
        {"OutputsLinked", {QStringLiteral("--csv"), first, QStringLiteral("--xls"), second}, first, Kept::Whole,
         QStringLiteral("兩個輸出是同一個檔案: ") + second},
        {"MenuDatabase", {QStringLiteral("--csv"), site.menuDatabase()}, site.menuDatabase(), Kept::Whole,
         programFile + site.menuDatabase()},
        {"SettingsStore", {QStringLiteral("--csv"), settingsStorePath()}, settingsStorePath(), Kept::AsTheSettingsStore,
         programFile + settingsStorePath()},
    };
    const QStringList criteria{QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/01"), QStringLiteral("--to=2026/01/03"),
                               QStringLiteral("--all-stores")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = readAll(c.file);
        ASSERT_FALSE(before.isEmpty());
        const CommandRun r = run(criteria + c.outputs);
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_EQ(r.out, QString());
        const QByteArray after = readAll(c.file);
        switch (c.kept) {
        case Kept::Whole: EXPECT_TRUE(after == before); break;
        case Kept::AppendedTo: EXPECT_TRUE(after.startsWith(before)) << after.left(200).toStdString(); break;
        case Kept::AsTheSettingsStore:
            EXPECT_EQ(GetSetting(QStringLiteral("SYS"), QStringLiteral("ZK"), QStringLiteral("APID")), QStringLiteral("QX"));
            break;
        }
        // The program still starts.
        const CommandRun next = run(criteria + QStringList{QStringLiteral("--csv"), out.filePath(QStringLiteral("next.csv"))});
        EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    }
}

// A database the run cannot read ends the run with its message, the log entry and exit code
// 3: never an abort.
TEST_F(ReportCommandTest, ADatabaseFaultEndsTheRunWithItsMessage) {
    struct Fault {
        const char* name;
        std::function<void()> make;
        const char* says;
    };
    const QString db = site.mainDatabase();
    const std::vector<Fault> faults{
        {"NoStoreTable",
         [&] {
             const Session session = openSession(QStringLiteral("Provider=SQLite;Data Source=") + db);
             session.database().execute(QStringLiteral("drop table store"));
         },
         "store"},
        {"NotADatabase", [&] { writeFile(db, QByteArray(4096, 'x')); }, "not a database"}};
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        f.make();
        QFile::remove(install.errFile());
        const CommandRun r = run({QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/01"),
                                  QStringLiteral("--to=2026/01/03"), QStringLiteral("--all-stores"),
                                  QStringLiteral("--csv"), out.filePath(QStringLiteral("a.csv"))});
        EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(f.says))) << r.err.toStdString();
        const QString log = fromCp950(readAll(install.errFile()));
        EXPECT_TRUE(log.contains(QString::fromUtf8(f.says)));
        // What the run was asked for, and by whom.
        EXPECT_TRUE(log.contains(QStringLiteral("報表 A, 期間 2026/01/01 至 2026/01/03"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("CSV ") + out.filePath(QStringLiteral("a.csv")))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("使用者 U001"))) << log.toStdString();
        EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("a.csv"))));
    }
}

// Another program (here the sqlite3 shell) holds the database in a transaction: the run fails
// after a few seconds' wait with the engine's words, instead of waiting out every statement.
TEST_F(ReportCommandTest, ALockedDatabaseEndsTheRunInTheEnginesWords) {
    QProcess holder;
    holder.start(QStringLiteral("sqlite3"), {site.mainDatabase()});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("begin exclusive;\nselect 'held';\n");
    while (!holder.readAllStandardOutput().contains("held")) ASSERT_TRUE(holder.waitForReadyRead(10000));

    const CommandRun r = run({QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/01"), QStringLiteral("--to=2026/01/03"),
                              QStringLiteral("--all-stores"), QStringLiteral("--csv"), out.filePath(QStringLiteral("a.csv"))});
    holder.closeWriteChannel();
    holder.waitForFinished();
    EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("database is locked"))) << r.err.toStdString();
    EXPECT_TRUE(fromCp950(readAll(install.errFile())).contains(QStringLiteral("database is locked")));
}

// The order table's upgrade (two columns added and filled from the material list) is complete
// or absent whenever the program is killed: killed at any moment, the database holds either no
// new column or a column whose head-office lines are all filled.
TEST_F(ReportCommandTest, AnUpgradeKilledAtAnyMomentLeavesItCompleteOrAbsent) {
    {
        const Session session = openSession(QStringLiteral("Provider=SQLite;Data Source=") + site.mainDatabase());
        AdoConnection& c = session.database();
        c.execute(QStringLiteral("ALTER TABLE matorder DROP COLUMN MatNo"));
        c.execute(QStringLiteral("ALTER TABLE matorder DROP COLUMN MatPrice"));
        c.BeginTrans();
        for (int m = 0; m < 300; ++m) {
            c.execute(QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('N%1', '物料%1', %2, 'A')").arg(m).arg(m + 1));
            for (int line = 0; line < 30; ++line)
                c.execute(QStringLiteral("insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty) "
                                         "values ('VRM%1', '2026/01/02 00:00:00', 'S01', '物料%2', 1)").arg(m * 100 + line).arg(m));
        }
        c.CommitTrans();
    }
    const QString pristine = out.filePath(QStringLiteral("pristine.db"));
    ASSERT_TRUE(QFile::copy(site.mainDatabase(), pristine));
    for (int delayMs = 100; delayMs <= 1500; delayMs += 200) {
        SCOPED_TRACE(delayMs);
        QFile::remove(site.mainDatabase());
        ASSERT_TRUE(QFile::copy(pristine, site.mainDatabase()));
        QFile::setPermissions(site.mainDatabase(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        site.handOver();
        QProcess p;
        p.setProcessEnvironment(offscreenEnvironment());
        p.start(command, {QStringLiteral("--report=D"), QStringLiteral("--from=2026/01/01"), QStringLiteral("--to=2026/01/03"),
                          QStringLiteral("--all-stores"), QStringLiteral("--csv"), out.filePath(QStringLiteral("d.csv"))});
        ASSERT_TRUE(p.waitForStarted());
        QThread::msleep(delayMs);
        p.kill();
        p.waitForFinished();

        const Session session = openSession(QStringLiteral("Provider=SQLite;Data Source=") + site.mainDatabase());
        for (const char* column : {"MatNo", "MatPrice"}) {
            SCOPED_TRACE(column);
            try {
                RecordSet rs = session.database().execute(
                    QStringLiteral("select count(*) as n from matorder where %1 is null and left(OrderNo,3) = 'VRM'")
                        .arg(QString::fromLatin1(column)));
                EXPECT_EQ(rs.text(QStringLiteral("n")), QStringLiteral("0")) << "a column half filled";
            } catch (const Failure&) {
                // absent: the next start adds and fills it
            }
        }
    }
}

// A database the run may only read, whose order table lacks the price column: the run says which
// column could not be added and why, in the engine's words, and a report that values the order
// lines at their price ends with exit code 3 before any output, never on "no such column".
// Report E, which reads no order line, still runs.
TEST_F(ReportCommandTest, AnOrderTableThatCannotBeUpgradedRefusesTheReportsThatNeedIt) {
    {
        const Session session = openSession(QStringLiteral("Provider=SQLite;Data Source=") + site.mainDatabase());
        session.database().execute(QStringLiteral("ALTER TABLE matorder DROP COLUMN MatNo"));
        session.database().execute(QStringLiteral("ALTER TABLE matorder DROP COLUMN MatPrice"));
    }
    ScopedReadOnlyFolder locked(site.mainDatabase());  // the database file, immutable for root too
    if (!locked.failure().isEmpty()) GTEST_SKIP() << locked.failure().toStdString();
    const auto args = [&](const char* report, const QString& csv) {
        return QStringList{QStringLiteral("--report=") + QString::fromLatin1(report), QStringLiteral("--from=2026/01/01"),
                           QStringLiteral("--to=2026/01/03"), QStringLiteral("--all-stores"), QStringLiteral("--csv"), csv};
    };

    const QString a = out.filePath(QStringLiteral("a.csv"));
    CommandRun r = run(args("A", a));
    EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("無法在 MatOrder 新增欄位 MatPrice: attempt to write a readonly database")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("MatOrder 缺少 MatPrice 欄位且無法新增, 無法列印此報表"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("no such column"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(fromCp950(readAll(install.errFile())).contains(QStringLiteral("attempt to write a readonly database")));

    const QString e = out.filePath(QStringLiteral("e.csv"));
    r = run(args("E", e));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(e));
}

// An up-to-date database is only read. A head-office line ordered without a price (3 units of
// a material listed at 4.25) keeps no price, so its store's report shows it without an amount,
// and the database file is byte for byte what it was.
TEST_F(ReportCommandTest, AnUpToDateDatabaseIsNotWrittenAndALineWithoutAPriceHasNoAmount) {
    {
        const Session session = openSession(QStringLiteral("Provider=SQLite;Data Source=") + site.mainDatabase());
        session.database().execute(
            QStringLiteral("insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M03', '砂糖', 4.25, 'A')"));
        session.database().execute(QStringLiteral("insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty) "
                                                  "values ('VRM003', '2026/01/02 00:00:00', 'S01', '砂糖', 3)"));
    }
    const QByteArray before = readAll(site.mainDatabase());
    const QString csv = out.filePath(QStringLiteral("b.csv"));
    const CommandRun r = run({QStringLiteral("--report=B"), QStringLiteral("--from=2026/01/01"), QStringLiteral("--to=2026/01/03"),
                              QStringLiteral("--stores=S01"), QStringLiteral("--csv"), csv});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(readAll(site.mainDatabase()) == before) << "the database was written";
    const QString report = QString::fromUtf8(readAll(csv));
    // At today's list price the line would add 12.75 (13 as printed) to the store's 350.
    EXPECT_TRUE(report.contains(QStringLiteral("\r\n砂糖,4,3,0,"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("\r\n總金額：350,"))) << report.toStdString();
}

// A file name whose bytes are no UTF-8 text would be written under another name: refused.
TEST_F(ReportCommandTest, AFileNameThatIsNoTextIsRefused) {
    site.handOver();
    QProcess p;
    p.setProcessEnvironment(offscreenEnvironment());
    p.start(QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral("exec \"$0\" --report=A --from=2026/01/01 --to=2026/01/03 --all-stores --csv \"$1/$(printf 'a\\377.csv')\""),
             command, out.path()});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// What the installation lacks (a settings file, a log folder it may write) is said on standard
// error, where a scheduled run's mail shows it; the run goes on without it.
TEST_F(ReportCommandTest, WhatTheInstallationLacksIsSaidOnStandardError) {
    const QStringList args{QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/01"), QStringLiteral("--to=2026/01/03"),
                           QStringLiteral("--all-stores"), QStringLiteral("--csv"), out.filePath(QStringLiteral("a.csv"))};
    const QString ini = install.dat() + QStringLiteral("/ZKPARAM.INI");
    const QByteArray settings = readAll(ini);
    QFile::remove(ini);
    CommandRun r = run(args);
    EXPECT_TRUE(r.err.contains(QStringLiteral("設定檔 ") + QDir::cleanPath(ini))) << r.err.toStdString();
    writeFile(ini, settings);

    ScopedReadOnlyFolder locked(install.log());
    if (!locked.failure().isEmpty()) GTEST_SKIP() << locked.failure().toStdString();
    r = run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("記錄資料夾 ") + QDir::cleanPath(install.log()))) << r.err.toStdString();
}

struct InPlaceCase {
    std::string name;
    QStringList output;  // the option and the name
    int exitCode;
    QString says;        // on standard error
};

// Outputs that are no plain files, as cron or an administrator names them: a device is
// written in place and stays a device (a full one fails in the system's words), a FIFO's
// reader gets the CSV, and /dev/stdout sends it down the command's own pipe, without the
// file's name after it. The devices are nodes the test makes in its own folder.
TEST_F(ReportCommandTest, ADeviceAFifoOrStandardOutputIsWrittenInPlace) {
    const QStringList report{QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/01"),
                             QStringLiteral("--to=2026/01/03"), QStringLiteral("--all-stores")};
    const QString reference = out.filePath(QStringLiteral("reference.csv"));
    ASSERT_EQ(run(report + QStringList{QStringLiteral("--csv"), reference}).exitCode, 0);
    const QByteArray csv = readAll(reference);
    ASSERT_FALSE(csv.isEmpty());

    const QString null = out.filePath(QStringLiteral("null"));
    const QString full = out.filePath(QStringLiteral("full"));
    const QString noNodes = makeCharDevice(null, kNullDevice);
    if (noNodes.isEmpty()) {
        ASSERT_EQ(makeCharDevice(full, kFullDevice), QString());
    }
    const QString noSpace = QStringLiteral("無法寫入 %1: %2").arg(full, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    const std::vector<InPlaceCase> devices{
        {"CsvToANullDevice", {QStringLiteral("--csv"), null}, 0, {}},
        {"PdfToAFullDevice", {QStringLiteral("--pdf"), full}, 3, noSpace},
        {"XlsToAFullDevice", {QStringLiteral("--xls"), full}, 3, noSpace},
    };
    for (const InPlaceCase& c : noNodes.isEmpty() ? devices : std::vector<InPlaceCase>()) {
        SCOPED_TRACE(c.name);
        const CommandRun r = run(report + c.output);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_TRUE(isCharDevice(null));
        EXPECT_TRUE(isCharDevice(full));
    }

    const QString fifo = out.filePath(QStringLiteral("fifo"));
    makeFifo(fifo);
    {
        FifoReader reader(fifo);
        const CommandRun r = run(report + QStringList{QStringLiteral("--csv"), fifo});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(reader.finish() == csv);
        EXPECT_EQ(r.out, fifo + u'\n');
    }
    EXPECT_TRUE(isFifo(fifo));

    const CommandRun r = run(report + QStringList{QStringLiteral("--csv"), QStringLiteral("/dev/stdout")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out == QString::fromUtf8(csv)) << r.out.toStdString();

    // Standard output appended to a file (">> log"): the CSV comes after what the file held,
    // as any program's output would, and the file is not replaced.
    const QString log = out.filePath(QStringLiteral("run.log"));
    writeFile(log, "earlier line\n");
    site.handOver();
    QProcess appended;
    appended.setProcessEnvironment(offscreenEnvironment());
    appended.setStandardOutputFile(log, QIODevice::Append);
    appended.start(command, report + QStringList{QStringLiteral("--csv"), QStringLiteral("/dev/stdout")});
    ASSERT_TRUE(appended.waitForFinished(120000));
    EXPECT_EQ(appended.exitCode(), 0) << appended.readAllStandardError().toStdString();
    EXPECT_TRUE(readAll(log) == "earlier line\n" + csv) << readAll(log).toStdString();

    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("reference.csv"), QStringLiteral("run.log")}));
    if (!noNodes.isEmpty()) GTEST_SKIP() << noNodes.toStdString();
}

// A link that another user planted in a sticky folder anyone may write (/tmp) is not followed
// by root's run: root's private file behind it stays as it was.
TEST_F(ReportCommandTest, ALinkAnotherUserPlantedInAStickyFolderIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a link to another user";
    const QString tmp = out.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(tmp));
    ASSERT_EQ(::chmod(QFile::encodeName(tmp).constData(), 01777), 0);
    const QString secret = out.filePath(QStringLiteral("secret"));
    writeFile(secret, "root's own");
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    const QString planted = tmp + QStringLiteral("/month-end.csv");
    ASSERT_EQ(::symlink(QFile::encodeName(secret).constData(), QFile::encodeName(planted).constData()), 0);
    ASSERT_EQ(::lchown(QFile::encodeName(planted).constData(), kNobody.uid, kNobody.gid), 0);

    const CommandRun r = run({QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/01"), QStringLiteral("--to=2026/01/03"),
                              QStringLiteral("--all-stores"), QStringLiteral("--csv"), planted});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains(QStringLiteral("無法寫入 %1: 不跟隨連結 %1").arg(planted))) << r.err.toStdString();
    EXPECT_TRUE(fromCp950(readAll(install.errFile())).contains(planted));
    EXPECT_EQ(readAll(secret), QByteArray("root's own"));
    EXPECT_TRUE(isSymLink(planted));
    EXPECT_EQ(QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("month-end.csv")});
}

TEST_F(ReportCommandTest, AFailedOutputGivesExitCodeThreeAndIsLogged) {
    const CommandRun r = run({QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/01"), QStringLiteral("--to=2026/01/03"),
                       QStringLiteral("--all-stores"), QStringLiteral("--csv"), out.filePath(QStringLiteral("missing/a.csv"))});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(readAll(install.errFile()).contains("frmPrint_cmdSaveDoc_Click"));
}

// Started in a folder that has since been removed, the command cannot tell where a relative
// output would go (the system names no current folder then): refused with the reason. An
// absolute output is written as anywhere else.
TEST_F(ReportCommandTest, ARelativeOutputIsRefusedWhenTheStartFolderIsGone) {
    const QString absolute = out.filePath(QStringLiteral("absolute.csv"));
    struct Case {
        const char* name;
        QString output;
        int exitCode;
        QString says;
    };
    const std::vector<Case> cases{
        {"Relative", QStringLiteral("month-end/A.csv"), 2,
         QStringLiteral("目前的資料夾已被刪除, 無法決定輸出檔的位置: month-end/A.csv")},
        {"Absolute", absolute, 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString gone = out.filePath(QStringLiteral("gone"));
        ASSERT_TRUE(QDir().mkpath(gone));
        site.handOver();
        QProcess p;
        p.setProcessEnvironment(offscreenEnvironment());
        p.setWorkingDirectory(gone);
        p.start(QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("rmdir \"$PWD\" && exec \"$0\" \"$@\""), command, QStringLiteral("--report=A"),
                 QStringLiteral("--from=2026/01/01"), QStringLiteral("--to=2026/01/03"), QStringLiteral("--all-stores"),
                 QStringLiteral("--csv"), c.output});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), c.exitCode) << err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(gone));
        if (c.says.isEmpty()) {
            EXPECT_EQ(err, QString());
            EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), QString(absolute + u'\n'));
            EXPECT_TRUE(readAll(absolute).startsWith(QByteArray("\xEF\xBB\xBF")));
        } else {
            EXPECT_EQ(err, QString(QStringLiteral("vrm604-report: ") + c.says + u'\n'));
            EXPECT_EQ(p.readAllStandardOutput(), QByteArray());
        }
    }
}

// Whether the main thread of a running process holds the stop signals, and only those (a
// thread being made blocks every signal for a moment).
bool holdsStops(pid_t pid) {
    const quint64 stops = (1ULL << (SIGINT - 1)) | (1ULL << (SIGTERM - 1)) | (1ULL << (SIGHUP - 1));
    for (const QByteArray& line : readAll(QStringLiteral("/proc/%1/status").arg(pid)).split('\n'))
        if (line.startsWith("SigBlk:")) return line.mid(7).trimmed().toULongLong(nullptr, 16) == stops;
    return false;
}

// A stop request that comes while the outputs are written waits for the file being written;
// then, before the next file, the run says on standard error and in the error log which files
// it replaced and which it did not, and ends by the signal. Its standard output is a full FIFO,
// so the run, once it has written the PDF, waits to name it until the test reads: the request is
// sent as soon as the run holds stops, which is while it writes the PDF or names it.
TEST_F(ReportCommandTest, AStopWhileTheOutputsAreWrittenSaysWhatWasReplacedAndWhatNot) {
    const QString pdf = out.filePath(QStringLiteral("A.pdf"));
    const QString csv = out.filePath(QStringLiteral("A.csv"));
    const QString xls = out.filePath(QStringLiteral("A.xls"));
    const auto earlier = [](const QString& file) -> QByteArray { return QByteArray("last run's ") + file.toUtf8(); };
    for (const QString& file : {pdf, csv, xls}) writeFile(file, earlier(file));
    QFile::remove(install.errFile());

    const QString fifo = out.filePath(QStringLiteral("stdout"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int reader = open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const int filler = open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(filler, 0);
    qint64 filled = 0;
    const QByteArray page(4096, 'f');
    for (qsizetype chunk : {page.size(), qsizetype(1)})
        for (ssize_t n; (n = write(filler, page.constData(), size_t(chunk))) > 0;) filled += n;
    close(filler);

    site.handOver();
    QProcess p;
    p.setProcessEnvironment(offscreenEnvironment());
    // The run takes SIGTERM as a stop and blocks nothing, whatever the test was started with.
    p.setChildProcessModifier([] {
        signal(SIGTERM, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
    });
    p.setStandardOutputFile(fifo);
    p.setStandardErrorFile(out.filePath(QStringLiteral("stderr")));
    p.start(command, {QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/01"), QStringLiteral("--to=2026/01/03"),
                      QStringLiteral("--all-stores"), QStringLiteral("--pdf"), pdf, QStringLiteral("--csv"), csv,
                      QStringLiteral("--xls"), xls});
    ASSERT_TRUE(p.waitForStarted());
    const pid_t pid = pid_t(p.processId());
    // Bounded only so that a run that never holds stops ends the test.
    const QDeadlineTimer bound(std::chrono::minutes(2));
    while (!holdsStops(pid)) {
        ASSERT_FALSE(p.waitForFinished(1)) << "the run ended without holding stops";
        ASSERT_FALSE(bound.hasExpired()) << "the run never held stops";
    }
    ASSERT_EQ(kill(pid, SIGTERM), 0);

    QByteArray written;
    char buffer[4096];
    for (bool ended = false; !ended;) {
        ended = p.waitForFinished(1);
        for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) written.append(buffer, n);
    }
    close(reader);
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(p.exitCode(), SIGTERM);
    EXPECT_EQ(written.mid(filled), QByteArray(QFile::encodeName(pdf) + '\n'));

    const QString note = QStringLiteral("vrm604-report 被要求停止: 已取代 %1; 沒有寫入 %2, %3").arg(pdf, csv, xls);
    EXPECT_EQ(QString::fromUtf8(readAll(out.filePath(QStringLiteral("stderr")))), QString(note + u'\n'));
    EXPECT_TRUE(fromCp950(readAll(install.errFile())).contains(note)) << fromCp950(readAll(install.errFile())).toStdString();
    EXPECT_TRUE(readAll(pdf).startsWith("%PDF"));
    EXPECT_EQ(readAll(csv), earlier(csv));
    EXPECT_EQ(readAll(xls), earlier(xls));
}

// Only a PDF or printing needs the report's pages; a run that writes the CSV or the workbook
// alone makes the export lines and lays out no page.
TEST(ReportCommandPages, OnlyAPdfOrPrintingLaysOutPages) {
    struct Case {
        const char* name;
        QStringList outputs;
        bool pages;
    };
    // Whole paths: a relative one would be read against the current folder, which an earlier
    // test may have removed. Nothing is written.
    const QString a = QDir::tempPath() + QStringLiteral("/a");
    const std::vector<Case> cases{
        {"Csv", {QStringLiteral("--csv=") + a + QStringLiteral(".csv")}, false},
        {"Xls", {QStringLiteral("--xls=") + a + QStringLiteral(".xls")}, false},
        {"CsvAndXls", {QStringLiteral("--csv=") + a + QStringLiteral(".csv"), QStringLiteral("--xls=") + a + QStringLiteral(".xls")}, false},
        {"Pdf", {QStringLiteral("--pdf=") + a + QStringLiteral(".pdf")}, true},
        {"Print", {QStringLiteral("--print")}, true},
        {"CsvAndPdf", {QStringLiteral("--csv=") + a + QStringLiteral(".csv"), QStringLiteral("--pdf=") + a + QStringLiteral(".pdf")}, true},
        {"XlsAndPrint", {QStringLiteral("--xls=") + a + QStringLiteral(".xls"), QStringLiteral("--print")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportCommand command = parseReportCommand(QStringList{QStringLiteral("--report=A"), QStringLiteral("--from=2026/01/01"),
                                                                     QStringLiteral("--to=2026/01/03"), QStringLiteral("--all-stores")} +
                                                         c.outputs);
        EXPECT_EQ(commandNeedsPages(command), c.pages);
    }
}

}  // namespace
