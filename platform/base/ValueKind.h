#pragma once
// A stored value that is not of its column's kind (text where a number or a date belongs, as an
// SQLite column may hold): how a failure names it, so that whoever reads the failure can find
// the row that holds the value. The engine's functions and the program's own readings name it
// alike.

#include <QString>
#include <QStringView>

#include <optional>

namespace vrm {

enum class ValueKind {
    Number,            // text that is no number
    Date,              // text that is no date
    DateOutsidePeriod, // a date whose text sorts inside the period's bounds but names another day
};

// "不是數字的值: '1,000'", "不是日期的值: '2026/11/99'" or "不在統計期間內的日期: '2026/2/5'".
QString notOfKind(ValueKind kind, QStringView value);

struct NamedValue {
    ValueKind kind;
    QString value;
};
// The value a failure's description names as not of its kind; nothing when it names none.
std::optional<NamedValue> namedValue(const QString& description);

}  // namespace vrm
