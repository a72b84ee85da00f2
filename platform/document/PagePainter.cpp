// Painting a finished page: the page's primitives in their order, in twips, on whatever device
// the painter serves. Painting reads the document and never changes it.

#include "platform/document/PrintDocument.h"

#include <QColor>
#include <QGlyphRun>
#include <QLineF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <vector>

namespace vrm {

namespace {

// Text of the store as a QString without copying it.
QString raw(QStringView text) { return QString::fromRawData(text.data(), text.size()); }

QColor shadeColour(quint32 bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

// The texts of a page, drawn as glyph runs: lines in one face are gathered, glyph by glyph from
// the advances the layout measured, and drawn together when the face changes or something else
// is to be painted over them. Qt then neither shapes each cell again nor starts a text object
// in the PDF for each, which were most of a long report's writing time. A line with characters
// the face lacks or that need shaping is drawn by QPainter::drawText, which merges faces.
class TextPainter {
public:
    TextPainter(QPainter& p, const doc::FontCache& fonts) : m_p(p), m_fonts(fonts) {}
    ~TextPainter() { flush(); }
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    void draw(quint16 font, QPointF origin, QStringView text) {
        if (font != m_font) flush();
        m_font = font;
        if (m_fonts.appendGlyphs(font, text, origin, m_glyphs, m_positions)) return;
        flush();
        m_p.setFont(m_fonts.font(font));
        m_p.drawText(origin, raw(text));
    }

    // Draws what was gathered: before anything else is painted, so that it keeps its place.
    void flush() {
        if (m_glyphs.empty()) return;
        QGlyphRun run;
        run.setRawFont(m_fonts.rawFont(m_font));
        run.setRawData(m_glyphs.data(), m_positions.data(), int(m_glyphs.size()));
        m_p.drawGlyphRun(QPointF(0, 0), run);
        m_glyphs.clear();
        m_positions.clear();
    }

private:
    QPainter& m_p;
    const doc::FontCache& m_fonts;
    quint16 m_font = 0;
    std::vector<quint32> m_glyphs;
    std::vector<QPointF> m_positions;
};

void paintText(TextPainter& text, const doc::DocumentModel& m, const doc::FontCache& fonts, const doc::TextRun& run) {
    text.draw(run.font, QPointF(run.x, run.y + fonts.baseline(run.font)), m.slice(run.textAt, run.textLength));
}

void paintRules(QPainter& p, const doc::TableGeometry& g, const doc::TableSegment& seg, const doc::TableRow* rows) {
    if (g.border == 0) return;
    const qreal left = seg.x;
    const qreal right = seg.x + g.width();
    const qreal top = rows[0].y;
    const qreal bottom = rows[seg.rowCount - 1].y + rows[seg.rowCount - 1].height;
    const bool box = g.border == 4 || g.border == 5 || g.border == 7;
    const bool columnRules = g.border >= 5;
    const bool rowRules = g.border == 7;

    std::vector<QLineF> lines;
    if (box || g.border == 2 || g.border == 3) lines.emplace_back(left, top, right, top);
    if (box || g.border == 1 || g.border == 3) lines.emplace_back(left, bottom, right, bottom);
    if (box) {
        lines.emplace_back(left, top, left, bottom);
        lines.emplace_back(right, top, right, bottom);
    }
    if (columnRules)
        for (int c = 1; c < g.columns(); ++c) lines.emplace_back(left + g.edges[c], top, left + g.edges[c], bottom);
    if (rowRules)
        for (quint32 i = 1; i < seg.rowCount; ++i) lines.emplace_back(left, rows[i].y, right, rows[i].y);

    p.setPen(QPen(Qt::black, g.rule, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawLines(lines.data(), static_cast<int>(lines.size()));
}

void paintSegment(QPainter& p, TextPainter& text, const doc::DocumentModel& m, const doc::FontCache& fonts,
                  const doc::Page& page, const doc::TableSegment& seg) {
    if (seg.rowCount == 0) return;
    const doc::TableGeometry& g = m.geometries[seg.geometry];
    const doc::TableRow* rows = &page.rows[seg.firstRow];

    text.flush();
    for (quint32 i = 0; i < seg.rowCount; ++i)
        if (rows[i].shaded()) p.fillRect(QRect(seg.x, rows[i].y, g.width(), rows[i].height), shadeColour(rows[i].shade()));

    p.setPen(Qt::black);
    for (quint32 i = 0; i < seg.rowCount; ++i) {
        const doc::TableRow& row = rows[i];
        for (int c = 0; c < g.columns(); ++c) {
            const QStringView cell = m.cell(row, c);
            if (cell.isEmpty()) continue;
            const quint16 font = m.cellFont(row, c, g.font);
            const qreal lineHeight = font == g.font ? g.lineHeight : fonts.lineHeight(font);
            const qreal left = seg.x + g.edges[c] + g.padX;
            const qreal right = seg.x + g.edges[c + 1] - g.padX;
            const qsizetype lineCount = cell.count(u'\n') + 1;
            qreal y = row.y + (row.height - qreal(lineCount) * lineHeight) / 2 + fonts.baseline(font);  // centred in the row
            qsizetype from = 0;
            for (qsizetype l = 0; l < lineCount; ++l, y += lineHeight) {
                qsizetype to = cell.indexOf(u'\n', from);
                if (to < 0) to = cell.size();
                const QStringView line = cell.sliced(from, to - from);
                from = to + 1;
                if (line.isEmpty()) continue;
                qreal x = left;
                if (g.aligns[c] != doc::HAlign::Left) {
                    const qreal w = fonts.width(font, line);
                    x = g.aligns[c] == doc::HAlign::Right ? right - w : (left + right - w) / 2;
                }
                text.draw(font, QPointF(x, y), line);
            }
        }
    }
    text.flush();
    paintRules(p, g, seg, rows);
}

}  // namespace

void PrintDocument::paintPage(int page, QPainter& painter) const {
    requirePage(page, "paintPage");
    const QPaintDevice* device = painter.device();
    const qreal sx = device ? device->logicalDpiX() / 1440.0 : 1.0 / 15.0;
    const qreal sy = device ? device->logicalDpiY() / 1440.0 : 1.0 / 15.0;
    painter.save();
    painter.scale(sx, sy);
    paintPageInTwips(page, painter);
    painter.restore();
}

void PrintDocument::paintPageInTwips(int page, QPainter& painter) const {
    const PageView view = readPage(page, "paintPage");
    const doc::Page& p = *view.page;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setPen(Qt::black);
    TextPainter text(painter, m_fonts);
    for (const doc::PageItem& item : p.items) {
        switch (item.kind) {
        case doc::ItemKind::Text:
            painter.setPen(Qt::black);
            paintText(text, *view.model, m_fonts, p.texts[item.index]);
            break;
        case doc::ItemKind::Table:
            paintSegment(painter, text, *view.model, m_fonts, p, p.segments[item.index]);
            break;
        case doc::ItemKind::Picture: {
            const doc::PictureItem& pic = p.pictures[item.index];
            text.flush();
            painter.drawImage(QRectF(pic.rect), view.model->images[pic.image]);
            break;
        }
        }
    }
    text.flush();
    painter.restore();
}

}  // namespace vrm
