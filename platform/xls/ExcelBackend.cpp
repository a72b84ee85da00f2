#include "platform/xls/ExcelBackend.h"

#include "platform/xls/Biff8Sheet.h"
#include "platform/xls/Biff8Workbook.h"
#include "platform/xls/CellRows.h"
#include "platform/xls/ExcelStatements.h"
#include "platform/xls/Ole2File.h"
#include "platform/base/Failure.h"
#include "platform/base/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace vrm {
namespace {

// A template larger than this is not a report template.
constexpr qint64 kMaxTemplateBytes = 256ll * 1024 * 1024;

Failure openFailure(const QString& path, const QString& why) {
    return Failure(ErrCode::ConnectionFailed, QStringLiteral("無法開啟活頁簿 %1: %2").arg(path, why));
}

// The column index of a sheet column name "F1", "F2", ... (F1 is column A); -1 for others.
int sheetColumn(QStringView name) {
    if (name.size() < 2 || name.at(0).toUpper() != u'F') return -1;
    const QStringView number = name.mid(1);
    // The names the export writes, read without a conversion: each insert names 35 columns.
    if (number.size() <= 3 && number.front() >= u'1' && number.front() <= u'9' &&
        std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        int n = 0;
        for (const QChar c : number) n = n * 10 + (c.unicode() - u'0');
        return n <= 256 ? n - 1 : -1;
    }
    bool ok = false;
    const int n = number.toInt(&ok);
    return ok && n >= 1 && n <= 256 ? n - 1 : -1;
}

// An insert becomes cells as it runs: each text goes into the string table as it arrives (a
// text seen before costs no copy) and a cell is only its column and the text's index. The
// workbook is made from the cells when the connection closes. Texts enter the table in the
// order a writer walking the rows would meet them, so the workbook is the one written from the
// rows themselves.
class ExcelBackend : public ConnectionBackend {
public:
    void open(const ConnectionString& cs, const ConnectionTimeouts&) override {
        m_path = cs.value({u"Data Source"});
        if (m_path.isEmpty()) throw openFailure(m_path, QStringLiteral("沒有指定檔名"));
        m_headerless = cs.value({u"Extended Properties"}).remove(u' ').contains(u"HDR=NO", Qt::CaseInsensitive);
        if (m_headerless) readTemplate(QFileInfo(m_path));
        // The output is opened now, so that a file that cannot be written fails the connection
        // before any statement runs; its bytes are written when the connection closes.
        try {
            m_output = std::make_unique<OutputFile>(m_path);
        } catch (const Failure& f) {
            throw Failure(ErrCode::ConnectionFailed, f.description());
        }
    }

    RecordSet execute(const QString& sql) override {
        failing([&] {
            if (readExcelInsert(sql, m_insert)) insert(m_insert);
            else createTable(parseExcelStatement(sql));
        });
        return RecordSet();
    }

    // An insert whose head is read once, its rows' values going to the cells as they are. A
    // head the driver does not read runs each row as its statement, which fails as it would.
    std::unique_ptr<PreparedInsert> prepareInsert(const QString& head) override {
        auto prepared = std::make_unique<RowInsert>(*this, head);
        if (!prepared->readHead()) return ConnectionBackend::prepareInsert(head);
        return prepared;
    }

    RecordSet execute(const QString&, const QString&) override {
        m_failed = true;
        throw Failure(ErrCode::CommandFailed, QStringLiteral("Excel 活頁簿驅動程式不接受參數"));
    }

