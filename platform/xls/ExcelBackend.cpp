#include "platform/xls/ExcelBackend.h"

#include "platform/xls/Biff8Workbook.h"
#include "platform/xls/ExcelStatements.h"
#include "platform/xls/Ole2File.h"
#include "platform/base/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

namespace vrm {
namespace {

// A template larger than this is not a report template.
constexpr qint64 kMaxTemplateBytes = 256ll * 1024 * 1024;

Failure openFailure(const QString& path, const QString& why) {
    return Failure(ErrCode::ConnectionFailed, QStringLiteral("無法開啟活頁簿 %1: %2").arg(path, why));
}

// The column index of a sheet column name "F1", "F2", ... (F1 is column A); -1 for others.
int sheetColumn(const QString& name) {
    if (name.size() < 2 || name.at(0).toUpper() != u'F') return -1;
    bool ok = false;
    const int n = name.mid(1).toInt(&ok);
    return ok && n >= 1 && n <= 256 ? n - 1 : -1;
}

class ExcelBackend : public ConnectionBackend {
public:
    void open(const ConnectionString& cs, int, int) override {
        m_path = cs.value({u"Data Source"});
        if (m_path.isEmpty()) throw openFailure(m_path, QStringLiteral("沒有指定檔名"));
        m_headerless = cs.value({u"Extended Properties"}).remove(u' ').contains(u"HDR=NO", Qt::CaseInsensitive);
        const QFileInfo info(m_path);
        if (!info.absoluteDir().exists() || !QFileInfo(info.absolutePath()).isWritable())
            throw openFailure(m_path, QStringLiteral("無法寫入這個資料夾"));
        if (info.exists() && !info.isWritable()) throw openFailure(m_path, QStringLiteral("檔案無法寫入"));
        if (m_headerless) readTemplate(info);
    }

    RecordSet execute(const QString& sql) override {
        try {
            run(parseExcelStatement(sql));
        } catch (...) {
            m_failed = true;
            throw;
        }
        return RecordSet();
    }

    RecordSet execute(const QString&, const QString&) override {
        m_failed = true;
        throw Failure(ErrCode::CommandFailed, QStringLiteral("Excel 活頁簿驅動程式不接受參數"));
    }

    void close() override {
        if (m_failed || m_closed) return;
        m_closed = true;
        const QByteArray bytes = m_headerless ? templateBytes() : newWorkbookBytes();
        QSaveFile file(m_path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw Failure(ErrCode::PathFileAccess, QStringLiteral("無法寫入 %1: %2").arg(m_path, file.errorString()));
    }

private:
    struct Table {
        QString name;
        QStringList columns;
        QList<QStringList> rows;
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
        } catch (const Failure& f) {
            throw openFailure(m_path, f.description());
        }
    }

    void run(const ExcelStatement& s) {
        if (s.kind == ExcelStatement::Kind::CreateTable) {
            if (m_headerless) throw Failure(ErrCode::CommandFailed, QStringLiteral("HDR=NO 的活頁簿不能建立新表"));
            if (m_tables.contains(s.table.toUpper()))
                throw Failure(ErrCode::CommandFailed, QStringLiteral("表 %1 已經存在").arg(s.table));
            m_tables.insert(s.table.toUpper(), m_order.size());
            m_order.append({s.table, s.columns, {}});
            return;
        }
        if (m_headerless) {
            if (!s.sheet) throw Failure(ErrCode::CommandFailed, QStringLiteral("HDR=NO 的活頁簿要寫入 [%1$]").arg(s.table));
            const int sheet = m_template->sheetIndex(s.table);
            if (sheet < 0) throw Failure(ErrCode::CommandFailed, QStringLiteral("活頁簿沒有工作表 %1").arg(s.table));
            if (m_sheet >= 0 && m_sheet != sheet)
                throw Failure(ErrCode::CommandFailed, QStringLiteral("一次只能寫入一張工作表"));
            m_sheet = sheet;
            m_rows.append(placedBySheetColumn(s));
            return;
        }
        const auto found = m_tables.constFind(s.table.toUpper());
        if (found == m_tables.cend() || s.sheet)
            throw Failure(ErrCode::CommandFailed, QStringLiteral("沒有表 %1").arg(s.table));
        Table& table = m_order[*found];
        if (!s.columns.isEmpty()) throw Failure(ErrCode::CommandFailed, QStringLiteral("請依表的欄位順序寫入值"));
        if (s.values.size() != table.columns.size())
            throw Failure(ErrCode::CommandFailed,
                          QStringLiteral("表 %1 有 %2 欄, 卻寫入 %3 個值").arg(s.table).arg(table.columns.size()).arg(s.values.size()));
        table.rows.append(s.values);
    }

    // The values of an insert into a sheet, each at the column its name F1, F2, ... says.
    static QStringList placedBySheetColumn(const ExcelStatement& s) {
        QStringList cells;
        for (qsizetype i = 0; i < s.values.size(); ++i) {
            const int column = s.columns.isEmpty() ? int(i) : sheetColumn(s.columns.at(i));
            if (column < 0) throw Failure(ErrCode::CommandFailed, QStringLiteral("沒有欄位 %1").arg(s.columns.at(i)));
            if (cells.size() <= column) cells.resize(column + 1);
            cells[column] = s.values.at(i);
        }
        return cells;
    }

    // A new workbook: every table a sheet, its column names as the first row. A table of more
    // rows than a sheet holds continues on sheets NAME2, NAME3, ... under the same first row.
    QByteArray newWorkbookBytes() const {
        QList<SheetRows> sheets;
        for (const Table& table : m_order) {
            const qsizetype perSheet = kBiff8MaxRows - 1;
            qsizetype done = 0;
            int part = 1;
            do {
                SheetRows sheet;
                sheet.name = part == 1 ? table.name : table.name + QString::number(part);
                sheet.rows.reserve(qMin<qsizetype>(perSheet, table.rows.size() - done) + 1);
                sheet.rows.append(table.columns);
                for (qsizetype r = done; r < table.rows.size() && r < done + perSheet; ++r) sheet.rows.append(table.rows.at(r));
                done += perSheet;
                ++part;
                sheets.append(std::move(sheet));
            } while (done < table.rows.size());
        }
        if (sheets.isEmpty()) throw Failure(ErrCode::CommandFailed, QStringLiteral("活頁簿沒有任何表"));
        Ole2File container;
        container.entries.append({QStringLiteral("Workbook"), false, writeWorkbook(sheets), {}});
        return writeOle2(container);
    }

    // The template with its rows appended; every other stream of the file as it was.
    QByteArray templateBytes() {
        if (m_sheet < 0) return writeOle2(m_container);
        m_container.stream(QStringLiteral("Workbook"))->data = m_template->appendRows(m_sheet, m_rows, 0);
        return writeOle2(m_container);
    }

    QString m_path;
    bool m_headerless = false;
    bool m_failed = false;
    bool m_closed = false;
    // New workbook.
    QList<Table> m_order;
    QHash<QString, qsizetype> m_tables;
    // Template.
    Ole2File m_container;
    std::unique_ptr<Biff8Template> m_template;
    int m_sheet = -1;
    QList<QStringList> m_rows;
};

}  // namespace

std::unique_ptr<ConnectionBackend> makeExcelBackend() { return std::make_unique<ExcelBackend>(); }

bool namesExcelWorkbook(const ConnectionString& cs) {
    return cs.value({u"Provider"}).startsWith(u"Microsoft.Jet.OLEDB", Qt::CaseInsensitive) &&
           cs.value({u"Extended Properties"}).contains(u"Excel", Qt::CaseInsensitive);
}

}  // namespace vrm
