#include "platform/base/ValueKind.h"

namespace vrm {
namespace {

QString prefix(ValueKind kind) {
    return kind == ValueKind::Number ? QStringLiteral("不是數字的值: '") : QStringLiteral("不是日期的值: '");
}

}  // namespace

QString notOfKind(ValueKind kind, QStringView value) { return prefix(kind) + value + u'\''; }

std::optional<NamedValue> namedValue(const QString& description) {
    for (ValueKind kind : {ValueKind::Number, ValueKind::Date}) {
        const QString p = prefix(kind);
        const qsizetype at = description.indexOf(p);
        if (at < 0) continue;
        const qsizetype from = at + p.size();
        const qsizetype to = description.lastIndexOf(u'\'');
        if (to < from) continue;
        return NamedValue{kind, description.mid(from, to - from)};
    }
    return std::nullopt;
}

}  // namespace vrm
