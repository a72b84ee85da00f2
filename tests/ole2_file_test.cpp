// Tests of the OLE2 compound file reader and writer: the two real templates, files written
// here read back by python3-xlrd and python3-olefile, and damaged files.

#include "TestSupport.h"
#include "XlsReader.h"

#include "platform/xls/Ole2File.h"
#include "core/Failure.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

using namespace vrm;

namespace {

const QString kLibreOffice = QStringLiteral("Report-libreoffice.xls");
const QString kXlwt = QStringLiteral("Report-xlwt.xls");

QByteArray fixture(const QString& name) {
    const QByteArray bytes = test::readAll(QStringLiteral(VRM_FIXTURES_DIR "/") + name);
    // An empty read is reported but not fatal, so each caller goes on with empty bytes; the reader
    // then refuses them, which marks every test built on a missing template as failed.
    EXPECT_FALSE(bytes.isEmpty()) << name.toStdString();
    return bytes;
}

// Reads four bytes at the offset, least significant first: bytes 01 02 00 00 give 0x0201, that is
// 513.
quint32 le32(const QByteArray& b, qsizetype at) {
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}
void setLe32(QByteArray& b, qsizetype at, quint32 v) {
    // Stores the least significant byte first: 0x12345678 becomes the bytes 78 56 34 12.
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}
void setLe16(QByteArray& b, qsizetype at, quint16 v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
// Where the first directory sector and the first allocation table sector of a file with
// 512-byte sectors start.
qsizetype directoryAt(const QByteArray& b) { return 512 + qsizetype(le32(b, 0x30)) * 512; }
// The header fills the first 512 bytes, so sector n starts at 512 * (n + 1): a first allocation
// table sector of 2 lies at byte 1536.
qsizetype fatAt(const QByteArray& b) { return 512 + qsizetype(le32(b, 0x4C)) * 512; }

// A class id as olefile prints it ("" when all zero).
QString clsidText(const QByteArray& id) {
    // All zero bytes give "" so that it compares equal with what the Python script prints for an
    // empty class id.
    if (id.count('\0') == id.size()) return QString();
    const auto* p = reinterpret_cast<const uchar*>(id.constData());
    // The first three fields are read least significant byte first and the last eight bytes are
    // taken as they stand: the bytes 01 02 … 10 print as 04030201-0605-0807-090A-0B0C0D0E0F10.
    const QUuid uuid(le32(id, 0), ushort(p[4] | (p[5] << 8)), ushort(p[6] | (p[7] << 8)), p[8], p[9], p[10], p[11],
                     p[12], p[13], p[14], p[15]);
    // Upper case without braces, because the views are compared as plain strings.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

// A compound file's storages and streams, one line each, in name order: how both readers
// are compared.
struct View {
    // Class id text of the root, "" when all zero.
    QString rootClsid;
    // One line per entry, either "path storage <class id>" or "path stream <SHA-1 hex>": the same
    // shape the Python script builds.
    QStringList entries;
};

// Streams are summed up by a SHA-1 of their bytes, so two views match only when every stream's
// content matches. The final sort removes any difference in the order each reader walks the
// directory.
View viewOf(const Ole2File& f) {
    View v{clsidText(f.rootClsid), {}};
    for (const Ole2Entry& e : f.entries) {
        v.entries << (e.storage ? e.path + QStringLiteral(" storage ") + clsidText(e.clsid)
                                : e.path + QStringLiteral(" stream ") +
                                      QString::fromLatin1(QCryptographicHash::hash(e.data, QCryptographicHash::Sha1).toHex()));
    }
    v.entries.sort();
    return v;
}

// The same file as python3-olefile reads it; nothing when olefile refuses it.
std::optional<View> readWithOlefile(const QString& path, QString* error) {
    // The script joins the path parts with "/" like Ole2Entry paths, and prints one JSON object on
    // standard output.
    static const char* script = R"(
import hashlib, json, sys, olefile
ole = olefile.OleFileIO(sys.argv[1])
out = {"root": ole.root.clsid, "entries": []}
for path in ole.listdir(streams=True, storages=True):
    name = "/".join(path)
    if ole.get_type(path) == olefile.STGTY_STORAGE:
        out["entries"].append(name + " storage " + ole.getclsid(path))
    else:
        out["entries"].append(name + " stream " + hashlib.sha1(ole.openstream(path).read()).hexdigest())
json.dump(out, sys.stdout)
)";
    QProcess p;
    // The file path goes in as the script's first argument.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    // Waits at most 300000 ms (five minutes). Any exception in olefile ends Python with a nonzero
    // exit code, which lands here with its traceback in error.
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error) *error = QString::fromUtf8(p.readAllStandardError());
        return std::nullopt;
    }
    // Output that is not a JSON object gives an empty object, and so a view with no entries and an
    // empty root id.
    const QJsonObject doc = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    View v{doc.value(QStringLiteral("root")).toString(), {}};
    for (const QJsonValue& e : doc.value(QStringLiteral("entries")).toArray()) v.entries << e.toString();
    v.entries.sort();
    return v;
}

