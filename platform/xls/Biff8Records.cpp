/*
 * Writes BIFF8 records and reads them back from a stream that comes from outside. Each record is a
 * 4-byte little-endian header (type, then data length) followed by its data. Writers append a
 * record whole with putRecord, or in two steps with beginRecord and endRecord. RecordReader and
 * readCellSpan check every header and cell field against the stream before callers use them. Any
 * failed check throws through damaged().
 */
#include "platform/xls/Biff8Records.h"

#include "platform/base/Failure.h"

namespace vrm::biff8 {

void putRecord(QByteArray& out, quint16 type, const QByteArray& data) {
    Q_ASSERT(data.size() <= kMaxRecordData);
    putU16(out, type);
    putU16(out, quint16(data.size()));
    out.append(data);
}

qsizetype beginRecord(QByteArray& out, quint16 type) {
    const qsizetype start = out.size();
    putU16(out, type);
    // A zero placeholder length that endRecord later overwrites, so each beginRecord needs an
    // endRecord with the same start.
    putU16(out, 0);
    return start;
}

void endRecord(QByteArray& out, qsizetype start) {
    // The 4 header bytes are not counted: a record started at 100, with the output now 130 bytes
    // long, gets length 26.
    const qsizetype length = out.size() - start - 4;
    Q_ASSERT(length >= 0 && length <= kMaxRecordData);
    setU16(out, start + 2, quint16(length));
}

Record RecordReader::next() {
    // The budget is decremented before the check, so a budget of n allows exactly n records; a
    // null budget sets no limit.
    if (m_budget && --*m_budget < 0) damaged(QStringLiteral("記錄數量過多"));
    if (m_stream.size() - m_pos < 4)
        damaged(QStringLiteral("資料流在位移 %1 的記錄標頭中途結束").arg(m_pos));
    Record r;
    r.pos = m_pos;
    r.type = getU16(m_stream.constData() + m_pos);
    r.length = getU16(m_stream.constData() + m_pos + 2);
    // A record that ends exactly at the stream's end is accepted; only one that passes it is
    // damage.
    if (r.end() > m_stream.size())
        damaged(QStringLiteral("位移 %1 的記錄長度 %2 超出資料流結尾").arg(m_pos).arg(r.length));
    m_pos = r.end();
    return r;
}

void damaged(const QString& why) {
    throw Failure(ErrCode::ObjectDefined, QStringLiteral("Excel 範本已損毀: ") + why);
}

void cannotWrite(const QString& why) {
    throw Failure(ErrCode::InvalidCall, QStringLiteral("無法寫入 Excel 活頁簿: ") + why);
}

TableRole tableRole(quint16 type) {
    switch (type) {
    case Rec::Row:
        return TableRole::Row;
    case Rec::Blank:
    case Rec::MulBlank:
    case Rec::Number:
    case Rec::Rk:
    case Rec::MulRk:
    case Rec::Label:
    case Rec::LabelSst:
    case Rec::RString:
    case Rec::BoolErr:
    case Rec::Formula:
        return TableRole::Cell;
    case Rec::String:
    case Rec::Array:
    case Rec::ShrFmla:
    case Rec::Table:
        return TableRole::Dependent;
    case Rec::DbCell:
        return TableRole::DbCell;
    default:
        return TableRole::None;
    }
}

bool isValueRecord(quint16 type) {
    return tableRole(type) == TableRole::Cell && type != Rec::Blank && type != Rec::MulBlank;
}

namespace {

// The shortest data each cell record needs for the fields read or kept from it.
int minimumCellLength(quint16 type) {
    switch (type) {
    case Rec::Blank:
        return 6;
    case Rec::BoolErr:
        return 8;
    case Rec::Label:
    case Rec::RString:
        return 9;
    case Rec::Rk:
    case Rec::LabelSst:
        return 10;
    case Rec::Number:
        return 14;
    case Rec::Formula:
        return 20;
    case Rec::MulBlank:
        return 8;  // one cell
    case Rec::MulRk:
        return 12;  // one cell
    default:
        return 6;
    }
}

}  // namespace

CellSpan readCellSpan(const char* data, const Record& r, quint32 uniqueStrings) {
    if (r.length < minimumCellLength(r.type))
        damaged(QStringLiteral("位移 %1 的儲存格記錄太短").arg(r.pos));
    CellSpan span;
    span.row = getU16(data);
    span.firstCol = getU16(data + 2);
    span.lastCol = span.firstCol;
    if (r.type == Rec::MulBlank || r.type == Rec::MulRk) {
        // Column first, one entry per cell, column last: the count of entries must agree
        // with the columns, or a reader would walk past the record.
        const int entry = r.type == Rec::MulBlank ? 2 : 6;
        // The body leaves out the row, the first column and the trailing last column. For example,
        // a MULRK of length 24 has a body of 18 bytes: three 6-byte entries, so lastCol must equal
        // firstCol + 2.
        const int body = r.length - 6;
        // Reading the last two bytes is in bounds because the length has already passed the
        // minimum check.
        span.lastCol = getU16(data + r.length - 2);
        if (body % entry != 0 || span.lastCol < span.firstCol || span.lastCol - span.firstCol + 1 != body / entry)
            damaged(QStringLiteral("位移 %1 的多儲存格記錄欄數與長度不符").arg(r.pos));
    }
    if (span.lastCol > kMaxColumn) damaged(QStringLiteral("位移 %1 的儲存格欄號超過 255").arg(r.pos));
    // The string index at offset 6 lies within the 10 bytes the minimum length guarantees.
    if (r.type == Rec::LabelSst && getU32(data + 6) >= uniqueStrings)
        damaged(QStringLiteral("位移 %1 的儲存格指向不存在的字串").arg(r.pos));
    return span;
}

void putShortString(QByteArray& out, const QString& text) {
    // One character above U+00FF makes every character of the name take two bytes.
    const bool wide = needsWideChars(text);
    putU8(out, quint8(text.size()));
    putU8(out, wide ? 1 : 0);
    putChars(out, text.constData(), text.size(), wide);
}

qsizetype readShortString(const char* p, const char* end, QString* text) {
    // Two header bytes: the character count, then a flags byte whose bit 0 selects two-byte
    // characters.
    if (end - p < 2) return 0;
    const int count = quint8(p[0]);
    const bool wide = p[1] & 1;
    const qsizetype bytes = 2 + qsizetype(count) * (wide ? 2 : 1);
    // For example, 5 wide characters need 12 bytes; returning 0 lets the caller decide what a name
    // that does not fit means.
    if (end - p < bytes) return 0;
    if (wide) {
        text->resize(count);
        for (int i = 0; i < count; ++i) (*text)[i] = QChar(getU16(p + 2 + 2 * i));
    } else {
        *text = QString::fromLatin1(p + 2, count);
    }
    return bytes;
}

void putChars(QByteArray& out, const QChar* chars, qsizetype count, bool wide) {
    const qsizetype at = out.size();
    // The output grows once to its final size: count bytes when compressed, twice that when wide.
    out.resize(at + count * (wide ? 2 : 1));
    char* dst = out.data() + at;
    if (wide) {
        qToLittleEndian<quint16>(chars, count, dst);
    } else {
        // The compressed form keeps only the low byte, which is the whole character when
        // needsWideChars answered false.
        for (qsizetype i = 0; i < count; ++i) dst[i] = char(chars[i].unicode());
    }
}

bool needsWideChars(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() > 0xFF) return true;
    return false;
}

}  // namespace vrm::biff8
