#pragma once
// An exact decimal number for money and quantities, never binary floating point: a signed
// 128-bit count of 10^-8 units. Sums and differences are exact;
// a product is exact when its factors' decimals add up to 8 or fewer (a price of 4 decimals by a
// quantity of 4); text with more than 8 decimals is rounded to 8, halves away from zero. Values
// reach ±10^30; beyond that a Failure (overflow).

#include <QString>
#include <QStringView>

#include <compare>
#include <optional>
#include <string_view>

namespace vrm {

class Decimal {
public:
    static constexpr int kScale = 8;  // decimals kept

    constexpr Decimal() = default;
    // A whole number.
    static Decimal whole(long long value);

    // The number a text holds: blanks around it, a sign, digits with an optional point, an
    // optional exponent ("12", "-0.30", " 7 ", "1.5e-3", "1.0e+15"); nothing when it holds none.
    static std::optional<Decimal> parse(QStringView text);
    static std::optional<Decimal> parse(std::string_view text);

    Decimal operator-() const;
    Decimal operator+(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const;
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
    // Rounded to 8 decimals, halves away from zero.
    Decimal operator*(const Decimal& other) const;
    Decimal operator*(long long factor) const;

    friend bool operator==(const Decimal&, const Decimal&) = default;
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) { return a.m_units <=> b.m_units; }

    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }
    bool isWhole() const;
    Decimal abs() const { return isNegative() ? -*this : *this; }

    // Rounded to `decimals` places (0 to 8), halves away from zero.
    Decimal rounded(int decimals) const;
    // The largest whole number not greater than this divided by `divisor` (> 0).
    Decimal floorDividedBy(long long divisor) const;

    // Plain text: no exponent, no thousands separators, no trailing zeros ("12", "12.5", "-3",
    // "0.00000001"); zero is "0".
    QString toString() const;
    // The magnitude as a whole count of 10^-decimals units, in decimal digits ("1234" for 12.34
    // with 2 decimals); the value is rounded to `decimals` places first.
    QString digits(int decimals) const;

private:
    __extension__ typedef __int128 Units;  // GCC's 128-bit integer
    explicit constexpr Decimal(Units units) : m_units(units) {}
    static Decimal checked(Units units);
    template <class Char>
    static std::optional<Decimal> parseChars(const Char* begin, const Char* end);

    Units m_units = 0;
};

}  // namespace vrm
