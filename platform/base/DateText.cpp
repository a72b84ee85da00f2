/*
 * Reads dates and date-times typed or stored as text, and writes the Taiwan general date-time
 * form. A small Scanner keeps a view and a position that moves forward only when a piece matches.
 * readDateText takes pieces from it in a fixed order: year, separator, month, day, then an
 * optional time and zone. It rejects the text unless the scanner stops exactly at its end.
 */
#include "platform/base/DateText.h"

#include "platform/base/EntryText.h"

#include <QLocale>

namespace vrm {
namespace {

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
        // Reading stops after maxDigits, so number(1, 2) on "123" takes 12 and leaves 3. On a
        // failure the position is restored, so the caller can try another form.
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
            // Digits past the third are consumed but ignored, so the value is truncated: "5" gives
            // 500, "1234" gives 123.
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

}  // namespace

std::optional<DateReading> readDateText(QStringView raw) {
    Scanner in(trimBlanks(raw));

    // The year is exactly four digits, so 20240131 fails: its fifth character is a digit, not a
    // separator.
    const std::optional<int> year = in.number(4, 4);
    if (!year) return std::nullopt;
    const QChar sep = in.peek();
    if (sep != u'/' && sep != u'-' && sep != u'.') return std::nullopt;
    in.take(sep);
    const std::optional<int> month = in.number(1, 2);
    // The second separator must equal the first, so 2024/01-31 does not read.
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
    // A Z ends the zone. Otherwise comes an optional sign, two hour digits up to 14, and then two
    // minute digits after a colon or when text remains: +08, +0800 and +08:00 all read. The offset
    // is checked, then discarded.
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
    // QTime rejects hour 24 and minute or second 60, which the scanner let through.
    const QTime time(*hour, *minute, second, ms);
    if (!time.isValid()) return std::nullopt;
    return DateReading{date, time};
}

QString generalDateTimeText(const QDateTime& when) {
    // The locale is built once. AP together with hh gives a twelve-hour clock with the locale's 上午
    // or 下午.
    static const QLocale taiwan(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    return taiwan.toString(when, QStringLiteral("yyyy/M/d AP hh:mm:ss"));
}

}  // namespace vrm
