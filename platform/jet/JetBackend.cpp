#include "platform/jet/JetBackend.h"

#include "platform/base/Failure.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTime>
#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

// libmdb last: glib's macros (TRUE, MIN, ...) stay out of the Qt headers.
#include <mdbtools.h>

namespace vrm {
namespace {

// ---------------------------------------------------------------------------------------------
// The statements

Failure unsupported(const QString& sql) {
    return Failure(ErrCode::CommandFailed, QStringLiteral("Jet 資料庫只支援單一資料表的查詢: ") + sql);
}

struct Statement {
    QString table;
    QStringList columns;  // empty for "*"
    QString whereColumn;  // empty without a where clause
    QString whereText;
    bool whereParameter = false;
    QString orderColumn;  // empty without an order clause
    bool descending = false;
};

struct Token {
    enum Kind { Name, Text, Symbol } kind;
    QString text;
    bool bracketed = false;
};

// The statement's tokens; nullopt when something in it is none of ours (a parenthesis, an
// operator, an unterminated literal).
std::optional<QList<Token>> tokenize(const QString& sql) {
    QList<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c.isLetterOrNumber() || c == u'_') {
            const qsizetype begin = i;
            while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == u'_')) ++i;
            tokens.append({Token::Name, sql.mid(begin, i - begin)});
        } else if (c == u'[') {
            const qsizetype close = sql.indexOf(u']', i + 1);
            if (close < 0 || close == i + 1) return std::nullopt;
            tokens.append({Token::Name, sql.mid(i + 1, close - i - 1), true});
            i = close + 1;
        } else if (c == u'\'') {
            QString text;
            for (++i;; ++i) {
                if (i >= n) return std::nullopt;
                if (sql.at(i) == u'\'') {
                    if (i + 1 < n && sql.at(i + 1) == u'\'') {
                        text += u'\'';
                        ++i;
                    } else {
                        break;
                    }
                } else {
                    text += sql.at(i);
                }
            }
            ++i;
            tokens.append({Token::Text, text});
        } else if (c == u'*' || c == u',' || c == u'=' || c == u'?' || c == u';') {
            tokens.append({Token::Symbol, QString(c)});
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return tokens;
}

class Parser {
public:
    explicit Parser(QList<Token> tokens) : m_tokens(std::move(tokens)) {}

    std::optional<Statement> statement() {
        Statement s;
        if (!keyword("select")) return std::nullopt;
        if (!symbol(u'*')) {
            do {
                const auto column = name();
                if (!column) return std::nullopt;
                s.columns.append(*column);
            } while (symbol(u','));
        }
        if (!keyword("from")) return std::nullopt;
        const auto table = name();
        if (!table) return std::nullopt;
        s.table = *table;
        if (keyword("where")) {
            const auto column = name();
            if (!column || !symbol(u'=')) return std::nullopt;
            s.whereColumn = *column;
            if (symbol(u'?')) {
                s.whereParameter = true;
            } else if (m_at < m_tokens.size() && m_tokens[m_at].kind == Token::Text) {
                s.whereText = m_tokens[m_at++].text;
            } else {
                return std::nullopt;
            }
        }
        if (keyword("order")) {
            const auto column = keyword("by") ? name() : std::nullopt;
            if (!column) return std::nullopt;
            s.orderColumn = *column;
            if (keyword("desc")) s.descending = true;
            else keyword("asc");
        }
        symbol(u';');
        if (m_at != m_tokens.size()) return std::nullopt;
        return s;
    }

private:
    bool isKeyword(const Token& t) const {
        if (t.kind != Token::Name || t.bracketed) return false;
        for (const char* word : {"select", "from", "where", "order", "by", "asc", "desc"})
            if (t.text.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0) return true;
        return false;
    }

    bool keyword(const char* word) {
        if (m_at >= m_tokens.size()) return false;
        const Token& t = m_tokens[m_at];
        if (!isKeyword(t) || t.text.compare(QLatin1StringView(word), Qt::CaseInsensitive) != 0) return false;
        ++m_at;
        return true;
    }

    bool symbol(QChar c) {
        if (m_at >= m_tokens.size() || m_tokens[m_at].kind != Token::Symbol || m_tokens[m_at].text != c) return false;
        ++m_at;
        return true;
    }

    std::optional<QString> name() {
        if (m_at >= m_tokens.size()) return std::nullopt;
        const Token& t = m_tokens[m_at];
        if (t.kind != Token::Name || isKeyword(t)) return std::nullopt;
        ++m_at;
        return t.text;
    }

