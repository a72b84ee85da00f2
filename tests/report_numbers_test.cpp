/*
 * Tests the number helpers used by reports. formatAmount writes a Decimal into a picture that sets
 * grouping, required and optional digits and literal text, and it throws Failure for pictures it
 * cannot read. plainNumber writes quantities without trailing zeros. numberOf reads field text as
 * a Decimal, and priceCell picks between the picture and two decimals.
 */
#include "reports/Numbers.h"
#include "core/Failure.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace vrm;

namespace {

// Takes the parse result's value directly, since every literal in these cases is meant to parse.
Decimal d(const char* text) { return Decimal::parse(std::string_view(text)).value(); }

// One formatting case: the Decimal literal, the picture, and the exact text expected.
struct AmountCase {
    const char* value;
    const char* picture;
    const char* text;
};

class FormatAmount : public ::testing::TestWithParam<AmountCase> {};

TEST_P(FormatAmount, WritesTheValueInThePicture) {
    const AmountCase& c = GetParam();
    EXPECT_EQ(formatAmount(d(c.value), QString::fromUtf8(c.picture)).toStdString(), std::string(c.text));
}

// These cases pin the rounding: halves go away from zero, so "12.5" becomes "13" and "-62.5"
// becomes "-63". A result that rounds to zero drops its sign, so "-0.4" becomes "0". "1.005" gives
// "1.01", so rounding works on the decimal digits. The point stays even when every optional digit
// after it is blank: "12" in "#,##0.##" gives "12.". A lone "#" writes nothing for a value that
// rounds to zero. The minus sign goes before any literal prefix, as in "-$1,234".
INSTANTIATE_TEST_SUITE_P(
    Numbers, FormatAmount,
    ::testing::Values(AmountCase{"490", "#,##0", "490"}, AmountCase{"1234567", "#,##0", "1,234,567"},
                      AmountCase{"1000", "#,##0", "1,000"}, AmountCase{"999.5", "#,##0", "1,000"},
                      AmountCase{"12.5", "#,##0", "13"}, AmountCase{"-12.5", "#,##0", "-13"},
                      AmountCase{"-62.5", "#,##0", "-63"}, AmountCase{"-1010", "#,##0", "-1,010"},
                      AmountCase{"0", "#,##0", "0"}, AmountCase{"-0.4", "#,##0", "0"},
                      AmountCase{"12", "#,##0.00", "12.00"}, AmountCase{"12.5", "#,##0.00", "12.50"},
                      AmountCase{"1.005", "#,##0.00", "1.01"}, AmountCase{"2.675", "0.00", "2.68"},
                      AmountCase{"-1234.5678", "#,##0.00", "-1,234.57"}, AmountCase{"0.25", "#,##0.0", "0.3"},
                      AmountCase{"1234.5", "0", "1235"}, AmountCase{"0.5", "#", "1"}, AmountCase{"0.4", "#", ""},
                      AmountCase{"12.5", "#,##0.##", "12.5"}, AmountCase{"12", "#,##0.##", "12."},
                      AmountCase{"7", "000", "007"}, AmountCase{"5", "0,000", "0,005"},
                      AmountCase{"123456", "#,###", "123,456"}, AmountCase{"0.001", "#.##", "."},
                      AmountCase{"-0.001", "#.##", "."}, AmountCase{"-1234567.5", "#,##0.0#", "-1,234,567.5"},
                      AmountCase{"0.00000005", "#,##0.00", "0.00"}, AmountCase{"-0.005", "#,##0.00", "-0.01"},
                      AmountCase{"-0.004", "#,##0.00", "0.00"},
                      AmountCase{"99999999999999.995", "#,##0.00", "100,000,000,000,000.00"},
                      AmountCase{"1.5", "0.0000000000", "1.5000000000"}, AmountCase{"1234567.891", "#,##0.000", "1,234,567.891"},
                      // Literal text before and after the number, plain, quoted or escaped.
                      AmountCase{"1234", "$#,##0", "$1,234"}, AmountCase{"-1234", "$#,##0", "-$1,234"},
                      AmountCase{"1234", "#,##0 元", "1,234 元"}, AmountCase{"1234", "#,##0元", "1,234元"},
                      AmountCase{"1234.5", "\"NT$\"#,##0.00", "NT$1,234.50"},
                      AmountCase{"7", "\\#0\\#", "#7#"}, AmountCase{"7", "\"0.0\" 0 \"#\"", "0.0 7 #"},
                      AmountCase{"0", "共 #,##0 元整", "共 0 元整"}));

// What a picture cannot say: no digits, text between the digits, two points, sections, percent
// or exponent forms, an open quote or a lone backslash.
class UnreadablePicture : public ::testing::TestWithParam<const char*> {};

TEST_P(UnreadablePicture, IsAFailure) {
    // Every picture in the list must throw, even for a plain value of 1.
    EXPECT_THROW(formatAmount(d("1"), QString::fromUtf8(GetParam())), Failure);
}

INSTANTIATE_TEST_SUITE_P(Pictures, UnreadablePicture,
                         ::testing::Values("0.0.0", "元", "", "#,##0元0", "#,##0;(#,##0)", "0%", "0.00E+00",
                                           "\"NT$#,##0", "#,##0\\"));

// The expected texts show that trailing zeros are dropped and that a negative zero prints as "0".
// Sums are exact: 0.1 + 0.2 gives "0.3". Large and small values are written in full, never in
// exponent form.
TEST(Numbers, QuantitiesArePlain) {
    EXPECT_EQ(plainNumber(d("12")), QStringLiteral("12"));
    EXPECT_EQ(plainNumber(d("12.5000")), QStringLiteral("12.5"));
    EXPECT_EQ(plainNumber(d("-3")), QStringLiteral("-3"));
    EXPECT_EQ(plainNumber(d("1234567")), QStringLiteral("1234567"));
    EXPECT_EQ(plainNumber(d("-0.0")), QStringLiteral("0"));
    EXPECT_EQ(plainNumber(d("0.1") + d("0.2")), QStringLiteral("0.3"));
    EXPECT_EQ(plainNumber(d("0.3") + d("0.6") - d("0.9")), QStringLiteral("0"));
    EXPECT_EQ(plainNumber(d("1e21")), QStringLiteral("1000000000000000000000"));
    EXPECT_EQ(plainNumber(d("0.00000001")), QStringLiteral("0.00000001"));
}

// Empty or blank text reads as a default Decimal, while text that is no number, "NaN" included,
// throws Failure.
TEST(Numbers, FieldTextsReadAsNumbers) {
    EXPECT_EQ(numberOf(QString()), Decimal());
    EXPECT_EQ(numberOf(QStringLiteral("  ")), Decimal());
    EXPECT_EQ(numberOf(QStringLiteral("35.0000")), Decimal::whole(35));
    EXPECT_EQ(numberOf(QStringLiteral("-5")), Decimal::whole(-5));
    EXPECT_THROW(numberOf(QStringLiteral("abc")), Failure);
    EXPECT_THROW(numberOf(QStringLiteral("NaN")), Failure);
}

// With the two-decimal option on, a whole price keeps the picture ("12") and a fraction gets two
// places ("12.50"). With it off, the picture alone decides, so "12.5" in "#,##0" rounds to "13".
TEST(Numbers, ThePriceCellFollowsTheTwoDecimalOption) {
    EXPECT_EQ(priceCell(d("12"), true, QStringLiteral("#,##0")), QStringLiteral("12"));
    EXPECT_EQ(priceCell(d("12.5"), true, QStringLiteral("#,##0")), QStringLiteral("12.50"));
    EXPECT_EQ(priceCell(d("1234"), true, QStringLiteral("#,##0")), QStringLiteral("1,234"));
    EXPECT_EQ(priceCell(d("12"), false, QStringLiteral("#,##0")), QStringLiteral("12"));
    EXPECT_EQ(priceCell(d("12.5"), false, QStringLiteral("#,##0")), QStringLiteral("13"));
    EXPECT_EQ(priceCell(d("12.5"), false, QStringLiteral("#,##0.00")), QStringLiteral("12.50"));
}

}  // namespace
