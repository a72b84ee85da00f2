#include "platform/xls/ExcelStatements.h"

#include "platform/base/Failure.h"

namespace vrm {
namespace {

// A cursor over the statement text. Names and texts come back as views into it: an export
// runs 100,000 inserts of 35 values, which must cost no copy each.
class Reader {
public:
    explicit Reader(const QString& text) : m_text(text) {}

    void blanks() {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace()) ++m_pos;
    }
    bool atEnd() {
        blanks();
        return m_pos >= m_text.size();
    }
    // Takes the keyword (any case) when it comes next, followed by a blank or a bracket.
    bool keyword(QStringView word) {
        blanks();
        if (QStringView(m_text).mid(m_pos, word.size()).compare(word, Qt::CaseInsensitive) != 0) return false;
        const qsizetype after = m_pos + word.size();
        if (after < m_text.size() && (m_text.at(after).isLetterOrNumber() || m_text.at(after) == u'_')) return false;
        m_pos = after;
        return true;
    }
    void expectKeyword(QStringView word) {
        if (!keyword(word)) fail(QStringLiteral("\"%1\" expected").arg(word));
    }
    bool symbol(QChar c) {
        blanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    void expectSymbol(QChar c) {
        if (!symbol(c)) fail(QStringLiteral("\"%1\" expected").arg(c));
    }
    // A name in brackets.
    QStringView bracketed() {
        expectSymbol(u'[');
        const qsizetype close = find(u']');
        if (close < 0) fail(QStringLiteral("\"]\" expected"));
        const QStringView name = QStringView(m_text).mid(m_pos, close - m_pos);
        m_pos = close + 1;
        if (name.isEmpty()) fail(QStringLiteral("an empty name"));
        return name;
    }
    // 'text' with '' for an apostrophe, or NULL (an empty view). A text holding '' is copied
    // into `copies` with each '' made one '.
    QStringView literal(QList<QString>& copies) {
        blanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) != u'\'' && keyword(u"NULL")) return {};
        expectSymbol(u'\'');
        const qsizetype start = m_pos;
        qsizetype quote = closingQuote();
        if (quote + 1 >= m_text.size() || m_text.at(quote + 1) != u'\'') {
            m_pos = quote + 1;
            return QStringView(m_text).mid(start, quote - start);
        }
        QString value;
        for (;;) {
            value += QStringView(m_text).mid(m_pos, quote - m_pos);
            m_pos = quote + 1;
            if (m_pos < m_text.size() && m_text.at(m_pos) == u'\'') {
                value += u'\'';
                ++m_pos;
                quote = closingQuote();
                continue;
            }
            copies.append(std::move(value));
            return copies.constLast();
        }
    }
    [[noreturn]] void fail(const QString& what) const {
        throw Failure(ErrCode::CommandFailed,
                      QStringLiteral("Excel 活頁簿驅動程式不認得這個指令 (%1, 位置 %2): %3").arg(what).arg(m_pos).arg(m_text.left(200)));
    }

private:
    qsizetype closingQuote() {
        const qsizetype quote = find(u'\'');
        if (quote < 0) fail(QStringLiteral("a text without its closing apostrophe"));
        return quote;
    }
    // The next c from the cursor on, -1 when there is none. A plain loop: the texts and names
    // of a statement are a few characters each, shorter than a library search pays off for.
    qsizetype find(char16_t c) const {
        const QChar* const begin = m_text.constData();
        const QChar* const end = begin + m_text.size();
        for (const QChar* p = begin + m_pos; p != end; ++p)
            if (*p == c) return p - begin;
        return -1;
    }

    const QString& m_text;
    qsizetype m_pos = 0;
};

// "[NAME]" or "[NAME$]".
QStringView tableName(Reader& r, bool* sheet) {
    QStringView name = r.bracketed();
    *sheet = name.endsWith(u'$');
    if (*sheet) name.chop(1);
    if (name.isEmpty()) r.fail(QStringLiteral("an empty table name"));
    return name;
}

// "(" item "," item ... ")".
template <class Item>
void list(Reader& r, Item&& item) {
    r.expectSymbol(u'(');
    do {
        item();
    } while (r.symbol(u','));
    r.expectSymbol(u')');
}

// An insert after its keyword, up to and with "values".
void readInsertHead(Reader& r, ExcelInsert& insert) {
    insert.columns.clear();
    insert.values.clear();
    insert.unescaped.clear();
    r.expectKeyword(u"into");
    insert.table = tableName(r, &insert.sheet);
    r.blanks();
    if (!r.keyword(u"values")) {
        list(r, [&] { insert.columns.push_back(r.bracketed()); });
        r.expectKeyword(u"values");
    }
}

// The rest of an insert, after its keyword.
void readInsert(Reader& r, ExcelInsert& insert) {
    readInsertHead(r, insert);
    list(r, [&] { insert.values.push_back(r.literal(insert.unescaped)); });
    if (!insert.columns.empty() && insert.columns.size() != insert.values.size())
        r.fail(QStringLiteral("%1 columns but %2 values").arg(insert.columns.size()).arg(insert.values.size()));
    if (!r.atEnd()) r.fail(QStringLiteral("more text after the statement"));
}

QStringList strings(const std::vector<QStringView>& views) {
    QStringList list;
    list.reserve(qsizetype(views.size()));
    for (const QStringView v : views) list.append(v.toString());
    return list;
}

}  // namespace

bool readExcelInsert(const QString& sql, ExcelInsert& insert) {
    Reader r(sql);
    if (!r.keyword(u"insert")) return false;
    readInsert(r, insert);
    return true;
}

bool readExcelInsertHead(const QString& head, ExcelInsert& insert) {
    Reader r(head);
    try {
        if (!r.keyword(u"insert")) return false;
        readInsertHead(r, insert);
        return r.atEnd();
    } catch (const Failure&) {
        return false;
    }
}

ExcelStatement parseExcelStatement(const QString& sql) {
    Reader r(sql);
    ExcelStatement s;
    if (r.keyword(u"Create")) {
        s.kind = ExcelStatement::Kind::CreateTable;
        r.expectKeyword(u"Table");
        s.table = tableName(r, &s.sheet).toString();
        if (s.sheet) r.fail(QStringLiteral("a new table cannot be a sheet"));
        list(r, [&] {
            s.columns << r.bracketed().toString();
            r.expectKeyword(u"varchar");
        });
        if (!r.atEnd()) r.fail(QStringLiteral("more text after the statement"));
    } else if (r.keyword(u"insert")) {
        ExcelInsert insert;
        readInsert(r, insert);
        s.table = insert.table.toString();
        s.sheet = insert.sheet;
        s.columns = strings(insert.columns);
        s.values = strings(insert.values);
    } else {
        r.fail(QStringLiteral("Create Table or insert expected"));
    }
    return s;
}

}  // namespace vrm
