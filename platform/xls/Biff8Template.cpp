// Templates: a workbook read as outside input, every length, count and offset checked, then
// written again with rows appended to one of its worksheets.

#include "platform/xls/Biff8Workbook.h"

#include "platform/xls/Biff8Records.h"
#include "platform/xls/Biff8Sheet.h"
#include "platform/xls/Biff8Sst.h"
#include "platform/base/Failure.h"

#include <algorithm>
#include <numeric>

namespace vrm {

using namespace biff8;

namespace {

// Far more than any real workbook has, few enough that no input makes reading run on.
constexpr qsizetype kMaxRecords = qsizetype(1) << 24;
// Embedded charts nest one substream in a sheet; deeper nesting is damage.
constexpr int kMaxDepth = 8;
// Excel's limit of cell formats.
constexpr int kMaxXfs = 4050;
constexpr quint16 kDefaultCellXf = 15;
constexpr quint16 kInternalSupBook = 0x0401;

struct SheetInfo {
    QString name;
    qsizetype start = 0;  // its BOF
    qsizetype end = 0;    // after its EOF
    quint16 type = 0;     // the BOF's substream type
    int lastUsedRow = -1;
    qsizetype index = -1;  // its INDEX record, -1 when it has none
    quint16 rowHeight = 0x00FF;
};

[[noreturn]] void notBiff8() {
    throw Failure(ErrCode::ObjectDefined,
                  QStringLiteral("Excel 範本不是 Excel 97-2003 (BIFF8) 活頁簿，請以 Excel 97-2003 格式另存"));
}

[[noreturn]] void badSheet(int sheet) {
    throw Failure(ErrCode::InvalidCall, QStringLiteral("Excel 範本沒有第 %1 張工作表").arg(sheet + 1));
}

}  // namespace

struct Biff8Template::Data {
    QByteArray stream;
    QList<Record> globals;
    QList<SheetInfo> sheets;  // in BOUNDSHEET order
    QList<SstString> strings;
    quint32 stringCells = 0;  // cells pointing into the table, as the SST says
    qsizetype sst = -1;       // in globals: the SST record
    qsizetype sstEnd = -1;    // one past its CONTINUE records
    qsizetype lastXf = -1;
    qsizetype lastBoundSheet = -1;
    int xfCount = 0;
    int textXf = -1;  // a cell format like the one new cells get

