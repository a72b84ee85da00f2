/*
 * Checks the date conversions: DBDateDisp shows a stored value in a calendar format, dateAddSep
 * lays separators into typed digits, DBDateSave turns a box's text into the stored form, and
 * readDate and readDateTime read stored values. DateConversion cases go through run, which picks
 * the conversion by Op. Each must give its expected text without showing a message box, so bad
 * input comes back as empty text. DateRoundTrip shows every day and stores the shown text back,
 * and ReadDateTime checks which values read as a date and time.
 */
#include "db/Dates.h"
#include "core/Globals.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <optional>
#include <ostream>
#include <utility>

using namespace vrm;

namespace {

// Cases carry their text as a QString variant, so DBDateDisp is also tried on text rather than
// only on dates.
QVariant text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// 31 January 2024 is Minguo year 113, since a Minguo year is the Gregorian year minus 1911 in
// every case here.
const QDate kJan31(2024, 1, 31);

// Which conversion a case runs. Typed is what a date entry field does with what was typed:
// dateAddSep, then DBDateSave.
enum class Op { Disp, AddSep, Save, Typed };

// Used only by PrintTo to name a case; '?' covers a value outside the four listed.
const char* opName(Op op) {
    switch (op) {
    case Op::Disp: return "DBDateDisp";
    case Op::AddSep: return "dateAddSep";
    case Op::Save: return "DBDateSave";
    case Op::Typed: return "typed";
    }
    return "?";
}

// expected is the exact text, with empty text meaning the input was refused.
struct DateCase {
    const char* calendar;
    const char* sep;
    Op op;
    QVariant input;
    const char* expected;
    friend void PrintTo(const DateCase& c, std::ostream* os) {
        *os << opName(c.op) << "(" << c.input.typeName() << " \"" << c.input.toString().toStdString() << "\") with "
            << c.calendar << " and separator \"" << c.sep << "\"";
    }
};

// Typed chains the two steps a date box runs, so an empty dateAddSep result also gives empty text
// from DBDateSave in the Typing cases.
QString run(Op op, const QVariant& input, const DateFormat& format) {
    switch (op) {
    case Op::Disp: return DBDateDisp(input, format);
    case Op::AddSep: return dateAddSep(input.toString(), format);
    case Op::Save: return DBDateSave(input.toString(), format);
    case Op::Typed: return DBDateSave(dateAddSep(input.toString(), format), format);
    }
    return {};
}

class DateConversion : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateConversion, GivesTheExpectedTextAndTreatsInvalidInputAsNoFailure) {
    const DateCase& c = GetParam();
    const DateFormat format{QString::fromUtf8(c.calendar), QString::fromUtf8(c.sep)};
    // The scripted dialogs record any message box; the empty list below shows that refused input
    // is not reported by a box.
    ScopedScriptedDialogs script;
    EXPECT_EQ(run(c.op, c.input, format), QString::fromUtf8(c.expected));
    EXPECT_TRUE(script->boxes.isEmpty());
}

