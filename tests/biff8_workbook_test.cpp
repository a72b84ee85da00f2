// Tests of the BIFF8 workbook writer and template appender. Every workbook written is read back
// by python3-xlrd; the stream is wrapped in a compound file with libgsf here, apart from the
// program's own container code.

#include "platform/xls/Biff8Workbook.h"

#include "TestSupport.h"
#include "XlsReader.h"
#include "core/Failure.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <gsf/gsf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>

namespace vrm {
namespace {

using test::XlsSheet;

// ---- Compound files, through libgsf ---------------------------------------------------------

void writeXls(const QString& path, const QByteArray& workbook) {
    // ASSERT_NE and ASSERT_TRUE leave this void helper early on failure. The stream is stored
    // under the name Workbook, where BIFF8 readers look for it.
    GError* error = nullptr;
    GsfOutput* file = gsf_output_stdio_new(path.toLocal8Bit().constData(), &error);
    ASSERT_NE(file, nullptr) << (error ? error->message : "");
    GsfOutfile* ole = gsf_outfile_msole_new(file);
    g_object_unref(file);
    GsfOutput* stream = gsf_outfile_new_child(ole, "Workbook", FALSE);
    const auto* bytes = reinterpret_cast<const guint8*>(workbook.constData());
    ASSERT_TRUE(gsf_output_write(stream, gsize(workbook.size()), bytes));
    // The child stream is closed before the container, whose own close finishes the file on disk.
    gsf_output_close(stream);
    g_object_unref(stream);
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
}

// Any failure is recorded with ADD_FAILURE and gives empty bytes instead of stopping the test, so
// the caller's later checks fail as well.
QByteArray workbookStream(const QString& path) {
    GError* error = nullptr;
    GsfInput* file = gsf_input_stdio_new(path.toLocal8Bit().constData(), &error);
    if (!file) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return {};
    }
    GsfInfile* ole = gsf_infile_msole_new(file, &error);
    g_object_unref(file);
    if (!ole) {
        ADD_FAILURE() << "not a compound file: " << path.toStdString();
        return {};
    }
    QByteArray bytes;
    if (GsfInput* stream = gsf_infile_child_by_name(ole, "Workbook")) {
        const gsf_off_t size = gsf_input_size(stream);
        // A zero-length stream skips the read and returns empty bytes.
        bytes.resize(qsizetype(size));
        if (size > 0 && !gsf_input_read(stream, size_t(size), reinterpret_cast<guint8*>(bytes.data())))
            ADD_FAILURE() << "cannot read the Workbook stream";
        g_object_unref(stream);
    } else {
        ADD_FAILURE() << "no Workbook stream in " << path.toStdString();
    }
    g_object_unref(ole);
    return bytes;
}

QByteArray fixtureStream(const char* name) {
    // VRM_FIXTURES_DIR is a string literal macro, joined at compile time to the fixture folder's
    // path.
    return workbookStream(QStringLiteral(VRM_FIXTURES_DIR "/") + QString::fromLatin1(name));
}

// ---- Reading back ---------------------------------------------------------------------------

// xlrd pads every row to the widest one: compare rows without their trailing empty cells and
// sheets without their trailing empty rows.
QList<QStringList> trimmed(QList<QStringList> rows) {
    // Example: rows {{"a", "", ""}, {"", ""}} become {{"a"}}. The first row loses its empty tail;
    // the second becomes empty and, being last, is dropped. Empty rows between used ones stay.
    for (QStringList& row : rows)
        while (!row.isEmpty() && row.last().isEmpty()) row.removeLast();
    while (!rows.isEmpty() && rows.last().isEmpty()) rows.removeLast();
    return rows;
}

// The sheets of the workbook as xlrd reads it from a compound file holding the stream.
QList<XlsSheet> readBack(const QByteArray& stream) {
    // The folder and the .xls in it are removed on return; readWithXlrd has already waited for
    // xlrd to finish. A refusal gives an empty list, so callers' size checks fail too.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xls"));
    writeXls(path, stream);
    QString error;
    const auto sheets = test::readWithXlrd(path, &error);
    if (!sheets) {
        ADD_FAILURE() << "xlrd refuses the workbook: " << error.toStdString();
        return {};
    }
    QList<XlsSheet> result = *sheets;
    for (XlsSheet& sheet : result) sheet.rows = trimmed(sheet.rows);
    return result;
}

QStringList namesOf(const QList<XlsSheet>& sheets) {
    QStringList names;
    for (const XlsSheet& s : sheets) names.append(s.name);
    return names;
}

// ---- The stream's records, for checks xlrd does not make ------------------------------------

quint16 u16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
// These read and write little-endian words at a byte offset with no bounds check; callers keep at
// + 2 or at + 4 within the array.
quint32 u32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }

void put16(QByteArray& b, qsizetype at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); }
void put32(QByteArray& b, qsizetype at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }

struct Rec {
    // pos is the offset of the record's four-byte header in the stream; data is the payload
    // without that header.
    qsizetype pos;
    quint16 type;
    QByteArray data;
};

// Every record from `from` to the end of the stream (or to a header that does not fit).
QList<Rec> recordsOf(const QByteArray& stream, qsizetype from = 0) {
    // Each header is a type word, then a length word. A header at 0 with length 6 is followed by
    // the next one at 10. Parsing stops quietly at a header or payload cut off by the end.
    QList<Rec> records;
    while (from + 4 <= stream.size()) {
        const quint16 length = u16(stream, from + 2);
        if (from + 4 + length > stream.size()) break;
        records.append({from, u16(stream, from), stream.mid(from + 4, length)});
        from += 4 + length;
    }
    return records;
}

