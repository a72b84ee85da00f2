#include "platform/base/DatePicture.h"

#include <algorithm>
#include <cstdlib>

namespace vrm {
namespace {

// Text laid out by a picture is this much longer than the picture when its Minguo year has
// three digits (every year since 2011); 0 otherwise, or -1 when it cannot be the picture's.
int extraMinguoDigits(const QList<PictureField>& fields, qsizetype textLength, qsizetype pictureLength) {
    const bool minguo = std::any_of(fields.begin(), fields.end(), [](const PictureField& f) { return f.kind == PictureField::Minguo; });
    const qsizetype extra = textLength - pictureLength;
    if (extra == 0 || (extra == 1 && minguo)) return int(extra);
    return -1;
}

}  // namespace

bool isAllDigits(QStringView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

// The number the text starts with, as far as it is digits; 0 when it starts with none.
int leadingNumber(QStringView text) {
    int n = 0;
    for (QChar c : text) {
        if (!isAsciiDigit(c)) break;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

// A number with at least `width` digits; a negative number keeps its sign in front.
QString padded(int n, int width) {
    const QString digits = QStringLiteral("%1").arg(std::abs(n), width, 10, QLatin1Char('0'));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

QString minguoYear(const QDate& d) {
    return padded(d.year() - 1911, 2);
}

QString shortYear(const QDate& d) {
    return padded(std::abs(d.year()) % 100, 2);
}

QList<PictureField> pictureFields(QStringView picture) {
    QList<PictureField> fields;
    for (qsizetype i = 0; i < picture.size();) {
        const QStringView rest = picture.sliced(i);
        if (rest.startsWith(u"YYYY", Qt::CaseInsensitive)) {
            fields.append({PictureField::Year4, {}, 4});
            i += 4;
            continue;
        }
        const struct {
            const char16_t* letters;
            PictureField::Kind kind;
        } pairs[] = {{u"YY", PictureField::Year2}, {u"CC", PictureField::Minguo}, {u"MM", PictureField::Month},
                     {u"DD", PictureField::Day}};
        bool matched = false;
        for (const auto& pair : pairs) {
            if (rest.startsWith(pair.letters, Qt::CaseInsensitive)) {
                fields.append({pair.kind, {}, 2});
                i += 2;
                matched = true;
                break;
            }
        }
        if (!matched) fields.append({PictureField::Literal, picture[i++], 0});
    }
    return fields;
}

// The date written with a picture; every other character stands as it is.
QString formatPicture(const QDate& d, QStringView picture) {
    QString out;
    for (const PictureField& f : pictureFields(picture)) {
        switch (f.kind) {
        case PictureField::Literal: out += f.literal; break;
        case PictureField::Year4: out += padded(d.year(), 4); break;
        case PictureField::Year2: out += shortYear(d); break;
        case PictureField::Minguo: out += minguoYear(d); break;
        case PictureField::Month: out += padded(d.month(), 2); break;
        case PictureField::Day: out += padded(d.day(), 2); break;
        }
    }
    return out;
}

// The digits of a date typed without separators, laid into the picture's fields; "" when
// their count does not fit it.
QString layIntoPicture(QStringView digits, QStringView picture) {
    const QList<PictureField> fields = pictureFields(picture);
    qsizetype digitCount = 0;
    for (const PictureField& f : fields) digitCount += f.digits;
    const int extra = extraMinguoDigits(fields, digits.size(), digitCount);
    if (extra < 0) return {};
    QString out;
    qsizetype at = 0;
    for (const PictureField& f : fields) {
        if (f.kind == PictureField::Literal) {
            out += f.literal;
            continue;
        }
        const int n = f.digits + (f.kind == PictureField::Minguo ? extra : 0);
        out += digits.sliced(at, n);
        at += n;
    }
    return out;
}

// The date a text names when read by the picture: each field's digits in its place (a
// two-digit year as 20YY, a Minguo year of two or three digits), each literal as it stands.
std::optional<QDate> readByPicture(QStringView text, QStringView picture) {
    const QList<PictureField> fields = pictureFields(picture);
    const int extra = extraMinguoDigits(fields, text.size(), picture.size());
    if (extra < 0) return std::nullopt;
    int year = -1, month = -1, day = -1;
    qsizetype at = 0;
    for (const PictureField& f : fields) {
        if (f.kind == PictureField::Literal) {
            if (text[at++] != f.literal) return std::nullopt;
            continue;
        }
        const int n = f.digits + (f.kind == PictureField::Minguo ? extra : 0);
        const QStringView piece = text.sliced(at, n);
        at += n;
        if (!isAllDigits(piece)) return std::nullopt;
        const int value = leadingNumber(piece);
        switch (f.kind) {
        case PictureField::Year4: year = value; break;
        case PictureField::Year2: year = 2000 + value; break;
        case PictureField::Minguo: year = value + 1911; break;
        case PictureField::Month: month = value; break;
        case PictureField::Day: day = value; break;
        case PictureField::Literal: break;
        }
    }
    const QDate date(year, month, day);
    if (year < 0 || month < 0 || day < 0 || !date.isValid()) return std::nullopt;
    return date;
}

bool isCompleteDatePicture(QStringView picture) {
    int years = 0, months = 0, days = 0;
    for (const PictureField& f : pictureFields(picture)) {
        years += f.kind == PictureField::Year4 || f.kind == PictureField::Year2 || f.kind == PictureField::Minguo;
        months += f.kind == PictureField::Month;
        days += f.kind == PictureField::Day;
    }
    return years == 1 && months == 1 && days == 1;
}

}  // namespace vrm
