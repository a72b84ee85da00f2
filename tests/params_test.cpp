/*
 * Tests getParamValue against each engine in kEngines: one case fills the xxPARAM table and reads
 * named values back, and another runs on a database with no schema. The fixture's TempInstall and
 * ScopedScriptedDialogs exist before SetUp runs InitGlobal on the install. That lets each test
 * check afterwards that no message box was shown and what reached the error file.
 */
#include "DbTestSupport.h"
#include "TestSupport.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "db/Params.h"
#include "platform/text/LegacyText.h"
#include "core/InitGlobal.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace vrm;
using namespace vrm::test;

namespace {

class Params : public ::testing::TestWithParam<Engine> {
protected:
    TempInstall install;
    ScopedScriptedDialogs script;
    void SetUp() override { InitGlobal(install.prog(), install.programName()); }
};

TEST_P(Params, ReadsNamedValuesOfTheParameterTable) {
    VRM_REQUIRE_ENGINE(GetParam());
    TestDatabase db(GetParam());
    db.createSchema();
    db.exec({QStringLiteral("insert into xxPARAM (ParamID, ParamValue) values ('ShiftMatRpt', 'y')"),
             QStringLiteral("insert into xxPARAM (ParamID, ParamValue) values ('O''Brien', 'apostrophe')"),
             QStringLiteral("insert into xxPARAM (ParamID, ParamValue) values ('NullOne', NULL)"),
             QStringLiteral("insert into xxPARAM (ParamID, ParamValue) values ('EmptyOne', '')")});
    const Session session = openSession(db);

    QString sent;
    // Each lookup overwrites sent, so it is checked right after the first call, when it holds that
    // call's statement.
    session.database().statementWatch = [&sent](const QString& statement) { sent = statement; };
    QString value = QStringLiteral("untouched");
    EXPECT_TRUE(getParamValue(session.database(), session.dialect, QStringLiteral("ShiftMatRpt"), value));
    EXPECT_EQ(value, QStringLiteral("y"));
    // PostgreSQL matches the upper-cased ID, so its lookup ignores case; the other engines compare
    // the ID as given.
    EXPECT_EQ(sent, GetParam() == Engine::PostgreSQL
                        ? QStringLiteral("Select *  from xxPARAM WHERE upper(ParamID) = 'SHIFTMATRPT'")
                        : QStringLiteral("Select *  from xxPARAM WHERE ParamID = 'ShiftMatRpt'"));

    // Finding this row shows that an ID containing an apostrophe still works in the literal the
    // statement is built from.
    EXPECT_TRUE(getParamValue(session.database(), session.dialect, QStringLiteral("O'Brien"), value));
    EXPECT_EQ(value, QStringLiteral("apostrophe"));

    value = QStringLiteral("untouched");
    // A NULL or empty value answers false and clears value to an empty QString, unlike a missing
    // ID, which leaves value as it was.
    EXPECT_FALSE(getParamValue(session.database(), session.dialect, QStringLiteral("NullOne"), value));
    EXPECT_EQ(value, QString());

    value = QStringLiteral("untouched");
    EXPECT_FALSE(getParamValue(session.database(), session.dialect, QStringLiteral("EmptyOne"), value));
    EXPECT_EQ(value, QString());

    value = QStringLiteral("untouched");
    EXPECT_FALSE(getParamValue(session.database(), session.dialect, QStringLiteral("Missing"), value));
    EXPECT_EQ(value, QStringLiteral("untouched"));

    if (GetParam() == Engine::PostgreSQL) {
        // Letter case is ignored on PostgreSQL.
        EXPECT_TRUE(getParamValue(session.database(), session.dialect, QStringLiteral("shiftmatrpt"), value));
        EXPECT_EQ(value, QStringLiteral("y"));
    }
    EXPECT_TRUE(script->boxes.isEmpty());
    EXPECT_TRUE(readAll(install.errFile()).isEmpty());
}

TEST_P(Params, AMissingTableAnswersFalseWithOneQuietLogEntry) {
    VRM_REQUIRE_ENGINE(GetParam());
    TestDatabase db(GetParam());
    const Session session = openSession(db);
    QString value = QStringLiteral("untouched");
    EXPECT_FALSE(getParamValue(session.database(), session.dialect, QStringLiteral("ShiftMatRpt"), value));
    EXPECT_EQ(value, QStringLiteral("untouched"));
    EXPECT_TRUE(script->boxes.isEmpty());
    EXPECT_EQ(script->beeps, 0);
    // The error log is read as CP950, and the entry naming getParamValue must appear exactly once.
    const QString err = fromCp950(readAll(install.errFile()));
    EXPECT_EQ(err.count(QStringLiteral("處理程序: (getParamValue)")), 1);
}

// Each instantiation is named after its engine, through engineName.
INSTANTIATE_TEST_SUITE_P(Engines, Params, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return engineName(info.param); });

}  // namespace