// The sheets and cells as xlrd reads them, as one text.
QString cellsOf(const QString& path) {
    // A refusal comes back as text rather than as a failed assertion, so an EXPECT_EQ on two cell
    // texts prints xlrd's message.
    QString error;
    const auto sheets = test::readWithXlrd(path, &error);
    if (!sheets) return QStringLiteral("xlrd refused the file: ") + error;
    QString text;
    for (const test::XlsSheet& s : *sheets) {
        text += QStringLiteral("[") + s.name + QStringLiteral("]\n");
        // A row's cells are joined with '|' and each sheet starts with its name in brackets.
        for (const QStringList& row : s.rows) text += row.join(QLatin1Char('|')) + QLatin1Char('\n');
    }
    return text;
}

QStringList pathsOf(const Ole2File& f) {
    QStringList paths;
    for (const Ole2Entry& e : f.entries) paths << e.path;
    return paths;
}

void expectSame(const Ole2File& a, const Ole2File& b) {
    EXPECT_EQ(a.rootClsid, b.rootClsid);
    // An ASSERT here leaves only this helper. It guards the loop below, which indexes both entry
    // lists with the same i.
    ASSERT_EQ(pathsOf(a), pathsOf(b));
    for (qsizetype i = 0; i < a.entries.size(); ++i) {
        SCOPED_TRACE(a.entries[i].path.toStdString());
        EXPECT_EQ(a.entries[i].storage, b.entries[i].storage);
        EXPECT_EQ(a.entries[i].clsid, b.entries[i].clsid);
        EXPECT_TRUE(a.entries[i].data == b.entries[i].data);
    }
}

// Every test gets its own temporary folder, removed with the fixture.
class Ole2FileTest : public ::testing::Test {
protected:
    // Writes the bytes to a file of the temporary folder and answers its path.
    QString saved(const QByteArray& bytes, const QString& name = QStringLiteral("book.xls")) {
        // The same name in the same test writes the same path again.
        const QString path = m_dir.filePath(name);
        test::writeFile(path, bytes);
        return path;
    }

    QTemporaryDir m_dir;
};

// The expected order is the order the reader gives the entries, not name order. "\x01" "CompObj"
// and "\x05" "DocumentSummaryInformation" are split because C and D are hex digits and would
// otherwise be read as part of the \x escape; \x01Ole and \x05Summary… need no split because O and
// S are not hex digits.
TEST_F(Ole2FileTest, ReadsTheLibreOfficeTemplate) {
    const Ole2File f = readOle2(fixture(kLibreOffice));
    EXPECT_EQ(pathsOf(f), (QStringList{QStringLiteral("\x01Ole"), QStringLiteral("\x01" "CompObj"),
                                       QStringLiteral("Workbook"), QStringLiteral("\x05SummaryInformation"),
                                       QStringLiteral("\x05" "DocumentSummaryInformation")}));
    const Ole2Entry* workbook = f.stream(QStringLiteral("Workbook"));
    ASSERT_NE(workbook, nullptr);
    EXPECT_FALSE(workbook->storage);
    EXPECT_EQ(workbook->data.size(), 2578);  // in the mini stream
    EXPECT_TRUE(workbook->data.startsWith(QByteArray::fromHex("0908")));  // a BOF record
    ASSERT_NE(f.stream(QStringLiteral("\x05SummaryInformation")), nullptr);
    EXPECT_EQ(f.stream(QStringLiteral("\x05SummaryInformation"))->data.size(), 172);
    // A name with no entry answers nullptr, not a Failure.
    EXPECT_EQ(f.stream(QStringLiteral("NoSuchStream")), nullptr);
    // The root class id LibreOffice gives its workbooks (Excel's workbook class).
    EXPECT_EQ(clsidText(f.rootClsid), QStringLiteral("00020810-0000-0000-C000-000000000046"));
}

