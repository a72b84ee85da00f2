#pragma once
// The main window on a site of its own, as the tests of its reports, keys and clicks start it:
// user U001 on the site's SQLite database, today 2026/01/10, every dialog answered from the
// test's script. Each test puts in its own rows and, where it runs reports, its own preview.

#include "DbTestSupport.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"

#include "ui/preview/PreviewWindow.h"
#include "core/Clock.h"
#include "platform/widgets/StatusPanel.h"
#include "ui/criteria/CriteriaWindow.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <optional>

namespace vrm::test {

class MainWindowSite : public ::testing::Test {
protected:
    TempInstall install;
    TestSite site{install};
    Site settings;  // what the settings file chose, read by startSession
    ScopedScriptedDialogs script;
    ScopedClock clock{QDateTime(QDate(2026, 1, 10), QTime(9, 0))};
    Session session;  // on the site's database, from startSession
    std::unique_ptr<CriteriaWindow> form;

    // The settings (DAT/ZKPARAM.INI) read as the program starts, and the session on the site's
    // database.
    void startSession(const QByteArray& ini = "[PARAM]\nDefUserID=U001\n");
    // Runs each statement (UTF-8) on the session's connection.
    void execute(std::initializer_list<const char*> statements) const;
    // Makes and loads the main window, the active window.
    void openMainWindow();

    void chooseAllStores();
    QList<bool> storesChosen() const;

    // The preview runs `step` in place of its modal loop until the test ends (or the step
    // the preview had before is restored).
    void replacePreviewStep(PreviewWindow::ModalStep step);
    void restorePreviewStep();

    void TearDown() override;

private:
    std::optional<PreviewWindow::ModalStep> m_previousStep;  // the preview's own, while replaced
};

// The captions the status line was painted with.
class PaintedCaptions : public QObject {
public:
    explicit PaintedCaptions(StatusPanel* panel) : m_panel(panel) { panel->installEventFilter(this); }
    QStringList captions;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && (captions.isEmpty() || captions.last() != m_panel->Caption()))
            captions << m_panel->Caption();
        return false;
    }

private:
    StatusPanel* m_panel;
};

}  // namespace vrm::test