// For Minguo codes, 2005 shows as 94 and 1915 as 4, padded to 04. Every refusal gives empty text:
// an empty or null value, 2024/02/30 (which does not exist), the number 45322 and an invalid
// QDate.
INSTANTIATE_TEST_SUITE_P(
    Display, DateConversion,
    ::testing::Values(
        // Every calendar code for 31 January 2024.
        DateCase{"YYYY/MM/DD", "/", Op::Disp, kJan31, "2024/01/31"},
        DateCase{"YY/MM/DD", "/", Op::Disp, kJan31, "24/01/31"},
        DateCase{"CC/MM/DD", "/", Op::Disp, kJan31, "113/01/31"},
        DateCase{"CCMMDD", "/", Op::Disp, kJan31, "1130131"},
        DateCase{"YYMMDD", "/", Op::Disp, kJan31, "240131"},
        DateCase{"YYYY/MM", "/", Op::Disp, kJan31, "2024/01"},
        // The separator is used only by the codes that name it.
        DateCase{"YYYY/MM/DD", "-", Op::Disp, kJan31, "2024-01-31"},
        DateCase{"CC/MM/DD", ".", Op::Disp, kJan31, "113.01.31"},
        DateCase{"YYYY/MM", "-", Op::Disp, kJan31, "2024/01"},
        DateCase{"YYMMDD", "-", Op::Disp, kJan31, "240131"},
        // Other codes are pictures.
        DateCase{"DD.MM.YYYY", "/", Op::Disp, kJan31, "31.01.2024"},
        DateCase{"YYYY年MM月DD日", "/", Op::Disp, kJan31, "2024年01月31日"},
        DateCase{"民國CC年MM月", "/", Op::Disp, kJan31, "民國113年01月"},
        DateCase{"yy-mm-dd", "/", Op::Disp, kJan31, "24-01-31"},
        // A Minguo year has at least two digits; a four-digit year is zero-padded.
        DateCase{"CC/MM/DD", "/", Op::Disp, QDate(2005, 1, 31), "94/01/31"},
        DateCase{"CC/MM/DD", "/", Op::Disp, QDate(1915, 3, 5), "04/03/05"},
        DateCase{"YYYY/MM/DD", "/", Op::Disp, QDate(33, 1, 1), "0033/01/01"},
        DateCase{"YY/MM/DD", "/", Op::Disp, QDate(1999, 12, 31), "99/12/31"},
        // The time of day is dropped, whatever the value's kind.
        DateCase{"YYYY/MM/DD", "/", Op::Disp, QDateTime(kJan31, QTime(23, 59, 59)), "2024/01/31"},
        DateCase{"YYYY/MM/DD", "/", Op::Disp, text("2024/01/31 13:05:09"), "2024/01/31"},
        DateCase{"CC/MM/DD", "/", Op::Disp, text("2024-01-31T23:30:00.125+08:00"), "113/01/31"},
        DateCase{"YYYY/MM/DD", "/", Op::Disp, QVariant(QByteArray("2024-01-31 00:00:00")), "2024/01/31"},
        // Not a date.
        DateCase{"YYYY/MM/DD", "/", Op::Disp, QVariant(), ""},
        DateCase{"YYYY/MM/DD", "/", Op::Disp, QVariant(QMetaType(QMetaType::QString)), ""},  // null field
        DateCase{"YYYY/MM/DD", "/", Op::Disp, QVariant(QMetaType(QMetaType::QDateTime)), ""},
        DateCase{"YYYY/MM/DD", "/", Op::Disp, text(""), ""},
        DateCase{"YYYY/MM/DD", "/", Op::Disp, text("2024/02/30"), ""},
        DateCase{"YYYY/MM/DD", "/", Op::Disp, QVariant(45322), ""},
        DateCase{"YYYY/MM", "/", Op::Disp, QDate(), ""}));

// Eight characters split 4-2-2 and six split 2-2-2, so 20240131 gives 2024/01/31 and 240131 gives
// 24/01/31. Text that already carries the format's separator is kept, and text with another
// separator is refused. Seven digits are refused except in the CC codes, where they split 3-2-2.
INSTANTIATE_TEST_SUITE_P(
    AddingSeparators, DateConversion,
    ::testing::Values(
        DateCase{"YYYY/MM/DD", "/", Op::AddSep, text("20240131"), "2024/01/31"},
        DateCase{"YYYY/MM/DD", "/", Op::AddSep, text("240131"), "24/01/31"},
        DateCase{"YYYY/MM/DD", "-", Op::AddSep, text("2024-01-31"), "2024-01-31"},
        DateCase{"YYYY/MM/DD", "-", Op::AddSep, text("2024/01/31"), ""},
        DateCase{"YYYY/MM/DD", "/", Op::AddSep, text("abcdef"), "ab/cd/ef"},  // digits are not checked
        DateCase{"YYYY/MM/DD", "/", Op::AddSep, text(""), ""},
        DateCase{"YYYY/MM/DD", "/", Op::AddSep, text("2024013"), ""},
        DateCase{"YY/MM/DD", "/", Op::AddSep, text("1150131"), ""},
        DateCase{"YYMMDD", "/", Op::AddSep, text("1150131"), ""},
        // Seven digits are a three-digit Minguo year, in the Minguo calendars only.
        DateCase{"CC/MM/DD", "/", Op::AddSep, text("1150131"), "115/01/31"},
        DateCase{"CC/MM/DD", "-", Op::AddSep, text("1150131"), "115-01-31"},
        DateCase{"CCMMDD", "/", Op::AddSep, text("1150131"), "115/01/31"},
        DateCase{"CC/MM/DD", "/", Op::AddSep, text("940131"), "94/01/31"},
        DateCase{"CC/MM/DD", "/", Op::AddSep, text("115/1/31"), "115/1/31"}));

