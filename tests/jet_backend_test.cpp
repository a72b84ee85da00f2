// The Jet reader on the public Northwind sample (an Access 97 / Jet 3 file), reached the way
// the program reaches its catalogue: through AdoConnection with the Jet provider's string.

#include "DbTestSupport.h"
#include "TestSupport.h"

#include "platform/sql/AdoConnection.h"
#include "core/Failure.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <random>
#include <vector>

using namespace vrm;
using namespace vrm::test;

namespace {

// The sample's location is fixed at build time; SetUp checks it is a file before anything reads
// it, so a missing fixture fails with a hint rather than as a connection failure.
const QString kNorthwind = QStringLiteral(VRM_FIXTURES_DIR "/nwind.mdb");

// The string exactly as the program writes it for its catalogue.
QString jetString(const QString& path) {
    // The path is appended unquoted and closed with a semicolon, so the temporary paths the tests
    // make go into the string as they are.
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;data source=") + path + u';';
}

// A folder of its own holding a copy of the sample, and the variants of it a test makes.
class JetFiles : public ::testing::Test {
protected:
    // The sample is read once into m_bytes and copied into this test's own folder, so a test that
    // patches bytes works on a copy and the fixture on disk is never changed.
    void SetUp() override {
        // A fatal failure in SetUp stops the test before its body runs, so no test reaches connect
        // without a sample.
        ASSERT_TRUE(QFileInfo(kNorthwind).isFile())
            << "test fixture missing: " << kNorthwind.toStdString()
            << " (the shared test files belong beside the checkout, as ../shared)";
        m_bytes = readAll(kNorthwind);
        // An empty read would make every later comparison meaningless, so the test stops here.
        ASSERT_FALSE(m_bytes.isEmpty());
        m_sample = file(QStringLiteral("nwind.mdb"), m_bytes);
    }

    // Writes the bytes under the name inside the test's folder and returns the full path, ready
    // for connect.
    QString file(const QString& name, const QByteArray& bytes) const {
        const QString path = m_dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }

    // Opens at once, so a file that cannot be opened fails here. In the damaged-file test this
    // call sits inside the try, and a failure at open is checked the same way as one while
    // reading.
    static std::unique_ptr<AdoConnection> connect(const QString& path) {
        auto c = std::make_unique<AdoConnection>();
        c->connectionString = jetString(path);
        c->open();
        return c;
    }

    // One field's text in every row, in order.
    static QStringList texts(RecordSet rs, const QString& field) {
        QStringList out;
        for (; !rs.isEOF(); rs.MoveNext()) out.append(rs.text(field));
        return out;
    }

    // Lives as long as the fixture; QTemporaryDir removes the folder and every variant written
    // into it when it is destroyed.
    QTemporaryDir m_dir;
    QByteArray m_bytes;
    QString m_sample;
};

// ---------------------------------------------------------------------------------------------

struct QueryCase {
    const char* name;
    const char* sql;
    // Empty means the statement is run through the execute overload that takes no parameter.
    std::optional<const char*> parameter;
    const char* field;
    std::vector<const char*> expected;  // the field's text in every row
    // Only the case name is printed, so gtest's output does not dump the expected rows.
    friend void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.name; }
};

class JetQueries : public JetFiles, public ::testing::WithParamInterface<QueryCase> {};

// Runs one case on the unpatched copy and compares the chosen field's text across all rows, in
// order.
TEST_P(JetQueries, GiveTheRowsTheStatementAsksFor) {
    const QueryCase& c = GetParam();
    auto connection = connect(m_sample);
    const QString sql = QString::fromUtf8(c.sql);
    // The overload follows the case: with a parameter the one value is bound to the single
    // placeholder, without one the statement runs as written.
    RecordSet rs = c.parameter ? connection->execute(sql, QString::fromUtf8(*c.parameter)) : connection->execute(sql);
    QStringList expected;
    // Expected texts are decoded as UTF-8 because some contain non-ASCII letters, such as the ö in
    // the Customers cases.
    for (const char* e : c.expected) expected.append(QString::fromUtf8(e));
    EXPECT_EQ(texts(std::move(rs), QString::fromUtf8(c.field)), expected);
}

