#include "reports/Numbers.h"

#include "platform/base/NumberPicture.h"
#include "startup/Failure.h"

#include <optional>

namespace vrm {
namespace {

// The amount picture is the same for a whole report: read it once.
const NumberPicture& pictureOf(const QString& picture) {
    thread_local QString lastText;
    thread_local std::optional<NumberPicture> last;
    if (!last || picture != lastText) {
        last = NumberPicture::read(picture);
        if (!last) throw Failure(ErrCode::InvalidCall, QStringLiteral("Number picture \"%1\"").arg(picture));
        lastText = picture;
    }
    return *last;
}

}  // namespace

Decimal numberOf(const QString& text) {
    if (text.trimmed().isEmpty()) return Decimal();
    const std::optional<Decimal> value = Decimal::parse(text);
    if (!value) throw Failure(ErrCode::TypeMismatch, QStringLiteral("\"%1\" is not a number").arg(text));
    return *value;
}

QString formatAmount(const Decimal& value, const QString& picture) { return pictureOf(picture).format(value); }

QString plainNumber(const Decimal& value) { return value.toString(); }

QString priceCell(const Decimal& price, bool twoDecimals, const QString& amountPicture) {
    if (!twoDecimals) return formatAmount(price, amountPicture);
    return formatAmount(price, price.isWhole() ? QStringLiteral("#,##0") : QStringLiteral("#,##0.00"));
}

}  // namespace vrm
