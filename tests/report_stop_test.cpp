// A report's run from the main window: the preview shows the pages as soon as the first is laid
// out, while the rest is written. Esc (in the main window, or in the preview once it shows), or
// a close of the window, while the report reads its stores asks whether to stop; Yes ends the
// run without a preview and says so on the status line, No lets it finish. The key or the
// close arrives from the window's event queue while the run lets window events through, as a
// user's would.

#include "MainWindowSite.h"
#include "TestSupport.h"

#include "db/Connection.h"
#include "platform/widgets/Grid.h"
#include "platform/widgets/StatusPanel.h"
#include "ui/preview/PreviewWindow.h"
#include "core/Globals.h"
#include "ui/criteria/DateBox.h"
#include "ui/criteria/CriteriaWindow.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <optional>
#include <string>

using namespace vrm;
using namespace vrm::test;

namespace {

constexpr int kStores = 6;

enum class Request { Escape, Close };

struct BoxSeen {
    QString text;
    bool formEnabled = true;
    QString status;
};

class ReportStop : public MainWindowSite {
protected:
    QObject timers;
    std::optional<QStringList> previewLines;  // the export lines of the preview, once shown
    QList<BoxSeen> boxesSeen;

    void SetUp() override {
        startSession();
        for (int s = 1; s <= kStores; ++s) {
            const QString store = QStringLiteral("S%1").arg(s, 2, 10, QLatin1Char('0'));
            session.database().execute(
                QStringLiteral("insert into store (StoreID, CompNo, StoreName, ZoneNo, ListNo) values ('%1', '01', '店', 'Z1', %2)")
                    .arg(store)
                    .arg(s));
            session.database().execute(QStringLiteral("insert into matorder (OrderNo, OrderDate, StoreID, MatName, Qty, MatNo, MatPrice) "
                                                      "values ('VRM%1', '2026/01/02 00:00:00', '%2', '麵粉', %1, 'M01', 35)")
                                           .arg(s)
                                           .arg(store));
        }
        execute({"insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M01', '麵粉', 35, 'A')",
                 "insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M02', '砂糖', 12.5, 'A')",
                 "insert into matlist (MatNo, MatName, MatPrice, MatType) values ('M03', '紙杯', 2, 'B')",
                 "insert into matio (OpDate, StoreID, MatName, inQty) values ('2026/01/02 00:00:00', 'VRM', '砂糖', 8)"});
        openMainWindow();
        form->fromDate->setText(QStringLiteral("2026/01/01"));
        form->toDate->setText(QStringLiteral("2026/01/03"));
        chooseAllStores();
        replacePreviewStep([this](PreviewWindow& w) {
            QStringList lines;
            for (const QStringList& cells : w.sheet().exportLines()) lines << cells.join(u'|');
            previewLines = lines;
        });
        script->whileBoxIsOpen = [this](const MessageBoxRequest& box) {
            boxesSeen.append({box.text, form->isEnabled(), form->statusLine->Caption()});
        };
    }

    // Once `when` holds while the window's events run, the user asks once: Esc or a close.
    void requestWhen(std::function<bool()> when, Request request) {
        auto* watch = new QTimer(&timers);
        watch->setInterval(0);
        QObject::connect(watch, &QTimer::timeout, watch, [this, watch, when, request] {
            if (!when()) return;
            watch->stop();
            // Esc goes where the user's keys go: to the main window, or to the preview once it
            // shows the pages written so far.
            if (request == Request::Escape) QTest::keyClick(QApplication::activeWindow()->windowHandle(), Qt::Key_Escape);
            else form->close();
        });
        watch->start();
    }
};

struct StopCase {
    std::string name;
    Report report;
    Request request;
    MsgAnswer answer;  // to "要停止產生報表嗎?"
    const char* when;  // the status line's progress at which the user asks; "" as soon as the run reads
    const char* lastSection;  // what a finished report holds last
    friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

class StopARun : public ReportStop, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopARun, AsksAndStopsOrGoesOn) {
    const StopCase& c = GetParam();
    const QString when = QString::fromUtf8(c.when);
    requestWhen(
        [this, when] { return !form->isEnabled() && (when.isEmpty() || form->statusLine->Caption().contains(when)); },
        c.request);
    script->answer(c.answer);
    if (c.request == Request::Close && c.answer == MsgAnswer::Yes) script->answer(MsgAnswer::No);  // then "確定要離開嗎?"

    const PaintedCaptions painted(form->statusLine);
    form->reportButton(c.report)->click();

