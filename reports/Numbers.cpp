#include "reports/Numbers.h"

#include "startup/Failure.h"

#include <algorithm>

namespace vrm {
namespace {

struct Picture {
    bool thousands = false;
    int wholeZeros = 0;      // whole digits always shown
    int fixedDecimals = 0;   // "0" after the point
    int optionalDecimals = 0;  // "#" after the point
    bool point = false;
};

Picture parsePicture(const QString& picture) {
    Picture p;
    for (const QChar c : picture) {
        if (c == u'.') {
            if (p.point) throw Failure(ErrCode::InvalidCall, QStringLiteral("Number picture \"%1\"").arg(picture));
            p.point = true;
        } else if (c == u',') {
            if (!p.point) p.thousands = true;
        } else if (c == u'0') {
            if (p.point) ++p.fixedDecimals;
            else ++p.wholeZeros;
        } else if (c == u'#') {
            if (p.point) ++p.optionalDecimals;
        } else {
            throw Failure(ErrCode::InvalidCall, QStringLiteral("Number picture \"%1\"").arg(picture));
        }
    }
    return p;
}

// The amount picture is the same for a whole report: parse it once.
const Picture& pictureOf(const QString& picture) {
    thread_local QString lastText;
    thread_local Picture last;
    thread_local bool parsed = false;
    if (!parsed || picture != lastText) {
        last = parsePicture(picture);
        lastText = picture;
        parsed = true;
    }
    return last;
}

}  // namespace

Decimal numberOf(const QString& text) {
    if (text.trimmed().isEmpty()) return Decimal();
    const std::optional<Decimal> value = Decimal::parse(text);
    if (!value) throw Failure(ErrCode::TypeMismatch, QStringLiteral("\"%1\" is not a number").arg(text));
    return *value;
}

QString formatAmount(const Decimal& value, const QString& picture) {
    const Picture& p = pictureOf(picture);
    const int decimals = p.fixedDecimals + p.optionalDecimals;
    // Values hold 8 decimals: a picture that asks for more shows zeros beyond them.
    QString digits = value.digits(decimals) + QString(std::max(0, decimals - Decimal::kScale), u'0');
    const bool negative = value.isNegative() && digits.count(u'0') != digits.size();

    while (digits.size() <= decimals) digits.prepend(u'0');
    QString whole = digits.left(digits.size() - decimals);
    QString fraction = digits.right(decimals);
    while (fraction.size() > p.fixedDecimals && fraction.endsWith(u'0')) fraction.chop(1);

    // Leading zeros only as far as the picture asks for whole digits.
    while (whole.size() > p.wholeZeros && whole.startsWith(u'0')) whole.remove(0, 1);
    while (whole.size() < p.wholeZeros) whole.prepend(u'0');
    if (p.thousands)
        for (int i = int(whole.size()) - 3; i > 0; i -= 3) whole.insert(i, u',');

    QString text = whole;
    if (p.point) text += u'.' + fraction;
    if (negative) text.prepend(u'-');
    return text;
}

QString plainNumber(const Decimal& value) { return value.toString(); }

QString priceCell(const Decimal& price, bool twoDecimals, const QString& amountPicture) {
    if (!twoDecimals) return formatAmount(price, amountPicture);
    return formatAmount(price, price.isWhole() ? QStringLiteral("#,##0") : QStringLiteral("#,##0.00"));
}

}  // namespace vrm
