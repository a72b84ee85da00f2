/*
 * Parses ADO-style connection text into key and value pairs once, at construction, keeping both
 * the unquoted value and where the value's text stood in the original string. Lookups then scan
 * the pairs in order, comparing keys without regard to case. withValuesReplaced uses the stored
 * positions to splice new text into a copy of the original, while without rebuilds a fresh string
 * from the remaining pairs. quoted follows the parser's quoting rules, so that a value it writes
 * is read back whole.
 */
#include "platform/engine/ConnectionString.h"

namespace vrm {

ConnectionString::ConnectionString(const QString& text) : m_text(text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype keyBegin = i;
        while (i < n && text[i] != u'=' && text[i] != u';') ++i;
        const QString key = text.mid(keyBegin, i - keyBegin).trimmed();
        // A piece with no '=' before the next ';' or the end, such as "Persist;", is skipped
        // without making a pair.
        if (i >= n || text[i] == u';') {  // a key without a value
            ++i;
            continue;
        }
        ++i;  // '='
        while (i < n && text[i] == u' ') ++i;
        Pair pair;
        pair.key = key;
        // valueBegin is taken after the leading spaces, so a replacement keeps the '=' and those
        // spaces in place.
        pair.valueBegin = i;
        if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
            const QChar quote = text[i++];
            QString value;
            while (i < n) {
                if (text[i] == quote) {
                    // Inside quotes a doubled quote stands for one: 'it''s' gives it's.
                    if (i + 1 < n && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            pair.value = value;
            // The length ends at the closing quote; any text between it and the next ';' is
            // skipped and is not part of the value.
            pair.valueLength = i - pair.valueBegin;
            while (i < n && text[i] != u';') ++i;
        } else {
            while (i < n && text[i] != u';') ++i;
            // Unquoted values lose the blanks at their ends but keep inner ones; valueLength still
            // spans the trailing blanks, so a replacement overwrites them too.
            pair.value = text.mid(pair.valueBegin, i - pair.valueBegin).trimmed();
            pair.valueLength = i - pair.valueBegin;
        }
        ++i;  // ';'
        // A pair with an empty key, as in "=x;", is parsed but not kept.
        if (!key.isEmpty()) m_pairs.append(pair);
    }
}

bool ConnectionString::isOneOf(const QString& key, std::initializer_list<QStringView> keys) {
    for (QStringView k : keys)
        if (key.compare(k, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString ConnectionString::value(std::initializer_list<QStringView> keys) const {
    for (const Pair& p : m_pairs)
        if (isOneOf(p.key, keys)) return p.value;
    return {};
}

bool ConnectionString::has(QStringView key) const {
    for (const Pair& p : m_pairs)
        if (p.key.compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString ConnectionString::withValuesReplaced(std::initializer_list<QStringView> keys, const QString& replacement) const {
    QString out = m_text;
    // From the last pair backwards, so earlier positions stay valid.
    for (auto it = m_pairs.crbegin(); it != m_pairs.crend(); ++it)
        if (isOneOf(it->key, keys)) out.replace(it->valueBegin, it->valueLength, replacement);
    return out;
}

QString ConnectionString::quoted(const QString& value) {
    const bool hasDouble = value.contains(u'"');
    const bool hasSingle = value.contains(u'\'');
    const bool needsQuotes = hasDouble || hasSingle || value.contains(u';') ||
                             (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!needsQuotes) return value;
    // Single quotes are used only when the value has double quotes and no single ones, so nothing
    // needs doubling; otherwise double quotes surround it and inner ones are doubled: a"b'c
    // becomes "a""b'c".
    const QChar quote = hasDouble && !hasSingle ? u'\'' : u'"';
    QString inner = value;
    inner.replace(quote, QString(2, quote));
    return quote + inner + quote;
}

QString ConnectionString::without(std::initializer_list<QStringView> keys) const {
    QString out;
    for (const Pair& p : m_pairs) {
        if (isOneOf(p.key, keys)) continue;
        // Values are written here between braces rather than quotes when they hold ';' or start
        // with '{'.
        const bool needsBraces = p.value.contains(u';') || p.value.startsWith(u'{');
        out += p.key + u'=' + (needsBraces ? u'{' + p.value + u'}' : p.value) + u';';
    }
    return out;
}

}  // namespace vrm