TEST_F(Ole2FileTest, ReadsTheXlwtTemplate) {
    const Ole2File f = readOle2(fixture(kXlwt));
    EXPECT_EQ(pathsOf(f), QStringList{QStringLiteral("Workbook")});
    ASSERT_NE(f.stream(QStringLiteral("Workbook")), nullptr);
    EXPECT_EQ(f.stream(QStringLiteral("Workbook"))->data.size(), 4096);  // in ordinary sectors
    // The reader keeps an all-zero class id as 16 zero bytes, not as an empty array.
    EXPECT_EQ(f.rootClsid, QByteArray(16, '\0'));
}

TEST_F(Ole2FileTest, ReadsBothTemplatesAsOlefileDoes) {
    // Each template is read by olefile from the fixtures folder and by readOle2 from the same
    // bytes.
    for (const QString& name : {kLibreOffice, kXlwt}) {
        SCOPED_TRACE(name.toStdString());
        QString error;
        const auto theirs = readWithOlefile(QStringLiteral(VRM_FIXTURES_DIR "/") + name, &error);
        ASSERT_TRUE(theirs) << error.toStdString();
        const View ours = viewOf(readOle2(fixture(name)));
        EXPECT_EQ(ours.rootClsid, theirs->rootClsid);
        EXPECT_EQ(ours.entries, theirs->entries);
    }
}

TEST_F(Ole2FileTest, ARewrittenTemplateReadsBackTheSameAndXlrdFindsTheSameCells) {
    for (const QString& name : {kLibreOffice, kXlwt}) {
        SCOPED_TRACE(name.toStdString());
        const Ole2File original = readOle2(fixture(name));
        const QByteArray written = writeOle2(original);
        // The written bytes must read back entry for entry as the original.
        expectSame(readOle2(written), original);

        // Saved under the template's own name inside the temporary folder, so xlrd and olefile
        // read the rewritten file.
        const QString path = saved(written, name);
        EXPECT_EQ(cellsOf(path), cellsOf(QStringLiteral(VRM_FIXTURES_DIR "/") + name));
        QString error;
        const auto theirs = readWithOlefile(path, &error);
        ASSERT_TRUE(theirs) << error.toStdString();
        // olefile must see the original's entries in the file written here.
        EXPECT_EQ(theirs->entries, viewOf(original).entries);
        EXPECT_EQ(theirs->rootClsid, viewOf(original).rootClsid);
    }
}

TEST_F(Ole2FileTest, AWorkbookStreamPutIntoTheOtherTemplateBringsItsSheets) {
    const Ole2File libreOffice = readOle2(fixture(kLibreOffice));
    const Ole2File xlwt = readOle2(fixture(kXlwt));
    const QString libreOfficeCells = cellsOf(QStringLiteral(VRM_FIXTURES_DIR "/") + kLibreOffice);
    const QString xlwtCells = cellsOf(QStringLiteral(VRM_FIXTURES_DIR "/") + kXlwt);
    // Guards the test: if both templates held the same cells, the swaps below would prove nothing.
    ASSERT_NE(libreOfficeCells, xlwtCells);

    // xlwt's 4096-byte workbook into LibreOffice's container, beside its other streams.
    Ole2File a = libreOffice;
    // stream() on a non-const file gives a pointer the data can be written through.
    a.stream(QStringLiteral("Workbook"))->data = xlwt.stream(QStringLiteral("Workbook"))->data;
    const Ole2File aBack = readOle2(writeOle2(a));
    // Only Workbook changed; the other LibreOffice streams must come through untouched, as the
    // next check shows for SummaryInformation.
    expectSame(aBack, a);
    EXPECT_EQ(aBack.stream(QStringLiteral("\x05SummaryInformation"))->data,
              libreOffice.stream(QStringLiteral("\x05SummaryInformation"))->data);
    EXPECT_EQ(cellsOf(saved(writeOle2(a), QStringLiteral("a.xls"))), xlwtCells);

    // LibreOffice's 2578-byte workbook, which goes to the mini stream, into xlwt's container:
    // xlrd reads a workbook from the mini stream.
    Ole2File b = xlwt;
    // The 2578-byte stream replaces a 4096-byte one, so the writer must place it differently from
    // the container it came from.
    b.stream(QStringLiteral("Workbook"))->data = libreOffice.stream(QStringLiteral("Workbook"))->data;
    expectSame(readOle2(writeOle2(b)), b);
    EXPECT_EQ(cellsOf(saved(writeOle2(b), QStringLiteral("b.xls"))), libreOfficeCells);
}

