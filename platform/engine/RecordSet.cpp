/*
 * Implements forward-only reading of result rows. A RecordSet owns a RowCursor and fetches the
 * first row as soon as it is built, so isEOF is right before any MoveNext. Each move and each read
 * of the current row first checks that a row is there and throws the no-current-record Failure
 * otherwise, and a field name no column has throws an item-not-found Failure. MemoryCursor serves
 * rows kept in a vector, and fieldText turns a field value into the program's text.
 */
#include "platform/engine/RecordSet.h"

#include "platform/base/Failure.h"

#include <QDate>
#include <QDateTime>

namespace vrm {
namespace {

Failure noCurrentRow() {
    return Failure(ErrCode::NoCurrentRecord, QStringLiteral("目前的記錄已被刪除或是在檔案的開頭或結尾。"));
}

}  // namespace

bool MemoryCursor::fetch() {
    if (m_next >= m_rows.size()) {
        m_current = nullptr;
        return false;
    }
    // m_current points into m_rows, which nothing changes after construction, so the pointer stays
    // valid for the cursor's life.
    m_current = &m_rows[m_next++];
    return true;
}

int MemoryCursor::indexOf(const QString& name) const {
    for (qsizetype i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

RecordSet::RecordSet(std::unique_ptr<RowCursor> cursor) : m_cursor(std::move(cursor)) {
    // A null cursor gives a set that is at its end from the start.
    m_hasRow = m_cursor && m_cursor->fetch();
}

void RecordSet::MoveNext() {
    // Moving past the last row is allowed once; any further MoveNext throws.
    if (!m_hasRow) throw noCurrentRow();
    m_hasRow = m_cursor->fetch();
}

QVariant RecordSet::value(const QString& field) const {
    if (!m_hasRow) throw noCurrentRow();
    return m_cursor->value(fieldIndex(field));
}

int RecordSet::fieldIndex(const QString& field) const {
    const int index = m_cursor ? m_cursor->indexOf(field) : -1;
    if (index < 0)
        throw Failure(ErrCode::ItemNotFound, QStringLiteral("在對應所要求名稱或序數的集合中，找不到項目: ") + field);
    return index;
}

QString RecordSet::text(const QString& field) const { return fieldText(value(field)); }

QVariant RecordSet::value(int index) const {
    if (!m_hasRow) throw noCurrentRow();
    // The bounds are checked against the cursor's field count here, whereas the named lookup
    // relies on indexOf returning -1.
    if (index < 0 || index >= m_cursor->fieldCount())
        throw Failure(ErrCode::ItemNotFound, QStringLiteral("在對應所要求名稱或序數的集合中，找不到項目。"));
    return m_cursor->value(index);
}

int RecordSet::fieldCount() const { return m_cursor ? m_cursor->fieldCount() : 0; }

QString RecordSet::fieldName(int index) const { return m_cursor ? m_cursor->fieldName(index) : QString(); }

void RecordSet::Close() {
    // Closing drops the cursor and its rows; fieldCount then reads 0 and fieldName reads empty.
    m_cursor.reset();
    m_hasRow = false;
}

QString fieldText(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return {};
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy/MM/dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A date-time at exactly midnight reads as its date alone, with no time of day.
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy/MM/dd"))
                                        : dt.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    }
    // Fifteen significant digits, so 0.1 + 0.2 reads as 0.3 instead of 0.30000000000000004.
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 15);
    default: return value.toString();
    }
}

}  // namespace vrm
