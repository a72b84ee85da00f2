#include "reports/Figures.h"

#include "db/Dates.h"
#include "platform/base/ValueKind.h"
#include "platform/engine/RecordSet.h"
#include "reports/Numbers.h"
#include "startup/Failure.h"

#include <QMap>


namespace vrm {

void DayRow::add(int day, const Decimal& qty, const Decimal& amt) {
    // Rows of one day (stored dates with times of day) add up in the day's cell.
    if (!cells.isEmpty()) cells[day] = cells[day].value_or(Decimal()) + qty;
    quantity += qty;
    amount += amt;
}

void DayRow::appendDayCells(QStringList& figures, bool blankZero) const {
    for (const std::optional<Decimal>& cell : cells)
        figures += cell && !(blankZero && cell->isZero()) ? plainNumber(*cell) : QString();
}

MaterialFigures::MaterialFigures(ReportStatements& sql, QDate begin, int days, FigureFields fields,
                                 Statement perMaterial)
    : m_sql(sql), m_begin(begin), m_days(days), m_fields(std::move(fields)), m_perMaterial(std::move(perMaterial)) {}

MaterialFigures::MaterialFigures(ReportStatements& sql, QDate begin, int days, FigureFields fields,
                                 const QString& grouped, const QList<Material>& listed)
    : m_sql(sql), m_begin(begin), m_days(days), m_fields(std::move(fields)) {
    // A name listed k times gets each of its rows k times over from the join: of each row as
    // read, one in k is kept. Two rows may read alike (two stored times in one second with the
    // same sums, as a date is read to the second): they come 2k times, and two are kept.
    QHash<QString, int> listings;
    listings.reserve(listed.size());
    for (const Material& m : listed) ++listings[m.name];
    QHash<std::pair<QString, QString>, int> seen;
    m_sql.eachRow(grouped, [&](const RecordSet& rs) {
        const QString name = rs.text(QStringLiteral("MatName"));
        if (const int k = listings.value(name, 1); k > 1) {
            QString row = rs.text(m_fields.dateField) + u'|' + rs.text(QStringLiteral("TQty"));
            if (!m_fields.atListPrice) row += u'|' + rs.text(QStringLiteral("TAmt"));
            if (seen[{name, row}]++ % k != 0) return;
        }
        m_grouped[name].append(read(rs));
    });
}

DayRow MaterialFigures::of(const Material& material) {
    if (!m_perMaterial) {
        const auto found = m_grouped.constFind(material.name);
        return rowOf(found == m_grouped.cend() ? QList<Reading>() : *found, material);
    }
    QList<Reading> readings;
    m_sql.eachRow(m_perMaterial(material), [&](const RecordSet& rs) { readings.append(read(rs)); });
    return rowOf(readings, material);
}

MaterialFigures::Reading MaterialFigures::read(const RecordSet& rs) const {
    Reading r;
    r.day = dayIndex(rs.value(m_fields.dateField), m_begin, m_days);
    r.qty = numberOf(rs.text(QStringLiteral("TQty")));
    if (!m_fields.atListPrice) r.amount = numberOf(rs.text(QStringLiteral("TAmt")));
    return r;
}

DayRow MaterialFigures::rowOf(const QList<Reading>& readings, const Material& material) const {
    DayRow row(m_fields.dayCells ? m_days : 0);
    for (const Reading& r : readings) row.add(r.day, r.qty, m_fields.atListPrice ? material.price * r.qty : r.amount);
    return row;
}

namespace {

// The date of a stored date; a value that is no date is a Failure naming it.
QDate dateOf(const QVariant& storedDate) {
    const std::optional<QDate> date = readDate(storedDate);
    if (!date) throw Failure(ErrCode::TypeMismatch, notOfKind(ValueKind::Date, fieldText(storedDate)));
    return *date;
}

}  // namespace

int dayIndex(const QVariant& storedDate, const QDate& begin, int days) {
    // A text date such as "2026/2/5" sorts between "2026/11/01" and "2026/12/01" but names
    // another day: the engine's bounds let it in, the period does not.
    const qint64 index = begin.daysTo(dateOf(storedDate));
    if (index < 0 || index >= days)
        throw Failure(ErrCode::InvalidCall, notOfKind(ValueKind::DateOutsidePeriod, fieldText(storedDate)));
    return int(index);
}

QList<std::pair<QDate, Decimal>> amountsByDay(ReportStatements& sql, const QDate& begin, int days,
                                              const QString& statement, const QString& dateField) {
    // By day, whatever order the engine sorts its stored dates in (text, on SQLite).
    QMap<int, Decimal> byDay;
    sql.eachRow(statement, [&](const RecordSet& rs) {
        const int day = dayIndex(rs.value(dateField), begin, days);
        byDay[day] += numberOf(rs.text(QStringLiteral("TAmt")));
    });
    QList<std::pair<QDate, Decimal>> amounts;
    for (auto it = byDay.cbegin(); it != byDay.cend(); ++it) amounts.append({begin.addDays(it.key()), it.value()});
    return amounts;
}

}  // namespace vrm