    void close() override {
        if (m_failed || m_closed) return;
        m_closed = true;
        Ole2StreamWriters writers;
        const Ole2File container = m_headerless ? templateWithRows(writers) : newWorkbookFile(writers);
        OutputFile& output = *m_output;
        // Written straight into a file, never held as bytes: the temporary file, or for a
        // device or FIFO, which cannot be sought back into to write the header last, one the
        // output sends on when committed.
        QFile file;
        if (!file.open(output.handle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            throw output.failure(file.errorString());
        try {
            writeOle2(container, file, writers);
        } catch (const Failure& f) {
            throw f.code() == ErrCode::PathFileAccess ? output.failure(f.description()) : f;
        }
        output.commit();
    }

private:
    class RowInsert : public PreparedInsert {
    public:
        RowInsert(ExcelBackend& backend, const QString& head) : m_backend(backend), m_head(head) {}
        bool readHead() { return readExcelInsertHead(m_head, m_insert); }
        void run(std::span<const QStringView> values) override {
            // Values that the head's column names do not match fail as the statement does,
            // with its text.
            if (!m_insert.columns.empty() && m_insert.columns.size() != values.size()) {
                m_backend.execute(insertStatementText(m_head, values));
                return;
            }
            m_insert.values.assign(values.begin(), values.end());
            m_backend.failing([&] { m_backend.insert(m_insert); });
        }

    private:
        ExcelBackend& m_backend;
        const QString m_head;  // the names of m_insert are views into it
        ExcelInsert m_insert;
    };

    // Runs a step of a statement: a failure voids the connection's work.
    template <class Step>
    void failing(Step&& step) {
        try {
            step();
        } catch (...) {
            m_failed = true;
            throw;
        }
    }

    void insert(const ExcelInsert& s) {
        if (m_headerless) insertIntoSheet(s);
        else insertIntoTable(s);
    }

    struct Table {
        QString name;
        int columns = 0;
        CellRows header;  // the column names, the first row of each of its sheets
        CellRows rows;
    };

    void readTemplate(const QFileInfo& info) {
        if (!info.isFile()) throw openFailure(m_path, QStringLiteral("找不到檔案"));
        if (info.size() > kMaxTemplateBytes) throw openFailure(m_path, QStringLiteral("檔案太大"));
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly)) throw openFailure(m_path, file.errorString());
        try {
            m_container = readOle2(file.readAll());
            const Ole2Entry* workbook = m_container.stream(QStringLiteral("Workbook"));
            if (!workbook) throw Failure(ErrCode::InvalidCall, QStringLiteral("不是 Excel 97-2003 活頁簿"));
            m_template = std::make_unique<Biff8Template>(Biff8Template::parse(workbook->data));
            m_strings = m_template->strings();
        } catch (const Failure& f) {
            throw openFailure(m_path, f.description());
        }
    }

    void createTable(const ExcelStatement& s) {
        Q_ASSERT(s.kind == ExcelStatement::Kind::CreateTable);  // inserts were read before
        if (m_headerless) throw Failure(ErrCode::CommandFailed, QStringLiteral("HDR=NO 的活頁簿不能建立新表"));
        if (m_tableIndex.contains(s.table.toUpper()))
            throw Failure(ErrCode::CommandFailed, QStringLiteral("表 %1 已經存在").arg(s.table));
        // The column names are the first row of the table's sheets: they must fit one.
        biff8::checkColumn(int(s.columns.size()) - 1);
        Table table;
        table.name = s.table;
        table.columns = int(s.columns.size());
        m_cells.clear();
        for (qsizetype c = 0; c < s.columns.size(); ++c) {
            biff8::checkCellText(s.columns[c]);
            m_cells.push_back({int(c), m_strings.add(s.columns[c])});
        }
        table.header.append(m_cells.data(), int(m_cells.size()));
        m_tableIndex.insert(s.table.toUpper(), m_tables.size());
        m_tables.push_back(std::move(table));
    }

    // The table an insert names, looked up once for a run of inserts into the same name.
    Table& insertTable(const ExcelInsert& s) {
        if (m_lastTable >= 0 && s.table == m_lastTableName) return m_tables[size_t(m_lastTable)];
        const QString name = s.table.toString();
        const auto found = m_tableIndex.constFind(name.toUpper());
        if (found == m_tableIndex.cend()) throw Failure(ErrCode::CommandFailed, QStringLiteral("沒有表 %1").arg(name));
        m_lastTable = *found;
        m_lastTableName = name;
        return m_tables[size_t(m_lastTable)];
    }

    void insertIntoTable(const ExcelInsert& s) {
        if (s.sheet) throw Failure(ErrCode::CommandFailed, QStringLiteral("沒有表 %1").arg(s.table));
        Table& table = insertTable(s);
        if (!s.columns.empty()) throw Failure(ErrCode::CommandFailed, QStringLiteral("請依表的欄位順序寫入值"));
        if (s.values.size() != size_t(table.columns))
            throw Failure(ErrCode::CommandFailed, QStringLiteral("表 %1 有 %2 欄, 卻寫入 %3 個值")
                                                      .arg(s.table)
                                                      .arg(table.columns)
                                                      .arg(s.values.size()));
        m_cells.clear();
        int column = 0;
        for (const QStringView value : s.values) {
            if (!value.isEmpty()) {
                biff8::checkCellText(value);
                m_cells.push_back({column, m_strings.add(value)});
            }
            ++column;
        }
        table.rows.append(m_cells.data(), int(m_cells.size()));
    }

    // The sheet an insert names, looked up once for a run of inserts into the same name.
    int insertSheet(const ExcelInsert& s) {
        if (m_sheet >= 0 && s.table == m_sheetName) return m_sheet;
        const QString name = s.table.toString();
        const int sheet = m_template->sheetIndex(name);
        if (sheet < 0) throw Failure(ErrCode::CommandFailed, QStringLiteral("活頁簿沒有工作表 %1").arg(name));
        if (m_sheet >= 0 && m_sheet != sheet)
            throw Failure(ErrCode::CommandFailed, QStringLiteral("一次只能寫入一張工作表"));
        m_sheetName = name;
        return sheet;
    }