    QList<Token> m_tokens;
    qsizetype m_at = 0;
};

Statement parse(const QString& sql) {
    const auto tokens = tokenize(sql);
    if (!tokens) throw unsupported(sql);
    const auto statement = Parser(*tokens).statement();
    if (!statement) throw unsupported(sql);
    return *statement;
}

// ---------------------------------------------------------------------------------------------
// The rows


// Order of two values of one column as Jet sorts them: nulls first, numbers by value, text
// without regard to case.
int compareValues(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    const auto isNumber = [](const QVariant& v) {
        const int t = v.typeId();
        return t == QMetaType::Int || t == QMetaType::Double || t == QMetaType::Bool;
    };
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    return fieldText(a).compare(fieldText(b), Qt::CaseInsensitive);
}

// ---------------------------------------------------------------------------------------------
// The file

struct MdbClose {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct TableFree {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
using MdbPtr = std::unique_ptr<MdbHandle, MdbClose>;
using TablePtr = std::unique_ptr<MdbTableDef, TableFree>;

// A string that libmdb allocated with glib, as text.
QString takeText(char* text) {
    const QString s = QString::fromUtf8(text);
    g_free(text);
    return s;
}

// The iconv name of the code page a Jet 3 file was written in (its header names the Windows
// ANSI code page of the machine that made it); unknown pages are read as Western, as Jet does.
QByteArray jet3Charset(int codePage) {
    static constexpr int kWindowsPages[] = {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253,
                                            1254, 1255, 1256, 1257, 1258};
    if (std::find(std::begin(kWindowsPages), std::end(kWindowsPages), codePage) != std::end(kWindowsPages))
        return "CP" + QByteArray::number(codePage);
    return "CP1252";
}

// Makes libmdb hand out all text (names and values) as UTF-8. libmdb converts through the two
// iconv descriptors of the handle that mdb_open sets up: to the charset the environment
// variable MDBICONV names (UTF-8 when it is unset), for Jet 4 from UCS-2 (a character beyond
// the BMP turns into "??"), for Jet 3 from MDB_JET3_CHARSET or else the code page in the
// file's header. Ours differ only where that hurts: the text does not change with the
// environment, and Jet 4's surrogate pairs read whole.
void useUtf8(MdbHandle* mdb) {
    const QByteArray source = mdb->f->jet_version == MDB_VER_JET3 ? jet3Charset(mdb->f->code_page)
                                                                 : QByteArrayLiteral("UTF-16LE");
    const iconv_t none = reinterpret_cast<iconv_t>(-1);
    const iconv_t in = iconv_open("UTF-8", source.constData());
    const iconv_t out = iconv_open(source.constData(), "UTF-8");
    if (in == none || out == none) {
        if (in != none) iconv_close(in);
        if (out != none) iconv_close(out);
        throw Failure(ErrCode::ConnectionFailed,
                      QStringLiteral("無法轉換 Jet 資料庫的文字編碼: ") + QString::fromLatin1(source));
    }
    mdb_iconv_close(mdb);
    mdb->iconv_in = in;
    mdb->iconv_out = out;
}

// Jet keeps a moment as days since 1899-12-30; the fraction, taken without its sign, is the
// time of day. Seconds are what Jet shows; nullopt outside Jet's years 100 to 9999.
std::optional<QDateTime> jetDateTime(double value) {
    if (!std::isfinite(value) || value < -657434.0 || value >= 2958466.0) return std::nullopt;
    double whole = 0;
    const double fraction = std::fabs(std::modf(value, &whole));
    qint64 days = static_cast<qint64>(whole);
    qint64 seconds = std::llround(fraction * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        ++days;
    }
    return QDateTime(QDate(1899, 12, 30).addDays(days), QTime(0, 0).addSecs(static_cast<int>(seconds)));
}

// A single as the decimal it stands for (0.1f reads as 0.1, not 0.100000001490116).
double singleValue(float f) {
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, f);
    return QByteArray(buffer, static_cast<qsizetype>(r.ptr - buffer)).toDouble();
}

class JetBackend : public ConnectionBackend {
public:
    void open(const ConnectionString& cs, const ConnectionTimeouts&) override {
        const QString path = cs.value({u"Data Source"});
        if (path.isEmpty() || !QFileInfo(path).isFile())
            throw Failure(ErrCode::ConnectionFailed, QStringLiteral("找不到資料庫檔案: ") + path);
        if (!isJetFile(path))
            throw Failure(ErrCode::ConnectionFailed, QStringLiteral("不是 Jet 資料庫檔案: ") + path);
        m_path = path;
        m_mdb.reset(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
        if (!m_mdb) throw damaged();
        // A Jet file is whole pages; any other length is a copy cut off on its way.
        const qint64 size = QFileInfo(path).size();
        if (m_mdb->fmt->pg_size <= 0 || size % m_mdb->fmt->pg_size != 0) throw damaged();
        useUtf8(m_mdb.get());
        // The table list is read now, so that a file too damaged for it fails to open.
        readTableList();
    }

    RecordSet execute(const QString& sql) override { return run(sql, std::nullopt); }
    RecordSet execute(const QString& sql, const QString& parameter) override { return run(sql, parameter); }

private:
    struct TableRef {
        QString name;
        unsigned long page;  // the table's definition page
    };

    Failure damaged() const {
        return Failure(ErrCode::ConnectionFailed, QStringLiteral("無法讀取 Jet 資料庫檔案, 檔案可能已損壞: ") + m_path);
    }
    Failure damaged(const QString& table) const {
        return Failure(ErrCode::CommandFailed,
                       QStringLiteral("無法讀取 Jet 資料表 ") + table + QStringLiteral(", 檔案可能已損壞: ") + m_path);
    }

    RecordSet run(const QString& sql, const std::optional<QString>& parameter) {
        if (!m_mdb) throw Failure(ErrCode::ConnectionFailed, QStringLiteral("連線尚未開啟。"));
        Statement s = parse(sql);
        if (s.whereParameter != parameter.has_value())
            throw Failure(ErrCode::CommandFailed, parameter ? QStringLiteral("查詢沒有可代入參數的位置: ") + sql
                                                            : QStringLiteral("查詢缺少參數值: ") + sql);
        if (parameter) s.whereText = *parameter;
        return RecordSet(rowsOf(s));
    }

    // The catalogue entry of a table, for libmdb to read the table by.
    MdbCatalogEntry entryFor(const TableRef& ref) const {
        MdbCatalogEntry entry{};
        entry.mdb = m_mdb.get();
        entry.object_type = MDB_TABLE;
        entry.table_pg = ref.page;
        const QByteArray name = ref.name.toUtf8().left(MDB_MAX_OBJ_NAME);
        std::copy(name.begin(), name.end(), entry.object_name);
        return entry;
    }

    // The user and system tables, from the system table MSysObjects. libmdb's own catalogue
    // reader is not used: it also parses every object's property blob, and on a damaged file
    // that parsing can run on without end; the table list needs none of it.
    void readTableList() {
        // MSysObjects is defined on page 2 of every Jet file.
        MdbCatalogEntry entry = entryFor({QStringLiteral("MSysObjects"), 2});
        TablePtr table = readTable(&entry);
        if (!table) throw damaged();
        const int columnCount = columnsOf(table.get());
        int id = -1, name = -1, type = -1;
        for (int i = 0; i < columnCount; ++i) {
            const QByteArray n(column(table.get(), i)->name);
            if (n == "Id") id = i;
            else if (n == "Name") name = i;
            else if (n == "Type") type = i;
        }
        if (id < 0 || name < 0 || type < 0) throw damaged();
        std::vector<bool> wanted(static_cast<size_t>(columnCount), false);
        wanted[id] = wanted[name] = wanted[type] = true;
        m_tables.clear();
        try {
            forEachRow(table.get(), wanted, QStringLiteral("MSysObjects"), [&](QVariantList& row) {
                if ((row[type].toInt() & 0x7f) == MDB_TABLE && !row[name].toString().isEmpty())
                    m_tables.push_back({row[name].toString(), static_cast<unsigned long>(row[id].toInt() & 0x00ffffff)});
            });
        } catch (const Failure&) {
            throw damaged();
        }
        if (m_tables.empty()) throw damaged();
    }

    const TableRef& tableRef(const QString& name) const {
        for (const TableRef& t : m_tables)
            if (t.name.compare(name, Qt::CaseInsensitive) == 0) return t;
        throw Failure(ErrCode::CommandFailed, QStringLiteral("Jet 資料庫中找不到資料表: ") + name);
    }

    // The table's definition and columns; null when they cannot be read. libmdb takes an empty
    // usage map (the list of the table's pages) without complaint and then reads through a
    // null pointer when it looks for the first page, so that is checked here.
    static TablePtr readTable(MdbCatalogEntry* entry) {
        TablePtr table(mdb_read_table(entry));
        if (!table || !table->usage_map || table->map_sz < 1) return nullptr;
        if (!mdb_read_columns(table.get()) || !table->columns) return nullptr;
        return table;
    }

    static int columnsOf(MdbTableDef* table) {
        return static_cast<int>(std::min<guint>(table->num_cols, table->columns->len));
    }
    static MdbColumn* column(MdbTableDef* table, int index) {
        return static_cast<MdbColumn*>(g_ptr_array_index(table->columns, static_cast<guint>(index)));
    }

    std::unique_ptr<RowCursor> rowsOf(const Statement& s) {
        const TableRef& ref = tableRef(s.table);
        MdbCatalogEntry entry = entryFor(ref);
        TablePtr table = readTable(&entry);
        if (!table) throw damaged(ref.name);
        const int columnCount = columnsOf(table.get());

        QStringList names;
        for (int i = 0; i < columnCount; ++i) names.append(QString::fromUtf8(column(table.get(), i)->name));
        const auto indexOf = [&](const QString& name) {
            for (int i = 0; i < columnCount; ++i)
                if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
            throw Failure(ErrCode::CommandFailed,
                          QStringLiteral("資料表 ") + ref.name + QStringLiteral(" 中找不到欄位: ") + name);
        };

        std::vector<int> selected;
        if (s.columns.isEmpty()) {
            for (int i = 0; i < columnCount; ++i) selected.push_back(i);
        } else {
            for (const QString& c : s.columns) selected.push_back(indexOf(c));
        }
        const int where = s.whereColumn.isEmpty() ? -1 : indexOf(s.whereColumn);
        const int order = s.orderColumn.isEmpty() ? -1 : indexOf(s.orderColumn);
        std::vector<bool> wanted(static_cast<size_t>(columnCount), false);
        for (int i : selected) wanted[static_cast<size_t>(i)] = true;
        if (where >= 0) wanted[static_cast<size_t>(where)] = true;
        if (order >= 0) wanted[static_cast<size_t>(order)] = true;

        std::vector<QVariantList> rows;
        forEachRow(table.get(), wanted, ref.name, [&](QVariantList& row) {
            // Jet compares text without regard to letter case.
            if (where >= 0 && (row[where].isNull() ||
                               fieldText(row[where]).compare(s.whereText, Qt::CaseInsensitive) != 0))
                return;
            QVariantList projected;
            projected.reserve(static_cast<qsizetype>(selected.size()));
            for (int i : selected) projected.append(row[i]);
            if (order >= 0) projected.append(row[order]);  // the sort key, dropped after sorting
            rows.push_back(std::move(projected));
        });

        if (order >= 0) {
            std::stable_sort(rows.begin(), rows.end(), [&](const QVariantList& a, const QVariantList& b) {
                const int c = compareValues(a.last(), b.last());
                return s.descending ? c > 0 : c < 0;
            });
            for (QVariantList& row : rows) row.removeLast();
        }
        QStringList selectedNames;
        for (int i : selected) selectedNames.append(names[i]);
        return std::make_unique<MemoryCursor>(std::move(selectedNames), std::move(rows));
    }

    // Hands each row of the table to visit: the values of the wanted columns, the others null.
    template <class Visit>
    void forEachRow(MdbTableDef* table, const std::vector<bool>& wanted, const QString& tableName, Visit&& visit) {
        MdbHandle* mdb = m_mdb.get();
        const int columnCount = columnsOf(table);
        std::vector<MdbField> fields(table->num_cols);
        std::vector<int> fieldOf(static_cast<size_t>(columnCount));
        mdb_rewind_table(table);
        while (mdb_fetch_row(table)) {
            // libmdb tells a null from an empty text only in the cracked row, so the row it
            // has just read (the one before its cursor, on the page in its page buffer) is
            // cracked once more here.
            int start = 0;
            size_t size = 0;
            if (table->cur_row == 0 || mdb_find_row(mdb, static_cast<int>(table->cur_row - 1), &start, &size) != 0)
                throw damaged(tableName);
            if (mdb_crack_row(table, start & 0x1fff, size, fields.data()) < 0) throw damaged(tableName);
            // (It fills a field for every column of the table, whatever the row holds.)
            std::fill(fieldOf.begin(), fieldOf.end(), -1);
            for (size_t f = 0; f < fields.size(); ++f)
                if (fields[f].colnum >= 0 && fields[f].colnum < columnCount) fieldOf[fields[f].colnum] = static_cast<int>(f);

            QVariantList row(columnCount);
            for (int i = 0; i < columnCount; ++i) {
                if (!wanted[static_cast<size_t>(i)]) continue;
                if (fieldOf[i] < 0) throw damaged(tableName);
                row[i] = valueOf(column(table, i), fields[fieldOf[i]], tableName);
            }
            visit(row);
        }
        // libmdb ends a table quietly where a page cannot be read; a page of the table's
        // usage map still ahead of the cursor means the rows stopped short.
        if (table->usage_map && mdb_map_find_next(mdb, table->usage_map, static_cast<unsigned>(table->map_sz),
                                                  table->cur_phys_pg) > 0)
            throw damaged(tableName);
    }

    QVariant valueOf(MdbColumn* col, const MdbField& field, const QString& table) const {
        MdbHandle* mdb = m_mdb.get();
        // A yes/no column has no bytes: its null bit is its value.
        if (col->col_type == MDB_BOOL) return QVariant(!field.is_null);
        if (field.is_null) return QVariant();
        if (field.start < 0 || field.siz < 0 || field.start + field.siz > mdb->fmt->pg_size ||
            field.start + field.siz > static_cast<int>(sizeof mdb->pg_buf))
            throw damaged(table);
        const unsigned char* at = mdb->pg_buf + field.start;
        const auto need = [&](int bytes) {
            if (field.siz < bytes) throw damaged(table);
        };
        switch (col->col_type) {
        case MDB_BYTE: need(1); return int(at[0]);
        case MDB_INT: need(2); return int(qFromLittleEndian<qint16>(at));
        case MDB_LONGINT:
        case MDB_COMPLEX: need(4); return int(qFromLittleEndian<qint32>(at));
        case MDB_MONEY: need(8); return double(qFromLittleEndian<qint64>(at)) / 10000.0;
        case MDB_FLOAT: need(4); return singleValue(qFromLittleEndian<float>(at));
        case MDB_DOUBLE: need(8); return qFromLittleEndian<double>(at);
        case MDB_DATETIME: {
            need(8);
            const auto moment = jetDateTime(qFromLittleEndian<double>(at));
            if (!moment) throw damaged(table);
            return *moment;
        }
        case MDB_NUMERIC: {
            need(17);  // sign and a 128-bit magnitude
            bool ok = false;
            const double value = takeText(mdb_numeric_to_string(mdb, field.start, col->col_scale, col->col_prec)).toDouble(&ok);
            if (!ok) throw damaged(table);
            return value;
        }
        case MDB_TEXT: return takeText(mdb_col_to_string(mdb, mdb->pg_buf, field.start, MDB_TEXT, field.siz));
        case MDB_MEMO: {
            need(MDB_MEMO_OVERHEAD);
            // libmdb cuts a memo's text at its bind size; give it room for the whole text
            // (UTF-8 takes at most three bytes for each stored byte).
            const quint32 head = qFromLittleEndian<quint32>(at);
            const quint32 stored = head & 0x3fffffffu;
            const size_t room = 3 * size_t(std::min<quint32>(stored, 0x00ffffffu)) + 16;
            mdb_set_bind_size(mdb, std::max<size_t>(room, MDB_BIND_SIZE));
            const QString text = takeText(mdb_col_to_string(mdb, mdb->pg_buf, field.start, MDB_MEMO, field.siz));
            mdb_set_bind_size(mdb, MDB_BIND_SIZE);
            // A memo kept on pages of its own reads as "" when those pages cannot be read.
            const bool inRow = head & 0x80000000u;
            if (!inRow && stored > 0 && text.isEmpty()) throw damaged(table);
            return text;
        }
        case MDB_REPID: need(16); return takeText(mdb_uuid_to_string(mdb->pg_buf, field.start));
        case MDB_BINARY: return QByteArray(reinterpret_cast<const char*>(at), field.siz);
        default: return QVariant();  // OLE objects and types of later formats
        }
    }

    QString m_path;
    MdbPtr m_mdb;
    std::vector<TableRef> m_tables;
};

}  // namespace

bool isJetFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(19);
    return head.startsWith(QByteArray("\x00\x01\x00\x00", 4)) &&
           (head.mid(4) == "Standard Jet DB" || head.mid(4) == "Standard ACE DB");
}

std::unique_ptr<ConnectionBackend> makeJetBackend() { return std::make_unique<JetBackend>(); }

}  // namespace vrm