std::map<qsizetype, Rec> recordsByPos(const QByteArray& stream) {
    // Keyed by header offset, so the absolute positions stored inside BOUNDSHEET, INDEX, DBCELL
    // and EXTSST records can be looked up.
    std::map<qsizetype, Rec> byPos;
    for (const Rec& r : recordsOf(stream)) byPos.emplace(r.pos, r);
    return byPos;
}

QList<qsizetype> sheetOffsets(const QByteArray& stream) {
    // The first four payload bytes of each BOUNDSHEET (0x0085) give the absolute offset of its
    // sheet's BOF. The scan stops at the first EOF (0x000A), which ends the workbook globals, so
    // records inside sheets are never taken for BOUNDSHEETs.
    QList<qsizetype> offsets;
    for (const Rec& r : recordsOf(stream)) {
        if (r.type == 0x0085) offsets.append(u32(r.data, 0));
        if (r.type == 0x000A) break;
    }
    return offsets;
}

// Checks what Excel relies on and xlrd ignores: no record over 8,224 bytes, BOUNDSHEET at each
// sheet's BOF, INDEX at its DBCELLs, each DBCELL back at its first ROW and at the first cell of
// each of its rows, EXTSST at the strings it indexes.
void checkStructure(const QByteArray& stream) {
    const auto byPos = recordsByPos(stream);
    // 8,224 bytes is the largest payload BIFF8 allows in one record.
    for (const auto& [pos, r] : byPos) EXPECT_LE(r.data.size(), 8224) << "record at " << pos;
    const auto recordAt = [&](qsizetype pos) -> const Rec* {
        const auto it = byPos.find(pos);
        return it == byPos.end() ? nullptr : &it->second;
    };
    for (const qsizetype sheet : sheetOffsets(stream)) {
        const Rec* bof = recordAt(sheet);
        ASSERT_TRUE(bof && bof->type == 0x0809) << "BOUNDSHEET offset " << sheet;
        // A BIFF8 BOF takes 20 bytes with its header, so a sheet's INDEX sits right after it.
        const Rec* index = recordAt(sheet + 20);
        if (!index || index->type != 0x020B) continue;  // a template's sheet without INDEX
        // INDEX payload offset 12 holds the DEFCOLWIDTH record's position, or 0. The DBCELL
        // positions follow from offset 16, four bytes each.
        const qsizetype defColWidth = u32(index->data, 12);
        if (defColWidth != 0) {
            EXPECT_TRUE(recordAt(defColWidth) && recordAt(defColWidth)->type == 0x0055);
        }
        for (qsizetype k = 16; k + 4 <= index->data.size(); k += 4) {
            const qsizetype dbPos = u32(index->data, k);
            const Rec* db = recordAt(dbPos);
            ASSERT_TRUE(db && db->type == 0x00D7) << "INDEX entry " << dbPos;
            // The DBCELL's first word is the distance back from the DBCELL to the first ROW of its
            // block.
            const qsizetype firstRow = dbPos - u32(db->data, 0);
            const Rec* row = recordAt(firstRow);
            ASSERT_TRUE(row && row->type == 0x0208);
            // The ROW records of the block, in order.
            QList<int> rows;
            // ROW records take 20 bytes with their header, so the block's rows are read in steps
            // of 20 until another type appears.
            for (qsizetype p = firstRow; recordAt(p) && recordAt(p)->type == 0x0208; p += 20)
                rows.append(u16(recordAt(p)->data, 0));
            ASSERT_EQ(db->data.size(), 4 + 2 * rows.size());
            // The first offset counts from the record after the first ROW, and each later one from
            // the previous row's first cell. Example: offsets 40 and 12 after a first ROW at 1000
            // put the first cells at 1060 and 1072.
            qsizetype cell = firstRow + 20;
            for (qsizetype i = 0; i < rows.size(); ++i) {
                cell += u16(db->data, 4 + 2 * i);
                const Rec* c = recordAt(cell);
                ASSERT_TRUE(c) << "DBCELL offset of row " << rows[i];
                // Only when the target is neither a ROW nor a DBCELL is its first word taken as a
                // row number and compared.
                if (c->type != 0x0208 && c->type != 0x00D7) {
                    EXPECT_EQ(u16(c->data, 0), rows[i]);
                }
            }
        }
    }
    for (const auto& [pos, r] : byPos) {
        if (r.type != 0x00FF) continue;
        // After a two-byte bucket size, each eight-byte EXTSST entry holds a string's absolute
        // position and its offset from its record's header. Subtracting them must land on an SST
        // or CONTINUE header.
        for (qsizetype k = 2; k + 8 <= r.data.size(); k += 8) {
            const qsizetype at = u32(r.data, k);
            const Rec* holder = recordAt(at - u16(r.data, k + 4));
            EXPECT_TRUE(holder && (holder->type == 0x00FC || holder->type == 0x003C)) << "EXTSST entry " << at;
        }
    }
}

// The SST's counts: cells pointing into it, and strings.
std::pair<quint32, quint32> sstCounts(const QByteArray& stream) {
    // The first word counts the cells that reference the table; the second counts the distinct
    // strings. A stream without an SST gives {0, 0}.
    for (const Rec& r : recordsOf(stream))
        if (r.type == 0x00FC) return {u32(r.data, 0), u32(r.data, 4)};
    return {0, 0};
}