    // The values of an insert into a sheet, each at the column its name F1, F2, ... says (a
    // later value for the same column wins), appended to the sheet's rows.
    void insertIntoSheet(const ExcelInsert& s) {
        if (!s.sheet)
            throw Failure(ErrCode::CommandFailed, QStringLiteral("HDR=NO 的活頁簿要寫入 [%1$]").arg(s.table));
        m_sheet = insertSheet(s);
        m_placed.clear();
        bool ascending = true;
        for (size_t i = 0; i < s.values.size(); ++i) {
            const int column = s.columns.empty() ? int(i) : sheetColumn(s.columns[i]);
            if (column < 0) throw Failure(ErrCode::CommandFailed, QStringLiteral("沒有欄位 %1").arg(s.columns[i]));
            ascending = ascending && (m_placed.empty() || column > m_placed.back().column);
            m_placed.push_back({column, s.values[i]});
        }
        if (!ascending) {
            std::stable_sort(m_placed.begin(), m_placed.end(),
                             [](const Placed& a, const Placed& b) { return a.column < b.column; });
            // Of values for one column, the last one given stays.
            size_t kept = 0;
            for (size_t i = 0; i < m_placed.size(); ++i) {
                if (i + 1 < m_placed.size() && m_placed[i + 1].column == m_placed[i].column) continue;
                m_placed[kept++] = m_placed[i];
            }
            m_placed.resize(kept);
        }
        m_cells.clear();
        for (const Placed& p : m_placed) {
            if (p.value.isEmpty()) continue;
            biff8::checkColumn(p.column);
            biff8::checkCellText(p.value);
            m_cells.push_back({p.column, m_strings.add(p.value)});
        }
        m_rows.append(m_cells.data(), int(m_cells.size()));
    }

    // A new workbook: every table a sheet, its column names as the first row. A table of more
    // rows than a sheet holds continues on sheets NAME2, NAME3, ... under the same first row.
    Ole2File newWorkbookFile(Ole2StreamWriters& writers) const {
        QList<CellSheet> sheets;
        for (const Table& table : m_tables) {
            const qsizetype perSheet = kBiff8MaxRows - 1;
            qsizetype done = 0;
            int part = 1;
            do {
                const qsizetype count = std::min(perSheet, table.rows.size() - done);
                sheets.append({part == 1 ? table.name : table.name + QString::number(part),
                               {{&table.header, 0, 1}, {&table.rows, done, count}}});
                done += perSheet;
                ++part;
            } while (done < table.rows.size());
        }
        if (sheets.isEmpty()) throw Failure(ErrCode::CommandFailed, QStringLiteral("活頁簿沒有任何表"));
        // The stream is written as the compound file takes it, never held whole.
        Ole2File container;
        container.entries.append({QStringLiteral("Workbook"), false, {}, {}});
        writers.insert(QStringLiteral("Workbook"), [this, sheets](const std::function<void(QByteArrayView)>& sink) {
            writeWorkbook(sheets, m_strings, sink);
        });
        return container;
    }

    // The template with its rows appended; every other stream of the file as it was. The
    // Workbook stream is written as the compound file takes it, never held whole.
    Ole2File templateWithRows(Ole2StreamWriters& writers) const {
        if (m_sheet >= 0)
            writers.insert(QStringLiteral("Workbook"), [this](const std::function<void(QByteArrayView)>& sink) {
                m_template->appendRows(m_sheet, m_rows, m_strings, sink);
            });
        return m_container;
    }

    QString m_path;
    std::unique_ptr<OutputFile> m_output;
    bool m_headerless = false;
    bool m_failed = false;
    bool m_closed = false;
    biff8::SstBuilder m_strings;
    // The statement run as text, and the cells of an insert's row.
    ExcelInsert m_insert;
    std::vector<CellRows::Cell> m_cells;
    // New workbook.
    std::vector<Table> m_tables;
    QHash<QString, qsizetype> m_tableIndex;  // by upper-case name
    qsizetype m_lastTable = -1;
    QString m_lastTableName;
    // Template.
    Ole2File m_container;
    std::unique_ptr<Biff8Template> m_template;
    int m_sheet = -1;
    QString m_sheetName;
    struct Placed {
        int column;
        QStringView value;
    };
    std::vector<Placed> m_placed;
    CellRows m_rows;
};

}  // namespace

std::unique_ptr<ConnectionBackend> makeExcelBackend() { return std::make_unique<ExcelBackend>(); }

bool namesExcelWorkbook(const ConnectionString& cs) {
    return cs.value({u"Provider"}).startsWith(u"Microsoft.Jet.OLEDB", Qt::CaseInsensitive) &&
           cs.value({u"Extended Properties"}).contains(u"Excel", Qt::CaseInsensitive);
}

}  // namespace vrm
