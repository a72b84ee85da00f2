#include "reports/Numbers.h"

#include "platform/base/NumberPicture.h"
#include "platform/engine/RecordSet.h"
#include "core/Failure.h"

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
    if (const std::optional<Decimal> value = Decimal::parse(text)) return *value;
    if (text.trimmed().isEmpty()) return Decimal();
    throw Failure(ErrCode::TypeMismatch, QStringLiteral("\"%1\" is not a number").arg(text));
}

Decimal numberOf(const QVariant& value) {
    // An engine's integer sum needs no text between it and the number.
    switch (value.typeId()) {
    case QMetaType::LongLong: return Decimal::whole(value.toLongLong());
    case QMetaType::Int: return Decimal::whole(value.toInt());
    default: return numberOf(fieldText(value));
    }
}

QString formatAmount(const Decimal& value, const QString& picture) { return pictureOf(picture).format(value); }

QString plainNumber(const Decimal& value) {
    // Most cells of a large report are 0: the literal's text needs no allocation.
    return value.isZero() ? QStringLiteral("0") : value.toString();
}

QString priceCell(const Decimal& price, bool twoDecimals, const QString& amountPicture) {
    if (!twoDecimals) return formatAmount(price, amountPicture);
    return formatAmount(price, price.isWhole() ? QStringLiteral("#,##0") : QStringLiteral("#,##0.00"));
}

}  // namespace vrm
