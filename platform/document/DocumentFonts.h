#pragma once
// Fonts of the print document, measured without any device: a font is opened at a pixel size
// equal to its size in twips, so its metrics come out in twips whatever will paint it later.
// Advances are cached per character, which makes measuring a table cell a few look-ups.

#include <QFont>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QStringView>

#include <array>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace vrm::doc {

// One line of a wrapped text: offset and length in the text.
struct LineSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};

class FontCache {
public:
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The id of the face that stands for a program font name at a size in twips (1/20 pt).
    quint16 id(const QString& programName, int sizeTwips, bool bold);
    // The id of the same font at another size.
    quint16 resized(quint16 id, int sizeTwips);

    // The QFont of an id, its pixel size being its size in twips.
    const QFont& font(quint16 id) const;
    // The family actually used (after the program's font mapping).
    const QString& family(quint16 id) const;
    int sizeTwips(quint16 id) const;
    bool bold(quint16 id) const;
    // Distance from a line's top to its baseline, in twips (the line's spare room split above
    // and below the glyphs).
    qreal baseline(quint16 id) const;
    // Height of one line of text, in twips.
    qreal lineHeight(quint16 id) const;

    // Width of a text on one line, in twips (sum of the advances; kerning is off when painting too).
    qreal width(quint16 id, QStringView text) const;
    // Whether a text certainly fits a width without measuring it character by character.
    bool surelyFits(quint16 id, qsizetype length, qreal width) const;

    // Breaks a text into lines no wider than `width`, the first no wider than `firstWidth` (at
    // blanks, around Chinese characters, after a comma or semicolon that no digit follows, or
    // anywhere when a word is longer than a line); a line feed always breaks. Lines are
    // appended to `lines`; an empty text gives one empty line.
    void wrap(quint16 id, QStringView text, qreal firstWidth, qreal width, std::vector<LineSpan>& lines) const;
    // Width of the widest word of a text that holds a digit (a number, a date, a code:
    // "-1,107.5", "2026/01/31", "S026,"), a word being what wrap() keeps on one line when there
    // is room; 0 when no word holds a digit. Such a word must never be broken: a reader takes
    // its two halves for two figures.
    qreal widestFigure(quint16 id, QStringView text) const;

    // The face of an id alone, without the faces Qt merges in for characters it lacks.
    const QRawFont& rawFont(quint16 id) const;
    // The glyphs of a line of text set from `origin` (its baseline's start) in the face of an id,
    // each at the sum of the advances before it, as width() measures: appended to `glyphs` and
    // `positions`, so that many lines are drawn in one glyph run without shaping any of them.
    // False, with nothing appended, when a character needs shaping (marks, controls, scripts
    // other than Latin, Greek, Cyrillic and Chinese, Japanese) or another face (one the face
    // lacks, those beyond the Basic Multilingual Plane): such a text is for QPainter::drawText.
    bool appendGlyphs(quint16 id, QStringView text, QPointF origin, std::vector<quint32>& glyphs,
                      std::vector<QPointF>& positions) const;

private:
    struct Entry;
    quint32 glyph(const Entry& e, char16_t ch) const;
    qreal advance(const Entry& e, char32_t ch) const;
    qreal widthOf(const Entry& e, QStringView text) const;

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::map<std::tuple<QString, int, bool>, quint16> m_ids;
};

}  // namespace vrm::doc