// The stream with records inserted before the WINDOW2 of a sheet, the positions of the sheets
// after it moved along.
QByteArray withRecordsInSheet(QByteArray stream, int sheet, const QList<QByteArray>& records) {
    // The first WINDOW2 at or after the sheet's BOF is the insertion point, and sheets[sheet] must
    // exist. Only BOUNDSHEET offsets past that point grow by the inserted size; other stored
    // offsets, such as INDEX entries, stay unchanged.
    const QList<qsizetype> sheets = sheetOffsets(stream);
    qsizetype window2 = -1;
    for (const Rec& r : recordsOf(stream, sheets[sheet]))
        if (r.type == 0x023E && window2 < 0) window2 = r.pos;
    EXPECT_GE(window2, 0);
    const QByteArray inserted = records.join();
    for (const Rec& r : recordsOf(stream)) {
        if (r.type == 0x000A) break;
        if (r.type == 0x0085 && u32(r.data, 0) > quint32(window2))
            put32(stream, r.pos + 4, u32(r.data, 0) + quint32(inserted.size()));
    }
    stream.insert(window2, inserted);
    return stream;
}

QByteArray withRecordsInLastSheet(const QByteArray& stream, const QList<QByteArray>& records) {
    return withRecordsInSheet(stream, int(sheetOffsets(stream).size() - 1), records);
}

QByteArray record(quint16 type, const QList<quint16>& words) {
    // record(0x0201, {3, 1, 17}) is 10 bytes: the type, the length 6, then 3, 1 and 17, all
    // little-endian.
    QByteArray r(4 + 2 * words.size(), '\0');
    qToLittleEndian<quint16>(type, r.data());
    qToLittleEndian<quint16>(quint16(2 * words.size()), r.data() + 2);
    for (qsizetype i = 0; i < words.size(); ++i) qToLittleEndian<quint16>(words[i], r.data() + 4 + 2 * i);
    return r;
}

QString repeated(const QString& text, int times) { return text.repeated(times); }

// One code point stored as two UTF-16 units, a surrogate pair.
const QString kRare = QString::fromUcs4(U"\U00020B9F");  // 𠮟, outside the BMP

// ---- New workbooks --------------------------------------------------------------------------

struct NewBookCase {
    const char* name;
    std::function<QList<SheetRows>()> sheets;
};

QList<QStringList> distinctRows(int count) {
    // Each row has two strings found nowhere else and one shared by all. So count rows give 2 ×
    // count + 1 distinct strings, which is 601 for 300.
    QList<QStringList> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("品項%1").arg(i), QStringLiteral("code-%1").arg(i * 7), QStringLiteral("共用")});
    return rows;
}

// A string whose character `at` (0-based) begins a surrogate pair, as the first string of the
// table: the first record holds 4,106 UTF-16 characters of it, so at 4,105 the pair straddles
// the CONTINUE boundary.
QString rareAt(int at) { return repeated(QStringLiteral("中"), at) + kRare + QStringLiteral("尾"); }

// Lets gtest print a case by its name in failure messages.
void PrintTo(const NewBookCase& c, std::ostream* os) { *os << c.name; }

const NewBookCase kNewBooks[] = {
    {"ChineseApostrophesAndEmptyCells",
     [] {
         // Has an empty row and a row of empty cells between used rows, which must read back as
         // empty rows. It also has a last row whose empty cells are trimmed before comparing.
         return QList<SheetRows>{{QStringLiteral("報表"),
                                  {{QStringLiteral("分店"), QStringLiteral("品名"), QStringLiteral("數量")},
                                   {QStringLiteral("S01"), QStringLiteral("O'Brien's \"tea\""), QStringLiteral("1,234")},
                                   {QStringLiteral("S02"), QString(), QStringLiteral("7")},
                                   {},
                                   {QString(), QString(), QString()},
                                   {QStringLiteral("總計"), QString(), QString()}}}};
     }},
    {"StringLongerThanARecord",
     [] {
         // 9,000 CJK and 10,000 ASCII characters each exceed one record's payload, so the string
         // table must go on in CONTINUE records. 32,767 characters is the longest text a cell
         // takes, as TextLongerThanACell shows with 32,768.
         return QList<SheetRows>{{QStringLiteral("Long"),
                                  {{repeated(QStringLiteral("長"), 9000)},
                                   {repeated(QStringLiteral("abcdefghij"), 1000), QStringLiteral("after")},
                                   {repeated(QStringLiteral("x"), 32767)}}}};
     }},
    {"RareCharacterAtTheEndOfTheFirstRecord",
     [] { return QList<SheetRows>{{QStringLiteral("R"), {{rareAt(4105)}, {QStringLiteral("next")}}}}; }},
    {"RareCharacterJustBeforeTheBoundary",
     [] { return QList<SheetRows>{{QStringLiteral("R"), {{rareAt(4104)}, {QStringLiteral("next")}}}}; }},
    {"RareCharacterJustAfterTheBoundary",
     [] { return QList<SheetRows>{{QStringLiteral("R"), {{rareAt(4106)}, {QStringLiteral("next")}}}}; }},
    {"RareCharacterFirstInAStringAtTheBoundary",
     [] {
         // 8,208 bytes of the first string leave 5 bytes: room for the counts and one unit.
         return QList<SheetRows>{
             {QStringLiteral("R"), {{repeated(QStringLiteral("a"), 8208)}, {kRare + QStringLiteral("x")}}}};
     }},
    {"ThousandsOfDistinctStrings", [] { return QList<SheetRows>{{QStringLiteral("Many"), distinctRows(5000)}}; }},
    {"TwoSheets",
     [] {
         return QList<SheetRows>{{QStringLiteral("REPORT"), {{QStringLiteral("甲")}, {QStringLiteral("乙")}}},
                                 {QStringLiteral("備註"), {{QString(), QStringLiteral("甲")}}}};
     }},
    {"AnEmptySheet", [] { return QList<SheetRows>{{QStringLiteral("Empty"), {}}}; }},
};