TEST_F(Ole2FileTest, StoragesTheirClassIdsAndTheRootClassIdSurviveARoundTrip) {
    const QByteArray vbaId = QByteArray::fromHex("00000000000000000000000000000000");
    // A storage class id of distinct bytes, so a byte swapped by the writer or the reader shows
    // up.
    const QByteArray projectId = QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10");
    const QByteArray rootId = QByteArray::fromHex("2008020000000000c000000000000046");
    Ole2File f;
    f.rootClsid = rootId;
    // Entries are given as path, storage flag, data, class id. "Empty" is a storage with no class
    // id and "Nothing" a stream of no bytes.
    f.entries = {
        {QStringLiteral("Workbook"), false, readOle2(fixture(kXlwt)).stream(QStringLiteral("Workbook"))->data, {}},
        {QStringLiteral("_VBA_PROJECT_CUR"), true, {}, projectId},
        {QStringLiteral("_VBA_PROJECT_CUR/PROJECT"), false, QByteArray("ID=\"{00000000}\"\r\n"), {}},
        {QStringLiteral("_VBA_PROJECT_CUR/VBA"), true, {}, vbaId},
        {QStringLiteral("_VBA_PROJECT_CUR/VBA/dir"), false, QByteArray(5000, 'd'), {}},
        {QStringLiteral("_VBA_PROJECT_CUR/VBA/_VBA_PROJECT"), false, QByteArray(7, '\x01'), {}},
        {QStringLiteral("Empty"), true, {}, {}},
        {QStringLiteral("Nothing"), false, {}, {}},
    };
    const QByteArray written = writeOle2(f);
    const Ole2File back = readOle2(written);

    EXPECT_EQ(back.rootClsid, rootId);
    // Storages before what they hold.
    const QStringList paths = pathsOf(back);
    // The reader lists a storage before what it holds, whatever order the directory tree gives.
    EXPECT_LT(paths.indexOf(QStringLiteral("_VBA_PROJECT_CUR")), paths.indexOf(QStringLiteral("_VBA_PROJECT_CUR/VBA")));
    EXPECT_LT(paths.indexOf(QStringLiteral("_VBA_PROJECT_CUR/VBA")),
              paths.indexOf(QStringLiteral("_VBA_PROJECT_CUR/VBA/dir")));
    EXPECT_EQ(viewOf(back).entries, viewOf(f).entries);
    const Ole2Entry* empty = nullptr;
    for (const Ole2Entry& e : back.entries)
        if (e.path == QStringLiteral("Empty")) empty = &e;
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->storage);
    // A storage written without a class id reads back as 16 zero bytes.
    EXPECT_EQ(empty->clsid, QByteArray(16, '\0'));
    ASSERT_NE(back.stream(QStringLiteral("Nothing")), nullptr);
    EXPECT_TRUE(back.stream(QStringLiteral("Nothing"))->data.isEmpty());
    // What was read writes again to the same.
    expectSame(readOle2(writeOle2(back)), back);

    QString error;
    const auto theirs = readWithOlefile(saved(written), &error);
    ASSERT_TRUE(theirs) << error.toStdString();
    EXPECT_EQ(theirs->rootClsid, clsidText(rootId));
    EXPECT_EQ(theirs->entries, viewOf(f).entries);
    // Workbook came from xlwt's template, so xlrd must find xlwt's cells.
    EXPECT_EQ(cellsOf(saved(written)), cellsOf(QStringLiteral(VRM_FIXTURES_DIR "/") + kXlwt));
}

