/*
 * Tests Encrypt. Applying it twice with the same key gives the text back at the same length. Empty
 * text gives empty text quietly, while an empty key gives empty text and reports a failure through
 * the dialogs.
 */
#include "TestSupport.h"

#include "db/Encrypt.h"
#include "core/Globals.h"
#include "core/InitGlobal.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace vrm;

namespace {

TEST(Encrypt, TwiceWithTheSameKeyGivesTheTextBackAndKeepsItsLength) {
    // The texts include ones shorter and longer than the key, so the round trip holds whatever the
    // key's length.
    for (const QString& text : {QStringLiteral("pass"), QStringLiteral("ZK_QRV"), QStringLiteral("A much longer secret 123!"),
                                QStringLiteral("x")}) {
        const QString once = Encrypt(text, QStringLiteral("ZK_QRV"));
        EXPECT_EQ(once.size(), text.size());
        EXPECT_EQ(Encrypt(once, QStringLiteral("ZK_QRV")), text);
    }
    // "ab" with key "ZK": 'a'^'Z' = 0x3B (';'), 'b'^'K' = 0x29 (')').
    EXPECT_EQ(Encrypt(QStringLiteral("ab"), QStringLiteral("ZK")), QStringLiteral(";)"));
}

TEST(Encrypt, AnEmptyTextGivesEmptyTextAndAnEmptyKeyIsALoggedFailure) {
    vrm::test::TempInstall install;
    // InitGlobal and the scripted dialogs capture the failure report as a box instead of showing
    // it. Empty text gives no box; an empty key gives exactly one, starting with the routine's
    // name.
    InitGlobal(install.prog(), install.programName());
    ScopedScriptedDialogs script;
    EXPECT_EQ(Encrypt(QString(), QStringLiteral("ZK_QRV")), QString());
    EXPECT_TRUE(script->boxes.isEmpty());
    EXPECT_EQ(Encrypt(QStringLiteral("pass"), QString()), QString());
    ASSERT_EQ(script->boxes.size(), 1);
    EXPECT_TRUE(script->boxes[0].text.startsWith(QStringLiteral("處理程序: (Encrypt)")));
}

}  // namespace
