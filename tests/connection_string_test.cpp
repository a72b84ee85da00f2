/*
 * Checks the connection-string helpers without any database: ConnectionString parsing pairs,
 * quoted() producing values that parse back whole, maskPasswords hiding password values, and
 * completeConnectionString adding a password under the key the provider takes. The case tables
 * name their instances by each case's name field. The delimiter suites feed awkward passwords
 * through completion, parsing, dialectFor and masking in turn, so the helpers are checked as a
 * chain.
 */
#include "TestSupport.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "platform/engine/ConnectionString.h"

#include <gtest/gtest.h>

using namespace vrm;

namespace {

// Keys match regardless of case and surrounding spaces, so " data source " finds Data Source and
// its value loses the trailing space; a double-quoted value keeps its semicolon, a single-quoted
// one turns a doubled quote into one, a list of keys finds whichever is present, here User ID, and
// a missing key gives an empty string.
TEST(ConnectionString, ReadsPairsWithoutRegardToCaseAndWithQuotedValues) {
    const ConnectionString cs(QStringLiteral(
        "Provider=SQLOLEDB.1; data source = sql1,1433 ;Initial Catalog=\"chain;main\";User ID=acct;Password='a''b'"));
    EXPECT_EQ(cs.value({u"Provider"}), QStringLiteral("SQLOLEDB.1"));
    EXPECT_EQ(cs.value({u"Data Source"}), QStringLiteral("sql1,1433"));
    EXPECT_EQ(cs.value({u"initial catalog"}), QStringLiteral("chain;main"));
    EXPECT_EQ(cs.value({u"UID", u"User ID"}), QStringLiteral("acct"));
    EXPECT_EQ(cs.value({u"Password"}), QStringLiteral("a'b"));
    EXPECT_EQ(cs.value({u"Missing"}), QString());
}

// One masking case: name labels the instance and the failure output, in is the string given and
// out the expected masked string.
struct MaskCase {
    const char* name;
    const char* in;
    const char* out;
    friend void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }
};

class MaskPasswords : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskPasswords, HidesEveryPasswordValue) {
    EXPECT_EQ(maskPasswords(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().out));
}

