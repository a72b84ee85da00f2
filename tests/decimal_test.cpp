// The exact decimal type: reading texts as the databases write numbers, exact sums, rounding
// halves away from zero, and the limits.

#include "platform/base/Decimal.h"
#include "core/Failure.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace vrm;

namespace {

// Unwraps with std::optional::value(), which throws std::bad_optional_access when the text is not
// a number, so a mistyped case fails loudly instead of comparing against nothing.
Decimal d(const char* text) { return Decimal::parse(std::string_view(text)).value(); }

struct ParseCase {
    const char* text;
    const char* plain;  // nullptr: no number
};

class DecimalParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DecimalParse, ReadsTheNumberATextHolds) {
    const ParseCase& c = GetParam();
    const std::optional<Decimal> value = Decimal::parse(QString::fromUtf8(c.text));
    if (!c.plain) {
        // The message is built only when the expectation fails, that is when a number was read, so
        // value-> never touches an empty optional and shows what was wrongly read.
        EXPECT_FALSE(value) << value->toString().toStdString();
        return;
    }
    ASSERT_TRUE(value);
    EXPECT_EQ(value->toString().toStdString(), std::string(c.plain));
    // Bytes and UTF-16 read alike.
    EXPECT_EQ(Decimal::parse(std::string_view(c.text)), value);
}

// "1009.99999999999990" has a 9 in its ninth decimal, so rounding carries through every 9 to 1010;
// "1e-400" lies below the eighth decimal and reads as 0 rather than failing. The refused texts
// cover a thousands separator, a doubled sign, an exponent without digits, a lone point, inner
// spaces, NaN and inf.
INSTANTIATE_TEST_SUITE_P(
    Decimals, DecimalParse,
    ::testing::Values(ParseCase{"12", "12"}, ParseCase{"35.0000", "35"}, ParseCase{"-0.30", "-0.3"},
                      ParseCase{" 7 ", "7"}, ParseCase{"+5", "5"}, ParseCase{".5", "0.5"}, ParseCase{"5.", "5"},
                      ParseCase{"-0", "0"}, ParseCase{"0.00000001", "0.00000001"},
                      // Beyond 8 decimals: rounded halves away from zero (binary noise of a double sum).
                      ParseCase{"0.000000005", "0.00000001"}, ParseCase{"-0.000000005", "-0.00000001"},
                      ParseCase{"0.0000000049", "0"}, ParseCase{"-1.11022302462516e-16", "0"},
                      ParseCase{"1009.99999999999990", "1010"},
                      // Exponents, as SQLite writes large and small doubles.
                      ParseCase{"1.0e+15", "1000000000000000"}, ParseCase{"1.5E-3", "0.0015"},
                      ParseCase{"1e-400", "0"}, ParseCase{"123456789012345678901234567890.12345678",
                                                          "123456789012345678901234567890.12345678"},
                      ParseCase{"", nullptr}, ParseCase{"  ", nullptr}, ParseCase{"abc", nullptr},
                      ParseCase{"1,000", nullptr}, ParseCase{"1e", nullptr}, ParseCase{"--1", nullptr},
                      ParseCase{"NaN", nullptr}, ParseCase{"inf", nullptr}, ParseCase{"1 2", nullptr},
                      ParseCase{".", nullptr}));

// 0.3 + 0.6 - 0.9 leaves an exact zero, where binary doubles leave a tiny remainder; a thousand
// additions of 0.01 likewise end at exactly 10.
TEST(Decimal, SumsAreExact) {
    EXPECT_TRUE((d("0.3") + d("0.6") - d("0.9")).isZero());
    EXPECT_EQ(d("644.9") + d("279.2") + d("85.9"), Decimal::whole(1010));
    Decimal cents;
    for (int i = 0; i < 1000; ++i) cents += d("0.01");
    EXPECT_EQ(cents, Decimal::whole(10));
    EXPECT_EQ((-d("2.5")).toString(), QStringLiteral("-2.5"));
    EXPECT_LT(d("-0.00000001"), Decimal());
}

TEST(Decimal, ProductsOfFourDecimalFactorsAreExact) {
    // 1.2345 × 3.4567 = 4.26729615 has exactly 8 decimals, so two factors of 4 decimals multiply
    // with no rounding.
    EXPECT_EQ((d("1.2345") * d("3.4567")).toString(), QStringLiteral("4.26729615"));
    EXPECT_EQ((d("0.3") * d("35")).toString(), QStringLiteral("10.5"));
    EXPECT_EQ((d("-12.5") * d("4")).toString(), QStringLiteral("-50"));
    // More than 8 decimals: rounded, halves away from zero.
    EXPECT_EQ((d("0.00000005") * d("0.5")).toString(), QStringLiteral("0.00000003"));
    EXPECT_EQ((d("-0.00000005") * d("0.5")).toString(), QStringLiteral("-0.00000003"));
    EXPECT_EQ((d("1010") * 5).toString(), QStringLiteral("5050"));
}