// Each test is named after its case, so the names must stay unique. In the last case, the null
// ReportsTo row comes first and rows with equal ReportsTo keep their stored order.
INSTANTIATE_TEST_SUITE_P(
    Northwind, JetQueries,
    ::testing::Values(
        // the catalogue's lookup, on a table of the sample
        QueryCase{"Lookup", "Select * From Categories Where CategoryName = ?", "Beverages", "CategoryID", {"1"}},
        QueryCase{"LookupFindsNothing", "Select * From Categories Where CategoryName = ?", "Tea", "CategoryID", {}},
        QueryCase{"LookupIgnoresLetterCaseAsJetDoes", "Select * From Categories Where CategoryName = ?", "beverages",
                  "CategoryID", {"1"}},
        QueryCase{"LookupOfAMemo", "Select * From Categories Where CategoryName = ?", "Beverages", "Description",
                  {"Soft drinks, coffees, teas, beers, and ales"}},
        QueryCase{"KeywordsAndNamesWithoutRegardToCaseBlanksFree",
                  "  select *from   categories   WHERE categoryname=?  ", "Condiments", "categoryid", {"2"}},
        QueryCase{"BracketedNames", "SELECT * FROM [Order Details] WHERE [OrderID] = ?", "10248", "ProductID",
                  {"11", "42", "72"}},
        QueryCase{"CodePageText", "Select * From Customers Where CustomerID = ?", "BERGS", "CompanyName",
                  {"Berglunds snabbköp"}},
        QueryCase{"LookupByCodePageText", "Select * From Customers Where CompanyName = ?", "Antonio Moreno Taquería",
                  "CustomerID", {"ANTON"}},
        // plain selects
        QueryCase{"AllRows", "select * from Shippers", std::nullopt, "CompanyName",
                  {"Speedy Express", "United Package", "Federal Shipping"}},
        QueryCase{"ColumnsAndALiteral", "select ShipperID, Phone from Shippers where CompanyName = 'United Package'",
                  std::nullopt, "Phone", {"(503) 555-3199"}},
        QueryCase{"DoubledApostrophe", "select CustomerID from Customers where CompanyName = 'Bon app'''",
                  std::nullopt, "CustomerID", {"BONAP"}},
        QueryCase{"OrderBy", "select CompanyName from Shippers order by CompanyName", std::nullopt, "CompanyName",
                  {"Federal Shipping", "Speedy Express", "United Package"}},
        QueryCase{"OrderByDescending", "select ShipperID from shippers order by shipperid desc;", std::nullopt,
                  "ShipperID", {"3", "2", "1"}},
        QueryCase{"WhereAndOrderBy", "select ProductName from Products where SupplierID = '1' order by UnitPrice asc",
                  std::nullopt, "ProductName", {"Aniseed Syrup", "Chai", "Chang"}},
        QueryCase{"NullsSortFirstAndTiesKeepTheirOrder", "select EmployeeID from Employees order by ReportsTo",
                  std::nullopt, "EmployeeID", {"2", "1", "3", "4", "5", "8", "6", "7", "9"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CountCase {
    const char* sql;
    int rows;
    // Empty means only the row count is checked for that statement.
    std::vector<const char*> fields;
};

TEST_F(JetFiles, PlainSelectsGiveEveryRowWithTheFieldsAsked) {
    const CountCase cases[] = {
        {"select * from Categories", 8, {"CategoryID", "CategoryName", "Description", "Picture"}},
        {"select * from Customers", 91, {}},
        {"select * from Employees", 9, {}},
        {"select * from Orders", 830, {}},
        {"select * from [Order Details]", 2155, {"OrderID", "ProductID", "UnitPrice", "Quantity", "Discount"}},
        {"select companyname, PHONE from shippers", 3, {"CompanyName", "Phone"}},
    };
    auto connection = connect(m_sample);
    for (const CountCase& c : cases) {
        // Tags any failure in this iteration with the statement, since all cases share one test.
        SCOPED_TRACE(c.sql);
        RecordSet rs = connection->execute(QString::fromUtf8(c.sql));
        if (!c.fields.empty()) {
            // A wrong field count ends the whole test, so the loop below never indexes c.fields
            // past its end.
            ASSERT_EQ(rs.fieldCount(), static_cast<int>(c.fields.size()));
            // Names come back as the table stores them, not as typed. The shippers case asks for
            // companyname and PHONE and gets CompanyName and Phone.
            for (int i = 0; i < rs.fieldCount(); ++i) EXPECT_EQ(rs.fieldName(i), QString::fromUtf8(c.fields[i]));
        }
        int rows = 0;
        // Counting by walking to EOF also checks that every row of a large table such as Orders,
        // with 830 rows, can be read.
        for (; !rs.isEOF(); rs.MoveNext()) ++rows;
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(JetFiles, ValuesComeAsNumbersDatesTextAndNull) {
    auto connection = connect(m_sample);

    RecordSet category = connection->execute(QStringLiteral("Select * From Categories Where CategoryName = ?"),
                                             QStringLiteral("Beverages"));
    ASSERT_FALSE(category.isEOF());
    // Field lookup ignores letter case: categoryid and CATEGORYID both find CategoryID.
    EXPECT_EQ(category.value(QStringLiteral("categoryid")).typeId(), QMetaType::Int);
    EXPECT_EQ(category.value(QStringLiteral("CATEGORYID")).toInt(), 1);
    EXPECT_EQ(category.value(QStringLiteral("CategoryName")).toString(), QStringLiteral("Beverages"));
    EXPECT_TRUE(category.value(QStringLiteral("Picture")).isNull());  // OLE objects are not read

    // The literal is quoted although EmployeeID holds numbers; the lookup still finds the row.
    RecordSet employee = connection->execute(QStringLiteral("select * from Employees where EmployeeID = '1'"));
    ASSERT_FALSE(employee.isEOF());
    EXPECT_EQ(employee.value(QStringLiteral("BirthDate")).typeId(), QMetaType::QDateTime);
    // A date with no time of day reads as midnight.
    EXPECT_EQ(employee.value(QStringLiteral("BirthDate")).toDateTime(), QDateTime(QDate(1948, 12, 8), QTime(0, 0)));
    // text() writes a date as year/month/day, with no time part here.
    EXPECT_EQ(employee.text(QStringLiteral("HireDate")), QStringLiteral("1992/05/01"));
    // a memo kept on a page of its own, outside the row
    EXPECT_EQ(employee.text(QStringLiteral("Notes")),
              QStringLiteral("Education includes a BA in psychology from Colorado State University in 1970.  She also "
                             "completed \"The Art of the Cold Call.\"  Nancy is a member of Toastmasters International."));

    RecordSet product = connection->execute(QStringLiteral("select * from Products where ProductName = 'Chai'"));
    ASSERT_FALSE(product.isEOF());
    EXPECT_EQ(product.value(QStringLiteral("UnitPrice")).typeId(), QMetaType::Double);  // currency
    EXPECT_EQ(product.value(QStringLiteral("UnitPrice")).toDouble(), 18.0);
    EXPECT_EQ(product.value(QStringLiteral("UnitsInStock")).toInt(), 39);
    // A yes/no field reads as a bool, not as a number.
    EXPECT_EQ(product.value(QStringLiteral("Discontinued")), QVariant(false));

    // Ordering by Discount descending puts the line with the largest discount first, here the one
    // for product 51.
    RecordSet line = connection->execute(QStringLiteral("select * from [Order Details] where OrderID = '10250' order by Discount desc"));
    ASSERT_FALSE(line.isEOF());
    EXPECT_EQ(line.text(QStringLiteral("ProductID")), QStringLiteral("51"));
    EXPECT_EQ(line.value(QStringLiteral("Discount")).toDouble(), 0.15);  // a single, read as the decimal it holds
    // The text is the decimal the field holds, not the float's longer binary expansion.
    EXPECT_EQ(line.text(QStringLiteral("Discount")), QStringLiteral("0.15"));

    RecordSet customer = connection->execute(QStringLiteral("select CustomerID, Region from Customers where CustomerID = 'ALFKI'"));
    ASSERT_FALSE(customer.isEOF());
    // A null reads as a null QVariant through value() and as an empty string through text().
    EXPECT_TRUE(customer.value(QStringLiteral("region")).isNull());
    EXPECT_EQ(customer.text(QStringLiteral("Region")), QString());
    // City exists in Customers, but only selected fields can be read from this RecordSet.
    EXPECT_THROW(customer.value(QStringLiteral("City")), Failure);  // not selected
}

// A Jet 3 file keeps its text in the code page its header names. The sample's header names
// code page 1252; this copy names 950 (Big5, as Windows writes it in Taiwan) and stores a
// category name in it.
TEST_F(JetFiles, AJet3FileInCodePage950ReadsAsChinese) {
    // A copy, so m_bytes stays the plain sample for the fixture.
    QByteArray bytes = m_bytes;
    // The header from 0x18 on is RC4-enciphered with one fixed key, so a known value in it is
    // changed by XOR with the difference: the code page at 0x3C, 1252 (E4 04) to 950 (B6 03).
    bytes[0x3C] = static_cast<char>(bytes[0x3C] ^ (0xE4 ^ 0xB6));
    bytes[0x3D] = static_cast<char>(bytes[0x3D] ^ (0x04 ^ 0x03));
    const QString chinese = QStringLiteral("飲料€100");
    const QByteArray big5 = QByteArray::fromHex("b6bcaec6a3e1313030");  // the same in code page 950
    // Both are nine bytes, so the swap moves no other byte in the page.
    ASSERT_EQ(big5.size(), QByteArrayLiteral("Beverages").size());
    // replace swaps every occurrence of Beverages in the file, not only the first.
    bytes.replace(QByteArrayLiteral("Beverages"), big5);
    auto connection = connect(file(QStringLiteral("big5.mdb"), bytes));

    // The parameter is given as Unicode; the row is found only if it is compared with the stored
    // Big5 text decoded through code page 950.
    RecordSet rs = connection->execute(QStringLiteral("Select * From Categories Where CategoryName = ?"), chinese);
    ASSERT_FALSE(rs.isEOF());
    EXPECT_EQ(rs.text(QStringLiteral("CategoryID")), QStringLiteral("1"));
    EXPECT_EQ(rs.text(QStringLiteral("CategoryName")), chinese);
    // ASCII text reads the same under either code page.
    EXPECT_EQ(rs.text(QStringLiteral("Description")), QStringLiteral("Soft drinks, coffees, teas, beers, and ales"));
}

// libmdb takes its text conversion from the environment (MDBICONV, MDB_JET3_CHARSET); the
// program's text must not change with them.
TEST_F(JetFiles, TextDoesNotDependOnLibmdbsEnvironment) {
    // Both variables are set before the connection opens, so a reader that consulted them at open
    // time would see them.
    ScopedEnv target("MDBICONV", QByteArray("ISO-8859-1"));
    ScopedEnv jet3("MDB_JET3_CHARSET", QByteArray("CP1251"));
    auto connection = connect(m_sample);
    RecordSet rs = connection->execute(QStringLiteral("Select * From Customers Where CustomerID = ?"), QStringLiteral("BERGS"));
    ASSERT_FALSE(rs.isEOF());
    // The ö is the character that a different charset would read otherwise.
    EXPECT_EQ(rs.text(QStringLiteral("CompanyName")), QStringLiteral("Berglunds snabbköp"));
}

// ---------------------------------------------------------------------------------------------

struct RefusedCase {
    const char* sql;
    std::optional<const char*> parameter;
    // Matched as a substring of the description. The first case also checks that the statement
    // follows the message.
    const char* mentions;  // what the failure's description names
};

TEST_F(JetFiles, WhatTheReaderCannotAnswerIsAFailureThatSaysWhat) {
    const RefusedCase cases[] = {
        {"select count(*) from Categories", std::nullopt, "只支援單一資料表的查詢: select count(*) from Categories"},
        {"select * from Categories, Products", std::nullopt, "只支援單一資料表的查詢"},
        {"select * from Categories c", std::nullopt, "只支援單一資料表的查詢"},
        {"select * from Categories where CategoryID > '1'", std::nullopt, "只支援單一資料表的查詢"},
        {"select * from Categories where CategoryName = 'a' and CategoryID = '1'", std::nullopt, "只支援單一資料表的查詢"},
        {"select * from Categories where CategoryName = 'open", std::nullopt, "只支援單一資料表的查詢"},
        {"select * from Categories order by", std::nullopt, "只支援單一資料表的查詢"},
        {"update Categories set CategoryName = 'x'", std::nullopt, "只支援單一資料表的查詢"},
        {"select * from NoSuchTable", std::nullopt, "找不到資料表: NoSuchTable"},
        {"Select * From Msg Where MsgID = ?", "X", "找不到資料表: Msg"},
        {"select CategoryName, NoSuchColumn from Categories", std::nullopt, "找不到欄位: NoSuchColumn"},
        {"select * from Categories where Nope = ?", "x", "找不到欄位: Nope"},
        {"select * from Categories order by Nope", std::nullopt, "找不到欄位: Nope"},
        {"Select * From Categories Where CategoryName = ?", std::nullopt, "缺少參數"},
        {"select * from Categories", "x", "沒有可代入參數"},
    };
    auto connection = connect(m_sample);
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString sql = QString::fromUtf8(c.sql);
        try {
            // The last two cases pair a placeholder with no parameter, and a parameter with no
            // placeholder.
            if (c.parameter) connection->execute(sql, QString::fromUtf8(*c.parameter));
            else connection->execute(sql);
            // Reached only if execute returned; a refused statement must throw Failure.
            ADD_FAILURE() << "answered";
        } catch (const Failure& f) {
            EXPECT_TRUE(f.description().contains(QString::fromUtf8(c.mentions))) << f.description().toStdString();
        }
    }
    // The connection stays usable after a refused statement.
    EXPECT_FALSE(connection->execute(QStringLiteral("select * from Shippers")).isEOF());
}

struct BadFileCase {
    const char* name;
    // With no function, the loop below connects to a path where no file was ever written.
    std::function<QByteArray(const QByteArray& sample)> bytes;  // nullptr: no file at all
    const char* mentions;                                        // what the failure's description names
};

// Random bytes behind a Jet header of the given version (0 Jet 3, 1 Jet 4).
QByteArray noiseWithJetHeader(char version, int pages) {
    // The generator is seeded from the version, so the noise is the same on every run and differs
    // between the two versions.
    std::mt19937 random(20240601u + static_cast<unsigned>(version));
    // pages times 4096 bytes, all overwritten with noise before the header goes on.
    QByteArray bytes(pages * 4096, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    bytes.replace(0, 4, QByteArray("\x00\x01\x00\x00", 4));
    // The signature is fifteen characters plus its terminating zero, which fills the 16 bytes.
    bytes.replace(4, 16, QByteArray("Standard Jet DB", 16));
    // Offset 0x14 takes the version passed in: 0 for Jet 3, 1 for Jet 4.
    bytes[0x14] = version;
    return bytes;
}

// The sample with the 2 KiB page that holds the text overwritten.
QByteArray withPageOverwritten(const QByteArray& sample, const QByteArray& text, const QByteArray& by) {
    // If the text is not found, the result is empty, and the loop's assertion on empty bytes stops
    // the case.
    const qsizetype at = sample.indexOf(text);
    if (at < 0) return {};
    QByteArray bytes = sample;
    // Rounds the hit down to its page start, for example 5000 to 4096. The replacement is cut or
    // zero-padded to exactly 2048 bytes, so an empty by gives a page of zeros.
    bytes.replace(at / 2048 * 2048, 2048, by.left(2048).leftJustified(2048, '\0'));
    return bytes;
}

TEST_F(JetFiles, AMissingOrDamagedFileIsAFailureNeverACrash) {
    const char* unreadable = "無法讀取 Jet 資料庫檔案, 檔案可能已損壞";
    const BadFileCase cases[] = {
        {"Missing", nullptr, "找不到資料庫檔案"},
        {"Empty", [](const QByteArray&) { return QByteArray(); }, "不是 Jet 資料庫檔案"},
        {"NotAJetFile", [](const QByteArray&) { return QByteArray("Standard Jet DB? no, plain text\n"); },
         "不是 Jet 資料庫檔案"},
        {"HeaderOnly", [](const QByteArray& s) { return s.left(2048); }, unreadable},
        {"CutAfterThreePages", [](const QByteArray& s) { return s.left(3 * 2048); }, unreadable},
        {"CutInsideAPage", [](const QByteArray& s) { return s.left(s.size() / 2 + 100); }, unreadable},
        {"CutAtAPageInTheMiddle", [](const QByteArray& s) { return s.left(s.size() / 2 / 2048 * 2048); }, unreadable},
        {"Jet3HeaderAndNoise", [](const QByteArray&) { return noiseWithJetHeader(0, 16); }, unreadable},
        {"Jet4HeaderAndNoise", [](const QByteArray&) { return noiseWithJetHeader(1, 16); }, unreadable},
        {"TableListOverwritten",  // page 2, where MSysObjects is defined
         [](const QByteArray& s) {
             QByteArray bytes = s;
             // Page 2 gets the first 2048 bytes of a noise file, which start with a Jet header.
             bytes.replace(2 * 2048, 2048, noiseWithJetHeader(0, 1).left(2048));
             return bytes;
         },
         unreadable},
        {"UsageMapPointerDamaged",  // one byte of the Products definition (page 567): its page list is empty
         [](const QByteArray& s) {
             const qsizetype page = 567 * 2048;
             // Patches only if the page exists and begins with 0x02. Otherwise the empty result
             // fails the assertion at 338.
             if (s.size() <= page || s.at(page) != 0x02) return QByteArray();  // not a table definition
             QByteArray bytes = s;
             bytes[page + 0x23] = 0x5d;
             return bytes;
         },
         "無法讀取 Jet 資料表 Products"},
        {"MemoPageZeroed",  // the file opens; the employees' notes cannot be read
         [](const QByteArray& s) { return withPageOverwritten(s, "Education includes a BA", QByteArray()); },
         "無法讀取 Jet 資料表 Employees"},
    };
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases with a bytes function replace this path. For Missing it stays a name never
        // written.
        QString path = m_dir.filePath(QStringLiteral("missing.mdb"));
        if (c.bytes) {
            const QByteArray bytes = c.bytes(m_bytes);
            // Only the Empty case may produce no bytes; anywhere else, empty means the patch found
            // nothing to patch.
            ASSERT_TRUE(!bytes.isEmpty() || QByteArray(c.name) == "Empty");
            path = file(QString::fromUtf8(c.name) + QStringLiteral(".mdb"), bytes);
        }
        try {
            auto connection = connect(path);
            // Every listed table is read to EOF, so damage in any of them surfaces. The brackets
            // let Order Details keep its space.
            for (const char* table : {"Categories", "Customers", "Employees", "Orders", "Order Details", "Products"}) {
                RecordSet rs = connection->execute(QStringLiteral("select * from [%1]").arg(QLatin1StringView(table)));
                while (!rs.isEOF()) rs.MoveNext();
            }
            ADD_FAILURE() << "read without a failure";
        } catch (const Failure& f) {
            EXPECT_TRUE(f.description().startsWith(QString::fromUtf8(c.mentions))) << f.description().toStdString();
            // Every failure also names the file it concerns, as the path at the end of its
            // description.
            EXPECT_TRUE(f.description().endsWith(path)) << f.description().toStdString();
        }
    }
}

// ---------------------------------------------------------------------------------------------

TEST(JetProvider, AnSqliteFileUnderTheJetStringOpensThroughQtSql) {
    TestDatabase db(Engine::SQLite);
    db.createSchema(SchemaPart::Catalogue);
    db.exec(QStringLiteral("insert into Msg (MsgID, MsgText) values ('ProgStopRun', '程式停止執行')"));
    // The Jet string is given the SQLite file's own path, taken from the Data Source of the test
    // database's string.
    const QString path = ConnectionString(db.connectionString()).value({u"Data Source"});

    AdoConnection c;
    c.connectionString = jetString(path);
    c.open();
    // The same placeholder lookup the Jet tests use must work here too, with the field found by
    // msgtext in lower case.
    RecordSet rs = c.execute(QStringLiteral("Select * From Msg Where MsgID = ?"), QStringLiteral("ProgStopRun"));
    ASSERT_FALSE(rs.isEOF());
    EXPECT_EQ(rs.text(QStringLiteral("msgtext")), QStringLiteral("程式停止執行"));
    // SQL that only SQLite answers shows which engine opened the file.
    EXPECT_EQ(c.execute(QStringLiteral("select count(*) as n from Msg")).text(QStringLiteral("n")), QStringLiteral("1"));
}

}  // namespace
