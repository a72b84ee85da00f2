/*
 * Tests Guard, which runs a labelled body and turns an exception that escapes it into a logged
 * failure. The body stops at the throw, and the caller keeps whatever value the body had already
 * set. The failure is written under its label to the install's error file, and unless the mode is
 * Quiet a box shows the label, code and message. Each test calls InitGlobal on a temporary
 * install, then scripts the dialogs so that boxes and beeps are recorded rather than shown.
 */
#include "TestSupport.h"

#include "platform/text/LegacyText.h"
#include "core/Failure.h"
#include "core/InitGlobal.h"
#include "EndProgramCatcher.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace vrm;

namespace {

// A procedure without a handler of its own: its failure belongs to its caller.
int innerStep(bool fail) {
    // Nothing here catches the throw, so it unwinds into labelledProcedure's Guard, whose box
    // shows this code as 13 with this text.
    if (fail) throw Failure(ErrCode::TypeMismatch, QStringLiteral("inner text"));
    return 1;
}

// A labelled procedure: sets its failure value first, ends with the result it had.
int labelledProcedure(bool failInside, int* stepsDone, OnFailure how = OnFailure::Box) {
    int result = 0;
    // On failure, result is 5 and one step is done when innerStep throws, so the last two lines
    // never run and 5 is returned. On success both steps run and the result ends as 10.
    Guard(QStringLiteral("labelledProcedure"), [&] {
        result = 5;
        ++*stepsDone;
        result += innerStep(failInside);
        ++*stepsDone;
        result = 10;
    }, how);
    return result;
}

TEST(Guard, AFailureEndsTheProcedureWithTheResultItHadAndIsLoggedUnderItsLabel) {
    vrm::test::TempInstall install;
    InitGlobal(install.prog(), install.programName());
    ScopedScriptedDialogs script;
    int steps = 0;
    EXPECT_EQ(labelledProcedure(true, &steps), 5);
    EXPECT_EQ(steps, 1);
    ASSERT_EQ(script->boxes.size(), 1);
    EXPECT_EQ(script->boxes[0].text,
              QStringLiteral("處理程序: (labelledProcedure)\n執行錯誤, 代碼:  13\n訊息: \n     inner text\n\n"));
    // The error file is read as CP950 text, so the label is matched after decoding.
    EXPECT_TRUE(fromCp950(vrm::test::readAll(install.errFile())).contains(QStringLiteral("(labelledProcedure)")));
}

TEST(Guard, ASuccessfulBodyRunsToItsEndWithoutLogging) {
    vrm::test::TempInstall install;
    InitGlobal(install.prog(), install.programName());
    ScopedScriptedDialogs script;
    int steps = 0;
    EXPECT_EQ(labelledProcedure(false, &steps), 10);
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(script->boxes.isEmpty());
    EXPECT_TRUE(vrm::test::readAll(install.errFile()).isEmpty());
}

TEST(Guard, QuietProceduresLogWithoutABox) {
    vrm::test::TempInstall install;
    InitGlobal(install.prog(), install.programName());
    ScopedScriptedDialogs script;
    int steps = 0;
    labelledProcedure(true, &steps, OnFailure::Quiet);
    EXPECT_TRUE(script->boxes.isEmpty());
    EXPECT_EQ(script->beeps, 0);
    // In Quiet mode there is no box and no beep, but the log still gets the message text for the
    // TypeMismatch code.
    EXPECT_TRUE(fromCp950(vrm::test::readAll(install.errFile())).contains(QStringLiteral("     型態不符合")));
}

TEST(Guard, ForeignExceptionsBecomeFailuresAndEndingTheProgramPassesThrough) {
    vrm::test::TempInstall install;
    InitGlobal(install.prog(), install.programName());
    ScopedScriptedDialogs script;
    // Guard answers false when its body failed, and the message of a std::runtime_error reaches
    // the box.
    EXPECT_FALSE(Guard(QStringLiteral("x"), [] { throw std::runtime_error("boom"); }));
    ASSERT_EQ(script->boxes.size(), 1);
    EXPECT_TRUE(script->boxes[0].text.contains(QStringLiteral("boom")));

    ScopedEndProgramCatcher catcher;
    // ProgramEnded is not turned into a failure: it leaves Guard unchanged, and no second box
    // appears.
    EXPECT_THROW(Guard(QStringLiteral("y"), [] { EndProgram(3); }), ProgramEnded);
    EXPECT_EQ(script->boxes.size(), 1);
}

}  // namespace
