#include "reports/Figures.h"

#include "db/Dates.h"
#include "platform/base/ValueKind.h"
#include "platform/engine/RecordSet.h"
#include "reports/Numbers.h"
#include "startup/Failure.h"

#include <QSet>

namespace vrm {

void DayRow::add(int day, const Decimal& qty, const Decimal& amt) {
    // Rows of one day (stored dates with times of day) add up in the day's cell.
    if (!cells.isEmpty()) cells[day] = cells[day].value_or(Decimal()) + qty;
    quantity += qty;
    amount += amt;
}

QString DayRow::text(bool blankZero) const {
    QString text;
    for (const std::optional<Decimal>& cell : cells) {
        text += u'|';
        if (cell && !(blankZero && cell->isZero())) text += plainNumber(*cell);
    }
    return text;
}

MaterialFigures::MaterialFigures(ReportStatements& sql, QDate begin, int days, FigureFields fields,
                                 Statement perMaterial)
    : m_sql(sql), m_begin(begin), m_days(days), m_fields(std::move(fields)), m_perMaterial(std::move(perMaterial)) {}

MaterialFigures::MaterialFigures(ReportStatements& sql, QDate begin, int days, FigureFields fields,
                                 const QString& grouped)
    : m_sql(sql), m_begin(begin), m_days(days), m_fields(std::move(fields)) {
    // A material listed twice gives its rows twice: each stored date of a name counts once.
    QSet<std::pair<QString, QString>> seen;
    m_sql.eachRow(grouped, [&](const RecordSet& rs) {
        const QString name = rs.text(QStringLiteral("MatName"));
        const std::pair<QString, QString> key{name, rs.text(m_fields.dateField)};
        if (seen.contains(key)) return;
        seen.insert(key);
        m_grouped[name].append(read(rs));
    });
}

DayRow MaterialFigures::of(const Material& material) {
    if (!m_perMaterial) return rowOf(m_grouped.value(material.name), material);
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
    const QDate date = dateOf(storedDate);
    const qint64 index = begin.daysTo(date);
    if (index < 0 || index >= days)
        throw Failure(ErrCode::InvalidCall, QStringLiteral("%1 lies outside the period").arg(date.toString(Qt::ISODate)));
    return int(index);
}

QList<std::pair<QDate, Decimal>> amountsByDay(ReportStatements& sql, const QString& statement, const QString& dateField) {
    QList<std::pair<QDate, Decimal>> days;
    sql.eachRow(statement, [&](const RecordSet& rs) {
        const QDate date = dateOf(rs.value(dateField));
        const Decimal amount = numberOf(rs.text(QStringLiteral("TAmt")));
        if (!days.isEmpty() && days.last().first == date) days.last().second += amount;
        else days.append({date, amount});
    });
    return days;
}

}  // namespace vrm
