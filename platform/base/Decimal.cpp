/*
 * Implements Decimal as a checked 128-bit count of 10^-8 units. Every result passes through
 * checked, which throws an overflow Failure when the count leaves ±(10^38 − 1). Arithmetic first
 * detects 128-bit wraparound with the compiler's overflow builtins. Parsing turns text into a
 * digit string and a power of ten, then shifts it to the unit scale; printing goes back through
 * digitsOf.
 */
#include "platform/base/Decimal.h"

#include "platform/base/Failure.h"

#include <algorithm>
#include <string>

namespace vrm {
namespace {

__extension__ typedef __int128 Units;

constexpr Units pow10(int n) {
    Units p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

constexpr Units kOne = pow10(Decimal::kScale);
constexpr int kMaxDigits = 38;  // of a count of units: 10^38 - 1 is the largest
constexpr Units kLimit = pow10(kMaxDigits) - 1;

[[noreturn]] void overflow() { throw Failure(ErrCode::Overflow, QStringLiteral("數值超出範圍")); }

// `units` divided by `divisor` (> 0), rounded halves away from zero.
Units divideRounded(Units units, Units divisor) {
    // Division truncates toward zero, so rounding moves q away from zero. 250/100 gives 2, rest
    // 50; twice the rest is 100, which reaches the divisor, so the result is 3. For -250/100 the
    // result is -3.
    const Units q = units / divisor;
    const Units r = units % divisor;
    const Units twice = (r < 0 ? -r : r) * 2;
    if (twice >= divisor) return units < 0 ? q - 1 : q + 1;
    return q;
}

// The decimal digits of a magnitude (>= 0). Written from the right into a buffer, 19 digits at a
// time in 64-bit arithmetic: a division of 128 bits is slow, and reports format millions of
// figures.
std::string digitsOf(Units magnitude) {
    constexpr quint64 kChunk = 10'000'000'000'000'000'000ull;  // 10^19
    char buffer[40];  // 10^38 - 1 has 38 digits
    char* const end = buffer + sizeof buffer;
    char* at = end;
    // Each full chunk writes exactly 19 digits, inner zeros included. The last, most significant
    // part is written without leading zeros, and the do-while gives "0" for zero.
    while (magnitude >= Units(kChunk)) {
        quint64 part = quint64(magnitude % Units(kChunk));
        magnitude /= Units(kChunk);
        for (int i = 0; i < 19; ++i, part /= 10) *--at = char('0' + part % 10);
    }
    quint64 rest = quint64(magnitude);
    do {
        *--at = char('0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    return std::string(at, end);
}

template <class Char>
bool isBlank(Char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

template <class Char>
bool isDigit(Char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

Decimal Decimal::checked(Units units) {
    if (units > kLimit || units < -kLimit) overflow();
    return Decimal(units);
}

Decimal Decimal::whole(long long value) { return checked(Units(value) * kOne); }

template <class Char>
std::optional<Decimal> Decimal::parseChars(const Char* p, const Char* end) {
    while (p < end && isBlank(*p)) ++p;
    while (end > p && isBlank(end[-1])) --end;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';

    // The significant digits (leading zeros dropped) and where the point stands among them.
    std::string digits;
    long long exponent = 0;  // value = digits × 10^exponent
    bool anyDigit = false;
    for (; p < end && isDigit(*p); ++p) {
        anyDigit = true;
        // Leading zeros are skipped but still count as digits, so "0" and "-0.00" read as zero
        // through the empty-digits check below.
        if (!digits.empty() || *p != '0') digits += char(*p);
    }
    if (p < end && *p == '.') {
        for (++p; p < end && isDigit(*p); ++p) {
            anyDigit = true;
            if (!digits.empty() || *p != '0') digits += char(*p);
            --exponent;
        }
    }
    if (!anyDigit) return std::nullopt;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p < end && (*p == '+' || *p == '-')) negativeExponent = *p++ == '-';
        if (p == end || !isDigit(*p)) return std::nullopt;
        long long e = 0;
        // The exponent is capped at a million, far beyond the 38 digits a value can have, so a
        // long run of exponent digits cannot overflow e.
        for (; p < end && isDigit(*p); ++p) e = std::min(e * 10 + (*p - '0'), 1'000'000LL);
        exponent += negativeExponent ? -e : e;
    }
    if (p != end) return std::nullopt;
    if (digits.empty()) return Decimal();

    // To a count of 10^-8 units: more digits, or fewer with the first dropped one rounding.
    const long long shift = exponent + kScale;
    bool roundUp = false;
    if (shift >= 0) {
        // The digit count is checked before appending, so the count stays within 38 digits and
        // fits the 128-bit type.
        if (static_cast<long long>(digits.size()) + shift > kMaxDigits) overflow();
        digits.append(size_t(shift), '0');
    } else {
        const long long keep = static_cast<long long>(digits.size()) + shift;
        if (keep < 0) return Decimal();
        roundUp = digits[size_t(keep)] >= '5';
        digits.resize(size_t(keep));
        if (static_cast<long long>(digits.size()) > kMaxDigits) overflow();
    }
    Units units = 0;
    for (const char c : digits) units = units * 10 + (c - '0');
    if (roundUp) ++units;
    // Rounding acts on the magnitude before the sign is applied, so halves go away from zero.
    return checked(negative ? -units : units);
}

std::optional<Decimal> Decimal::parse(QStringView text) {
    return parseChars(reinterpret_cast<const char16_t*>(text.utf16()),
                      reinterpret_cast<const char16_t*>(text.utf16()) + text.size());
}

std::optional<Decimal> Decimal::parse(std::string_view text) { return parseChars(text.data(), text.data() + text.size()); }

// No check is needed here: the range is symmetric.
Decimal Decimal::operator-() const { return Decimal(-m_units); }

Decimal Decimal::operator+(const Decimal& other) const {
    Units sum;
    if (__builtin_add_overflow(m_units, other.m_units, &sum)) overflow();
    return checked(sum);
}

Decimal Decimal::operator-(const Decimal& other) const { return *this + -other; }

Decimal Decimal::operator*(const Decimal& other) const {
    Units product;
    if (__builtin_mul_overflow(m_units, other.m_units, &product)) overflow();
    // The raw product carries 16 decimals, and dividing by 10^8 brings it back to 8. For 1.5 ×
    // 2.25, 150000000 × 225000000 is 3.375e16, which gives 337500000, that is 3.375.
    return checked(divideRounded(product, kOne));
}

Decimal Decimal::operator*(long long factor) const {
    Units product;
    if (__builtin_mul_overflow(m_units, Units(factor), &product)) overflow();
    return checked(product);
}

bool Decimal::isWhole() const { return m_units % kOne == 0; }

Decimal Decimal::rounded(int decimals) const {
    if (decimals >= kScale) return *this;
    // Negative decimals act as 0. For 12.345 to 2 places, the step is 10^6, and 1234500000 / 10^6
    // is 1234.5. That rounds to 1235, and times the step gives 12.35.
    const Units step = pow10(kScale - (decimals < 0 ? 0 : decimals));
    return checked(divideRounded(m_units, step) * step);
}

Decimal Decimal::floorDividedBy(long long divisor) const {
    const Units d = Units(divisor) * kOne;
    // Truncating division is corrected downward when the rest is nonzero and the value negative:
    // -7 by 2 gives q = -3, then -4.
    Units q = m_units / d;
    if (m_units % d != 0 && m_units < 0) --q;
    return checked(q * kOne);
}

QString Decimal::toString() const {
    const Units magnitude = m_units < 0 ? -m_units : m_units;
    std::string text = digitsOf(magnitude / kOne);
    std::string fraction = digitsOf(magnitude % kOne);
    // The fraction is padded back to 8 digits before trimming, so 1 unit prints as 0.00000001.
    fraction.insert(0, size_t(kScale) - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text += '.' + fraction;
    if (m_units < 0) text.insert(0, 1, '-');
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString Decimal::digits(int decimals) const {
    if (decimals > kScale) decimals = kScale;
    if (decimals < 0) decimals = 0;
    // The sign is dropped here: 12.345 with 2 decimals rounds to 12.35 and prints 1235.
    const Units r = rounded(decimals).m_units;
    const std::string text = digitsOf((r < 0 ? -r : r) / pow10(kScale - decimals));
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

}  // namespace vrm
