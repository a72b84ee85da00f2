#include "platform/document/DocumentFonts.h"

#include "platform/document/FontMap.h"
#include "platform/base/Failure.h"

#include <QFontMetricsF>

#include <cmath>
#include <limits>

namespace vrm::doc {

struct FontCache::Entry {
    QString programName;
    QString family;
    int sizeTwips = 0;
    bool bold = false;
    QFont font;
    qreal baseline = 0;
    qreal lineHeight = 0;
    qreal maxAdvance = 0;
    // Advances of the Basic Multilingual Plane in blocks of 256, filled as characters are met.
    mutable std::array<std::unique_ptr<float[]>, 256> blocks;
    mutable std::map<char32_t, float> astral;
    std::unique_ptr<QFontMetricsF> metrics;
    // Glyph indexes in the face itself, in blocks as the advances (kNoGlyph: not looked up yet).
    mutable std::array<std::unique_ptr<quint32[]>, 256> glyphBlocks;
    mutable std::unique_ptr<QRawFont> raw;
};

FontCache::FontCache() = default;
FontCache::~FontCache() = default;

quint16 FontCache::id(const QString& programName, int sizeTwips, bool bold) {
    sizeTwips = std::max(sizeTwips, 1);
    const auto key = std::make_tuple(programName, sizeTwips, bold);
    if (const auto it = m_ids.find(key); it != m_ids.end()) return it->second;
    if (m_entries.size() >= std::numeric_limits<quint16>::max())
        throw Failure(ErrCode::OutOfMemory, QStringLiteral("Too many fonts in one document"));

    auto e = std::make_unique<Entry>();
    e->programName = programName;
    e->family = mappedFamily(programName);
    e->sizeTwips = sizeTwips;
    e->bold = bold;
    e->font = QFont(e->family);
    e->font.setPixelSize(sizeTwips);
    e->font.setBold(bold);
    // Unhinted outlines and no kerning: the advances measured here are the ones painted at any
    // resolution, so text placed by the layout lands where the layout put it.
    e->font.setHintingPreference(QFont::PreferNoHinting);
    e->font.setKerning(false);
    e->metrics = std::make_unique<QFontMetricsF>(e->font);
    e->lineHeight = std::ceil(e->metrics->lineSpacing());
    e->baseline = (e->lineHeight - e->metrics->ascent() - e->metrics->descent()) / 2 + e->metrics->ascent();
    // A bound on any advance, fallback faces included, so that a short cell needs no measuring.
    e->maxAdvance = std::max(e->metrics->maxWidth(), 1.5 * sizeTwips);

    const auto id = static_cast<quint16>(m_entries.size());
    m_entries.push_back(std::move(e));
    m_ids.emplace(key, id);
    return id;
}

quint16 FontCache::resized(quint16 id, int sizeTwips) {
    const Entry& e = *m_entries.at(id);
    return this->id(QString(e.programName), sizeTwips, e.bold);
}

const QFont& FontCache::font(quint16 id) const { return m_entries.at(id)->font; }
const QString& FontCache::family(quint16 id) const { return m_entries.at(id)->family; }
int FontCache::sizeTwips(quint16 id) const { return m_entries.at(id)->sizeTwips; }
bool FontCache::bold(quint16 id) const { return m_entries.at(id)->bold; }
qreal FontCache::baseline(quint16 id) const { return m_entries.at(id)->baseline; }
qreal FontCache::lineHeight(quint16 id) const { return m_entries.at(id)->lineHeight; }

qreal FontCache::advance(const Entry& e, char32_t ch) const {
    if (ch < 0x10000) {
        auto& block = e.blocks[ch >> 8];
        if (!block) {
            block = std::make_unique<float[]>(256);
            std::fill_n(block.get(), 256, -1.0f);
        }
        float& a = block[ch & 0xFF];
        if (a < 0) a = static_cast<float>(e.metrics->horizontalAdvance(QChar(static_cast<char16_t>(ch))));
        return a;
    }
    const auto it = e.astral.find(ch);
    if (it != e.astral.end()) return it->second;
    const char32_t one[1] = {ch};
    const float a = static_cast<float>(e.metrics->horizontalAdvance(QString::fromUcs4(one, 1)));
    e.astral.emplace(ch, a);
    return a;
}

const QRawFont& FontCache::rawFont(quint16 id) const {
    const Entry& e = *m_entries.at(id);
    if (!e.raw) e.raw = std::make_unique<QRawFont>(QRawFont::fromFont(e.font));
    return *e.raw;
}

namespace {

constexpr quint32 kNoGlyph = 0xFFFFFFFF;

// Whether a character is drawn by its glyph alone, whatever stands around it: no mark that
// sits on another, no control or format character, no script whose shaping joins or reorders.
bool standsAlone(char16_t ch) {
    if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) return false;
    if (ch < 0x7F) return true;
    switch (QChar::category(ch)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return false;
    default:
        break;
    }
    switch (QChar::script(ch)) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
        return true;
    default:
        return false;
    }
}

}  // namespace