// Masking covers Password in any case, PWD and the Jet database password key; a quoted value is
// replaced whole, quotes and semicolon included, an empty value still becomes six stars, both
// occurrences in Twice are masked, and a string without a password key comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskPasswords,
    ::testing::Values(
        MaskCase{"Password", "Provider=SQLOLEDB;Data Source=s;Password=secret;", "Provider=SQLOLEDB;Data Source=s;Password=******;"},
        MaskCase{"LowerCase", "Provider=x;password=secret", "Provider=x;password=******"},
        MaskCase{"Pwd", "DSN=chain;UID=u;PWD=secret;", "DSN=chain;UID=u;PWD=******;"},
        MaskCase{"Jet", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Jet OLEDB:Database Password=secret;",
                 "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Jet OLEDB:Database Password=******;"},
        MaskCase{"Quoted", "Provider=x;Password=\"se;cret\";Server=s", "Provider=x;Password=******;Server=s"},
        MaskCase{"Empty", "Provider=x;Password=;", "Provider=x;Password=******;"},
        MaskCase{"Twice", "Password=a;Provider=x;Password=b", "Password=******;Provider=x;Password=******"},
        MaskCase{"None", "Provider=SQLite;Data Source=/a/b.db", "Provider=SQLite;Data Source=/a/b.db"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CompleteCase {
    const char* name;
    const char* stored;
    const char* password;
    const char* expected;
    friend void PrintTo(const CompleteCase& c, std::ostream* os) { *os << c.name; }
};

class CompleteConnectionString : public ::testing::TestWithParam<CompleteCase> {};

TEST_P(CompleteConnectionString, AddsThePasswordTheWayTheProviderTakesIt) {
    EXPECT_EQ(completeConnectionString(QString::fromUtf8(GetParam().stored), QString::fromUtf8(GetParam().password)),
              QString::fromUtf8(GetParam().expected));
}

// A new password is appended after a separator under Password, or under the Jet database password
// key for a Jet provider, even when empty; a string already holding either key, lower case
// included, comes back as it was. The last case has the Jet marker at the first character and gets
// the plain Password key.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompleteConnectionString,
    ::testing::Values(
        CompleteCase{"Other", "Provider=SQLOLEDB;Data Source=s", "pw", "Provider=SQLOLEDB;Data Source=s;Password=pw;"},
        CompleteCase{"EmptyPassword", "Provider=SQLOLEDB;Data Source=s", "", "Provider=SQLOLEDB;Data Source=s;Password=;"},
        CompleteCase{"LowerCaseKept", "Provider=SQLOLEDB;password=x", "pw", "Provider=SQLOLEDB;password=x"},
        CompleteCase{"JetPasswordKept", "Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=x", "pw",
                     "Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=x"},
        CompleteCase{"Jet", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb", "pw",
                     "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Jet OLEDB:Database Password=pw;"},
        CompleteCase{"JetAtFirstCharacterIsNotJet", ".Jet.x", "pw", ".Jet.x;Password=pw;"}),
    [](const auto& info) { return std::string(info.param.name); });

// Values that a plain "key=value;" cannot hold, and some that it can.
const char* const kAwkwardValues[] = {
    "a;b", "x;Provider=PostgreSQL", "a\"b", " a ", "a'b\"c;", "'a", "\"a", "a''b", "a\"\"b;", "\ta", "a=b", "plain", "",
};

class QuotedValues : public ::testing::TestWithParam<const char*> {};

TEST_P(QuotedValues, ReadBackWholeAndLeaveTheOtherPairsAlone) {
    const QString value = QString::fromUtf8(GetParam());
    const ConnectionString cs(QStringLiteral("Provider=SQLite;Password=") + ConnectionString::quoted(value) +
                              QStringLiteral(";Data Source=a.db"));
    EXPECT_EQ(cs.value({u"Password"}), value);
    EXPECT_EQ(cs.value({u"Provider"}), QStringLiteral("SQLite"));
    EXPECT_EQ(cs.value({u"Data Source"}), QStringLiteral("a.db"));
    // Three pairs after parsing shows the quoted password, even one holding ;Provider=, did not
    // spill into extra pairs or overwrite Provider and Data Source.
    EXPECT_EQ(cs.pairs().size(), 3);
}

INSTANTIATE_TEST_SUITE_P(Values, QuotedValues, ::testing::ValuesIn(kAwkwardValues));

// A value is left bare unless it needs quoting; a semicolon gets double quotes, a lone double
// quote gets single quotes, and with both kinds of quote present it is double-quoted with each
// inner double quote doubled, so a'b"c; becomes "a'b""c;".
TEST(ConnectionStringQuoting, QuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(ConnectionString::quoted(QStringLiteral("pw")), QStringLiteral("pw"));
    EXPECT_EQ(ConnectionString::quoted(QStringLiteral("a;b")), QStringLiteral("\"a;b\""));
    EXPECT_EQ(ConnectionString::quoted(QStringLiteral("a\"b")), QStringLiteral("'a\"b'"));
    EXPECT_EQ(ConnectionString::quoted(QStringLiteral("a'b\"c;")), QStringLiteral("\"a'b\"\"c;\""));
}

// A stored password with the string's own delimiters in it is one value: the provider and
// dialect stay the stored string's, and the shown string holds none of it.
class PasswordsWithDelimiters : public ::testing::TestWithParam<const char*> {};

TEST_P(PasswordsWithDelimiters, AreQuotedIntoTheStringAndMaskedWhole) {
    const QString password = QString::fromUtf8(GetParam());
    const QString stored = QStringLiteral("Provider=SQLOLEDB;Data Source=s;User ID=acct");
    const QString complete = completeConnectionString(stored, password);

    const ConnectionString cs(complete);
    EXPECT_EQ(cs.value({u"Password"}), password);
    EXPECT_EQ(cs.value({u"Provider"}), QStringLiteral("SQLOLEDB"));
    // dialectFor sees both the provider value and the whole string; a password such as
    // x;Provider=PostgreSQL must still leave the SqlServer dialect.
    EXPECT_EQ(dialectFor(cs.value({u"Provider"}), complete).kind, Dialect::SqlServer);
    // The masked string equals the stored one plus a masked Password pair, so no character of the
    // quoted password survives masking.
    EXPECT_EQ(maskPasswords(complete), stored + QStringLiteral(";Password=******;"));
}

TEST_P(PasswordsWithDelimiters, AreQuotedIntoAJetStringToo) {
    const QString password = QString::fromUtf8(GetParam());
    const QString stored = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb");
    const QString complete = completeConnectionString(stored, password);
    // For the Jet provider the password goes under the Jet database password key and reads back
    // whole from there.
    EXPECT_EQ(ConnectionString(complete).value({u"Jet OLEDB:Database Password"}), password);
    EXPECT_EQ(maskPasswords(complete), stored + QStringLiteral(";Jet OLEDB:Database Password=******;"));
}

INSTANTIATE_TEST_SUITE_P(Passwords, PasswordsWithDelimiters,
                         ::testing::Values("a;b", "x;Provider=PostgreSQL", "a\"b", " a ", "a'b\"c;"));

}  // namespace
