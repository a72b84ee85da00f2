/*
 * Checks DispElaMsg against a recording status line, against the real StatusPanel and with no
 * panel at all. ScopedScriptedDialogs takes over beeps and message boxes so the tests can count
 * them. RecordedLine logs every caption and fill change in call order, so the exact sequence of
 * steps can be compared. The panel test looks only at the final state, and the null-panel test
 * expects a warning box instead.
 */
#include "TestSupport.h"

#include "platform/widgets/StatusPanel.h"
#include "core/InitGlobal.h"
#include "ScriptedDialogs.h"
#include "ui/dialogs/StatusNotice.h"

#include <gtest/gtest.h>

using namespace vrm;

namespace {

// Remembers every change a status line goes through, in order.
class RecordedLine : public StatusLine {
public:
    QStringList steps;
    void setCaption(const QString& caption) override { steps << QStringLiteral("caption:") + caption; }
    void setFloodPercent(int percent) override { steps << QStringLiteral("flood:%1").arg(percent); }
};

TEST(DispElaMsg, ShowsTheTextFilledBeepsTwiceThenTakesTheFillAway) {
    ScopedScriptedDialogs script;
    RecordedLine line;
    DispElaMsg(&line, QStringLiteral("列印中...."));
    EXPECT_EQ(line.steps, QStringList({QStringLiteral("caption:列印中...."), QStringLiteral("flood:100"),
                                       QStringLiteral("flood:0")}));
    EXPECT_EQ(script->beeps, 2);
}

TEST(DispElaMsg, OnThePanelTheLastTextStaysWithoutFill) {
    ScopedScriptedDialogs script;
    StatusPanel panel;
    DispElaMsg(&panel, QStringLiteral("第一"));
    // From the counts, the default call beeps twice, a last argument of 0 adds no beep, and the
    // call below with 1 adds one (2 + 0 + 1 = 3).
    DispElaMsg(&panel, QStringLiteral("第二"), 0);
    EXPECT_EQ(panel.Caption(), QStringLiteral("第二"));
    EXPECT_EQ(panel.FloodPercent(), 0);
    EXPECT_EQ(script->beeps, 2);
    DispElaMsg(&panel, QString(), 1);
    EXPECT_EQ(panel.Caption(), QString());
    EXPECT_EQ(script->beeps, 3);
}

TEST(DispElaMsg, WithoutAPanelTheFailureIsShownUnderItsLabel) {
    vrm::test::TempInstall install;
    InitGlobal(install.prog(), install.programName());
    ScopedScriptedDialogs script;
    DispElaMsg(nullptr, QStringLiteral("x"));
    ASSERT_EQ(script->boxes.size(), 1);
    EXPECT_TRUE(script->boxes[0].text.startsWith(QStringLiteral("處理程序: (DispElaMsg)")));
    EXPECT_EQ(script->beeps, 1);  // the warning box's own beep
}

}  // namespace
