#pragma once
// The records of a BIFF8 Workbook stream, shared by the workbook writer and the template
// reader: record ids, little-endian fields, writing records, and reading them within the
// bounds of a stream that comes from outside.

#include <QByteArray>
#include <QString>
#include <QtEndian>

namespace vrm::biff8 {

namespace Rec {
inline constexpr quint16 Formula = 0x0006;
inline constexpr quint16 Eof = 0x000A;
inline constexpr quint16 FilePass = 0x002F;
inline constexpr quint16 Continue = 0x003C;
inline constexpr quint16 Window1 = 0x003D;
inline constexpr quint16 CodePage = 0x0042;
inline constexpr quint16 DefColWidth = 0x0055;
inline constexpr quint16 Obj = 0x005D;
inline constexpr quint16 Note = 0x001C;
inline constexpr quint16 ColInfo = 0x007D;
inline constexpr quint16 WsBool = 0x0081;
inline constexpr quint16 BoundSheet = 0x0085;
inline constexpr quint16 MulRk = 0x00BD;
inline constexpr quint16 MulBlank = 0x00BE;
inline constexpr quint16 RString = 0x00D6;
inline constexpr quint16 DbCell = 0x00D7;
inline constexpr quint16 Xf = 0x00E0;
inline constexpr quint16 MsoDrawing = 0x00EC;
inline constexpr quint16 Sst = 0x00FC;
inline constexpr quint16 LabelSst = 0x00FD;
inline constexpr quint16 ExtSst = 0x00FF;
inline constexpr quint16 SupBook = 0x01AE;
inline constexpr quint16 Txo = 0x01B6;
inline constexpr quint16 Dimensions = 0x0200;
inline constexpr quint16 Blank = 0x0201;
inline constexpr quint16 Number = 0x0203;
inline constexpr quint16 Label = 0x0204;
inline constexpr quint16 BoolErr = 0x0205;
inline constexpr quint16 String = 0x0207;
inline constexpr quint16 Row = 0x0208;
inline constexpr quint16 Index = 0x020B;
inline constexpr quint16 Array = 0x0221;
inline constexpr quint16 DefaultRowHeight = 0x0225;
inline constexpr quint16 Table = 0x0236;
inline constexpr quint16 Window2 = 0x023E;
inline constexpr quint16 Rk = 0x027E;
inline constexpr quint16 Style = 0x0293;
inline constexpr quint16 Font = 0x0031;
inline constexpr quint16 ShrFmla = 0x04BC;
inline constexpr quint16 Bof = 0x0809;
}  // namespace Rec

inline constexpr int kMaxRecordData = 8224;  // longer data continues in CONTINUE records
inline constexpr int kMaxColumn = 255;
inline constexpr int kMaxRow = 65535;
inline constexpr int kMaxCellText = 32767;  // the longest text Excel keeps in a cell
inline constexpr quint16 kBiff8Version = 0x0600;
inline constexpr quint16 kBofGlobals = 0x0005;
inline constexpr quint16 kBofWorksheet = 0x0010;
inline constexpr int kRowBlock = 32;  // rows of one row block (one DBCELL)

inline void putU8(QByteArray& out, quint8 v) { out.append(char(v)); }
inline void putU16(QByteArray& out, quint16 v) {
    const char b[2] = {char(v & 0xFF), char(v >> 8)};
    out.append(b, 2);
}
inline void putU32(QByteArray& out, quint32 v) {
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    out.append(b, 4);
}
inline void setU16(QByteArray& out, qsizetype at, quint16 v) { qToLittleEndian<quint16>(v, out.data() + at); }
inline void setU32(QByteArray& out, qsizetype at, quint32 v) { qToLittleEndian<quint32>(v, out.data() + at); }
inline quint16 getU16(const char* p) { return qFromLittleEndian<quint16>(p); }
inline quint32 getU32(const char* p) { return qFromLittleEndian<quint32>(p); }

// Appends a whole record (data of at most kMaxRecordData bytes).
void putRecord(QByteArray& out, quint16 type, const QByteArray& data);
// Starts a record whose length endRecord fills in; answers where its header starts.
qsizetype beginRecord(QByteArray& out, quint16 type);
void endRecord(QByteArray& out, qsizetype start);

// A record's place in a stream: its header at pos, its data after it.
struct Record {
    qsizetype pos = 0;
    quint16 type = 0;
    quint16 length = 0;

    qsizetype dataPos() const { return pos + 4; }
    qsizetype end() const { return pos + 4 + length; }
    qsizetype size() const { return 4 + length; }
};

// Reads the records of a stream one after the other, each checked to lie inside it, and
// counts them against a budget shared by all walks over one stream, so that no input can
// make reading run on.
class RecordReader {
public:
    RecordReader(const QByteArray& stream, qsizetype from, qsizetype* budget)
        : m_stream(stream), m_pos(from), m_budget(budget) {}

    bool atEnd() const { return m_pos >= m_stream.size(); }
    qsizetype pos() const { return m_pos; }
    // The next record; a Failure when its header or data passes the end of the stream.
    Record next();

private:
    const QByteArray& m_stream;
    qsizetype m_pos;
    qsizetype* m_budget;
};

// The Failure of a damaged template, saying what is wrong with it.
[[noreturn]] void damaged(const QString& why);
// The Failure of a workbook the caller asked for that cannot be written.
[[noreturn]] void cannotWrite(const QString& why);

// How a record takes part in a worksheet's cell table.
enum class TableRole {
    None,       // not part of the cell table
    Row,        // ROW
    Cell,       // a cell record, with a row and columns
    Dependent,  // belongs to the cell before it (STRING, ARRAY, SHRFMLA, TABLE)
    DbCell,     // row block offsets, rebuilt on writing
};
TableRole tableRole(quint16 type);
// Whether a cell record holds a value (formatting-only BLANK and MULBLANK do not).
bool isValueRecord(quint16 type);

// The cells a cell record covers.
struct CellSpan {
    int row = 0;
    int firstCol = 0;
    int lastCol = 0;
};
// The row and columns of a cell record, after checking its length, its columns and, for
// LABELSST, its string index against the count of strings; damaged() when they do not hold.
CellSpan readCellSpan(const char* data, const Record& r, quint32 uniqueStrings);

// A sheet name as a BOUNDSHEET record holds it (ShortXLUnicodeString).
void putShortString(QByteArray& out, const QString& text);
// Reads a ShortXLUnicodeString at p within end; answers the bytes it takes, 0 when it does
// not fit.
qsizetype readShortString(const char* p, const char* end, QString* text);

// Appends the characters of a string (1 byte each when compressed, else UTF-16LE).
void putChars(QByteArray& out, const QChar* chars, qsizetype count, bool wide);
// Whether a string needs two bytes per character (any character above U+00FF).
bool needsWideChars(const QString& text);

}  // namespace vrm::biff8