TEST_F(Ole2FileTest, AnEightMegabyteStreamSurvivesARoundTrip) {
    // 8 MiB of random bytes are 16384 sectors of 512 bytes. At 128 entries per allocation table
    // sector they need 128 table sectors, more than the 109 the header can list, so at least one
    // extension sector is counted at 0x48.
    QByteArray big(8 * 1024 * 1024, Qt::Uninitialized);
    // A fixed seed gives the same bytes on every run.
    QRandomGenerator random(604);
    random.fillRange(reinterpret_cast<quint32*>(big.data()), big.size() / 4);
    Ole2File f = readOle2(fixture(kLibreOffice));
    f.entries.append({QStringLiteral("Big"), false, big, {}});

    const QByteArray written = writeOle2(f);
    // So many sectors need more allocation table sectors than the header lists.
    EXPECT_GE(le32(written, 0x48), 1u);
    const Ole2File back = readOle2(written);
    ASSERT_NE(back.stream(QStringLiteral("Big")), nullptr);
    // EXPECT_TRUE rather than EXPECT_EQ, so a mismatch reports no 8 MiB value.
    EXPECT_TRUE(back.stream(QStringLiteral("Big"))->data == big);
    EXPECT_EQ(viewOf(back).entries, viewOf(f).entries);

    const QString path = saved(written);
    QString error;
    const auto theirs = readWithOlefile(path, &error);
    ASSERT_TRUE(theirs) << error.toStdString();
    EXPECT_EQ(theirs->entries, viewOf(f).entries);
    EXPECT_EQ(cellsOf(path), cellsOf(QStringLiteral(VRM_FIXTURES_DIR "/") + kLibreOffice));
}

