// The whole program started as a process, the way users start it.

#include "TestSupport.h"

#include "core/ProgramLanguage.h"
#include "core/SingleInstance.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTranslator>

using namespace vrm;

namespace {

class StartUp : public ::testing::Test {
protected:
    vrm::test::TempInstall install;
    QString exe;

    void SetUp() override {
        exe = install.prog() + QStringLiteral("/VRM604");
        ASSERT_TRUE(QFile::copy(QStringLiteral(VRM604_EXE), exe));
        site = std::make_unique<vrm::test::TestSite>(install);
    }

    std::unique_ptr<vrm::test::TestSite> site;

    std::unique_ptr<QProcess> start() {
        site->handOver();
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->start(exe, {});
        p->waitForStarted(10000);
        return p;
    }

    // Waits until the running program holds its single-instance marker and has drawn its window.
    static bool waitUntilHeld(QProcess& p) {
        const QString marker = SingleInstance::markerPath(QStringLiteral("VRM604"));
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            if (p.state() != QProcess::Running) return false;
            if (QFile::exists(marker)) {
                QThread::msleep(300);  // let it finish its start-up
                return p.state() == QProcess::Running;
            }
            QThread::msleep(50);
        }
        return false;
    }

    static void stop(QProcess& p) {
        p.kill();
        p.waitForFinished(10000);
    }
};

TEST_F(StartUp, ASecondInstanceEndsSilentlyAndTheFirstGoesOn) {
    auto first = start();
    ASSERT_TRUE(waitUntilHeld(*first));

    auto second = start();
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(second->readAllStandardOutput().isEmpty());
    EXPECT_TRUE(second->readAllStandardError().isEmpty());
    EXPECT_FALSE(QFile::exists(install.errFile()));

    EXPECT_EQ(first->state(), QProcess::Running);
    stop(*first);
}

TEST_F(StartUp, AMarkerLeftByACrashedInstanceDoesNotBlockTheNextStart) {
    auto crashed = start();
    ASSERT_TRUE(waitUntilHeld(*crashed));
    stop(*crashed);  // killed: its marker stays behind
    ASSERT_TRUE(QFile::exists(SingleInstance::markerPath(QStringLiteral("VRM604"))));

    auto next = start();
    EXPECT_TRUE(waitUntilHeld(*next));
    EXPECT_EQ(next->state(), QProcess::Running);
    stop(*next);
}

// What the program's start does to Qt's own texts, undone when the test ends so that the other
// tests of the process meet Qt as it was.
class ProgramLanguageTest : public ::testing::Test {
protected:
    QLocale m_locale;
    QTranslator* m_installed = nullptr;

    QTranslator* speak(const QString& folder) {
        m_installed = speakTraditionalChinese(folder);
        return m_installed;
    }
    void TearDown() override {
        if (m_installed) QCoreApplication::removeTranslator(m_installed);
        QLocale::setDefault(m_locale);
    }
};

// Qt's own texts in Traditional Chinese whatever the machine's locale: the buttons of a message
// box and the labels of the save dialog, as both programs' start leaves them.
TEST_F(ProgramLanguageTest, QtsOwnButtonsAndTheSaveDialogReadTraditionalChinese) {
    ASSERT_NE(speak(qtTranslationsFolder()), nullptr)
        << "Qt's zh_TW translation " << qtTranslationsFolder().toStdString()
        << "/qtbase_zh_TW.qm is missing: it comes with Debian's package qt6-translations-l10n (scripts/setup installs it)";

    QMessageBox box(QMessageBox::Warning, QStringLiteral("總部應收帳款月報表"), QStringLiteral("訊息"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("確定"));

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("另存新檔"));
    const auto* fileName = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(fileName, nullptr);
    EXPECT_EQ(fileName->text(), QStringLiteral("檔名(&N)："));
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Save), nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Save)->text(), QStringLiteral("儲存(&S)"));
    // The overwrite question of the save dialog.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?"),
              QStringLiteral("%1 已存在。\n是否取代？"));
    // Qt's formats (the dates of the dialog's file list) are Taiwan's too.
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_TW"));
}

// A machine without the translation starts all the same, with Qt's English texts.
TEST_F(ProgramLanguageTest, AMissingTranslationLeavesQtsEnglishAndStopsNothing) {
    const QTemporaryDir empty;
    EXPECT_EQ(speak(empty.path()), nullptr);
    QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Yes);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
}

}  // namespace