    void readGlobals(qsizetype* budget);
    void readStrings();
    void readSheet(SheetInfo& sheet, qsizetype* budget) const;
    void readSheets(qsizetype* budget);
    qsizetype sstPlace() const;
    QStringList continuationNames(const QString& base, qsizetype count) const;
    void writeGlobals(QByteArray& out, const SstBuilder& strings, quint32 stringCells, bool addTextXf,
                      const QStringList& newSheets, QList<qsizetype>* sheetPositions) const;
    void copySheet(QByteArray& out, const SheetInfo& sheet, quint64 at) const;
};

void Biff8Template::Data::readGlobals(qsizetype* budget) {
    RecordReader in(stream, 0, budget);
    if (stream.size() < 4) notBiff8();
    const Record bof = in.next();
    if (bof.type != Rec::Bof || bof.length < 8) notBiff8();
    if (getU16(stream.constData() + 4) != kBiff8Version || getU16(stream.constData() + 6) != kBofGlobals)
        notBiff8();
    globals.append(bof);
    const QByteArray textXfData = textCellXf();
    for (;;) {
        if (in.atEnd()) damaged(QStringLiteral("活頁簿全域區段沒有結束記錄"));
        const Record r = in.next();
        const qsizetype i = globals.size();
        globals.append(r);
        const char* data = stream.constData() + r.dataPos();
        switch (r.type) {
        case Rec::FilePass:
            throw Failure(ErrCode::ObjectDefined,
                          QStringLiteral("Excel 範本設有密碼 (已加密)，無法讀取，請移除密碼後再用"));
        case Rec::Bof:
            damaged(QStringLiteral("活頁簿全域區段沒有結束記錄"));
        case Rec::Sst:
            if (sst >= 0) damaged(QStringLiteral("有兩個共用字串表"));
            sst = i;
            sstEnd = i + 1;
            break;
        case Rec::Continue:
            if (sstEnd == i) sstEnd = i + 1;
            break;
        case Rec::Xf:
            lastXf = i;
            if (textXf < 0 && r.length == textXfData.size() && std::equal(textXfData.cbegin(), textXfData.cend(), data))
                textXf = xfCount;
            ++xfCount;
            break;
        case Rec::BoundSheet: {
            SheetInfo sheet;
            if (r.length < 8 || readShortString(data + 6, data + r.length, &sheet.name) == 0)
                damaged(QStringLiteral("位移 %1 的工作表記錄太短").arg(r.pos));
            sheet.start = getU32(data);
            sheets.append(sheet);
            lastBoundSheet = i;
            break;
        }
        default:
            break;
        }
        if (r.type == Rec::Eof) break;
    }
    if (xfCount == 0) damaged(QStringLiteral("沒有儲存格格式"));
}

void Biff8Template::Data::readStrings() {
    if (sst < 0) return;
    QList<DataSegment> segments;
    for (qsizetype i = sst; i < sstEnd; ++i)
        segments.append({stream.constData() + globals[i].dataPos(), globals[i].length});
    strings = readSst(segments, &stringCells);
}

void Biff8Template::Data::readSheet(SheetInfo& sheet, qsizetype* budget) const {
    const qsizetype globalsEnd = globals.last().end();
    if (sheet.start < globalsEnd || sheet.start >= stream.size())
        damaged(QStringLiteral("工作表 %1 的位置 %2 不在資料流內").arg(sheet.name).arg(sheet.start));
    RecordReader in(stream, sheet.start, budget);
    const Record bof = in.next();
    if (bof.type != Rec::Bof || bof.length < 8)
        damaged(QStringLiteral("工作表 %1 的位置 %2 沒有工作表開頭").arg(sheet.name).arg(sheet.start));
    if (getU16(stream.constData() + bof.dataPos()) != kBiff8Version) notBiff8();
    sheet.type = getU16(stream.constData() + bof.dataPos() + 2);
    const bool worksheet = sheet.type == kBofWorksheet;
    const quint32 unique = quint32(strings.size());
    int depth = 1;
    while (depth > 0) {
        if (in.atEnd()) damaged(QStringLiteral("工作表 %1 沒有結束記錄").arg(sheet.name));
        const Record r = in.next();
        if (r.type == Rec::Bof && ++depth > kMaxDepth)
            damaged(QStringLiteral("工作表 %1 的子資料流巢狀太深").arg(sheet.name));
        if (r.type == Rec::Eof) --depth;
        if (depth != 1 || !worksheet || r.type == Rec::Bof) continue;
        const char* data = stream.constData() + r.dataPos();
        switch (tableRole(r.type)) {
        case TableRole::Cell: {
            const CellSpan span = readCellSpan(data, r, unique);
            if (isValueRecord(r.type)) sheet.lastUsedRow = std::max(sheet.lastUsedRow, span.row);
            break;
        }
        case TableRole::Row:
            if (r.length < 16) damaged(QStringLiteral("位移 %1 的列記錄太短").arg(r.pos));
            break;
        default:
            break;
        }
        if (r.type == Rec::Index && sheet.index < 0) {
            if (r.length < 16) damaged(QStringLiteral("位移 %1 的索引記錄太短").arg(r.pos));
            sheet.index = r.pos;
        }
        // A hidden default row height is no height for new rows.
        if (r.type == Rec::DefaultRowHeight && r.length >= 4 && !(getU16(data) & 0x0002))
            sheet.rowHeight = getU16(data + 2);
    }
    sheet.end = in.pos();
}

void Biff8Template::Data::readSheets(qsizetype* budget) {
    if (sheets.isEmpty()) throw Failure(ErrCode::ObjectDefined, QStringLiteral("Excel 範本沒有工作表"));
    for (SheetInfo& sheet : sheets) readSheet(sheet, budget);
    QList<qsizetype> order(sheets.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return sheets[a].start < sheets[b].start; });
    for (qsizetype i = 1; i < order.size(); ++i)
        if (sheets[order[i]].start < sheets[order[i - 1]].end)
            damaged(QStringLiteral("工作表 %1 與 %2 重疊").arg(sheets[order[i - 1]].name, sheets[order[i]].name));
}

Biff8Template Biff8Template::parse(const QByteArray& workbookStream) {
    auto data = std::make_shared<Data>();
    data->stream = workbookStream;
    qsizetype budget = kMaxRecords;
    data->readGlobals(&budget);
    data->readStrings();
    data->readSheets(&budget);
    Biff8Template t;
    t.m_data = std::move(data);
    return t;
}