class Biff8NewWorkbook : public ::testing::TestWithParam<NewBookCase> {};

TEST_P(Biff8NewWorkbook, ReadsBackAsWritten) {
    const QList<SheetRows> sheets = GetParam().sheets();
    const QByteArray stream = writeWorkbook(sheets);
    // Checks the offsets xlrd ignores before reading the workbook back.
    checkStructure(stream);
    const QList<XlsSheet> read = readBack(stream);
    ASSERT_EQ(read.size(), sheets.size());
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        EXPECT_EQ(read[i].name, sheets[i].name);
        // readBack trims what xlrd returns, so the sheets written are trimmed the same way before
        // the comparison.
        EXPECT_EQ(read[i].rows, trimmed(sheets[i].rows)) << "sheet " << i;
    }
}

// Each case's name becomes the test's suffix, so names in kNewBooks must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, Biff8NewWorkbook, ::testing::ValuesIn(kNewBooks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Biff8Workbook, IdenticalStringsShareOneEntry) {
    // The first count covers every referencing cell, so the shared string counts once per cell:
    // 300 × 3 + 2 = 902.
    const QByteArray stream = writeWorkbook({{QStringLiteral("A"), distinctRows(300)},
                                             {QStringLiteral("B"), {{QStringLiteral("共用"), QStringLiteral("品項1")}}}});
    // 300 rows of 2 distinct strings and one shared, plus the second sheet's 2 known ones.
    EXPECT_EQ(sstCounts(stream), std::make_pair(quint32(902), quint32(601)));
}

TEST(Biff8Workbook, TheFirstSheetAloneIsSelected) {
    const QByteArray stream =
        writeWorkbook({{QStringLiteral("A"), {}}, {QStringLiteral("B"), {}}, {QStringLiteral("C"), {}}});
    QList<bool> selected;
    // Bit 0x0200 of the WINDOW2 option word marks a selected sheet; one flag is collected per
    // sheet, in order.
    for (const Rec& r : recordsOf(stream))
        if (r.type == 0x023E) selected.append(u16(r.data, 0) & 0x0200);
    EXPECT_EQ(selected, (QList<bool>{true, false, false}));
}

TEST(Biff8Workbook, AFullSheetHoldsItsLastRow) {
    // All rows are empty but the first and the last. The middle ones survive trimming because a
    // used row ends the sheet, so exactly kBiff8MaxRows rows must read back.
    QList<QStringList> rows(kBiff8MaxRows);
    rows.first() = {QStringLiteral("first")};
    rows.last() = {QStringLiteral("last")};
    const QByteArray stream = writeWorkbook({{QStringLiteral("Full"), rows}});
    checkStructure(stream);
    const QList<XlsSheet> read = readBack(stream);
    ASSERT_EQ(read.size(), 1);
    ASSERT_EQ(read[0].rows.size(), kBiff8MaxRows);
    EXPECT_EQ(read[0].rows.last(), QStringList{QStringLiteral("last")});
}

struct WriteFailureCase {
    const char* name;
    std::function<QList<SheetRows>()> sheets;
};

void PrintTo(const WriteFailureCase& c, std::ostream* os) { *os << c.name; }

// Each input breaks one writer limit: no sheet, one row too many, 257 columns, 32,768 characters,
// two names differing only in case, a bracket, a 32-character name and an empty name.
const WriteFailureCase kWriteFailures[] = {
    {"NoSheet", [] { return QList<SheetRows>{}; }},
    {"TooManyRows",
     [] { return QList<SheetRows>{{QStringLiteral("A"), QList<QStringList>(kBiff8MaxRows + 1, {QStringLiteral("x")})}}; }},
    {"TooManyColumns",
     [] {
         QStringList row(257, QStringLiteral("x"));
         return QList<SheetRows>{{QStringLiteral("A"), {row}}};
     }},
    {"TextLongerThanACell", [] { return QList<SheetRows>{{QStringLiteral("A"), {{repeated(QStringLiteral("x"), 32768)}}}}; }},
    {"SameNameTwice",
     [] { return QList<SheetRows>{{QStringLiteral("Report"), {}}, {QStringLiteral("REPORT"), {}}}; }},
    {"NameWithABracket", [] { return QList<SheetRows>{{QStringLiteral("A[1]"), {}}}; }},
    {"NameTooLong", [] { return QList<SheetRows>{{repeated(QStringLiteral("名"), 32), {}}}; }},
    {"EmptyName", [] { return QList<SheetRows>{{QString(), {}}}; }},
};

class Biff8WriteFailure : public ::testing::TestWithParam<WriteFailureCase> {};