// A two-digit or three-digit Minguo year y is stored as y + 1911: 94/01/31 becomes 2005/01/31 and
// 115/01/31 becomes 2026/01/31. Under YY codes 99 means 2099, but under CC/MM/DD it means 2010.
// Leap days follow the real year, so 113/02/29 (2024) is kept and 112/02/29 (2023) refused. '
// 2024/1/31' is ten characters and is stored without its space, while '2024/01/31 ' has eleven and
// is refused.
INSTANTIATE_TEST_SUITE_P(
    Saving, DateConversion,
    ::testing::Values(
        // Four-digit years: ten characters that read as a date are stored as typed.
        DateCase{"YYYY/MM/DD", "/", Op::Save, text("2024/01/31"), "2024/01/31"},
        DateCase{"YYYY/MM/DD", "-", Op::Save, text("2024-01-31"), "2024-01-31"},
        DateCase{"YYYY/MM/DD", ".", Op::Save, text("2024.01.31"), "2024.01.31"},
        DateCase{"YYYY/MM/DD", "/", Op::Save, text(" 2024/1/31"), "2024/1/31"},
        DateCase{"YYYY/MM/DD", "/", Op::Save, text("2024/02/29"), "2024/02/29"},
        DateCase{"YYYY/MM/DD", "/", Op::Save, text("2023/02/29"), ""},
        DateCase{"YYYY/MM/DD", "/", Op::Save, text("2024/13/01"), ""},
        DateCase{"YYYY/MM/DD", "/", Op::Save, text("2024/02/30"), ""},
        DateCase{"YYYY/MM/DD", "/", Op::Save, text("2024/01-31"), ""},
        DateCase{"YYYY/MM/DD", "/", Op::Save, text("31/01/2024"), ""},
        DateCase{"YYYY/MM/DD", "/", Op::Save, text("24/01/31"), ""},
        DateCase{"YYYY/MM/DD", "/", Op::Save, text("2024/01/31 "), ""},  // eleven characters
        DateCase{"YYYY/MM/DD", "/", Op::Save, text(""), ""},
        // Minguo years of two and of three digits.
        DateCase{"CC/MM/DD", "/", Op::Save, text("94/01/31"), "2005/01/31"},
        DateCase{"CC/MM/DD", "/", Op::Save, text("01/01/01"), "1912/01/01"},
        DateCase{"CC/MM/DD", "/", Op::Save, text("99/12/31"), "2010/12/31"},
        DateCase{"CC/MM/DD", "/", Op::Save, text("113/01/31"), "2024/01/31"},
        DateCase{"CC/MM/DD", "/", Op::Save, text("115/01/31"), "2026/01/31"},
        DateCase{"CC/MM/DD", "/", Op::Save, text("100/01/01"), "2011/01/01"},
        DateCase{"CC/MM/DD", "/", Op::Save, text("113/02/29"), "2024/02/29"},
        DateCase{"CC/MM/DD", "/", Op::Save, text("112/02/29"), ""},
        DateCase{"CC/MM/DD", "/", Op::Save, text("113/13/01"), ""},
        DateCase{"CC/MM/DD", "/", Op::Save, text("94/02/30"), ""},
        DateCase{"CC/MM/DD", "/", Op::Save, text("94.01.31"), "2005/01/31"},  // separators not examined
        DateCase{"CC/MM/DD", "/", Op::Save, text("9/01/31"), ""},
        DateCase{"CC/MM/DD", "/", Op::Save, text("1150/01/31"), ""},
        DateCase{"CC/MM/DD", "/", Op::Save, text("115/1/31"), ""},
        DateCase{"CC/MM/DD", "/", Op::Save, text(""), ""},
        // Other codes: every year is 20YY.
        DateCase{"YY/MM/DD", "/", Op::Save, text("24/01/31"), "2024/01/31"},
        DateCase{"YY/MM/DD", "/", Op::Save, text("99/12/31"), "2099/12/31"},
        DateCase{"YY/MM/DD", "/", Op::Save, text("24/02/30"), ""},
        DateCase{"YYMMDD", "-", Op::Save, text("24-01-31"), "2024-01-31"},
        DateCase{"YYMMDD", "/", Op::Save, text("240131"), ""},
        // CCMMDD with the separators the box puts in reads its Minguo year as CC/MM/DD does.
        DateCase{"CCMMDD", "/", Op::Save, text("115/01/31"), "2026/01/31"},
        DateCase{"CCMMDD", "/", Op::Save, text("94/01/31"), "2005/01/31"},
        DateCase{"CCMMDD", "/", Op::Save, text("1150131"), ""}));

