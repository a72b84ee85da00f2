#include "platform/base/NumberPicture.h"

#include <algorithm>

namespace vrm {
namespace {

bool isNumberCharacter(QChar c) { return c == u'0' || c == u'#' || c == u',' || c == u'.'; }

}  // namespace

std::optional<NumberPicture> NumberPicture::read(const QString& text) {
    NumberPicture p;
    enum { Before, Number, After } part = Before;
    bool digits = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        QString literal;
        if (c == u'"') {
            const qsizetype close = text.indexOf(u'"', i + 1);
            if (close < 0) return std::nullopt;
            literal = text.mid(i + 1, close - i - 1);
            i = close;
        } else if (c == u'\\') {
            if (i + 1 == text.size()) return std::nullopt;
            literal = text.at(++i);
        } else if (c == u';' || c == u'%' || ((c == u'E' || c == u'e') && i + 1 < text.size() &&
                                              (text.at(i + 1) == u'+' || text.at(i + 1) == u'-'))) {
            return std::nullopt;  // sections, percent and exponent forms
        } else if (!isNumberCharacter(c)) {
            literal = c;
        }
        if (!literal.isNull()) {
            if (part == Number) part = After;
            (part == Before ? p.m_prefix : p.m_suffix) += literal;
            continue;
        }
        if (part == After) return std::nullopt;  // text between the digits
        part = Number;
        if (c == u'.') {
            if (p.m_point) return std::nullopt;
            p.m_point = true;
        } else if (c == u',') {
            if (!p.m_point) p.m_thousands = true;
        } else {
            digits = true;
            if (c == u'0') {
                if (p.m_point) ++p.m_fixedDecimals;
                else ++p.m_wholeZeros;
            } else if (p.m_point) {
                ++p.m_optionalDecimals;
            }
        }
    }
    if (!digits) return std::nullopt;
    return p;
}

QString NumberPicture::format(const Decimal& value) const {
    // Written in one pass into a string of its final size: a report formats two figures a row,
    // millions of them in a month-end export.
    const int decimals = m_fixedDecimals + m_optionalDecimals;
    // The rounded magnitude's digits; values hold 8 decimals, so a picture that asks for more
    // shows zeros beyond them.
    const QString given = value.digits(decimals);
    const qsizetype count = given.size() + std::max(0, decimals - Decimal::kScale);
    const bool negative = value.isNegative() && std::any_of(given.cbegin(), given.cend(), [](QChar c) { return c != u'0'; });
    // Zeros in front until there is a whole digit: the digits are then `lead` zeros and `count`
    // digits, the last `decimals` of them after the point.
    const qsizetype lead = std::max<qsizetype>(0, decimals + 1 - count);
    const auto digit = [&](qsizetype i) -> char16_t {
        i -= lead;
        return i >= 0 && i < given.size() ? given.at(i).unicode() : u'0';
    };
    const qsizetype wholeEnd = lead + count - decimals;
    // The "#" decimals drop their trailing zeros; the whole part its leading zeros, down to the
    // picture's "0"s, and takes zeros in front up to them.
    qsizetype fraction = decimals;
    while (fraction > m_fixedDecimals && digit(wholeEnd + fraction - 1) == u'0') --fraction;
    qsizetype wholeStart = 0;
    while (wholeEnd - wholeStart > m_wholeZeros && digit(wholeStart) == u'0') ++wholeStart;
    const qsizetype zeros = std::max<qsizetype>(0, m_wholeZeros - (wholeEnd - wholeStart));
    const qsizetype whole = zeros + wholeEnd - wholeStart;
    const qsizetype separators = m_thousands && whole > 0 ? (whole - 1) / 3 : 0;

    QString text(qsizetype(negative) + m_prefix.size() + whole + separators + (m_point ? 1 + fraction : 0) + m_suffix.size(),
                 Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    if (negative) *out++ = u'-';
    out = std::copy_n(reinterpret_cast<const char16_t*>(m_prefix.constData()), m_prefix.size(), out);
    for (qsizetype i = 0; i < whole; ++i) {
        if (separators > 0 && i > 0 && (whole - i) % 3 == 0) *out++ = u',';
        *out++ = i < zeros ? u'0' : digit(wholeStart + i - zeros);
    }
    if (m_point) {
        *out++ = u'.';
        for (qsizetype i = 0; i < fraction; ++i) *out++ = digit(wholeEnd + i);
    }
    std::copy_n(reinterpret_cast<const char16_t*>(m_suffix.constData()), m_suffix.size(), out);
    return text;
}

}  // namespace vrm
