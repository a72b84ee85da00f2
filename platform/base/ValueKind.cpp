/*
 * Builds and reads back the wording that names a value not of its kind: notOfKind puts the kind's
 * prefix before the quoted value, and namedValue finds a prefix in a description and takes the
 * text up to the last quote.
 */
#include "platform/base/ValueKind.h"

namespace vrm {
namespace {

QString prefix(ValueKind kind) {
    switch (kind) {
    case ValueKind::Number: return QStringLiteral("不是數字的值: '");
    // Date breaks out, so it gets the text returned after the switch.
    case ValueKind::Date: break;
    case ValueKind::DateOutsidePeriod: return QStringLiteral("不在統計期間內的日期: '");
    }
    return QStringLiteral("不是日期的值: '");
}

}  // namespace

QString notOfKind(ValueKind kind, QStringView value) { return prefix(kind) + value + u'\''; }

std::optional<NamedValue> namedValue(const QString& description) {
    for (ValueKind kind : {ValueKind::Number, ValueKind::Date, ValueKind::DateOutsidePeriod}) {
        const QString p = prefix(kind);
        const qsizetype at = description.indexOf(p);
        if (at < 0) continue;
        const qsizetype from = at + p.size();
        // The last quote of the whole description ends the value, so quotes inside it are kept.
        const qsizetype to = description.lastIndexOf(u'\'');
        if (to < from) continue;
        return NamedValue{kind, description.mid(from, to - from)};
    }
    return std::nullopt;
}

}  // namespace vrm