quint32 FontCache::glyph(const Entry& e, char16_t ch) const {
    auto& block = e.glyphBlocks[ch >> 8];
    if (!block) {
        block = std::make_unique<quint32[]>(256);
        std::fill_n(block.get(), 256, kNoGlyph);
    }
    quint32& g = block[ch & 0xFF];
    if (g == kNoGlyph) {
        g = 0;
        if (standsAlone(ch)) {
            if (!e.raw) e.raw = std::make_unique<QRawFont>(QRawFont::fromFont(e.font));
            const QChar c(ch);
            int count = 1;
            quint32 index = 0;
            if (e.raw->glyphIndexesForChars(&c, 1, &index, &count) && count == 1) g = index;
        }
    }
    return g;
}

bool FontCache::appendGlyphs(quint16 id, QStringView text, QPointF origin, std::vector<quint32>& glyphs,
                             std::vector<QPointF>& positions) const {
    const Entry& e = *m_entries.at(id);
    const size_t start = glyphs.size();
    qreal x = origin.x();
    for (const QChar c : text) {
        const quint32 g = c.isSurrogate() ? 0 : glyph(e, c.unicode());
        if (g == 0) {
            glyphs.resize(start);
            positions.resize(start);
            return false;
        }
        glyphs.push_back(g);
        positions.emplace_back(x, origin.y());
        x += advance(e, c.unicode());
    }
    return true;
}

namespace {

// Walks the code points of a text: calls f(index, length in UTF-16 units, code point).
template <class F>
void forEachCodePoint(QStringView text, F&& f) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            f(i, 2, QChar::surrogateToUcs4(c, text[i + 1]));
            i += 2;
        } else {
            f(i, 1, char32_t(c.unicode()));
            ++i;
        }
    }
}

// Chinese, Japanese and Korean text breaks between any two characters.
bool breaksAround(char32_t ch) {
    return (ch >= 0x2E80 && ch <= 0x9FFF) || (ch >= 0xAC00 && ch <= 0xD7AF) || (ch >= 0xF900 && ch <= 0xFAFF) ||
           (ch >= 0xFE30 && ch <= 0xFE4F) || (ch >= 0xFF00 && ch <= 0xFFEF) || (ch >= 0x20000 && ch <= 0x3FFFF);
}

bool isBlank(char32_t ch) { return ch == U' ' || ch == U'\t' || ch == 0x3000; }

// Whether a line may end between two characters, the second no blank: after a blank, around
// Chinese characters, after a comma or semicolon that ends an item of a list ("S025,S026")
// rather than a group of digits ("1,250").
bool breaksBetween(char32_t previous, char32_t ch) {
    if (isBlank(previous) || breaksAround(previous) || breaksAround(ch)) return true;
    return (previous == U',' || previous == U';') && !QChar::isDigit(ch);
}

}  // namespace

qreal FontCache::widthOf(const Entry& e, QStringView text) const {
    qreal w = 0;
    forEachCodePoint(text, [&](qsizetype, qsizetype, char32_t ch) { w += advance(e, ch); });
    return w;
}

qreal FontCache::width(quint16 id, QStringView text) const { return widthOf(*m_entries.at(id), text); }

bool FontCache::surelyFits(quint16 id, qsizetype length, qreal width) const {
    return qreal(length) * m_entries.at(id)->maxAdvance <= width;
}

void FontCache::wrap(quint16 id, QStringView text, qreal firstWidth, qreal width, std::vector<LineSpan>& lines) const {
    const Entry& e = *m_entries.at(id);
    const size_t firstLine = lines.size();
    qsizetype start = 0;       // start of the line being filled
    qsizetype breakAt = -1;    // last place where the line may end (the next line starts there)
    qreal x = 0;               // width of text[start, current)
    char32_t previous = 0;     // the character before, none at the start of a line

    auto endLine = [&](qsizetype end) {
        qsizetype len = end - start;
        while (len > 0 && text[start + len - 1].isSpace()) --len;  // trailing blanks take no room
        lines.push_back({start, len});
    };

    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        char32_t ch = text[i].unicode();
        qsizetype units = 1;
        if (text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        if (ch == U'\n') {
            endLine(i);
            start = i + 1;
            breakAt = -1;
            x = 0;
            previous = 0;
            i += 1;
            continue;
        }
        if (i > start && previous && breaksBetween(previous, ch) && !isBlank(ch)) breakAt = i;
        const qreal a = advance(e, ch);
        if (x + a > (lines.size() == firstLine ? firstWidth : width) && i > start && !isBlank(ch)) {
            const qsizetype cut = breakAt > start ? breakAt : i;
            endLine(cut);
            start = cut;
            breakAt = -1;
            x = widthOf(e, text.sliced(start, i - start));
        }
        x += a;
        previous = ch;
        i += units;
    }
    if (start < n || lines.empty() || (n > 0 && text[n - 1] == u'\n')) endLine(n);
}

qreal FontCache::widestFigure(quint16 id, QStringView text) const {
    const Entry& e = *m_entries.at(id);
    qreal widest = 0;
    qreal word = 0;  // width of the word being read
    bool digit = false;
    char32_t previous = 0;
    const auto endWord = [&] {
        if (digit) widest = std::max(widest, word);
        word = 0;
        digit = false;
    };
    forEachCodePoint(text, [&](qsizetype, qsizetype, char32_t ch) {
        if (ch == U'\n' || isBlank(ch)) {
            endWord();
            previous = 0;
            return;
        }
        if (previous && breaksBetween(previous, ch)) endWord();
        word += advance(e, ch);
        digit = digit || QChar::isDigit(ch);
        previous = ch;
    });
    endWord();
    return widest;
}

}  // namespace vrm::doc
