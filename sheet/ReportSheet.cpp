#include "sheet/ReportSheet.h"
#include "sheet/SheetLabels.h"

#include "platform/base/DateText.h"
#include "platform/base/RegularFile.h"
#include "platform/base/Twips.h"
#include "core/Clock.h"
#include "core/Failure.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <limits>
#include <cmath>
#include <cstring>
#include <memory>

namespace vrm {
namespace {

const QString kBodyFont = QStringLiteral("標楷體");
constexpr int kColumnsWithoutCount = 100;
// Space between the logo and a text right of it, twips.
constexpr int kLogoGap = 120;

}  // namespace

ReportSheet::ReportSheet(const Site& site) : m_customerName(site.customerName), m_logoFile(site.logoFile) {
    document.setEndDocHandler([this](PrintDocument&) {
        m_writingTime = {};
        setPageStamp(Now());
    });
    loadSheet();
}

ReportSheet::~ReportSheet() = default;

void ReportSheet::setSite(const Site& site) {
    m_customerName = site.customerName;
    if (site.logoFile == m_logoFile) return;
    m_logoFile = site.logoFile;
    loadLogo();
}

void ReportSheet::loadLogo() {
    logo = defaultLogo();
    // An unreadable picture is no failure: the built-in logo stays. Only a regular file is
    // read, and never waited on: a FIFO put in its place would hold every report's start.
    if (const std::optional<QByteArray> bytes = readRegularFile(m_logoFile)) {
        QBuffer file;
        file.setData(*bytes);
        QImageReader reader(&file);
        const QImage picture = reader.read();
        if (!picture.isNull()) logo = picture;
    }
}

namespace {

// The page and view settings every report starts from: the sheet's first and each report's.
void setReportDefaults(PrintDocument& document) {
    document.setDocPreviewPage(1);
    document.setDocTableSep(QStringLiteral("#;"));
    document.setDocTableBorder(7);
    document.setDocMarginTop(1200);
    document.setDocMarginBottom(1000);
    document.setDocFontName(kBodyFont);
    document.setDocFontSize(10);
    document.setDocZoom(kPreviewPercent);
    document.setDocZoomMode(3);
}

}  // namespace

void ReportSheet::loadSheet() {
    Guard(kSheetLoadLabel, [&] {
        loadLogo();
        setReportDefaults(document);
    });
}

void ReportSheet::ResetPage(std::optional<int> exportColumnCount) {
    Guard(
        kResetPageLabel,
        [&] {
            setReportDefaults(document);
            document.setDocFontBold(false);
            document.setDocAlign(Align::Left);

            const QString sep = document.DocTableSep();
            m_exportColumnSeparator = sep.at(0);
            m_exportRowSeparator = sep.at(1);

            m_exportOffered = exportColumnCount.has_value();
            m_columns = exportColumnCount.value_or(kColumnsWithoutCount);
            m_lines.clear();
            m_lineCount = 0;
            m_checkpoints.clear();
            m_sections.clear();
        },
        OnFailure::Quiet);
}

namespace {

std::span<const QString> cellsOf(const QStringList& cells) { return {cells.constData(), size_t(cells.size())}; }

}  // namespace

void ReportSheet::addExportLine(const QString& pvLine) {
    Guard(kExportLineLabel, [&] {
        const QString sep = document.DocTableSep();
        m_exportColumnSeparator = sep.at(0);
        m_exportRowSeparator = sep.at(1);
        QString line = pvLine;
        if (!line.isEmpty() && line.back() == m_exportRowSeparator) line.chop(1);
        const QStringList cells = line.isEmpty() ? QStringList() : line.split(m_exportColumnSeparator);
        addLine(cellsOf(cells), {});
    });
}

void ReportSheet::addExportRow(const QStringList& texts, const QStringList& figures) {
    Guard(kExportLineLabel, [&] { addLine(cellsOf(texts), cellsOf(figures)); });
}

void ReportSheet::addExportTableRow(const QString& label, const QStringList& figures) {
    Guard(kExportLineLabel, [&] { addLine({&label, 1}, cellsOf(figures)); });
}

void ReportSheet::beginSection(const QString& heading, const QString& key) {
    if (!m_pagesWanted) return;
    if (!m_sections.empty() && m_sections.back().lastPage == 0) m_sections.back().lastPage = document.DocPageCount();
    m_sections.push_back({heading, key, document.DocCurPage(), 0});
}

std::optional<int> ReportSheet::sectionPage(const QString& key) const {
    const QString wanted = key.trimmed();
    if (wanted.isEmpty()) return std::nullopt;
    for (const bool whole : {true, false})
        for (const Section& section : m_sections)
            if (whole ? section.key.compare(wanted, Qt::CaseInsensitive) == 0
                      : section.key.startsWith(wanted, Qt::CaseInsensitive))
                return section.firstPage;
    return std::nullopt;
}

QStringList ReportSheet::sectionHeadings(int page) const { return headingsOn(m_sections, page, document.DocPageCount()); }

QStringList ReportSheet::headingsOn(const std::vector<Section>& sections, int page, int runningTo) {
    // The sections follow each other: those on the page end at the last one begun by it.
    auto on = std::upper_bound(sections.begin(), sections.end(), page,
                               [](int p, const Section& section) { return p < section.firstPage; });
    QStringList headings;
    while (on != sections.begin()) {
        --on;
        if ((on->lastPage == 0 ? runningTo : on->lastPage) < page) break;
        headings.prepend(on->heading);
    }
    return headings;
}

std::vector<ReportSheet::SectionStart> ReportSheet::sectionStarts() const {
    std::vector<SectionStart> starts;
    starts.reserve(m_sections.size());
    for (const Section& section : m_sections) starts.push_back({section.heading, section.firstPage});
    return starts;
}

namespace {

constexpr char16_t kLongNumber = 0x8000;
// The bytes of a line's length before its units.
constexpr qsizetype kLengthBytes = 4;
// The temporary file is read back this much at a time.
constexpr qsizetype kReadPiece = 1 << 20;

// The units a count or length takes in a kept line.
qsizetype numberUnits(qsizetype n) { return n < kLongNumber ? 1 : 2; }

// Writes a count or length at `out`: one unit below 0x8000, else two, the first with the high
// bit set. Answers the end. (The room check of addLine has refused a count or length of 2^31.)
inline char16_t* putNumber(char16_t* out, qsizetype n) {
    if (n < kLongNumber) {
        *out++ = char16_t(n);
    } else {
        *out++ = char16_t(kLongNumber | (n >> 16));
        *out++ = char16_t(n & 0xFFFF);
    }
    return out;
}

// Reads a count or length, moving past it.
qsizetype readNumber(const QChar*& at) {
    qsizetype n = at->unicode();
    ++at;
    if (n & kLongNumber) {
        n = ((n & ~qsizetype(kLongNumber)) << 16) | at->unicode();
        ++at;
    }
    return n;
}

}  // namespace

void ReportSheet::addLine(std::span<const QString> texts, std::span<const QString> figures) {
    qsizetype room = numberUnits(qsizetype(texts.size()));
    for (const std::span<const QString> cells : {texts, figures})
        for (const QString& cell : cells) room += numberUnits(cell.size()) + cell.size();
    if (room * 2 > qsizetype(0x7FFFFFFF))
        throw Failure(ErrCode::InvalidCall, QStringLiteral("AddFGRow: %1 is more than a row can hold").arg(room));
    // Written in place into the reused line: a month-end export adds a million of them.
    m_line.resize(room + kLengthBytes / 2);
    char16_t* out = reinterpret_cast<char16_t*>(m_line.data());
    // The length in bytes, as two units in the machine's order (the file is read back here).
    const quint32 bytes = quint32(room * 2);
    *out++ = char16_t(bytes & 0xFFFF);
    *out++ = char16_t(bytes >> 16);
    out = putNumber(out, qsizetype(texts.size()));
    for (const std::span<const QString> cells : {texts, figures})
        for (const QString& cell : cells) {
            out = putNumber(out, cell.size());
            if (!cell.isEmpty()) out = std::copy_n(reinterpret_cast<const char16_t*>(cell.constData()), cell.size(), out);
        }
    const quint64 at = m_lines.append(QByteArrayView(reinterpret_cast<const char*>(m_line.constData()), m_line.size() * 2));
    if (m_lineCount % kCheckpointLines == 0) m_checkpoints.push_back(at);
    ++m_lineCount;
}

ExportReader::ExportReader(const ReportSheet& sheet, qsizetype firstRow) : m_sheet(sheet) {
    if (firstRow <= 0 || sheet.m_lineCount == 0) return;
    firstRow = std::min(firstRow, sheet.m_lineCount);
    const qsizetype checkpoint = std::min(firstRow / ReportSheet::kCheckpointLines, qsizetype(sheet.m_checkpoints.size()) - 1);
    m_row = checkpoint * ReportSheet::kCheckpointLines;
    m_offset = sheet.m_checkpoints[size_t(checkpoint)];
    std::vector<QStringView> skipped;
    while (m_row < firstRow) next(skipped);
}

const QChar* ExportReader::line(qsizetype& units) {
    const auto have = [&](quint64 bytes) {
        return m_offset >= m_bufferAt && m_offset + bytes <= m_bufferAt + quint64(m_buffer.size());
    };
    const auto fill = [&](quint64 bytes) {
        const quint64 left = m_sheet.m_lines.size() - m_offset;
        const qsizetype size = qsizetype(std::min<quint64>(left, std::max<quint64>(bytes, kReadPiece)));
        m_buffer.resize(size);
        m_sheet.m_lines.read(m_offset, m_buffer.data(), size);
        m_bufferAt = m_offset;
    };
    if (!have(kLengthBytes)) fill(kLengthBytes);
    quint32 bytes = 0;
    std::memcpy(&bytes, m_buffer.constData() + (m_offset - m_bufferAt), sizeof bytes);
    if (!have(kLengthBytes + bytes)) fill(kLengthBytes + bytes);
    units = qsizetype(bytes / 2);
    const QChar* at = reinterpret_cast<const QChar*>(m_buffer.constData() + (m_offset - m_bufferAt) + kLengthBytes);
    m_offset += kLengthBytes + bytes;
    return at;
}

bool ExportReader::next(std::vector<QStringView>& cells) {
    cells.clear();
    if (m_row >= m_sheet.m_lineCount) return false;
    ++m_row;
    qsizetype units = 0;
    const QChar* at = line(units);
    const QChar* end = at + units;
    const size_t columns = size_t(m_sheet.m_columns);
    m_texts = int(std::min<qsizetype>(readNumber(at), m_sheet.m_columns));
    while (at != end) {
        const qsizetype length = readNumber(at);
        if (cells.size() < columns) cells.emplace_back(at, length);
        at += length;
    }
    return true;
}

QStringList ReportSheet::exportRow(int row) const {
    ExportReader reader(*this, row);
    std::vector<QStringView> cells;
    reader.next(cells);
    QStringList texts;
    for (const QStringView cell : cells) texts.append(cell.toString());
    return texts;
}

int ReportSheet::exportTextCells(int row) const {
    ExportReader reader(*this, row);
    std::vector<QStringView> cells;
    reader.next(cells);
    return reader.textCells();
}

QList<QStringList> ReportSheet::exportLines() const {
    QList<QStringList> rows;
    ExportReader reader(*this);
    std::vector<QStringView> cells;
    while (reader.next(cells)) {
        QStringList texts;
        for (const QStringView cell : cells) texts.append(cell.toString());
        rows.append(texts);
    }
    return rows;
}

QString ReportSheet::printTimeText(const QDateTime& when) {
    // The program speaks Traditional Chinese whatever the machine's locale.
    return QStringLiteral("列印時間: ") + generalDateTimeText(when);
}

// What the page header and footer print, as it was when the document ended: a page is stamped
// when it is read, perhaps after the sheet has moved on to the next report.
struct ReportSheet::PageHeader {
    QString custName, header, progId, printTime;
    QImage logo;
    QSize logoSize;
    std::vector<Section> sections;  // each with its last page
    // While the report is written: the sheet's own sections, read as they grow (the last one
    // running on), in place of the copy.
    const std::vector<Section>* growingSections = nullptr;
};

void ReportSheet::stampWhileWriting() {
    // Stamped once: the stamp reads the sections as the report adds them, and a page that can
    // be read is finished, so no section begins on it later.
    if (m_writingTime.isValid()) return;
    m_writingTime = Now();
    setPageStamp(m_writingTime);
}

// Once the document ends, its pages are stamped with the page header and footer as they are
// read (painted, printed, written), now that the page count is known.
void ReportSheet::setPageStamp(QDateTime printedAt) {
    Guard(kEndDocumentLabel, [&] {
        auto header = std::make_shared<PageHeader>();
        header->custName = m_customerName;
        header->header = pageTitle;
        header->progId = footerProgramTag;
        header->printTime = printTimeText(printedAt);
        header->logo = logo;
        header->logoSize = logoSizeTwips();
        if (m_writingTime.isValid()) {
            header->growingSections = &m_sections;
        } else {
            header->sections = m_sections;
            for (Section& section : header->sections)
                if (section.lastPage == 0) section.lastPage = document.DocPageCount();
        }
        document.setPageStamp([header](PrintDocument& page, int number, int count) {
            Guard(kEndDocumentLabel, [&] { stampPage(page, *header, number, count); });
        });
    });
}

// Stamps the page header and footer on a page of the finished document.
void ReportSheet::stampPage(PrintDocument& document, const PageHeader& h, int i, int pages) {
    document.DocOverlayBegin(i);
    document.setDocFontName(kBodyFont);
    document.setDocFontSize(12);
    document.setDocFontBold(false);
    document.setDocCurY(400);
    document.setDocAlign(Align::Centre);
    document.DocText(h.custName);

    document.setDocFontSize(15);
    document.setDocFontBold(true);
    document.setDocAlign(Align::Centre);
    document.setDocCurY(700);
    document.setDocCurX(document.DocMarginLeft());
    document.DocText(h.header);

    document.setDocCurY(document.DocMarginTop() - 300);
    document.setDocFontSize(8);
    document.setDocAlign(Align::Right);
    document.DocText(h.printTime);
    stampSections(document, h, i);

    document.setDocCurX(document.DocMarginLeft());
    document.setDocCurY(document.DocPageHeight() - document.DocMarginBottom() + 150);
    document.setDocFontBold(true);
    document.setDocFontSize(8);
    document.setDocAlign(Align::Left);
    document.DocText(QStringLiteral("程式編號:") + h.progId);
    document.setDocAlign(Align::Centre);
    document.DocText(h.custName);
    document.setDocAlign(Align::Right);
    // While the report is still being written the count is not known yet.
    document.DocText(QStringLiteral("頁次:") + QString::number(i) + u'/' + (pages > 0 ? QString::number(pages) : QStringLiteral("…")));

    document.DocPicture(h.logo, kLogoPlace.x(), kLogoPlace.y(), kLogoPlace.x() + h.logoSize.width(),
                   kLogoPlace.y() + h.logoSize.height());
    document.DocOverlayEnd();
}

// The headings of the page's sections at the left of the print-time line, in its bold
// 8 points, right of the logo where the logo reaches down to the line; two sections on one
// page (two stores side by side) are named both, two blanks apart.
void ReportSheet::stampSections(PrintDocument& document, const PageHeader& h, int page) {
    const QStringList headings =
        headingsOn(h.growingSections ? *h.growingSections : h.sections, page, std::numeric_limits<int>::max());
    if (headings.isEmpty()) return;
    const int y = document.DocMarginTop() - 300;
    int x = document.DocMarginLeft();
    if (kLogoPlace.y() + h.logoSize.height() > y) x = std::max(x, kLogoPlace.x() + h.logoSize.width() + kLogoGap);
    document.setDocFontSize(8);
    document.setDocFontBold(true);
    document.setDocAlign(Align::Left);
    document.setDocCurX(x);
    document.setDocCurY(y);
    document.DocText(headings.join(QStringLiteral("  ")));
}

QSize ReportSheet::logoSizeTwips() const {
    // A picture that says its resolution prints at its own size; otherwise at screen size.
    auto twips = [](int pixels, int dotsPerMeter) {
        if (dotsPerMeter <= 0) return pixelsToTwips(pixels);
        return int(std::lround(pixels * 1440.0 / (dotsPerMeter * 0.0254)));
    };
    return QSize(twips(logo.width(), logo.dotsPerMeterX()), twips(logo.height(), logo.dotsPerMeterY()));
}

QImage ReportSheet::defaultLogo() {
    // A 32 x 32 emblem: a blue disc with a white page on it.
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDotsPerMeterX(3780);  // 96 dpi: 480 twips across
    image.setDotsPerMeterY(3780);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    p.drawEllipse(QRectF(1, 1, 30, 30));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(10, 7, 12, 18));
    p.setPen(QPen(QColor(0, 0, 128), 1.2));
    for (int y = 11; y <= 21; y += 3) p.drawLine(QPointF(12, y), QPointF(20, y));
    return image;
}

}  // namespace vrm