// Written straight into a file, the compound file is the same bytes as written in memory; a
// disk that is full is a failure that says so.
TEST_F(Ole2FileTest, WrittenIntoAFileItIsTheSameBytesAndAFullDiskIsAFailure) {
    // 3145733 bytes are 6144 full 512-byte sectors plus 5, so the last sector is only partly used.
    QByteArray big(3 * 1024 * 1024 + 5, Qt::Uninitialized);
    QRandomGenerator random(604);
    random.fillRange(reinterpret_cast<quint32*>(big.data()), big.size() / 4);
    Ole2File f = readOle2(fixture(kLibreOffice));
    // A storage with its own class id, holding one big stream and one under the mini stream
    // cutoff.
    f.entries.append({QStringLiteral("Store"), true, {}, QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10")});
    f.entries.append({QStringLiteral("Store/Big"), false, big, {}});
    f.entries.append({QStringLiteral("Store/Small"), false, QByteArray(100, 's'), {}});

    const QString path = m_dir.filePath(QStringLiteral("direct.xls"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Writes straight into an open device. The bytes must equal the in-memory writeOle2 of the
    // same file.
    writeOle2(f, file);
    file.close();
    EXPECT_TRUE(test::readAll(path) == writeOle2(f));

    // /dev/full opens for writing but fails every write with ENOSPC.
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly)) GTEST_SKIP() << "no /dev/full here";
    try {
        writeOle2(f, full);
        // Reached only if writing to a full disk threw nothing.
        FAIL() << "written";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.code(), ErrCode::PathFileAccess);
        // The description must be the system's own text for ENOSPC, decoded with the local 8-bit
        // encoding.
        EXPECT_EQ(failure.description(), QString::fromLocal8Bit(std::strerror(ENOSPC)));
    }
}

TEST_F(Ole2FileTest, AsManyEntriesAsAllowedAreReadAndOneMoreIsRefused) {
    Ole2File f;
    // Names run S00000 to S09999: i = 42 gives "S00042", zero-padded to five digits.
    for (int i = 0; i < 10000; ++i) f.entries.append({QStringLiteral("S%1").arg(i, 5, 10, QLatin1Char('0')), false, {}, {}});
    EXPECT_EQ(readOle2(writeOle2(f)).entries.size(), 10000);
    f.entries.append({QStringLiteral("One more"), false, {}, {}});
    // Writing 10001 entries still succeeds. Only reading refuses them.
    EXPECT_THROW(readOle2(writeOle2(f)), Failure);
}

TEST_F(Ole2FileTest, StoragesNestedAsDeepAsAllowedAreReadAndOneLevelMoreIsRefused) {
    // Builds a chain of storages D, D/D, D/D/D … of the given depth, with one stream "Deepest" at
    // the bottom.
    auto nested = [](int levels) {
        Ole2File f;
        QString path;
        for (int i = 0; i < levels; ++i) {
            path += (path.isEmpty() ? QString() : QStringLiteral("/")) + QStringLiteral("D");
            f.entries.append({path, true, {}, {}});
        }
        f.entries.append({path + QStringLiteral("/Deepest"), false, QByteArray("x"), {}});
        return writeOle2(f);
    };
    const Ole2File deep = readOle2(nested(32));
    // 32 storages plus the stream.
    EXPECT_EQ(deep.entries.size(), 33);
    // The stream at the bottom comes last, after every storage above it.
    EXPECT_EQ(deep.entries.constLast().data, QByteArray("x"));
    // 33 storage levels are written but must be refused on reading.
    EXPECT_THROW(readOle2(nested(33)), Failure);
}

TEST_F(Ole2FileTest, WritingRefusesWhatACompoundFileCannotHold) {
    const struct {
        const char* what;
        // Initialized as root class id, then entries.
        Ole2File file;
    } cases[] = {
        {"an entry before its storage", {{}, {{QStringLiteral("S/Stream"), false, {}, {}}}}},
        {"a stream taken for a storage", {{}, {{QStringLiteral("S"), false, {}, {}}, {QStringLiteral("S/T"), false, {}, {}}}}},
        {"two entries of one name", {{}, {{QStringLiteral("Workbook"), false, {}, {}}, {QStringLiteral("WORKBOOK"), false, {}, {}}}}},
        {"a name too long", {{}, {{QString(32, QLatin1Char('n')), false, {}, {}}}}},
        {"an empty name", {{}, {{QStringLiteral("A//B"), false, {}, {}}}}},
        {"a class id of 15 bytes", {{}, {{QStringLiteral("S"), true, {}, QByteArray(15, 'x')}}}},
        {"a root class id of 17 bytes", {QByteArray(17, 'x'), {}}},
        {"a storage with bytes", {{}, {{QStringLiteral("S"), true, QByteArray("x"), {}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            writeOle2(c.file);
            // ADD_FAILURE rather than FAIL, so the remaining cases still run.
            ADD_FAILURE() << "written";
        } catch (const Failure& f) {
            // Every refused file gives InvalidCall, not the code used for damaged input.
            EXPECT_EQ(f.code(), ErrCode::InvalidCall);
        }
    }
    // A name of 31 characters is the longest there is.
    Ole2File longest{{}, {{QString(31, QLatin1Char('n')), false, QByteArray("x"), {}}}};
    // 31 characters fill the 64-byte name field with its UTF-16 terminator, so this one must be
    // written.
    EXPECT_EQ(pathsOf(readOle2(writeOle2(longest))), pathsOf(longest));
}

// --- Damaged files ---

struct DamagedCase {
    std::string what;
    QByteArray bytes;
};

std::vector<DamagedCase> damagedCases() {
    const QByteArray lo = fixture(kLibreOffice);
    const QByteArray xw = fixture(kXlwt);
    std::vector<DamagedCase> cases;
    // Each case changes its own copy of the base, so each holds exactly one damage. The change
    // runs inside add, before any loop variable it captures by reference moves on.
    auto add = [&](const std::string& what, const QByteArray& base, const std::function<void(QByteArray&)>& change) {
        QByteArray b = base;
        change(b);
        cases.push_back({what, b});
    };

    // Seeded, so the noise and the cases built on it are the same on each run.
    QRandomGenerator random(604);
    QByteArray noise(64 * 1024, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    cases.push_back({"empty", QByteArray()});
    cases.push_back({"random bytes", noise});
    // A valid signature followed by noise, so the reader gets past the signature check before it
    // refuses.
    cases.push_back({"random bytes after the signature", lo.left(8) + noise});
    cases.push_back({"a text file", QByteArray("Report,2026/12/01\r\n").repeated(400)});
    cases.push_back({"the signature alone", lo.left(8)});
    // Cuts fall at and around 512-byte sector boundaries and at points inside the file.
    for (qsizetype length : {100, 511, 512, 1024, 3000, 6000, 6143, 6655})
        cases.push_back({"LibreOffice's template cut at " + std::to_string(length), lo.left(length)});
    for (qsizetype length : {513, 2048, 4608, 5120, 5631})
        cases.push_back({"xlwt's template cut at " + std::to_string(length), xw.left(length)});

    // Every value here, 12 included, must be refused for this template.
    for (quint16 shift : {0, 7, 8, 12, 16, 0xFFFF})
        add("sector size shift " + std::to_string(shift), lo, [&](QByteArray& b) { setLe16(b, 0x1E, shift); });
    add("mini sector size shift 9", lo, [](QByteArray& b) { setLe16(b, 0x20, 9); });
    add("mini stream cutoff 8192", lo, [](QByteArray& b) { setLe32(b, 0x38, 8192); });
    add("byte order mark", lo, [](QByteArray& b) { setLe16(b, 0x1C, 0xFFFF); });
    // Each count is tried on both templates.
    for (quint32 count : {0u, 2u, 109u, 110u, 1000u, 0xFFFFFFFFu}) {
        add("allocation table sector count " + std::to_string(count), lo, [&](QByteArray& b) { setLe32(b, 0x2C, count); });
        add("xlwt's allocation table sector count " + std::to_string(count), xw,
            [&](QByteArray& b) { setLe32(b, 0x2C, count); });
    }
    // Puts the first allocation table sector, listed at 0x4C, far beyond the file's end.
    add("first allocation table sector outside the file", lo, [](QByteArray& b) { setLe32(b, 0x4C, 5000); });
    add("allocation table sector list extended by a sector that is not there", lo,
        [](QByteArray& b) { setLe32(b, 0x48, 1); });
    for (quint32 start : {0xFFFFFFFEu, 0xFFFFFFFFu, 12u, 1000u, 0u})
        add("directory start " + std::to_string(start), lo, [&](QByteArray& b) { setLe32(b, 0x30, start); });
    add("directory sector chained to itself", lo, [](QByteArray& b) {
        const quint32 dir = le32(b, 0x30);
        // The directory's first sector's table entry points to that same sector: with dir = 5,
        // entry 5 holds 5.
        setLe32(b, fatAt(b) + 4 * dir, dir);
    });
    add("directory sectors in a cycle", lo, [](QByteArray& b) {
        const quint32 dir = le32(b, 0x30);
        const quint32 second = le32(b, fatAt(b) + 4 * dir);
        // The second directory sector's table entry points back to the first: with dir = 5 and
        // entry 5 holding 6, entry 6 now holds 5.
        setLe32(b, fatAt(b) + 4 * second, dir);
    });
    add("mini allocation table chained to itself", lo, [](QByteArray& b) {
        const quint32 start = le32(b, 0x3C);
        setLe32(b, fatAt(b) + 4 * start, start);
    });
    add("mini allocation table outside the file", lo, [](QByteArray& b) { setLe32(b, 0x3C, 4000); });
    // directoryAt + 128 is entry 1, since each directory entry takes 128 bytes and the root is
    // entry 0. Offset 0x48 is its right sibling, here set to itself.
    add("an entry that is its own sibling", lo, [](QByteArray& b) { setLe32(b, directoryAt(b) + 128 + 0x48, 1); });
    add("an entry whose sibling is the root", lo, [](QByteArray& b) { setLe32(b, directoryAt(b) + 128 + 0x44, 0); });
    // The left sibling gets the right sibling's index, so the tree reaches one entry twice.
    add("an entry reached twice", lo, [](QByteArray& b) {
        const quint32 right = le32(b, directoryAt(b) + 128 + 0x48);
        setLe32(b, directoryAt(b) + 128 + 0x44, right);
    });
    add("a root with a sibling from its tree", lo, [](QByteArray& b) { setLe32(b, directoryAt(b) + 0x48, 1); });
    add("a sibling beyond the directory", lo, [](QByteArray& b) { setLe32(b, directoryAt(b) + 128 + 0x48, 4000); });
    // Offset 0x42 is the entry type byte.
    add("an entry of an unknown type", lo, [](QByteArray& b) { b[directoryAt(b) + 128 + 0x42] = 7; });
    add("an unused entry in the tree", lo, [](QByteArray& b) { b[directoryAt(b) + 128 + 0x42] = 0; });
    // The root's type changed from root to storage.
    add("a root that is not marked as one", lo, [](QByteArray& b) { b[directoryAt(b) + 0x42] = 1; });
    add("a stream bigger than the file", lo, [](QByteArray& b) { setLe32(b, directoryAt(b) + 128 + 0x78, 0x7FFFFFFF); });
    // 4000 stays under the mini stream cutoff, so the stream is still read from the mini stream,
    // past the sectors its chain gives.
    add("a small stream bigger than its sectors", lo, [](QByteArray& b) { setLe32(b, directoryAt(b) + 128 + 0x78, 4000); });
    // Offset 0x74 is the entry's start sector.
    add("a small stream starting outside the mini stream", lo,
        [](QByteArray& b) { setLe32(b, directoryAt(b) + 128 + 0x74, 0xFFFFFF00u); });
    // xlwt's Workbook is 4096 bytes in ordinary sectors. Starting it at sector 7 leaves a chain
    // that ends before 4096 bytes.
    add("a stream whose chain is too short", xw, [](QByteArray& b) { setLe32(b, directoryAt(b) + 128 + 0x74, 7); });
    add("a stream starting beyond the table", xw, [](QByteArray& b) { setLe32(b, directoryAt(b) + 128 + 0x74, 100000); });
    add("a stream chained into a cycle", xw, [](QByteArray& b) { setLe32(b, fatAt(b) + 4 * 3, 1); });
    // The first UTF-16 unit of entry 1's name becomes '/'.
    add("an entry name with a slash", xw, [](QByteArray& b) { setLe16(b, directoryAt(b) + 128, '/'); });
    add("two entries of one name", lo, [](QByteArray& b) {
        // Entry 2 ("\x01CompObj") gets the name and name length of entry 1 ("Workbook").
        const qsizetype first = directoryAt(b) + 128;
        // The first 0x42 bytes are the 64-byte name field and the 2-byte name length.
        for (int i = 0; i < 0x42; ++i) b[first + 128 + i] = b[first + i];
    });
    // Offset 0x40 is the name length in bytes.
    add("an entry name of no characters", xw, [](QByteArray& b) { setLe16(b, directoryAt(b) + 128 + 0x40, 0); });
    add("storage nested in itself", lo, [](QByteArray& b) {
        // Entry 1 becomes a storage whose child, at 0x4C, is itself.
        b[directoryAt(b) + 128 + 0x42] = 1;
        setLe32(b, directoryAt(b) + 128 + 0x4C, 1);
    });
    return cases;
}

TEST_F(Ole2FileTest, EveryDamagedFileIsAFailure) {
    // Each case must throw a Failure; reading without one is reported with the entry count.
    for (const DamagedCase& c : damagedCases()) {
        SCOPED_TRACE(c.what);
        try {
            const Ole2File f = readOle2(c.bytes);
            ADD_FAILURE() << "read as a compound file of " << f.entries.size() << " entries";
        } catch (const Failure& f) {
            // Damaged input gives ObjectDefined with some description.
            EXPECT_EQ(f.code(), ErrCode::ObjectDefined);
            EXPECT_FALSE(f.description().isEmpty());
        }
    }
}

TEST_F(Ole2FileTest, AFileThatIsNoCompoundFileIsToldSo) {
    // Nothing, a zip signature and 4096 bytes of text: none of them starts with the compound file
    // signature.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("PK\x03\x04 a zip file, not a workbook"), QByteArray(4096, 'x')}) {
        try {
            readOle2(bytes);
            ADD_FAILURE() << "read";
        } catch (const Failure& f) {
            // All three get the one fixed message, not a description of a particular damage.
            EXPECT_EQ(f.description(), QStringLiteral("不是 Excel 97-2003 活頁簿"));
        }
    }
}

// Every single byte of both templates changed in turn (three ways): each read gives a file
// that writes and reads back the same, or a Failure; never a crash.
TEST_F(Ole2FileTest, NoChangedByteBreaksTheReader) {
    // Each byte is XORed with each mask in turn: all bits, the lowest bit and the highest bit.
    for (const QString& name : {kLibreOffice, kXlwt}) {
        const QByteArray original = fixture(name);
        int failures = 0;
        for (qsizetype at = 0; at < original.size(); ++at) {
            for (char mask : {char(0xFF), char(0x01), char(0x80)}) {
                QByteArray b = original;
                b[at] = char(b[at] ^ mask);
                Ole2File f;
                try {
                    // Many changes fall in stream data or unused bytes and leave a readable file;
                    // those must round-trip, not fail.
                    f = readOle2(b);
                } catch (const Failure&) {
                    ++failures;
                    continue;
                }
                try {
                    expectSame(readOle2(writeOle2(f)), f);
                } catch (const Failure& failure) {
                    // A file that was read but does not write and read back is reported with the
                    // byte it came from.
                    ADD_FAILURE() << name.toStdString() << " byte " << at << ": " << failure.what();
                }
            }
        }
        // At least one change must be refused, so the loop is known to reach the reader's checks.
        EXPECT_GT(failures, 0) << name.toStdString();
    }
}

}  // namespace
