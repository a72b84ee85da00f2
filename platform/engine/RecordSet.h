#pragma once
// A forward-only set of result rows, as the program reads them: the current row's fields by
// name without regard to case, a null field reading as empty text.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace vrm {

// Where a record set's rows come from (a database query, a catalogue file, ...).
class RowCursor {
public:
    virtual ~RowCursor() = default;
    // Moves to the next row; false when there is none.
    virtual bool fetch() = 0;
    // The index of the named field (without regard to case), -1 when there is none.
    virtual int indexOf(const QString& name) const = 0;
    virtual int fieldCount() const = 0;
    virtual QString fieldName(int index) const = 0;
    // The current row's value of a field; a null value is a null QVariant.
    virtual QVariant value(int index) const = 0;
};

// Rows held in memory: what a result that must not stay open on its connection, or a file
// read whole, is served from.
class MemoryCursor : public RowCursor {
public:
    MemoryCursor(QStringList names, std::vector<QVariantList> rows)
        : m_names(std::move(names)), m_rows(std::move(rows)) {}
    bool fetch() override;
    int indexOf(const QString& name) const override;
    int fieldCount() const override { return static_cast<int>(m_names.size()); }
    QString fieldName(int index) const override { return m_names.value(index); }
    QVariant value(int index) const override { return m_current ? m_current->value(index) : QVariant(); }

private:
    QStringList m_names;
    std::vector<QVariantList> m_rows;
    size_t m_next = 0;
    const QVariantList* m_current = nullptr;
};

class RecordSet {
public:
    // An empty, closed record set (what a statement without rows gives).
    RecordSet() = default;
    explicit RecordSet(std::unique_ptr<RowCursor> cursor);

    // True when there is no current row (no rows, or moved past the last).
    bool isEOF() const { return !m_hasRow; }
    // Moves to the next row.
    void MoveNext();
    // The current row's value of the named field; a missing field or no current row is a Failure.
    QVariant value(const QString& field) const;
    // The same as text; null reads as "".
    QString text(const QString& field) const;
    // The index of the named field, for a reader of many rows to look it up once; a missing
    // field is a Failure.
    int fieldIndex(const QString& field) const;
    // The current row's value of the field at the index.
    QVariant value(int index) const;
    int fieldCount() const;
    QString fieldName(int index) const;
    void Close();
    bool isOpen() const { return m_cursor != nullptr; }

private:
    std::unique_ptr<RowCursor> m_cursor;
    bool m_hasRow = false;
};

// Text of a field value as the program reads it: null reads as "".
QString fieldText(const QVariant& value);

}  // namespace vrm
