#pragma once
// An insert prepared once and run for row after row of text values. Its text up to the values
// (the head: "insert into [T] values", "insert into [T$] ([F1] ,[F2]) values") is given once;
// each run is the statement insertStatementText(head, values) would make, without an engine
// that takes the values as they are having to build and read that text for every row.

#include <QString>
#include <QStringView>

#include <span>

namespace vrm {

class PreparedInsert {
public:
    virtual ~PreparedInsert() = default;
    // Inserts one row: the values in their order, each taken as a text literal.
    virtual void run(std::span<const QStringView> values) = 0;
};

// The statement of an insert: the head, then " (" before the first value, " ," before the
// others and ")" after the last, each value a text literal ('...' with '' for an apostrophe).
QString insertStatementText(QStringView head, std::span<const QStringView> values);

}  // namespace vrm
