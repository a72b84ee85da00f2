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
    const int decimals = m_fixedDecimals + m_optionalDecimals;
    // Values hold 8 decimals: a picture that asks for more shows zeros beyond them.
    QString digits = value.digits(decimals) + QString(std::max(0, decimals - Decimal::kScale), u'0');
    const bool negative = value.isNegative() && digits.count(u'0') != digits.size();

    while (digits.size() <= decimals) digits.prepend(u'0');
    QString whole = digits.left(digits.size() - decimals);
    QString fraction = digits.right(decimals);
    while (fraction.size() > m_fixedDecimals && fraction.endsWith(u'0')) fraction.chop(1);

    // Leading zeros only as far as the picture asks for whole digits.
    while (whole.size() > m_wholeZeros && whole.startsWith(u'0')) whole.remove(0, 1);
    while (whole.size() < m_wholeZeros) whole.prepend(u'0');
    if (m_thousands)
        for (int i = int(whole.size()) - 3; i > 0; i -= 3) whole.insert(i, u',');

    QString text = m_prefix + whole;
    if (m_point) text += u'.' + fraction;
    text += m_suffix;
    if (negative) text.prepend(u'-');
    return text;
}

}  // namespace vrm
