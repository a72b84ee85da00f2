/*
 * Converts text between Qt strings and code page 950 bytes through iconv, and checks whether bytes
 * are well-formed UTF-8. Both conversion directions share one helper, which replaces whatever
 * cannot convert rather than failing. It drains output through a fixed 4096-byte buffer and skips
 * one input unit after each error.
 */
#include "platform/text/LegacyText.h"

#include <QList>
#include <QStringDecoder>

#include <cerrno>
#include <iconv.h>

namespace vrm {
namespace {

// One iconv conversion; an unconvertible input unit is replaced and skipped.
QByteArray convert(const char* to, const char* from, const QByteArray& in, const QByteArray& replacement,
                   int inputUnit) {
    iconv_t cd = iconv_open(to, from);
    // An encoding name iconv does not know yields an empty array, not an exception.
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    QByteArray out;
    out.reserve(in.size() * 2 + 8);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = static_cast<size_t>(in.size());
    char buffer[4096];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        // iconv advances src and dst itself, so the append below keeps everything written before
        // it stopped, even on error.
        const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<qsizetype>(dst - buffer));
        if (rc != static_cast<size_t>(-1)) continue;
        // E2BIG only means the buffer filled; the next round empties it and resumes at src.
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: replace one unit and go on.
        out.append(replacement);
        // Capping at srcLeft stops a truncated last unit from stepping past the input.
        const size_t skip = std::min<size_t>(srcLeft, static_cast<size_t>(inputUnit));
        src += skip;
        srcLeft -= skip;
    }
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    // The call with null input flushes any shift state iconv still holds.
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.append(buffer, static_cast<qsizetype>(dst - buffer));
    iconv_close(cd);
    return out;
}

}  // namespace

QByteArray toCp950(const QString& text) {
    // UTF-32 input keeps characters outside the BMP whole when one is replaced.
    const QList<uint> ucs4 = text.toUcs4();
    // Four bytes per code point, matching the inputUnit of 4 below.
    QByteArray in(reinterpret_cast<const char*>(ucs4.constData()), ucs4.size() * 4);
    return convert("CP950", "UTF-32LE", in, QByteArrayLiteral("?"), 4);
}

QString fromCp950(const QByteArray& bytes) {
    const QByteArray utf8 = convert("UTF-8", "CP950", bytes, QByteArrayLiteral("\xEF\xBF\xBD"), 1);
    return QString::fromUtf8(utf8);
}

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The text is discarded; decoding only sets hasError.
    const QString decoded = decoder.decode(bytes);
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

}  // namespace vrm