// Traced through both steps with separator '-': 2024/01/31 is refused by dateAddSep, and that
// empty text then gives empty text from DBDateSave. Under YYYY/MM/DD, 240131 becomes 24/01/31,
// which DBDateSave refuses, as in the Saving cases. In these cases picture codes store the date as
// YYYY/MM/DD, so 31012024 under DD.MM.YYYY gives 2024/01/31. yy-mm-dd needs two-digit fields and
// refuses 24-1-31.
INSTANTIATE_TEST_SUITE_P(
    Typing, DateConversion,
    ::testing::Values(
        DateCase{"YYYY/MM/DD", "/", Op::Typed, text("20240131"), "2024/01/31"},
        DateCase{"YYYY/MM/DD", "/", Op::Typed, text("240131"), ""},
        DateCase{"YYYY/MM/DD", "/", Op::Typed, text("20230229"), ""},
        DateCase{"YYYY/MM/DD", "-", Op::Typed, text("2024/01/31"), ""},
        DateCase{"YYYY/MM/DD", "-", Op::Typed, text("2024-01-31"), "2024-01-31"},
        DateCase{"YYYY/MM/DD", "/", Op::Typed, text("2024013"), ""},
        DateCase{"CC/MM/DD", "/", Op::Typed, text("940131"), "2005/01/31"},
        DateCase{"CC/MM/DD", "/", Op::Typed, text("1150131"), "2026/01/31"},
        DateCase{"CC/MM/DD", "-", Op::Typed, text("1130229"), "2024/02/29"},
        DateCase{"CC/MM/DD", "/", Op::Typed, text("1120229"), ""},
        DateCase{"CC/MM/DD", "/", Op::Typed, text("113/01/31"), "2024/01/31"},
        DateCase{"YY/MM/DD", "/", Op::Typed, text("240131"), "2024/01/31"},
        DateCase{"YYMMDD", "/", Op::Typed, text("240131"), "2024/01/31"},
        DateCase{"CCMMDD", "/", Op::Typed, text("1150131"), "2026/01/31"},
        DateCase{"CCMMDD", "/", Op::Typed, text("940131"), "2005/01/31"},
        DateCase{"CCMMDD", "/", Op::Typed, text("1150231"), ""},
        // A picture is read by its own fields and literals; digits typed alone are laid into it.
        DateCase{"YYYY-MM-DD", "/", Op::Typed, text("2024-01-31"), "2024/01/31"},
        DateCase{"YYYY-MM-DD", "/", Op::Typed, text("20240131"), "2024/01/31"},
        DateCase{"YYYY-MM-DD", "/", Op::Typed, text("2024-02-30"), ""},
        DateCase{"YYYY-MM-DD", "/", Op::Typed, text("2024/01/31"), ""},
        DateCase{"YYYY-MM-DD", "/", Op::Typed, text("2024013"), ""},
        DateCase{"DD.MM.YYYY", "/", Op::Typed, text("31.01.2024"), "2024/01/31"},
        DateCase{"DD.MM.YYYY", "/", Op::Typed, text("31012024"), "2024/01/31"},
        DateCase{"民國CC年MM月DD日", "/", Op::Typed, text("民國113年01月31日"), "2024/01/31"},
        DateCase{"民國CC年MM月DD日", "/", Op::Typed, text("民國94年01月31日"), "2005/01/31"},
        DateCase{"民國CC年MM月DD日", "/", Op::Typed, text("1130131"), "2024/01/31"},
        DateCase{"yy-mm-dd", "/", Op::Typed, text("24-01-31"), "2024/01/31"},
        DateCase{"yy-mm-dd", "/", Op::Typed, text("24-1-31"), ""}));