QStringList Biff8Template::sheetNames() const {
    QStringList names;
    for (const SheetInfo& sheet : m_data->sheets) names.append(sheet.name);
    return names;
}

int Biff8Template::sheetIndex(const QString& name) const {
    for (qsizetype i = 0; i < m_data->sheets.size(); ++i)
        if (m_data->sheets[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// Formatted empty cells (BLANK, MULBLANK) do not count: a template often formats rows ahead
// for the data, and the rows belong after its last value, on the formatted cells.
int Biff8Template::lastUsedRow(int sheet) const {
    if (sheet < 0 || sheet >= m_data->sheets.size()) badSheet(sheet);
    return m_data->sheets[sheet].lastUsedRow;
}

// Where a table of strings goes in a template without one: before the globals' EOF, but
// ahead of the records of later Excel versions that close the globals.
qsizetype Biff8Template::Data::sstPlace() const {
    qsizetype place = globals.size() - 1;
    while (place - 1 > lastBoundSheet && globals[place - 1].type >= 0x0800) --place;
    return place;
}

// Names for the sheets that continue one: the name with 2, 3, ... appended, cut to Excel's
// 31 characters, skipping names the workbook has.
QStringList Biff8Template::Data::continuationNames(const QString& base, qsizetype count) const {
    QStringList taken;
    for (const SheetInfo& sheet : sheets) taken.append(sheet.name);
    QStringList names;
    for (int n = 2; names.size() < count; ++n) {
        const QString suffix = QString::number(n);
        const QString name = base.left(kMaxSheetName - suffix.size()) + suffix;
        if (taken.contains(name, Qt::CaseInsensitive)) continue;
        names.append(name);
        taken.append(name);
    }
    return names;
}

void Biff8Template::Data::writeGlobals(QByteArray& out, const SstBuilder& table, quint32 stringCells, bool addTextXf,
                                       const QStringList& newSheets, QList<qsizetype>* sheetPositions) const {
    const qsizetype place = sst >= 0 ? sst : sstPlace();
    for (qsizetype i = 0; i < globals.size(); ++i) {
        const Record& r = globals[i];
        if (i == place) writeSst(out, table, stringCells);
        if (i >= sst && i < sstEnd) continue;  // written anew
        if (r.type == Rec::ExtSst) continue;   // rebuilt with the table
        const qsizetype at = out.size();
        out.append(stream.constData() + r.pos, r.size());
        if (r.type == Rec::BoundSheet) sheetPositions->append(at + 4);
        // The workbook's reference to itself counts its sheets.
        if (r.type == Rec::SupBook && r.length == 4 && getU16(stream.constData() + r.dataPos() + 2) == kInternalSupBook)
            setU16(out, at + 4, quint16(sheets.size() + newSheets.size()));
        if (i == lastXf && addTextXf) putRecord(out, Rec::Xf, textCellXf());
        if (i == lastBoundSheet)
            for (const QString& name : newSheets) sheetPositions->append(putBoundSheet(out, name));
    }
}

// The sheet as it was, at stream position `at`.
void Biff8Template::Data::copySheet(QByteArray& out, const SheetInfo& sheet, quint64 at) const {
    const qsizetype start = out.size();
    out.append(stream.constData() + sheet.start, sheet.end - sheet.start);
    if (sheet.index < 0) return;
    // INDEX holds stream positions: they move with the sheet.
    const quint32 shift = quint32(at - quint64(sheet.start));
    const qsizetype index = start + (sheet.index - sheet.start);
    const int length = getU16(out.constData() + index + 2);
    for (int field = 12; field + 4 <= length; field += 4) {  // DEFCOLWIDTH's, then each DBCELL's
        const qsizetype at = index + 4 + field;
        const quint32 value = getU32(out.constData() + at);
        if (value != 0) setU32(out, at, value + shift);
    }
}

QByteArray Biff8Template::appendRows(int sheet, const QList<QStringList>& rows, int firstColumn) const {
    if (sheet < 0 || sheet >= m_data->sheets.size()) badSheet(sheet);
    if (firstColumn < 0 || firstColumn > kMaxColumn)
        cannotWrite(QStringLiteral("起始欄 %1 不在工作表內").arg(firstColumn));
    checkRowsFit(rows, firstColumn);
    SstBuilder table = strings();
    const CellRows cells = toCellRows(rows, firstColumn, table);
    return appendRows(sheet, cells, table);
}

SstBuilder Biff8Template::strings() const { return SstBuilder(m_data->strings); }

QByteArray Biff8Template::appendRows(int sheet, const CellRows& rows, const SstBuilder& table) const {
    QByteArray out;
    appendRows(sheet, rows, table, [&](QByteArrayView piece) { out.append(piece); });
    return out;
}

void Biff8Template::appendRows(int sheet, const CellRows& rows, const SstBuilder& table,
                               const std::function<void(QByteArrayView)>& sink) const {
    const Data& d = *m_data;
    if (sheet < 0 || sheet >= d.sheets.size()) badSheet(sheet);
    const SheetInfo& target = d.sheets[sheet];
    if (target.type != kBofWorksheet) cannotWrite(QStringLiteral("%1 不是工作表").arg(target.name));
    Q_ASSERT(table.strings().size() >= d.strings.size());

    // Rows past the sheet's last row continue on new sheets, a full sheet each.
    const int firstRow = target.lastUsedRow + 1;
    const qsizetype fitting = std::min<qsizetype>(rows.size(), kBiff8MaxRows - firstRow);
    QList<qsizetype> continuationStarts;
    for (qsizetype from = fitting; from < rows.size(); from += kBiff8MaxRows) continuationStarts.append(from);
    const QStringList newSheets = d.continuationNames(target.name, continuationStarts.size());

    const bool addTextXf = d.textXf < 0 && d.xfCount < kMaxXfs;
    const quint16 textXf = d.textXf >= 0 ? quint16(d.textXf) : addTextXf ? quint16(d.xfCount) : kDefaultCellXf;

    QByteArray out;
    QList<qsizetype> sheetPositions;
    d.writeGlobals(out, table, quint32(d.stringCells + rows.cellCount()), addTextXf, newSheets, &sheetPositions);

    // Every sheet's place, from the sizes its records give, before the first byte goes out:
    // the template's sheets in their order in the stream, then those that continue the rows.
    QList<qsizetype> order(d.sheets.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](qsizetype a, qsizetype b) { return d.sheets[a].start < d.sheets[b].start; });
    QList<quint64> starts(d.sheets.size() + continuationStarts.size());
    quint64 at = quint64(out.size());
    QList<QByteArray> columnRecords;
    const AppendedRows appended{{&rows, 0, fitting}, firstRow, textXf};
    SheetWithRows withRows(d.stream, target.start, target.end, target.rowHeight, appended, &columnRecords);
    for (const qsizetype i : order) {
        starts[i] = at;
        at += i == sheet ? withRows.plan(at) : quint64(d.sheets[i].end - d.sheets[i].start);
    }
    QList<NewSheet> continuations;
    QList<CellTablePlan> plans;
    for (qsizetype k = 0; k < continuationStarts.size(); ++k) {
        NewSheet next;
        const qsizetype first = continuationStarts[k];
        next.parts = {{&rows, first, std::min<qsizetype>(rows.size() - first, kBiff8MaxRows)}};
        next.textXf = textXf;
        next.rowHeight = target.rowHeight;
        next.columnRecords = columnRecords;
        plans.append(planCellTable(next.parts));
        starts[d.sheets.size() + k] = at;
        at += newSheetSize(next, plans.last());
        continuations.append(std::move(next));
    }
    // Stream positions in BOUNDSHEET, INDEX and EXTSST are 32 bits.
    if (at > quint64(0xFFFFFFFFu)) cannotWrite(QStringLiteral("活頁簿超過 4 GB"));
    for (qsizetype i = 0; i < starts.size(); ++i) setU32(out, sheetPositions[i], quint32(starts[i]));

    quint64 written = 0;
    const CellTableWriter::Drain drain = [&](QByteArray& bytes) {
        sink(bytes);
        written += quint64(bytes.size());
    };
    drain(out);
    out.clear();
    for (const qsizetype i : order) {
        if (i == sheet) withRows.write(out, drain);
        else d.copySheet(out, d.sheets[i], starts[i]);
        drain(out);
        out.clear();
    }
    for (qsizetype k = 0; k < continuations.size(); ++k)
        writeNewSheet(out, continuations[k], plans[k], starts[d.sheets.size() + k], drain);
    if (written != at) throw Failure(ErrCode::Internal, QStringLiteral("工作表的大小與預先算出的不同"));
}

}  // namespace vrm