struct RoundCase {
    const char* value;
    int decimals;
    const char* rounded;
};

class DecimalRound : public ::testing::TestWithParam<RoundCase> {};

TEST_P(DecimalRound, HalvesGoAwayFromZero) {
    const RoundCase& c = GetParam();
    EXPECT_EQ(d(c.value).rounded(c.decimals).toString().toStdString(), std::string(c.rounded));
}

// 1.005 and 2.675 round up because they are held exactly, where binary doubles lie just below the
// half; -0.4 rounds to 0 with no sign, and 999.5 carries into a fourth digit.
INSTANTIATE_TEST_SUITE_P(Decimals, DecimalRound,
                         ::testing::Values(RoundCase{"12.5", 0, "13"}, RoundCase{"-12.5", 0, "-13"},
                                           RoundCase{"12.49999999", 0, "12"}, RoundCase{"1.005", 2, "1.01"},
                                           RoundCase{"2.675", 2, "2.68"}, RoundCase{"-0.4", 0, "0"},
                                           RoundCase{"999.5", 0, "1000"}, RoundCase{"0.12345678", 8, "0.12345678"},
                                           RoundCase{"0.12345678", 4, "0.1235"}));

TEST(Decimal, FloorDivisionGivesTheWholeNumberBelow) {
    // The business tax's rule: floor((total × 5 + 50) / 100).
    const auto tax = [](const char* total) { return ((d(total) * 5) + Decimal::whole(50)).floorDividedBy(100).toString(); };
    // Traced: 10000 × 5 + 50 = 50050, / 100 = 500.5, floor 500; 1010 gives 5100 / 100 = 51; 1009
    // gives 5095 / 100 = 50.95, floor 50.
    EXPECT_EQ(tax("10000"), QStringLiteral("500"));
    EXPECT_EQ(tax("1010"), QStringLiteral("51"));
    EXPECT_EQ(tax("1009"), QStringLiteral("50"));
    // Floor goes toward minus infinity, not toward zero: -1010 gives -5000 / 100 = -50 exactly,
    // while -1011 gives -5005 / 100 = -50.05, whose floor is -51.
    EXPECT_EQ(tax("-1010"), QStringLiteral("-50"));
    EXPECT_EQ(tax("-1011"), QStringLiteral("-51"));
    // Just under a whole: 1009.99999999 gives 50.4999999995 + 0.5, still below 51.
    EXPECT_EQ(tax("1009.99999999"), QStringLiteral("50"));
}

TEST(Decimal, DigitsAreTheRoundedMagnitude) {
    // 12.345 kept to 2 decimals is 12.35, written as 1235 without point; the sign is dropped, and
    // 0.004 becomes 0.00, written as a single 0.
    EXPECT_EQ(d("12.345").digits(2), QStringLiteral("1235"));
    EXPECT_EQ(d("-12.345").digits(2), QStringLiteral("1235"));
    EXPECT_EQ(d("0.004").digits(2), QStringLiteral("0"));
    EXPECT_EQ(d("7").digits(0), QStringLiteral("7"));
    // Across the 19-digit pieces the digits are written in, and up to the largest value.
    for (const char* text : {"0", "10", "99999999999.99999999", "100000000000", "100000000000.00000001",
                             "123456789012345678901234567890.12345678", "999999999999999999999999999999.99999999"}) {
        SCOPED_TRACE(text);
        const QString typed = QString::fromLatin1(text);
        EXPECT_EQ(d(text).toString(), typed);
        const qsizetype point = typed.indexOf(u'.');
        // The expected digits are the typed text with its fraction padded to 8 places and the
        // point removed: "99999999999.99999999" gives 19 nines, one piece, and "100000000000"
        // gives 20 digits; "0" stays "0".
        const QString eightDecimals = point < 0 ? (typed == u"0" ? typed : typed + QString(8, u'0'))
                                                : typed.left(point) + typed.mid(point + 1).leftJustified(8, u'0');
        EXPECT_EQ(d(text).digits(8), eightDecimals);
    }
}

TEST(Decimal, ValuesBeyondTheRangeAreAFailure) {
    const Decimal big = d("999999999999999999999999999999");  // 30 digits: the largest whole
    // Adding 1 or multiplying by 10, as a Decimal or as an int, would need a 31st whole digit and
    // throws Failure.
    EXPECT_THROW(big + Decimal::whole(1), Failure);
    EXPECT_THROW(big * Decimal::whole(10), Failure);
    EXPECT_THROW(big * 10, Failure);
    // A text too large throws Failure, unlike a text that is not a number, which gives an empty
    // optional; a huge exponent is refused the same way.
    EXPECT_THROW(Decimal::parse(std::string_view("1e30")), Failure);
    EXPECT_THROW(Decimal::parse(std::string_view("1e999999999")), Failure);
    EXPECT_EQ((-big - Decimal::whole(0)).toString(), QStringLiteral("-999999999999999999999999999999"));
}

}  // namespace
