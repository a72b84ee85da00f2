/*
 * Escapes a text in one pass, reserving the input's length, since most characters copy through
 * unchanged.
 */
#include "platform/base/EscapedText.h"

namespace vrm {

QString escapeControlCharacters(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n') out += QLatin1StringView("\\n");
        else if (u == u'\r') out += QLatin1StringView("\\r");
        else if (u == u'\t') out += QLatin1StringView("\\t");
        else if (u < 0x20 || (u >= 0x7f && u <= 0x9f)) out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else if (u == 0x2028 || u == 0x2029) out += QStringLiteral("\\u{%1}").arg(int(u), 0, 16);
        else out += c;
    }
    return out;
}

}  // namespace vrm
