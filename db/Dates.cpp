#include "db/Dates.h"
#include "db/DbLabels.h"

#include "platform/base/DatePicture.h"
#include "platform/base/EntryText.h"
#include "core/Calendar.h"
#include "core/Failure.h"

#include <QByteArray>
#include <QList>
#include <QDateTime>
#include <QStringView>

#include <algorithm>
#include <cstdlib>

namespace vrm {

namespace {

// The calendar codes that write the year in the Minguo era (Gregorian year - 1911).
bool isMinguoCalendar(const QString& calendar) {
    return calendar == u"CC/MM/DD" || calendar == u"CCMMDD";
}

// The calendar codes with a fixed form; any other code is a date picture.
bool isPictureCalendar(const QString& calendar) {
    return !isCalendarCode(calendar);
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

QString DBDateDisp(const QVariant& value, const DateFormat& format) {
    QString result;
    Guard(kDateDisplayLabel, [&] {
        const std::optional<QDate> date = readDate(value);
        if (!date) return;
        const QDate& d = *date;
        const QString month = padded(d.month(), 2);
        const QString day = padded(d.day(), 2);
        if (format.calendar == u"YYYY/MM/DD")
            result = padded(d.year(), 4) + format.separator + month + format.separator + day;
        else if (format.calendar == u"YY/MM/DD")
            result = shortYear(d) + format.separator + month + format.separator + day;
        else if (format.calendar == u"CC/MM/DD")
            result = minguoYear(d) + format.separator + month + format.separator + day;
        else if (format.calendar == u"CCMMDD")
            result = minguoYear(d) + month + day;
        else if (format.calendar == u"YYMMDD")
            result = shortYear(d) + month + day;
        else if (format.calendar == u"YYYY/MM")
            result = padded(d.year(), 4) + QLatin1Char('/') + month;
        else
            result = formatPicture(d, format.calendar);
    });
    return result;
}

QString dateAddSep(const QString& typed, const DateFormat& format) {
    QString result;
    Guard(kDateSeparatorsLabel, [&] {
        if (typed.contains(format.separator)) {
            result = typed;
            return;
        }
        if (isPictureCalendar(format.calendar)) {
            // A date picture has separators of its own: digits typed alone are laid into it,
            // and a text typed with separators is read as it stands.
            result = isAllDigits(typed) ? layIntoPicture(typed, format.calendar) : typed;
            return;
        }
        // No check that the characters are digits: DBDateSave rejects what is not a date.
        switch (typed.size()) {
        case 6:  // YYMMDD, or a two-digit Minguo year
            result = typed.left(2) + format.separator + typed.mid(2, 2) + format.separator + typed.right(2);
            break;
        case 7:  // a three-digit Minguo year (every year since 2011)
            if (isMinguoCalendar(format.calendar))
                result = typed.left(3) + format.separator + typed.mid(3, 2) + format.separator + typed.right(2);
            break;
        case 8:  // YYYYMMDD
            result = typed.left(4) + format.separator + typed.mid(4, 2) + format.separator + typed.right(2);
            break;
        default:
            break;
        }
    });
    return result;
}

QString DBDateSave(const QString& display, const DateFormat& format) {
    QString result;
    Guard(kDateSaveLabel, [&] {
        // The length tests go by the entry as given; the pieces are cut from the trimmed text.
        const QString s = trimBlanks(display).toString();
        if (isMinguoCalendar(format.calendar)) {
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
        } else if (format.calendar == u"YYYY/MM/DD") {
            // Kept as typed, separators included: every form that reads as a date is stored.
            if (display.size() != 10) return;
            if (readDate(s)) result = s;
        } else if (isPictureCalendar(format.calendar)) {
            if (const std::optional<QDate> date = readByPicture(s, format.calendar))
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

QString dateBoxText(const QString& typed, const DateFormat& format) { return dateAddSep(typed.trimmed(), format); }

QString dateBoxStored(const QString& typed, const DateFormat& format) {
    return DBDateSave(dateBoxText(typed, format), format);
}

QString dateBoxDisplay(const QDate& date, const DateFormat& format) {
    return dateBoxText(DBDateDisp(date, format), format);
}

}  // namespace vrm
