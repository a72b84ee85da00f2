#include "reports/Numbers.h"

#include "startup/Failure.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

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

// The digits of |value| rounded to `decimals` places, halves away from zero, as a whole number
// of units of 10^-decimals. The scaled value is first read to 15 significant digits, as the
// stored decimal was written, so that 1.005 rounds as it reads and not as its binary neighbour.
QString roundedDigits(double value, int decimals) {
    const double scaled = std::fabs(value) * std::pow(10.0, decimals);
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.15g", scaled);
    std::snprintf(digits, sizeof digits, "%.0f", std::floor(std::strtod(digits, nullptr) + 0.5));
    return QString::fromLatin1(digits);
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

double numberOf(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0.0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) throw Failure(ErrCode::TypeMismatch, QStringLiteral("\"%1\" is not a number").arg(text));
    return v;
}

QString formatAmount(double value, const QString& picture) {
    const Picture& p = pictureOf(picture);
    const int decimals = p.fixedDecimals + p.optionalDecimals;
    QString digits = roundedDigits(value, decimals);
    const bool negative = value < 0 && digits.count(u'0') != digits.size();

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

QString plainNumber(double value) {
    if (value == 0.0) return QStringLiteral("0");  // never "-0"
    return QString::number(value, 'g', 15);
}

QString priceCell(double price, bool twoDecimals, const QString& amountPicture) {
    if (!twoDecimals) return formatAmount(price, amountPicture);
    return formatAmount(price, price == std::trunc(price) ? QStringLiteral("#,##0") : QStringLiteral("#,##0.00"));
}

}  // namespace vrm
