#include "db/Dates.h"

#include "startup/Failure.h"
#include "startup/Globals.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringView>

#include <cstdlib>

namespace vrm {

namespace {

// The calendar codes that write the year in the Minguo era (Gregorian year - 1911).
bool isMinguoCalendar() {
    return gCalendar == u"CC/MM/DD" || gCalendar == u"CCMMDD";
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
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

// Walks a text from left to right for the date reader.
class Scanner {
public:
    explicit Scanner(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }

    bool take(QChar c) {
        if (atEnd() || m_text[m_pos] != c) return false;
        ++m_pos;
        return true;
    }

    // Between minDigits and maxDigits ASCII digits as a number; nothing is taken when fewer
    // than minDigits stand here.
    std::optional<int> number(int minDigits, int maxDigits) {
        const qsizetype start = m_pos;
        int n = 0;
        while (m_pos - start < maxDigits && !atEnd() && isAsciiDigit(m_text[m_pos])) {
            n = n * 10 + (m_text[m_pos].unicode() - u'0');
            ++m_pos;
        }
        if (m_pos - start < minDigits) {
            m_pos = start;
            return std::nullopt;
        }
        return n;
    }

    // The milliseconds of a fraction of a second (digits after the first three are dropped).
    std::optional<int> fractionMs() {
        int ms = 0;
        int digits = 0;
        while (!atEnd() && isAsciiDigit(m_text[m_pos])) {
            if (digits < 3) ms = ms * 10 + (m_text[m_pos].unicode() - u'0');
            ++digits;
            ++m_pos;
        }
        if (digits == 0) return std::nullopt;
        for (int i = digits; i < 3; ++i) ms *= 10;
        return ms;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

// What reads as a date in a text (leading and trailing blanks aside):
//   - the date in year/month/day order: a four-digit year, then month and day of one or two
//     digits each, the three parted by the same separator, "/", "-" or ".", so that the stored
//     form 2024/01/31 and the typed forms 2024-01-31, 2024.01.31 and 2024/1/31 all read;
//   - then optionally a time of day, after blanks or a "T": hour (one or two digits), ":",
//     minutes, optionally ":" seconds and a fraction of a second, and optionally a zone ("Z"
//     or an offset such as +08 or +08:00) as database servers write their date-times.
// The date and time must exist: 2024/02/29 reads, 2023/02/29, 2024/13/01 and 2024/02/30 do
// not, nor does 24:00. A zone offset is not applied: the clock reading is taken as written.
// Forms without a four-digit year first (31/01/2024, 24/01/31, 20240131) do not read, so a
// display text is never taken for a stored one in the wrong order.
std::optional<DateReading> readDateText(QStringView raw) {
    Scanner in(trimBlanks(raw));

    const std::optional<int> year = in.number(4, 4);
    if (!year) return std::nullopt;
    const QChar sep = in.peek();
    if (sep != u'/' && sep != u'-' && sep != u'.') return std::nullopt;
    in.take(sep);
    const std::optional<int> month = in.number(1, 2);
    if (!month || !in.take(sep)) return std::nullopt;
    const std::optional<int> day = in.number(1, 2);
    if (!day) return std::nullopt;
    const QDate date(*year, *month, *day);
    if (!date.isValid()) return std::nullopt;
    if (in.atEnd()) return DateReading{date, QTime(0, 0)};

    if (!in.take(u'T')) {
        if (!in.take(u' ')) return std::nullopt;
        while (in.take(u' ')) {}
    }
    const std::optional<int> hour = in.number(1, 2);
    if (!hour || !in.take(u':')) return std::nullopt;
    const std::optional<int> minute = in.number(2, 2);
    if (!minute) return std::nullopt;
    int second = 0;
    int ms = 0;
    if (in.take(u':')) {
        const std::optional<int> s = in.number(2, 2);
        if (!s) return std::nullopt;
        second = *s;
        if (in.take(u'.') || in.take(u',')) {
            const std::optional<int> f = in.fractionMs();
            if (!f) return std::nullopt;
            ms = *f;
        }
    }
    if (!in.take(u'Z') && (in.take(u'+') || in.take(u'-'))) {
        const std::optional<int> offsetHours = in.number(2, 2);
        if (!offsetHours || *offsetHours > 14) return std::nullopt;
        const bool colon = in.take(u':');
        if (colon || !in.atEnd()) {
            const std::optional<int> offsetMinutes = in.number(2, 2);
            if (!offsetMinutes || *offsetMinutes > 59) return std::nullopt;
        }
    }
    if (!in.atEnd()) return std::nullopt;
    const QTime time(*hour, *minute, second, ms);
    if (!time.isValid()) return std::nullopt;
    return DateReading{date, time};
}

// The date written with a picture: YYYY four-digit year, YY two-digit year, CC Minguo year,
// MM month, DD day (letters in either case); every other character stands as it is.
QString formatPicture(const QDate& d, QStringView picture) {
    QString out;
    for (qsizetype i = 0; i < picture.size();) {
        const QStringView rest = picture.sliced(i);
        if (rest.startsWith(u"YYYY", Qt::CaseInsensitive)) {
            out += padded(d.year(), 4);
            i += 4;
        } else if (rest.startsWith(u"YY", Qt::CaseInsensitive)) {
            out += shortYear(d);
            i += 2;
        } else if (rest.startsWith(u"CC", Qt::CaseInsensitive)) {
            out += minguoYear(d);
            i += 2;
        } else if (rest.startsWith(u"MM", Qt::CaseInsensitive)) {
            out += padded(d.month(), 2);
            i += 2;
        } else if (rest.startsWith(u"DD", Qt::CaseInsensitive)) {
            out += padded(d.day(), 2);
            i += 2;
        } else {
            out += picture[i];
            ++i;
        }
    }
    return out;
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
        if (gCalendar == u"CC/MM/DD") {
            // A Minguo year of two digits (1912 to 2010) or of three (from 2011 on). Only the
            // year, the month (after the year and one separator) and the last two characters
            // (the day) are read; the separators themselves are not examined.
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
        } else {
            // The two-digit year modes: every year is taken as 20YY.
            const QString stored = QStringLiteral("20") + s;
            if (readDate(stored)) result = stored;
        }
    });
    return result;
}

}  // namespace vrm
