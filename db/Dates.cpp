#include "db/Dates.h"

#include "startup/Failure.h"
#include "startup/Globals.h"

#include <QByteArray>
#include <QList>
#include <QDateTime>
#include <QStringView>

#include <algorithm>
#include <cstdlib>

namespace vrm {

namespace {

// The calendar codes that write the year in the Minguo era (Gregorian year - 1911).
bool isMinguoCalendar() {
    return gCalendar == u"CC/MM/DD" || gCalendar == u"CCMMDD";
}

// The calendar codes with a fixed form; any other code is a date picture.
bool isPictureCalendar(const QString& calendar = gCalendar) {
    for (const char16_t* code : {u"YYYY/MM/DD", u"YY/MM/DD", u"CC/MM/DD", u"CCMMDD", u"YYMMDD", u"YYYY/MM"})
        if (calendar == code) return false;
    return true;
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isAllDigits(QStringView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

// Leading and trailing ordinary blanks removed, as an entry field trims its text.
QStringView trimBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ') ++begin;
    while (end > begin && text[end - 1] == u' ') --end;
    return text.sliced(begin, end - begin);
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

// The fields of a date picture: YYYY, YY, CC, MM and DD (letters in either case), each with
// the number of digits it shows; every other character is a literal.
struct PictureField {
    enum Kind { Literal, Year4, Year2, Minguo, Month, Day } kind;
    QChar literal;
    int digits;
};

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

// Text laid out by a picture is this much longer than the picture when its Minguo year has
// three digits (every year since 2011); 0 otherwise, or -1 when it cannot be the picture's.
int extraMinguoDigits(const QList<PictureField>& fields, qsizetype textLength, qsizetype pictureLength) {
    const bool minguo = std::any_of(fields.begin(), fields.end(), [](const PictureField& f) { return f.kind == PictureField::Minguo; });
    const qsizetype extra = textLength - pictureLength;
    if (extra == 0 || (extra == 1 && minguo)) return int(extra);
    return -1;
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

}  // namespace

std::optional<DateReading> readDateTime(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        if (!d.isValid()) return std::nullopt;
        return DateReading{d, QTime(0, 0)};
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid()) return std::nullopt;
        return DateReading{dt.date(), dt.time()};
    }
    case QMetaType::QString:
        return readDateText(value.toString());
    case QMetaType::QByteArray:
        return readDateText(QString::fromUtf8(value.toByteArray()));
    default:
        // Numbers and other values do not read as dates, even where they could be counted
        // as days: a quantity must never slip into a query as a date.
        return std::nullopt;
    }
}

std::optional<QDate> readDate(const QVariant& value) {
    const std::optional<DateReading> reading = readDateTime(value);
    if (!reading) return std::nullopt;
    return reading->date;
}

bool isUsableCalendar(const QString& code) {
    if (!isPictureCalendar(code)) return true;
    int years = 0, months = 0, days = 0;
    for (const PictureField& f : pictureFields(code)) {
        years += f.kind == PictureField::Year4 || f.kind == PictureField::Year2 || f.kind == PictureField::Minguo;
        months += f.kind == PictureField::Month;
        days += f.kind == PictureField::Day;
    }
    return years == 1 && months == 1 && days == 1;
}

QString DBDateDisp(const QVariant& value) {
    QString result;
    Guard(QStringLiteral("DBDateDisp"), [&] {
        const std::optional<QDate> date = readDate(value);
        if (!date) return;
        const QDate& d = *date;
        const QString month = padded(d.month(), 2);
        const QString day = padded(d.day(), 2);
        if (gCalendar == u"YYYY/MM/DD")
            result = padded(d.year(), 4) + gDateSep + month + gDateSep + day;
        else if (gCalendar == u"YY/MM/DD")
            result = shortYear(d) + gDateSep + month + gDateSep + day;
        else if (gCalendar == u"CC/MM/DD")
            result = minguoYear(d) + gDateSep + month + gDateSep + day;
        else if (gCalendar == u"CCMMDD")
            result = minguoYear(d) + month + day;
        else if (gCalendar == u"YYMMDD")
            result = shortYear(d) + month + day;
        else if (gCalendar == u"YYYY/MM")
            result = padded(d.year(), 4) + QLatin1Char('/') + month;
        else
            result = formatPicture(d, gCalendar);
    });
    return result;
}

QString dateAddSep(const QString& typed) {
    QString result;
    Guard(QStringLiteral("dateAddSep"), [&] {
        if (typed.contains(gDateSep)) {
            result = typed;
            return;
        }
        if (isPictureCalendar()) {
            // A date picture has separators of its own: digits typed alone are laid into it,
            // and a text typed with separators is read as it stands.
            result = isAllDigits(typed) ? layIntoPicture(typed, gCalendar) : typed;
            return;
        }
        // No check that the characters are digits: DBDateSave rejects what is not a date.
        switch (typed.size()) {
        case 6:  // YYMMDD, or a two-digit Minguo year
            result = typed.left(2) + gDateSep + typed.mid(2, 2) + gDateSep + typed.right(2);
            break;
        case 7:  // a three-digit Minguo year (every year since 2011)
            if (isMinguoCalendar())
                result = typed.left(3) + gDateSep + typed.mid(3, 2) + gDateSep + typed.right(2);
            break;
        case 8:  // YYYYMMDD
            result = typed.left(4) + gDateSep + typed.mid(4, 2) + gDateSep + typed.right(2);
            break;
        default:
            break;
        }
    });
    return result;
}

QString DBDateSave(const QString& display) {
    QString result;
    Guard(QStringLiteral("DBDateSave"), [&] {
        // The length tests go by the entry as given; the pieces are cut from the trimmed text.
        const QString s = trimBlanks(display).toString();
        if (isMinguoCalendar()) {
            // CC/MM/DD, and CCMMDD once the box has put the separators in. A Minguo year of two
            // digits (1912 to 2010) or of three (from 2011 on). Only the year, the month (after
            // the year and one separator) and the last two characters (the day) are read; the
            // separators themselves are not examined.
            const qsizetype yearDigits = display.size() - 6;
            if (yearDigits != 2 && yearDigits != 3) return;
            const int year = leadingNumber(QStringView(s).left(yearDigits)) + 1911;
            const QString stored = QString::number(year) + QLatin1Char('/') + s.mid(yearDigits + 1, 2) +
                                   QLatin1Char('/') + s.right(2);
            if (readDate(stored)) result = stored;
        } else if (gCalendar == u"YYYY/MM/DD") {
            // Kept as typed, separators included: every form that reads as a date is stored.
            if (display.size() != 10) return;
            if (readDate(s)) result = s;
        } else if (isPictureCalendar()) {
            if (const std::optional<QDate> date = readByPicture(s, gCalendar))
                result = padded(date->year(), 4) + QLatin1Char('/') + padded(date->month(), 2) + QLatin1Char('/') +
                         padded(date->day(), 2);
        } else {
            // The two-digit year modes: every year is taken as 20YY.
            const QString stored = QStringLiteral("20") + s;
            if (readDate(stored)) result = stored;
        }
    });
    return result;
}

QString dateBoxText(const QString& typed) { return dateAddSep(typed.trimmed()); }

QString dateBoxStored(const QString& typed) { return DBDateSave(dateBoxText(typed)); }

QString dateBoxDisplay(const QDate& date) { return dateBoxText(DBDateDisp(date)); }

}  // namespace vrm