// What a date entry field sees when it is given a shown date back: every day from the first
// Minguo year to 2099 survives the trip in the calendars that can be typed back.
TEST(DateRoundTrip, EveryShownDateIsStoredAsItself) {
    // Each calendar is checked from its first day. The YY codes begin at 2000 because DBDateSave
    // reads their two-digit years as 20YY.
    struct Mode {
        const char* calendar;
        QDate first;
    };
    for (const Mode& mode : {Mode{"YYYY/MM/DD", QDate(1912, 1, 1)}, Mode{"CC/MM/DD", QDate(1912, 1, 1)},
                             Mode{"YY/MM/DD", QDate(2000, 1, 1)}, Mode{"YYMMDD", QDate(2000, 1, 1)},
                             Mode{"CCMMDD", QDate(1912, 1, 1)}, Mode{"YYYY-MM-DD", QDate(1912, 1, 1)},
                             Mode{"DD.MM.YYYY", QDate(1912, 1, 1)}, Mode{"民國CC年MM月DD日", QDate(1912, 1, 1)}}) {
        for (const char* sep : {"/", "-"}) {
            const DateFormat format{QString::fromUtf8(mode.calendar), QString::fromUtf8(sep)};
            // Mismatches are counted in full, but only the first three of each calendar and
            // separator are reported, so one wrong rule does not flood the output.
            int mismatches = 0;
            // Days run to 2099/12/31; from 1912 that is 188 years, about 68,700 days per calendar
            // and separator.
            for (QDate d = mode.first; d.year() < 2100; d = d.addDays(1)) {
                const QString shown = DBDateDisp(d, format);
                const std::optional<QDate> stored = readDate(dateBoxStored(shown, format));
                // An empty optional never equals d, so a shown date that cannot be read back
                // counts as a mismatch.
                if (stored != d && ++mismatches <= 3)
                    ADD_FAILURE() << mode.calendar << " separator " << sep << ": "
                                  << d.toString(Qt::ISODate).toStdString() << " shown as " << shown.toStdString();
            }
            EXPECT_EQ(mismatches, 0) << mode.calendar << " separator " << sep;
        }
    }
}

// An empty date marks a value that must not read; time is checked only when a date is expected.
struct ReadCase {
    QVariant value;
    std::optional<QDate> date;
    QTime time;
    friend void PrintTo(const ReadCase& c, std::ostream* os) {
        *os << c.value.typeName() << " \"" << c.value.toString().toStdString() << "\"";
    }
};

class ReadDateTime : public ::testing::TestWithParam<ReadCase> {};

// readDate must agree with the date part of readDateTime, so both are checked on every value.
TEST_P(ReadDateTime, NamesTheDateAndTimeOrNothing) {
    const ReadCase& c = GetParam();
    const std::optional<DateReading> reading = readDateTime(c.value);
    EXPECT_EQ(readDate(c.value), c.date);
    // Asserted so that a reading missing on one side stops before *c.date or reading-> is used.
    ASSERT_EQ(reading.has_value(), c.date.has_value());
    if (!reading) return;
    EXPECT_EQ(reading->date, *c.date);
    EXPECT_EQ(reading->time, c.time);
}

