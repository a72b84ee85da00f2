#pragma once
// A number picture as the suite's settings write them (AmtFmt): the digits "0" (always shown)
// and "#" (shown when needed), a "," for thousands separators and a "." before the decimals,
// with literal text before and after the number: "$#,##0", "#,##0 元", "\"NT$\"#,##0" (text in
// double quotes) or "#,##0\元" (a backslash takes the next character as it is).

#include "platform/base/Decimal.h"

#include <QString>

#include <optional>

namespace vrm {

class NumberPicture {
public:
    // The picture a text writes; nothing when it is no picture this program can follow (no
    // digit, text between the digits, sections, percent or exponent forms).
    static std::optional<NumberPicture> read(const QString& text);

    // The value in the picture: as many decimals as the picture has after its point (a "0"
    // always shown, a "#" only when not zero), thousands separators when the whole part has a
    // ",", at least as many whole digits as it has "0"s, the literal text around it. Rounded
    // halves away from zero; a negative value takes a minus sign in front of everything.
    QString format(const Decimal& value) const;

private:
    QString m_prefix;
    QString m_suffix;
    bool m_thousands = false;
    int m_wholeZeros = 0;        // whole digits always shown
    int m_fixedDecimals = 0;     // "0" after the point
    int m_optionalDecimals = 0;  // "#" after the point
    bool m_point = false;
};

}  // namespace vrm