TEST_P(Biff8WriteFailure, IsAFailureNotATruncatedWorkbook) {
    // Any other exception escapes the catch and gtest reports the test as failed; FAIL only runs
    // when writing did not throw.
    try {
        writeWorkbook(GetParam().sheets());
        FAIL() << "written";
    } catch (const Failure& f) {
        EXPECT_EQ(f.code(), ErrCode::InvalidCall);
        EXPECT_FALSE(f.description().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Biff8WriteFailure, ::testing::ValuesIn(kWriteFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Appending to templates -----------------------------------------------------------------

struct TemplateCase {
    const char* file;
    QList<QStringList> reportRows;  // as the template has them
    QString otherSheet;
    QList<QStringList> otherRows;
};

void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.file; }

// Each fixture has a sheet REPORT holding reportRows and one more sheet, which appending must
// leave untouched.
const TemplateCase kTemplates[] = {
    {"Report-libreoffice.xls",
     {{QStringLiteral("總部應收帳款月報表")}, {QStringLiteral("列印日期"), QStringLiteral("2026/12/01")}},
     QStringLiteral("備註"),
     {{QStringLiteral("此範本由總部會計使用")}, {QStringLiteral("第二列")}}},
    {"Report-xlwt.xls",
     {{QStringLiteral("總部應收帳款月報表")}, {QStringLiteral("範本")}},
     QStringLiteral("其他"),
     {{QStringLiteral("x")}}},
};

// Includes an empty row, a row whose first cell is empty, and the label 列印日期, which the
// libreoffice template already holds.
const QList<QStringList> kNewRows = {
    {QStringLiteral("分店"), QStringLiteral("數量")},
    {QStringLiteral("S01"), QStringLiteral("1,234")},
    {QString(), QStringLiteral("只有第二欄")},
    {},
    {QStringLiteral("列印日期"), QStringLiteral("O'Neil")},
};

QList<QStringList> shifted(const QList<QStringList>& rows, int columns) {
    // Prepends columns empty cells to each non-empty row: {"a"} shifted by 2 is {"", "", "a"}.
    // Empty rows stay empty because trimming reads them back that way.
    QList<QStringList> result;
    for (const QStringList& row : rows) result.append(row.isEmpty() ? row : QStringList(columns, QString()) + row);
    return result;
}

// Records the appender rebuilds; every other record of a template must survive.
bool rebuilt(quint16 type) {
    // The appender writes these types anew (string table, CONTINUE, EXTSST, BOUNDSHEET, INDEX,
    // DBCELL and two more), so their bytes may differ from the template's.
    static const std::set<quint16> kRebuilt = {0x00FC, 0x003C, 0x00FF, 0x0085, 0x0200, 0x020B, 0x00D7, 0x01AE};
    return kRebuilt.count(type) > 0;
}

class Biff8Append : public ::testing::TestWithParam<std::tuple<TemplateCase, int>> {};

TEST_P(Biff8Append, RowsFollowTheLastUsedRowAndEverythingElseStays) {
    const auto& [tpl, firstColumn] = GetParam();
    const QByteArray original = fixtureStream(tpl.file);
    const Biff8Template book = Biff8Template::parse(original);
    EXPECT_EQ(book.sheetNames(), (QStringList{QStringLiteral("REPORT"), tpl.otherSheet}));
    // The lookup ignores case, so report finds REPORT at index 0, and an unknown name gives -1.
    const int sheet = book.sheetIndex(QStringLiteral("report"));
    ASSERT_EQ(sheet, 0);
    // lastUsedRow is zero-based, so a template with two rows reports 1.
    EXPECT_EQ(book.lastUsedRow(sheet), tpl.reportRows.size() - 1);
    EXPECT_EQ(book.sheetIndex(QStringLiteral("nothing")), -1);

    const QByteArray appended = book.appendRows(sheet, kNewRows, firstColumn);
    checkStructure(appended);
    const QList<XlsSheet> read = readBack(appended);
    ASSERT_EQ(namesOf(read), (QStringList{QStringLiteral("REPORT"), tpl.otherSheet}));
    EXPECT_EQ(read[0].rows, tpl.reportRows + shifted(kNewRows, firstColumn));
    EXPECT_EQ(read[1].rows, tpl.otherRows);

    // Every record of the template that is not rebuilt is still there.
    std::multiset<std::pair<quint16, QByteArray>> kept;
    // A multiset of type and payload. Each template record must match one appended record, and the
    // match is erased, so two equal template records need two copies.
    for (const Rec& r : recordsOf(appended)) kept.insert({r.type, r.data});
    for (const Rec& r : recordsOf(original)) {
        if (rebuilt(r.type) || (r.type == 0 && r.data.isEmpty())) continue;  // xlwt pads the stream
        const auto it = kept.find({r.type, r.data});
        EXPECT_NE(it, kept.end()) << "lost record " << std::hex << r.type << " at " << std::dec << r.pos;
        if (it != kept.end()) kept.erase(it);
    }

    // What was written reads again as a template, and appending again reuses the strings.
    const Biff8Template again = Biff8Template::parse(appended);
    // The output parses as a template again, its last used row after both the template's rows and
    // the new ones.
    EXPECT_EQ(again.lastUsedRow(sheet), tpl.reportRows.size() + kNewRows.size() - 1);
    const QByteArray twice = again.appendRows(sheet, kNewRows, firstColumn);
    checkStructure(twice);
    // All strings of kNewRows entered the table on the first append, so the second adds references
    // but no distinct strings.
    EXPECT_EQ(sstCounts(twice).second, sstCounts(appended).second);
    qsizetype newCells = 0;
    // Non-empty cells of kNewRows: 2 + 2 + 1 + 0 + 2 = 7, the references the second append adds.
    for (const QStringList& row : kNewRows) newCells += row.size() - row.count(QString());
    EXPECT_EQ(sstCounts(twice).first, sstCounts(appended).first + newCells);
    const QList<XlsSheet> readTwice = readBack(twice);
    ASSERT_EQ(readTwice.size(), 2);
    EXPECT_EQ(readTwice[0].rows, tpl.reportRows + shifted(kNewRows, firstColumn) + shifted(kNewRows, firstColumn));
    EXPECT_EQ(readTwice[1].rows, tpl.otherRows);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Biff8Append,
                         ::testing::Combine(::testing::ValuesIn(kTemplates), ::testing::Values(0, 2)),
                         [](const auto& info) {
                             // Drops each non-alphanumeric character of the file name:
                             // Report-xlwt.xls with column 2 becomes Reportxlwtxls_Column2.
                             std::string name = std::get<0>(info.param).file;
                             name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return !isalnum(c); }),
                                        name.end());
                             return name + "_Column" + std::to_string(std::get<1>(info.param));
                         });