// QTime(0, 0) is valid midnight, what a value without a time of day reads as. The refused cases
// use an invalid QTime instead, which is never compared.
const QTime kMidnight(0, 0);

// Fractions of a second are cut to milliseconds, .123456 to 123 and .5 to 500, and zone suffixes
// such as +08, -05:30 and Z leave the time as written. 2000/02/29 reads but 1900/02/29 does not,
// since 1900 is not a leap year. A one-digit month or hour reads but a three-digit month does not,
// and a bare time, an integer or a number like 45322.5 gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadDateTime,
    ::testing::Values(
        // The stored form, with and without a time of day, and the other year-first forms.
        ReadCase{text("2024/01/31"), kJan31, kMidnight},
        ReadCase{text("2024/01/31 13:05:09"), kJan31, QTime(13, 5, 9)},
        ReadCase{text("2024/1/31 9:05"), kJan31, QTime(9, 5)},
        ReadCase{text("  2024-01-31  "), kJan31, kMidnight},
        ReadCase{text("2024.01.31"), kJan31, kMidnight},
        ReadCase{text("2024/02/29"), QDate(2024, 2, 29), kMidnight},
        ReadCase{text("2000/02/29"), QDate(2000, 2, 29), kMidnight},
        // Date-times as database servers write them.
        ReadCase{text("2024-01-31T13:05:09"), kJan31, QTime(13, 5, 9)},
        ReadCase{text("2024-01-31 13:05:09.123456"), kJan31, QTime(13, 5, 9, 123)},
        ReadCase{text("2024-01-31 13:05:09.5+08"), kJan31, QTime(13, 5, 9, 500)},
        ReadCase{text("2024-01-31T13:05:09-05:30"), kJan31, QTime(13, 5, 9)},
        ReadCase{text("2024-01-31T13:05:09Z"), kJan31, QTime(13, 5, 9)},
        ReadCase{QVariant(QByteArray("2024-01-31 23:59:59")), kJan31, QTime(23, 59, 59)},
        // Date and date-time values.
        ReadCase{kJan31, kJan31, kMidnight},
        ReadCase{QDateTime(kJan31, QTime(8, 30)), kJan31, QTime(8, 30)},
        // Days and times that do not exist.
        ReadCase{text("2023/02/29"), std::nullopt, {}},
        ReadCase{text("1900/02/29"), std::nullopt, {}},
        ReadCase{text("2024/13/01"), std::nullopt, {}},
        ReadCase{text("2024/02/30"), std::nullopt, {}},
        ReadCase{text("2024/00/10"), std::nullopt, {}},
        ReadCase{text("0000/01/01"), std::nullopt, {}},
        ReadCase{text("2024/01/31 24:00:00"), std::nullopt, {}},
        ReadCase{text("2024/01/31 12:60"), std::nullopt, {}},
        // Forms that do not read as a date.
        ReadCase{text("2024/01-31"), std::nullopt, {}},
        ReadCase{text("2024/001/31"), std::nullopt, {}},
        ReadCase{text("24/01/31"), std::nullopt, {}},
        ReadCase{text("31/01/2024"), std::nullopt, {}},
        ReadCase{text("20240131"), std::nullopt, {}},
        ReadCase{text("２０２４/01/31"), std::nullopt, {}},  // full-width digits
        ReadCase{text("2024/01/31 noon"), std::nullopt, {}},
        ReadCase{text("2024/01/31 13:05:09 x"), std::nullopt, {}},
        ReadCase{text("2024/01/31T"), std::nullopt, {}},
        ReadCase{text("2024/01/31\t"), std::nullopt, {}},
        ReadCase{text(""), std::nullopt, {}},
        ReadCase{QVariant(), std::nullopt, {}},
        ReadCase{QVariant(QMetaType(QMetaType::QString)), std::nullopt, {}},
        ReadCase{QVariant(QDate()), std::nullopt, {}},
        ReadCase{QVariant(QTime(8, 30)), std::nullopt, {}},
        ReadCase{QVariant(20240131), std::nullopt, {}},
        ReadCase{QVariant(45322.5), std::nullopt, {}}));

}  // namespace
