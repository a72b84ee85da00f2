#include "platform/xls/Biff8Workbook.h"

#include "platform/xls/Biff8Records.h"
#include "platform/xls/Biff8Sheet.h"
#include "platform/xls/Biff8Sst.h"
#include "platform/base/Failure.h"

#include <vector>

namespace vrm {

using namespace biff8;

namespace {

constexpr quint16 kUnicodeCodePage = 1200;
constexpr int kFonts = 5;        // indices 0, 1, 2, 3 and 5: index 4 does not exist
constexpr int kStyleXfs = 16;    // the cell formats come after them
constexpr quint16 kTextXf = kStyleXfs;

void putWindow1(QByteArray& out) {
    putU16(out, Rec::Window1);
    putU16(out, 18);
    putU16(out, 0);       // left
    putU16(out, 0);       // top
    putU16(out, 0x4000);  // width
    putU16(out, 0x2000);  // height
    putU16(out, 0x0038);  // scroll bars and sheet tabs shown
    putU16(out, 0);       // the first sheet on display
    putU16(out, 0);       // the first sheet tab shown
    putU16(out, 1);       // one sheet selected
    putU16(out, 600);     // tab bar width, in thousandths of the window
}

// The face Traditional Chinese Excel installs use by default, 12 points.
void putFont(QByteArray& out) {
    const qsizetype start = beginRecord(out, Rec::Font);
    putU16(out, 240);     // height in twips
    putU16(out, 0);       // not italic, not struck out
    putU16(out, 0x7FFF);  // automatic colour
    putU16(out, 400);     // normal weight
    putU16(out, 0);       // no super- or subscript
    putU8(out, 0);        // not underlined
    putU8(out, 0);        // family
    putU8(out, 136);      // Big5 character set
    putU8(out, 0);
    putShortString(out, QStringLiteral("新細明體"));
    endRecord(out, start);
}

void putStyleXf(QByteArray& out, bool normal) {
    putU16(out, Rec::Xf);
    putU16(out, 20);
    putU16(out, 0);       // font
    putU16(out, 0);       // General
    putU16(out, 0xFFF5);  // a locked style format without parent
    putU8(out, 0x20);     // aligned at the bottom
    putU8(out, 0);
    putU8(out, 0);
    putU8(out, normal ? 0x00 : 0xF4);  // the outline styles leave everything but the font to Normal
    putU32(out, 0);
    putU32(out, 0);
    putU16(out, 0x20C0);
}

void putNormalStyle(QByteArray& out) {
    putU16(out, Rec::Style);
    putU16(out, 4);
    putU16(out, 0x8000);  // built-in, on XF 0
    putU8(out, 0);        // Normal
    putU8(out, 0xFF);     // no outline level
}

void checkSheets(const QList<CellSheet>& sheets) {
    if (sheets.isEmpty()) cannotWrite(QStringLiteral("活頁簿至少要有一張工作表"));
    QStringList names;
    for (const CellSheet& sheet : sheets) {
        checkSheetName(sheet.name, names);
        names.append(sheet.name);
        qsizetype rows = 0;
        for (const CellRowRange& part : sheet.parts) rows += part.count;
        if (rows > kBiff8MaxRows)
            cannotWrite(QStringLiteral("工作表 %1 有 %2 列，超過一張工作表的 %3 列").arg(sheet.name).arg(rows).arg(kBiff8MaxRows));
    }
}

}  // namespace

QByteArray writeWorkbook(const QList<SheetRows>& sheets) {
    if (sheets.isEmpty()) cannotWrite(QStringLiteral("活頁簿至少要有一張工作表"));
    for (const SheetRows& sheet : sheets) {
        // Before any text is taken: a sheet too long is said as such.
        if (sheet.rows.size() > kBiff8MaxRows)
            cannotWrite(QStringLiteral("工作表 %1 有 %2 列，超過一張工作表的 %3 列")
                            .arg(sheet.name)
                            .arg(sheet.rows.size())
                            .arg(kBiff8MaxRows));
        checkRowsFit(sheet.rows, 0);
    }
    SstBuilder strings;
    std::vector<CellRows> cells;
    cells.reserve(size_t(sheets.size()));
    QList<CellSheet> cellSheets;
    for (const SheetRows& sheet : sheets) {
        cells.push_back(toCellRows(sheet.rows, 0, strings));
        cellSheets.append({sheet.name, {{&cells.back(), 0, cells.back().size()}}});
    }
    return writeWorkbook(cellSheets, strings);
}

QByteArray writeWorkbook(const QList<CellSheet>& sheets, const SstBuilder& strings) {
    QByteArray out;
    writeWorkbook(sheets, strings, [&](QByteArrayView piece) { out.append(piece); });
    return out;
}

void writeWorkbook(const QList<CellSheet>& sheets, const SstBuilder& strings,
                   const std::function<void(QByteArrayView)>& sink) {
    checkSheets(sheets);
    qsizetype cellCount = 0;
    for (const CellSheet& sheet : sheets)
        for (const CellRowRange& part : sheet.parts) cellCount += part.rows->cellCount(part.first, part.count);

    QByteArray out;
    putBof(out, kBofGlobals);
    putU16(out, Rec::CodePage);
    putU16(out, 2);
    putU16(out, kUnicodeCodePage);
    putWindow1(out);
    for (int i = 0; i < kFonts; ++i) putFont(out);
    for (int i = 0; i < kStyleXfs; ++i) putStyleXf(out, i == 0);
    putRecord(out, Rec::Xf, textCellXf());
    putNormalStyle(out);
    QList<qsizetype> sheetPositions;
    for (const CellSheet& sheet : sheets) sheetPositions.append(putBoundSheet(out, sheet.name));
    writeSst(out, strings, quint32(cellCount));
    putEof(out);

    // Every sheet's place, from the sizes its rows give, before the first byte goes out.
    QList<NewSheet> newSheets;
    QList<CellTablePlan> plans;
    QList<quint64> starts;
    quint64 at = quint64(out.size());
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        NewSheet sheet;
        sheet.parts = sheets[i].parts;
        sheet.textXf = kTextXf;
        sheet.selected = i == 0;
        plans.append(planCellTable(sheet.parts));
        starts.append(at);
        at += newSheetSize(sheet, plans.last());
        newSheets.append(sheet);
    }
    // Stream positions in BOUNDSHEET, INDEX and EXTSST are 32 bits.
    if (at > quint64(0xFFFFFFFFu)) cannotWrite(QStringLiteral("活頁簿超過 4 GB"));
    for (qsizetype i = 0; i < sheets.size(); ++i) setU32(out, sheetPositions[i], quint32(starts[i]));

    quint64 written = 0;
    const CellTableWriter::Drain drain = [&](QByteArray& bytes) {
        sink(bytes);
        written += quint64(bytes.size());
    };
    QByteArray globals = out;
    drain(globals);
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        out.clear();
        writeNewSheet(out, newSheets[i], plans[i], starts[i], drain);
        if (written != (i + 1 < sheets.size() ? starts[i + 1] : at))
            throw Failure(ErrCode::Internal, QStringLiteral("工作表的大小與預先算出的不同"));
    }
}

}  // namespace vrm
