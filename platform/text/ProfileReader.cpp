#include "platform/text/ProfileReader.h"

#include "platform/base/RegularFile.h"
#include "platform/text/LegacyText.h"

#include <QStringDecoder>
#include <QStringView>

namespace vrm {
namespace {

// A byte order mark tells UTF-8 or UTF-16 (what Windows' editors save as "Unicode", which the
// Windows profile reader reads too); without one, the bytes are UTF-8 when they are valid UTF-8,
// else Big5. No Big5 text begins with FF FE or FE FF: FF is in no Big5 character.
QString decodeIniBytes(const QByteArray& bytes) {
    const auto utf16 = [&](QStringDecoder::Encoding order) {
        QStringDecoder decoder(order);
        return QString(decoder(bytes.mid(2)));
    };
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) return utf16(QStringDecoder::Utf16LE);
    if (bytes.startsWith("\xFE\xFF")) return utf16(QStringDecoder::Utf16BE);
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
    // Only a regular file is read: a FIFO put in its place would hold the start for good.
    const std::optional<QByteArray> bytes = readRegularFile(path);
    if (!bytes) return {};
    const QString text = decodeIniBytes(*bytes);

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