    // Asked while the run was on, at the moment the user asked.
    ASSERT_GE(boxesSeen.size(), 1);
    EXPECT_EQ(boxesSeen[0].text, QStringLiteral("要停止產生報表嗎?"));
    EXPECT_FALSE(boxesSeen[0].formEnabled);
    EXPECT_TRUE(boxesSeen[0].status.contains(when)) << boxesSeen[0].status.toStdString();
    EXPECT_EQ(script->boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(script->boxes[0].icon, MsgIcon::Question);

    if (c.answer == MsgAnswer::Yes) {
        EXPECT_FALSE(previewLines.has_value());
        if (c.request == Request::Close) {
            // The close goes on as a close does once the run has stopped: the exit question.
            ASSERT_EQ(boxesSeen.size(), 2);
            EXPECT_EQ(boxesSeen[1].text, QStringLiteral("確定要離開嗎?"));
            EXPECT_TRUE(boxesSeen[1].formEnabled);
            // The status line said so before the close cleared it.
            EXPECT_TRUE(painted.captions.contains(QStringLiteral("已停止產生報表"))) << painted.captions.join(u',').toStdString();
        } else {
            EXPECT_EQ(boxesSeen.size(), 1);
            EXPECT_EQ(form->statusLine->Caption(), QStringLiteral("已停止產生報表"));
        }
    } else {
        EXPECT_EQ(boxesSeen.size(), 1);
        ASSERT_TRUE(previewLines.has_value());
        EXPECT_TRUE(previewLines->join(u'\n').contains(QString::fromUtf8(c.lastSection)));
    }
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(script->unscripted, 0);
}

INSTANTIATE_TEST_SUITE_P(
    ReportStop, StopARun,
    ::testing::Values(StopCase{"EscapeYes", Report::A, Request::Escape, MsgAnswer::Yes, "(2/6)", ""},
                      StopCase{"EscapeNo", Report::A, Request::Escape, MsgAnswer::No, "(2/6)", "分店：S06"},
                      StopCase{"CloseYes", Report::A, Request::Close, MsgAnswer::Yes, "(3/6)", ""},
                      StopCase{"CloseNo", Report::B, Request::Close, MsgAnswer::No, "(2/6)", "分店：S06"},
                      StopCase{"ReportBEscapeYes", Report::B, Request::Escape, MsgAnswer::Yes, "(5/6)", ""},
                      StopCase{"ReportBEscapeNo", Report::B, Request::Escape, MsgAnswer::No, "(5/6)", "分店：S06"},
                      StopCase{"ReportCEscapeYes", Report::C, Request::Escape, MsgAnswer::Yes, "(2/6)", ""},
                      StopCase{"ReportDEscapeYes", Report::D, Request::Escape, MsgAnswer::Yes, "", ""},
                      StopCase{"ReportDEscapeNo", Report::D, Request::Escape, MsgAnswer::No, "", "紙杯"},
                      StopCase{"ReportEEscapeYes", Report::E, Request::Escape, MsgAnswer::Yes, "砂糖", ""}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

// Esc with no run going asks nothing; a run that was stopped leaves the next one to run whole.
TEST_F(ReportStop, EscapeWithoutARunAsksNothingAndTheNextRunIsWhole) {
    QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(script->boxes.isEmpty());

    requestWhen([this] { return form->statusLine->Caption().contains(QStringLiteral("(2/6)")); }, Request::Escape);
    script->answer(MsgAnswer::Yes);
    form->reportButton(Report::A)->click();
    ASSERT_EQ(script->boxes.size(), 1);
    EXPECT_FALSE(previewLines.has_value());

    form->reportButton(Report::A)->click();
    EXPECT_EQ(script->boxes.size(), 1);
    ASSERT_TRUE(previewLines.has_value());
    EXPECT_TRUE(previewLines->join(u'\n').contains(QStringLiteral("分店：S06")));
}

QString footerOf(const PrintDocument& document) {
    for (const PlacedText& t : document.pageTexts(1))
        if (t.text.startsWith(QStringLiteral("頁次:"))) return t.text;
    return {};
}

bool hasPrintTime(const PrintDocument& document) {
    for (const PlacedText& t : document.pageTexts(1))
        if (t.text.startsWith(QStringLiteral("列印時間: ")) && t.text.indexOf(u':', 6) > 0) return true;
    return false;
}

// The preview while the report is written: the pages so far to read, the count growing on the
// bar, the print and export buttons waiting; then the whole report, every button back.
TEST_F(ReportStop, ThePreviewShowsThePagesWrittenSoFarWhileTheRestIsWritten) {
    struct Seen {
        QString bar;
        int pages = 0;
        bool printing = false, saving = false;
        QString footer;  // the page number in the footer of page 1
        bool printTime = false;  // the header's print time, with its time
    };
    std::optional<Seen> whileWritten, whenWritten;
    PreviewWindow& preview = previewWindow();
    const auto look = [this, &preview] {
        return Seen{preview.buttonBar->statusText(), preview.sheet().document.DocPageCount(),
                    preview.printButton->isEnabled() || preview.printPageButton->isEnabled() || preview.choosePrinterButton->isEnabled(),
                    preview.saveCsvButton->isEnabled() || preview.saveXlsButton->isEnabled(), footerOf(preview.sheet().document),
                    hasPrintTime(preview.sheet().document)};
    };
    auto* watch = new QTimer(&timers);
    watch->setInterval(0);
    QObject::connect(watch, &QTimer::timeout, watch, [&] {
        if (!preview.isVisible() || whileWritten) return;
        whileWritten = look();
        // A page key reaches only the pages laid out.
        QTest::keyClick(preview.windowHandle(), Qt::Key_End);
    });
    watch->start();
    replacePreviewStep([&](PreviewWindow&) { whenWritten = look(); });
    form->reportButton(Report::A)->click();

    ASSERT_TRUE(whileWritten.has_value()) << "the preview showed only once the report was written";
    EXPECT_FALSE(whileWritten->printing);
    EXPECT_FALSE(whileWritten->saving);
    EXPECT_LT(whileWritten->pages, kStores);
    EXPECT_EQ(whileWritten->footer, QStringLiteral("頁次:1/…"));  // the header and footer, the count not known yet
    EXPECT_EQ(whenWritten->footer, QStringLiteral("頁次:1/6"));
    EXPECT_TRUE(whileWritten->printTime);
    EXPECT_TRUE(whenWritten->printTime);
    // The pages laid out when the bar was last written, the one being laid out not counted.
    const QRegularExpressionMatch count = QRegularExpression(QStringLiteral("^第 1 / (\\d)… 頁  ")).match(whileWritten->bar);
    ASSERT_TRUE(count.hasMatch()) << whileWritten->bar.toStdString();
    EXPECT_GE(count.captured(1).toInt(), 1);
    EXPECT_LT(count.captured(1).toInt(), whileWritten->pages);
    ASSERT_TRUE(whenWritten.has_value());
    EXPECT_TRUE(whenWritten->printing);
    EXPECT_TRUE(whenWritten->saving);
    EXPECT_EQ(whenWritten->pages, kStores);
    EXPECT_LT(preview.sheet().document.DocPreviewPage(), kStores);
    EXPECT_TRUE(whenWritten->bar.startsWith(QStringLiteral("第 %1 / 6 頁  ").arg(preview.sheet().document.DocPreviewPage())))
        << whenWritten->bar.toStdString();
    EXPECT_FALSE(preview.isVisible());
    EXPECT_TRUE(script->boxes.isEmpty());
    EXPECT_TRUE(form->isEnabled());
}

// Leaving the preview while the report is written asks as Esc in the main window does: Yes
// stops the run, No leaves the preview open and the report is written whole.
TEST_F(ReportStop, LeavingThePreviewWhileTheReportIsWrittenAsks) {
    for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        SCOPED_TRACE(answer == MsgAnswer::Yes ? "Yes" : "No");
        PreviewWindow& preview = previewWindow();
        bool left = false;
        auto* watch = new QTimer(&timers);
        watch->setInterval(0);
        QObject::connect(watch, &QTimer::timeout, watch, [&] {
            if (!preview.isVisible() || left) return;
            left = true;
            QTest::mouseClick(preview.exitButton, Qt::LeftButton);
        });
        watch->start();
        previewLines.reset();
        boxesSeen.clear();
        script->boxes.clear();
        script->answer(answer);
        form->reportButton(Report::B)->click();
        watch->deleteLater();
        ASSERT_TRUE(left);
        ASSERT_EQ(boxesSeen.size(), 1);
        EXPECT_EQ(boxesSeen[0].text, QStringLiteral("要停止產生報表嗎?"));
        EXPECT_FALSE(preview.isVisible());
        if (answer == MsgAnswer::Yes) {
            EXPECT_FALSE(previewLines.has_value());
            EXPECT_EQ(form->statusLine->Caption(), QStringLiteral("已停止產生報表"));
        } else {
            ASSERT_TRUE(previewLines.has_value());
            EXPECT_TRUE(previewLines->join(u'\n').contains(QStringLiteral("分店：S06")));
        }
        EXPECT_TRUE(form->isEnabled());
    }
}

}  // namespace
