// Free text: DocText writes on the current line, DocParagraph wraps between the margins (or the
// page column) and ends the line. Text is anchored by its top edge at DocCurY; a line that
// would pass the bottom margin moves on to the next column or page first.

#include "platform/document/PrintDocument.h"

#include <algorithm>
#include <cmath>

namespace vrm {

void PrintDocument::DocText(const QString& text) {
    beginOutput("DocText");
    m_table.reset();
    if (text.isEmpty()) return;
    const quint16 font = currentFont();
    const int lineHeight = static_cast<int>(m_fonts.lineHeight(font));
    if (flows() && m_curY + lineHeight > bottomLimit() && !atColumnTop()) advance();

    const int width = static_cast<int>(std::ceil(m_fonts.width(font, text)));
    const Band b = band();
    const doc::HAlign align = hAlign();
    const int x = align == doc::HAlign::Left     ? m_curX
                  : align == doc::HAlign::Centre ? b.left + (b.width() - width) / 2
                                                 : b.right - width;
    addText(text, font, x, m_curY, width, align);
    m_curX = x + width;
}

void PrintDocument::DocParagraph(const QString& text) {
    beginOutput("DocParagraph");
    m_table.reset();
    const quint16 font = currentFont();
    const int lineHeight = static_cast<int>(m_fonts.lineHeight(font));
    const doc::HAlign align = hAlign();

    Band b = band();
    const int firstLeft = align == doc::HAlign::Left ? std::clamp(m_curX, b.left, b.right) : b.left;
    std::vector<doc::LineSpan> lines;
    m_fonts.wrap(font, text, b.right - firstLeft, b.width(), lines);

    for (size_t i = 0; i < lines.size(); ++i) {
        if (flows() && m_curY + lineHeight > bottomLimit() && !atColumnTop()) advance();
        b = band();
        const QStringView line = QStringView(text).sliced(lines[i].start, lines[i].length);
        if (!line.isEmpty()) {
            const int width = static_cast<int>(std::ceil(m_fonts.width(font, line)));
            const int left = i == 0 && align == doc::HAlign::Left ? std::clamp(m_curX, b.left, b.right) : b.left;
            const int x = align == doc::HAlign::Left     ? left
                          : align == doc::HAlign::Centre ? b.left + (b.width() - width) / 2
                                                         : b.right - width;
            addText(line, font, x, m_curY, width, align);
        }
        m_curY += lineHeight;
        m_curX = b.left;
    }
    m_curX = band().left;
}

}  // namespace vrm
