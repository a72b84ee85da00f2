#include "platform/xls/ExcelStatements.h"

#include "platform/base/Failure.h"

namespace vrm {
namespace {

// A cursor over the statement text.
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
        if (m_text.mid(m_pos, word.size()).compare(word, Qt::CaseInsensitive) != 0) return false;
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
    QString bracketed() {
        expectSymbol(u'[');
        const qsizetype close = m_text.indexOf(u']', m_pos);
        if (close < 0) fail(QStringLiteral("\"]\" expected"));
        const QString name = m_text.mid(m_pos, close - m_pos);
        m_pos = close + 1;
        if (name.isEmpty()) fail(QStringLiteral("an empty name"));
        return name;
    }
    // 'text' with '' for an apostrophe, or NULL.
    QString literal() {
        blanks();
        if (keyword(u"NULL")) return QString();
        expectSymbol(u'\'');
        QString value;
        for (;;) {
            const qsizetype quote = m_text.indexOf(u'\'', m_pos);
            if (quote < 0) fail(QStringLiteral("a text without its closing apostrophe"));
            value += QStringView(m_text).mid(m_pos, quote - m_pos);
            m_pos = quote + 1;
            if (m_pos < m_text.size() && m_text.at(m_pos) == u'\'') {
                value += u'\'';
                ++m_pos;
                continue;
            }
            return value;
        }
    }
    [[noreturn]] void fail(const QString& what) const {
        throw Failure(ErrCode::CommandFailed,
                      QStringLiteral("Excel 活頁簿驅動程式不認得這個指令 (%1, 位置 %2): %3").arg(what).arg(m_pos).arg(m_text.left(200)));
    }

private:
    const QString& m_text;
    qsizetype m_pos = 0;
};

// "[NAME]" or "[NAME$]".
void tableName(Reader& r, ExcelStatement& s) {
    QString name = r.bracketed();
    if (name.endsWith(u'$')) {
        name.chop(1);
        s.sheet = true;
    }
    if (name.isEmpty()) r.fail(QStringLiteral("an empty table name"));
    s.table = name;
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

}  // namespace

ExcelStatement parseExcelStatement(const QString& sql) {
    Reader r(sql);
    ExcelStatement s;
    if (r.keyword(u"Create")) {
        s.kind = ExcelStatement::Kind::CreateTable;
        r.expectKeyword(u"Table");
        tableName(r, s);
        if (s.sheet) r.fail(QStringLiteral("a new table cannot be a sheet"));
        list(r, [&] {
            s.columns << r.bracketed();
            r.expectKeyword(u"varchar");
        });
    } else if (r.keyword(u"insert")) {
        r.expectKeyword(u"into");
        tableName(r, s);
        r.blanks();
        if (!r.keyword(u"values")) {
            list(r, [&] { s.columns << r.bracketed(); });
            r.expectKeyword(u"values");
        }
        list(r, [&] { s.values << r.literal(); });
        if (!s.columns.isEmpty() && s.columns.size() != s.values.size())
            r.fail(QStringLiteral("%1 columns but %2 values").arg(s.columns.size()).arg(s.values.size()));
    } else {
        r.fail(QStringLiteral("Create Table or insert expected"));
    }
    if (!r.atEnd()) r.fail(QStringLiteral("more text after the statement"));
    return s;
}

}  // namespace vrm
