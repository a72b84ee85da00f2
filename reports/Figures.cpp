#include "reports/Figures.h"

#include "db/Dates.h"
#include "platform/base/ValueKind.h"
#include "platform/engine/RecordSet.h"
#include "reports/Numbers.h"
#include "core/Failure.h"

#include <QMap>

#include <algorithm>


namespace vrm {

void DayRow::clear(int days) {
    cells.resize(days);
    std::fill(cells.begin(), cells.end(), std::nullopt);
    quantity = Decimal();
    amount = Decimal();
}

void DayRow::add(int day, const Decimal& qty, const Decimal& amt) {
    // Rows of one day (stored dates with times of day) add up in the day's cell.
    if (!cells.isEmpty()) cells[day] = cells[day].value_or(Decimal()) + qty;
    quantity += qty;
    amount += amt;
}

void DayRow::appendDayCells(QStringList& figures, bool blankZero) const {
    // Empty cells all at once: most days of most materials have no order lines.
    qsizetype at = figures.size();
    figures.resize(at + cells.size());
    for (const std::optional<Decimal>& cell : cells) {
        if (cell && !(blankZero && cell->isZero())) figures[at] = plainNumber(*cell);
        ++at;
    }
}

MaterialFigures::MaterialFigures(ReportStatements& sql, QDate begin, int days, FigureFields fields,
                                 const ListedMaterials& listed, Statement perMaterial)
    : m_sql(sql),
      m_begin(begin),
      m_days(days),
      m_fields(std::move(fields)),
      m_listed(listed),
      m_perMaterial(std::move(perMaterial)) {}

MaterialFigures::MaterialFigures(ReportStatements& sql, QDate begin, int days, FigureFields fields,
                                 const ListedMaterials& listed, const QString& grouped)
    : m_sql(sql), m_begin(begin), m_days(days), m_fields(std::move(fields)), m_listed(listed) {
    // A name listed k times gets each of its rows k times over from the join: of each row as
    // read, one in k is kept. Two rows may read alike (two stored times in one second with the
    // same sums, as a date is read to the second): they come 2k times, and two are kept.
    QHash<std::pair<QString, QString>, int> seen;
    std::vector<std::pair<qsizetype, Reading>> rows;  // by slot, as read
    Columns columns;
    int nameColumn = -1;
    // The rows of one name usually come together (the statement groups by it): the previous
    // row's slot is tried before the names' table, which answers whatever the engine's order.
    QString lastName;
    qsizetype lastSlot = -1;
    m_sql.eachRow(grouped, [&](const RecordSet& rs) {
        if (nameColumn < 0) {
            nameColumn = rs.fieldIndex(QStringLiteral("MatName"));
            columns = columnsOf(rs);
        }
        const QString name = fieldText(rs.value(nameColumn));
        if (lastSlot < 0 || name != lastName) {
            lastSlot = m_listed.slotOf.value(name, -1);
            lastName = name;
        }
        // The join answers listed names only; a name no row lists would never be asked for.
        if (lastSlot < 0) {
            read(rs, columns);
            return;
        }
        if (const int k = m_listed.listings.at(lastSlot); k > 1) {
            QString row = fieldText(rs.value(columns.date)) + u'|' + fieldText(rs.value(columns.qty));
            if (!m_fields.atListPrice) row += u'|' + fieldText(rs.value(columns.amount));
            if (seen[{name, row}]++ % k != 0) return;
        }
        rows.emplace_back(lastSlot, read(rs, columns));
    });
    // Each slot's readings together, in the order read.
    m_first.assign(size_t(m_listed.listings.size()) + 1, 0);
    for (const auto& [slot, reading] : rows) ++m_first[size_t(slot) + 1];
    for (size_t i = 1; i < m_first.size(); ++i) m_first[i] += m_first[i - 1];
    std::vector<qsizetype> next(m_first.begin(), m_first.end() - 1);
    m_readings.resize(rows.size());
    for (const auto& [slot, reading] : rows) m_readings[size_t(next[size_t(slot)]++)] = reading;
}

const DayRow& MaterialFigures::of(qsizetype row) {
    const Material& material = m_listed.materials.at(row);
    m_row.clear(m_fields.dayCells ? m_days : 0);
    if (m_perMaterial) {
        Columns columns;
        m_sql.eachRow(m_perMaterial(material), [&](const RecordSet& rs) {
            if (columns.qty < 0) columns = columnsOf(rs);
            add(read(rs, columns), material);
        });
    } else {
        const size_t slot = size_t(m_listed.slotOfRow.at(row));
        for (qsizetype i = m_first[slot]; i < m_first[slot + 1]; ++i) add(m_readings[size_t(i)], material);
    }
    return m_row;
}

MaterialFigures::Columns MaterialFigures::columnsOf(const RecordSet& rs) const {
    Columns c;
    c.date = rs.fieldIndex(m_fields.dateField);
    c.qty = rs.fieldIndex(QStringLiteral("TQty"));
    if (!m_fields.atListPrice) c.amount = rs.fieldIndex(QStringLiteral("TAmt"));
    return c;
}

MaterialFigures::Reading MaterialFigures::read(const RecordSet& rs, const Columns& columns) const {
    Reading r;
    r.day = dayIndex(rs.value(columns.date), m_begin, m_days);
    r.qty = numberOf(rs.value(columns.qty));
    if (!m_fields.atListPrice) r.amount = numberOf(rs.value(columns.amount));
    return r;
}

void MaterialFigures::add(const Reading& r, const Material& material) {
    m_row.add(r.day, r.qty, m_fields.atListPrice ? material.price * r.qty : r.amount);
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
