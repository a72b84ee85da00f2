#include "platform/text/ProfileReader.h"

#include "platform/text/LegacyText.h"

#include <QFile>
#include <QStringView>

namespace vrm {
namespace {

QString decodeIniBytes(QByteArray bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (isValidUtf8(bytes)) return QString::fromUtf8(bytes);
    return fromCp950(bytes);
}

QStringView trimBlanks(QStringView s) {
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.sliced(b, e - b);
}

}  // namespace

QString readProfileString(const QString& path, const QString& section, const QString& key, int bufferChars) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
    const QString text = decodeIniBytes(file.readAll());

    bool sectionSeen = false;
    bool inSection = false;
    for (QStringView rawLine : QStringView(text).tokenize(u'\n')) {
        QStringView line = trimBlanks(rawLine.endsWith(u'\r') ? rawLine.chopped(1) : rawLine);
        if (line.startsWith(u'[')) {
            if (sectionSeen) break;  // only the first section of that name is read
            const qsizetype close = line.indexOf(u']');
            const QStringView name = trimBlanks(line.mid(1, close < 0 ? -1 : close - 1));
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            sectionSeen = inSection;
            continue;
        }
        if (!inSection) continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        if (trimBlanks(line.first(eq)).compare(key, Qt::CaseInsensitive) != 0) continue;

        QStringView value = trimBlanks(line.sliced(eq + 1));
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.sliced(1, value.size() - 2);
        const qsizetype nul = value.indexOf(QChar(u'\0'));
        if (nul >= 0) value = value.first(nul);
        return value.left(std::max(0, bufferChars - 1)).toString();
    }
    return {};
}

}  // namespace vrm
