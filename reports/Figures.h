#pragma once
// The figures a report prints, whichever way they were fetched: a material's day cells, total
// quantity and amount (reports A, B, D and E) and a store's amounts by day (report C). Per cell,
// each material's figures come from a statement of its own; grouped, one statement gives every
// material's. Both read the same rows, one for each stored date (a date with its time of day),
// and add the dates of one day up into that day here, with the program's one date reading: no
// engine is asked for the day of a date. Internal to reports/.

#include "platform/base/Decimal.h"
#include "reports/ListedMaterials.h"
#include "reports/ReportStatements.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vrm {

// One material's row: the quantity of each day of the period (none for a day without order
// lines), the total quantity and the amount.
struct DayRow {
    explicit DayRow(int days = 0) : cells(days) {}
    QList<std::optional<Decimal>> cells;
    Decimal quantity;
    Decimal amount;
    // Empties the row for the next material, keeping its room.
    void clear(int days);
    // Adds a result row: its quantity to its day (when the row has day cells), and to the totals.
    void add(int day, const Decimal& qty, const Decimal& amt);
    // Appends a cell for every day: empty for a day without rows (and, with `blankZero`, a day
    // whose quantity is 0).
    void appendDayCells(QStringList& figures, bool blankZero) const;
};

// How the rows of a figures statement read: the stored date, TQty, and TAmt or the list price.
struct FigureFields {
    // The field with the row's stored date.
    QString dateField;
    // Whether the report shows a cell per day (report B shows the period's sums only).
    bool dayCells = true;
    // The amount of a row is its quantity at the material's list price (report E), not TAmt.
    bool atListPrice = false;
};

class MaterialFigures {
public:
    using Statement = std::function<QString(const Material&)>;

    // Per cell: each material's figures from its own statement, run when they are asked for.
    MaterialFigures(ReportStatements& sql, QDate begin, int days, FigureFields fields, const ListedMaterials& listed,
                    Statement perMaterial);
    // Grouped: one statement, run now, whose rows carry MatName beside the fields, for the
    // materials `listed` (each row comes once for each listing of its name), in any order.
    MaterialFigures(ReportStatements& sql, QDate begin, int days, FigureFields fields, const ListedMaterials& listed,
                    const QString& grouped);

    // The figures of the list's row `row`; the row answered holds until the next call.
    const DayRow& of(qsizetype row);

private:
    // One result row as read: its day, quantity and TAmt.
    struct Reading {
        int day;
        Decimal qty;
        Decimal amount;
    };
    // The fields' indexes, looked up on a statement's first row.
    struct Columns {
        int date = -1;
        int qty = -1;
        int amount = -1;
    };
    Columns columnsOf(const RecordSet& rs) const;
    Reading read(const RecordSet& rs, const Columns& columns) const;
    void add(const Reading& r, const Material& material);

    ReportStatements& m_sql;
    QDate m_begin;
    int m_days;
    FigureFields m_fields;
    const ListedMaterials& m_listed;
    Statement m_perMaterial;
    // Grouped: the readings of every slot of the list, a slot's together, from m_first[slot]
    // to m_first[slot + 1].
    std::vector<Reading> m_readings;
    std::vector<qsizetype> m_first;
    DayRow m_row;
};

// The day index of a stored date (0 for the first day of the period); a value that is no date,
// or a date outside the period, is a Failure naming it.
int dayIndex(const QVariant& storedDate, const QDate& begin, int days);

// A store's amounts by day of the period (report C): the statement's rows, one for each stored
// date, by `dateField` and TAmt, added up into days, in date order.
QList<std::pair<QDate, Decimal>> amountsByDay(ReportStatements& sql, const QDate& begin, int days,
                                              const QString& statement, const QString& dateField);

}  // namespace vrm
