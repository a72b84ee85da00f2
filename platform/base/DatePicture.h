#pragma once
// Date pictures: a date written by fields (YYYY, YY, CC for the Minguo year, MM, DD) and the
// literal characters between them, as a short-date format is written.

#include "platform/base/EntryText.h"  // isAsciiDigit

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace vrm {

// The fields of a date picture: YYYY, YY, CC, MM and DD (letters in either case), each with
// the number of digits it shows; every other character is a literal.
struct PictureField {
    enum Kind { Literal, Year4, Year2, Minguo, Month, Day } kind;
    QChar literal;
    int digits;
};

QList<PictureField> pictureFields(QStringView picture);

// Whether the picture has one year (YYYY, YY or CC), one month and one day, so that it can
// both show and read a date.
bool isCompleteDatePicture(QStringView picture);

// The date written with a picture; every other character stands as it is.
QString formatPicture(const QDate& d, QStringView picture);

// The digits of a date typed without separators, laid into the picture's fields; "" when
// their count does not fit it.
QString layIntoPicture(QStringView digits, QStringView picture);

// The date a text names when read by the picture: each field's digits in its place (a
// two-digit year as 20YY, a Minguo year of two or three digits), each literal as it stands.
std::optional<QDate> readByPicture(QStringView text, QStringView picture);

// The pieces dates are written with.
bool isAllDigits(QStringView text);
// The number the text starts with, as far as it is digits; 0 when it starts with none.
int leadingNumber(QStringView text);
// A number with at least `width` digits; a negative number keeps its sign in front.
QString padded(int n, int width);
// The Minguo year (Gregorian year - 1911), at least two digits.
QString minguoYear(const QDate& d);
// The last two digits of the year.
QString shortYear(const QDate& d);

}  // namespace vrm