TEST(Biff8Append, RowsThatDoNotFitContinueOnNewSheets) {
    const Biff8Template book = Biff8Template::parse(fixtureStream("Report-libreoffice.xls"));
    const int room = kBiff8MaxRows - 2;  // the title rows take two
    QList<QStringList> rows;
    // room + 3 rows: room of them fill REPORT from its third row to the last allowed one, and
    // three go to a new sheet.
    for (int i = 0; i < room + 3; ++i) rows.append({QStringLiteral("r%1").arg(i)});
    // First column 1 puts every appended cell in the second column, on the continuation sheet too.
    const QByteArray appended = book.appendRows(0, rows, 1);
    checkStructure(appended);
    const QList<XlsSheet> read = readBack(appended);
    // The continuation sheet REPORT2 comes after all existing sheets, and its rows start at its
    // first row.
    ASSERT_EQ(namesOf(read), (QStringList{QStringLiteral("REPORT"), QStringLiteral("備註"), QStringLiteral("REPORT2")}));
    ASSERT_EQ(read[0].rows.size(), kBiff8MaxRows);
    EXPECT_EQ(read[0].rows[2], (QStringList{QString(), QStringLiteral("r0")}));
    EXPECT_EQ(read[0].rows.last(), (QStringList{QString(), QStringLiteral("r%1").arg(room - 1)}));
    const QList<QStringList> continued = {{QString(), QStringLiteral("r%1").arg(room)},
                                          {QString(), QStringLiteral("r%1").arg(room + 1)},
                                          {QString(), QStringLiteral("r%1").arg(room + 2)}};
    EXPECT_EQ(read[2].rows, continued);
    EXPECT_EQ(read[1].rows.size(), 2);
}

TEST(Biff8Append, AContinuationSheetSkipsANameTheWorkbookHas) {
    QList<QStringList> full(kBiff8MaxRows);
    full.last() = {QStringLiteral("last")};
    // The second sheet already holds Report2, so the continuation skips that name, compared
    // without case, and takes REPORT3.
    const Biff8Template book = Biff8Template::parse(
        writeWorkbook({{QStringLiteral("REPORT"), full}, {QStringLiteral("Report2"), {{QStringLiteral("own")}}}}));
    EXPECT_EQ(book.lastUsedRow(0), kBiff8MaxRows - 1);
    const QByteArray appended = book.appendRows(0, {{QStringLiteral("more")}}, 0);
    checkStructure(appended);  // Report2's INDEX moved with it
    const Biff8Template again = Biff8Template::parse(appended);
    EXPECT_EQ(again.sheetNames(),
              (QStringList{QStringLiteral("REPORT"), QStringLiteral("Report2"), QStringLiteral("REPORT3")}));
    const QList<XlsSheet> read = readBack(appended);
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[1].rows, (QList<QStringList>{{QStringLiteral("own")}}));
    EXPECT_EQ(read[2].rows, (QList<QStringList>{{QStringLiteral("more")}}));
}

// Formatted empty cells do not make a row used; new text lands on them and keeps their
// format, the row keeps its height, and no cell is written twice.
TEST(Biff8Append, NewCellsTakeThePlaceOfFormattedEmptyCells) {
    // xlwt's template has the cell formats 16, 17 and 18; the text format comes next.
    const quint16 tallRow = 500;
    // A ROW for row 2 with height 500, a MULBLANK giving row 2's columns 0 to 3 formats 16, 17, 18
    // and 16, and a BLANK giving row 3's column 1 format 17. All go before the first sheet's
    // WINDOW2.
    const QByteArray stream = withRecordsInSheet(
        fixtureStream("Report-xlwt.xls"), 0,
        {record(0x0208, {2, 0, 4, tallRow, 0, 0, 0x0140, 0x000F}),  // ROW 3, its height set by hand
         record(0x00BE, {2, 0, 16, 17, 18, 16, 3}),                 // MULBLANK A3:D3
         record(0x0201, {3, 1, 17})});                              // BLANK B4
    const Biff8Template book = Biff8Template::parse(stream);
    // Blank cells do not count as used, so the last used row stays at index 1.
    EXPECT_EQ(book.lastUsedRow(0), 1);

    const QList<QStringList> rows = {
        {QStringLiteral("a"), QStringLiteral("b"), QString(), QString(), QStringLiteral("e")},
        {QString(), QStringLiteral("c")}};
    const QByteArray appended = book.appendRows(0, rows, 0);
    checkStructure(appended);
    std::map<std::pair<int, int>, int> cells;  // (row, column) -> records covering it
    std::map<std::pair<int, int>, quint16> formats;
    QList<quint16> row2Heights;
    const QList<qsizetype> sheets = sheetOffsets(appended);
    // Only the first sheet's records: the stream is cut at the second sheet's BOF and scanned from
    // the first's.
    for (const Rec& r : recordsOf(appended.left(sheets[1]), sheets[0])) {
        const int row = r.data.size() >= 2 ? u16(r.data, 0) : -1;
        // ROW payload offset 6 holds the height; every ROW for row 2 is collected, so a duplicate
        // would show.
        if (r.type == 0x0208 && row == 2) row2Heights.append(u16(r.data, 6));
        // LABELSST and BLANK carry row, column and format at payload offsets 0, 2 and 4.
        if (r.type == 0x00FD || r.type == 0x0201) {
            ++cells[{row, u16(r.data, 2)}];
            formats[{row, u16(r.data, 2)}] = u16(r.data, 4);
        }
        // A MULBLANK spans from the column at offset 2 to the column in its last two bytes, with
        // one format per column from offset 4.
        if (r.type == 0x00BE)
            for (int c = u16(r.data, 2); c <= u16(r.data, r.data.size() - 2); ++c) {
                ++cells[{row, c}];
                formats[{row, c}] = u16(r.data, 4 + 2 * (c - u16(r.data, 2)));
            }
    }
    // Each cell must be covered by exactly one record, so new text replaces a blank instead of
    // joining it.
    for (const auto& [at, count] : cells) EXPECT_EQ(count, 1) << "row " << at.first << " column " << at.second;
    EXPECT_EQ(row2Heights, QList<quint16>{tallRow});
    const std::map<std::pair<int, int>, quint16> expected = {
        {{0, 0}, 17}, {{1, 0}, 18},                                         // the template's own cells
        {{2, 0}, 16}, {{2, 1}, 17}, {{2, 2}, 18}, {{2, 3}, 16}, {{2, 4}, 19},  // "e" gets the text format
        {{3, 1}, 17}};
    EXPECT_EQ(formats, expected);
    const QList<XlsSheet> read = readBack(appended);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].rows, (QList<QStringList>{{QStringLiteral("總部應收帳款月報表")},
                                                {QStringLiteral("範本")},
                                                {QStringLiteral("a"), QStringLiteral("b"), QString(), QString(), QStringLiteral("e")},
                                                {QString(), QStringLiteral("c")}}));
    EXPECT_EQ(read[1].rows, (QList<QStringList>{{QStringLiteral("x")}}));
}

