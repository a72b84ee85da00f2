#pragma once
// Numbers as the reports read and print them: field texts to numbers, amounts in the number
// picture of the settings (gAmtFmt), quantities as plain numbers, and the price cell.

#include "platform/base/Decimal.h"

#include <QString>
#include <QVariant>

namespace vrm {

// The exact number a field's text holds; an empty text (a null field) is 0. Text that is no
// number is a Failure.
Decimal numberOf(const QString& text);
// The same of a field's value: a whole number as it is, anything else by its text (fieldText).
Decimal numberOf(const QVariant& value);

// The value in a number picture (platform/base/NumberPicture.h); a picture that cannot be read is
// a Failure.
QString formatAmount(const Decimal& value, const QString& picture);

// A quantity: no thousands separator, no trailing zeros, a point only when needed (12, 12.5, -3).
QString plainNumber(const Decimal& value);

// The price cell: with the two-decimal option a whole price as "#,##0" and any other as
// "#,##0.00"; without it the price in the amount picture.
QString priceCell(const Decimal& price, bool twoDecimals, const QString& amountPicture);

}  // namespace vrm