TEST(Biff8Append, ACallerMistakeIsAFailure) {
    const Biff8Template book = Biff8Template::parse(fixtureStream("Report-xlwt.xls"));
    // Each call breaks one rule: sheet 2 of a two-sheet template, a negative sheet, first column
    // 256, and ten cells from column 250, which would reach column 259.
    const std::function<void()> calls[] = {
        [&] { book.lastUsedRow(2); },
        [&] { book.appendRows(-1, {}, 0); },
        [&] { book.appendRows(0, {}, 256); },
        [&] { book.appendRows(0, {QStringList(10, QStringLiteral("x"))}, 250); },
    };
    for (const auto& call : calls) EXPECT_THROW(call(), Failure);
}

// ---- Damaged templates ----------------------------------------------------------------------

// The position of the n-th record of that type.
qsizetype findRecord(const QByteArray& stream, quint16 type, int n = 0) {
    // n counts down on each match, so n = 1 gives the second. With no match the failure is
    // recorded and 0 returned.
    for (const Rec& r : recordsOf(stream))
        if (r.type == type && n-- == 0) return r.pos;
    ADD_FAILURE() << "no record " << type;
    return 0;
}

struct DamageCase {
    const char* name;
    const char* needle;  // in the description
    std::function<QByteArray(QByteArray)> damage;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// An empty needle matches any description, since every text contains the empty string; those cases
// only require a Failure.
const DamageCase kDamage[] = {
    {"Empty", "BIFF8", [](QByteArray) { return QByteArray(); }},
    {"TruncatedInTheGlobals", "", [](QByteArray s) { return s.left(1000); }},
    {"TruncatedInARecordHeader", "", [](QByteArray s) { return s.left(findRecord(s, 0x0031) + 2); }},
    {"TruncatedInTheLastSheet", "", [](QByteArray s) { return s.left(sheetOffsets(s).last() + 100); }},
    {"RecordLengthPastTheEnd", "",
     [](QByteArray s) {
         // Length 0xFFFF on the first BOUNDSHEET runs past the end of the stream.
         put16(s, findRecord(s, 0x0085) + 2, 0xFFFF);
         return s;
     }},
    {"SheetOffsetPastTheEnd", "",
     [](QByteArray s) {
         put32(s, findRecord(s, 0x0085) + 4, quint32(s.size() + 100));
         return s;
     }},
    {"SheetOffsetInTheGlobals", "",
     [](QByteArray s) {
         // Offset 0 is the workbook globals' own BOF.
         put32(s, findRecord(s, 0x0085) + 4, 0);
         return s;
     }},
    {"SheetOffsetNotOnABof", "",
     [](QByteArray s) {
         // 20 bytes past the first sheet's BOF lands on the record after it.
         put32(s, findRecord(s, 0x0085) + 4, quint32(sheetOffsets(s).first() + 20));
         return s;
     }},
    {"SheetsOverlap", "",
     [](QByteArray s) {
         // The second BOUNDSHEET is pointed at the first sheet's BOF.
         put32(s, findRecord(s, 0x0085, 1) + 4, quint32(sheetOffsets(s).first()));
         return s;
     }},
    {"StringCountFarLargerThanTheStrings", "",
     [](QByteArray s) {
         // SST payload offset 4, the distinct string count, claims far more strings than the table
         // holds.
         put32(s, findRecord(s, 0x00FC) + 8, 0x7FFFFFFF);
         return s;
     }},
    {"StringCountOneLargerThanTheStrings", "",
     [](QByteArray s) {
         const qsizetype sst = findRecord(s, 0x00FC);
         put32(s, sst + 8, u32(s, sst + 8) + 1);
         return s;
     }},
    {"StringLongerThanTheTable", "",
     [](QByteArray s) {
         // SST payload offset 8 is the first string's character count, set to 0xFFFF.
         put16(s, findRecord(s, 0x00FC) + 12, 0xFFFF);
         return s;
     }},
    {"Encrypted", "加密",
     [](QByteArray s) {
         // Inserted at 20, right after the globals' 20-byte BOF, a six-byte 0x002F record marks
         // the stream as encrypted.
         s.insert(20, record(0x002F, {0, 0, 0}));
         return s;
     }},
    {"Biff5", "BIFF8",
     [](QByteArray s) {
         // Byte 4 is the BOF's version word; 0x0500 replaces BIFF8's 0x0600.
         put16(s, 4, 0x0500);
         return s;
     }},
    {"NoSheets", "沒有工作表",
     [](QByteArray s) {
         for (const Rec& r : recordsOf(s))
             if (r.type == 0x0085) put16(s, r.pos, 0x0FFF);
         return s;
     }},
    {"CellPointsPastTheStrings", "",
     [](QByteArray s) {
         // Payload offset 6 of the first LABELSST is its string index, set to 999.
         put32(s, findRecord(s, 0x00FD) + 10, 999);
         return s;
     }},
    {"CellPastColumn255", "",
     [](QByteArray s) {
         // Payload offset 2 of the first LABELSST is its column, set to 256.
         put16(s, findRecord(s, 0x00FD) + 6, 256);
         return s;
     }},
    {"MulBlankCountDisagreesWithItsLength", "",
     [](QByteArray s) { return withRecordsInLastSheet(s, {record(0x00BE, {5, 0, 21, 22, 23, 9})}); }},
    {"MulBlankPastColumn255", "",
     [](QByteArray s) { return withRecordsInLastSheet(s, {record(0x00BE, {5, 255, 21, 22, 256})}); }},
    {"MulRkWithoutCells", "", [](QByteArray s) { return withRecordsInLastSheet(s, {record(0x00BD, {5, 0, 0})}); }},
    {"ShortRow", "", [](QByteArray s) { return withRecordsInLastSheet(s, {record(0x0208, {5, 0, 1})}); }},
    {"NestedTooDeep", "",
     [](QByteArray s) {
         // Nine BOF records in a row inside the last sheet, each opening a substream that is never
         // closed.
         return withRecordsInLastSheet(s, QList<QByteArray>(9, record(0x0809, {0x0600, 0x0020, 0, 0, 0, 0, 0, 0})));
     }},
};

class Biff8DamagedTemplate : public ::testing::TestWithParam<std::tuple<DamageCase, const char*>> {};

TEST_P(Biff8DamagedTemplate, IsAFailureThatSaysWhy) {
    const auto& [damage, file] = GetParam();
    // Each damage function gets its own copy of the fixture's stream.
    const QByteArray stream = damage.damage(fixtureStream(file));
    try {
        Biff8Template::parse(stream);
        FAIL() << "read";
    } catch (const Failure& f) {
        // Only the needle and a non-empty description are checked, not the failure code.
        EXPECT_TRUE(f.description().contains(QString::fromUtf8(damage.needle))) << f.description().toStdString();
        EXPECT_FALSE(f.description().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Biff8DamagedTemplate,
                         ::testing::Combine(::testing::ValuesIn(kDamage),
                                            ::testing::Values("Report-libreoffice.xls", "Report-xlwt.xls")),
                         [](const auto& info) {
                             // The suffix tells the two fixtures apart, since every case runs on
                             // both.
                             const bool xlwt = std::string(std::get<1>(info.param)).find("xlwt") != std::string::npos;
                             return std::string(std::get<0>(info.param).name) + (xlwt ? "_xlwt" : "_libreoffice");
                         });

// Every truncation and every byte set to 0x00 or 0xFF of both templates: read, and when it
// reads, rows appended to each worksheet, or a Failure; never a crash (the sanitizer build
// runs this too).
TEST(Biff8DamagedTemplate, NoDamageCrashes) {
    int read = 0;
    int refused = 0;
    // A stream counts as read when it parses, and then every sheet is queried, appended to, and
    // the result parsed again. Otherwise it counts as refused. A Failure from those inner steps
    // must be InvalidCall, which covers a sheet that is not a worksheet.
    const auto attempt = [&](const QByteArray& stream) {
        try {
            const Biff8Template book = Biff8Template::parse(stream);
            ++read;
            for (int sheet = 0; sheet < book.sheetNames().size(); ++sheet) {
                book.lastUsedRow(sheet);
                try {
                    Biff8Template::parse(book.appendRows(sheet, {{QStringLiteral("甲"), QStringLiteral("乙")}, {}}, 1));
                } catch (const Failure& f) {
                    EXPECT_EQ(f.code(), ErrCode::InvalidCall) << f.description().toStdString();  // not a worksheet
                }
            }
        } catch (const Failure&) {
            ++refused;
        }
    };
    for (const char* file : {"Report-libreoffice.xls", "Report-xlwt.xls"}) {
        const QByteArray stream = fixtureStream(file);
        // Every prefix length from 0 to one short of the whole, then each byte set to 0x00 and
        // 0xFF: about three parses per byte of each template.
        for (qsizetype n = 0; n < stream.size(); ++n) attempt(stream.left(n));
        for (qsizetype at = 0; at < stream.size(); ++at)
            for (const char value : {'\x00', '\xFF'}) {
                QByteArray damaged = stream;
                damaged[at] = value;
                attempt(damaged);
            }
    }
    // Both counts must be positive, so the sweep reaches both the read and the refused paths.
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace vrm
