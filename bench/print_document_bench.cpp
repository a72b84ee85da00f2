// Our print document against Qt's own QTextDocument on a report-A-shaped table: 35 columns
// (name, price, 31 days, total quantity, amount; 16,220 twips, scaled into an A4 landscape
// page), one row per DocAddTable call with the column titles as the continuation header, then
// a header and footer stamped on every page. QTextDocument gets the same rows as one table
// with a repeated header row, laid out by pageCount().
//
// Each measurement runs in a child process of its own, so the peak memory (ru_maxrss) of one
// does not hide in another's. Usage:
//   bench_print_document [rows] [--qtd-rows=N] [--no-pdf] [--png=page1.png] [--summary]
// rows defaults to 60000 (about 1,400 pages). QTextDocument's layout grows a little faster than
// the row count and needs about 3 minutes for 60,000 rows, so by default it gets 6,000 rows and
// the ratio compares both engines at that count; --qtd-rows=60000 runs it on the whole report.
// --summary prints machine-readable SUMMARY lines instead of the table (bench/run).

#include "platform/document/FontMap.h"
#include "platform/document/PdfWriter.h"
#include "platform/document/PrintDocument.h"

#include "PeakMemory.h"
#include "Summary.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTextTableFormat>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Result {
    bool ok = false;
    int rows = 0;
    int pages = 0;
    double buildMs = 0;   // QTextDocument: filling the table
    double layoutMs = 0;  // ours: the DocAddTable calls; QTextDocument: pageCount()
    double stampMs = 0;   // ours: DocEnd with header and footer on every page
    long baseKb = 0;      // peak before the document was made (application, fonts, row texts)
    long peakKb = 0;
    double paintMs = 0;   // one page to a 150 dpi image
    double pdfMs = 0;
    long long pdfBytes = 0;
};

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Runs one measurement in a child process with an application of its own.
Result inChild(const std::function<Result()>& measure) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int argc = 1;
        char name[] = "bench_print_document";
        char* argv[] = {name, nullptr};
        QGuiApplication app(argc, argv);
        vrm::installFontSubstitutions();
        Result r = measure();
        r.ok = true;
        const ssize_t written = write(fds[1], &r, sizeof r);
        _exit(written == ssize_t(sizeof r) ? 0 : 1);
    }
    close(fds[1]);
    Result r;
    if (read(fds[0], &r, sizeof r) != ssize_t(sizeof r)) r = Result{};
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return r;
}

const QString kFormat = QStringLiteral("<1300|>550|") + QStringLiteral(">420|").repeated(31) + QStringLiteral(">600|>750;");

QString titles() {
    QString t = QString::fromUtf8("物料名|單價|");
    for (int day = 1; day <= 31; ++day) t += QString::number(day) + u'|';
    return t + QString::fromUtf8("總數|合計;");
}

// Report A's rows: a material, its price, a quantity on most days, the total and the amount.
std::vector<QString> makeRows(int count) {
    static const char* const names[] = {"高筋麵粉", "低筋麵粉", "奶油", "砂糖", "雞蛋", "鮮奶", "酵母", "可可粉"};
    std::vector<QString> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int price = 20 + i % 180;
        QString row = QString::fromUtf8(names[i % 8]) + QString::number(i) + u'|' + QString::number(price) + u'|';
        int total = 0;
        for (int day = 0; day < 31; ++day) {
            const int qty = (i * 7 + day * 13) % 9;
            if (qty) row += QString::number(qty);
            total += qty;
            row += u'|';
        }
        rows.push_back(row + QString::number(total) + u'|' + QLocale(QLocale::English).toString(total * price) + u';');
    }
    return rows;
}

void stamp(vrm::PrintDocument& d) {
    const int pages = d.DocPageCount();
    QImage logo(32, 32, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    for (int i = 1; i <= pages; ++i) {
        d.DocOverlayBegin(i);
        d.setDocFontName(QString::fromUtf8("標楷體"));
        d.setDocFontSize(12);
        d.setDocFontBold(false);
        d.setDocCurY(400);
        d.setDocAlign(vrm::Align::Centre);
        d.DocText(QString::fromUtf8("統一麵包連鎖"));
        d.setDocFontSize(15);
        d.setDocFontBold(true);
        d.setDocCurY(700);
        d.DocText(QString::fromUtf8("分店物料訂購日報表"));
        d.setDocFontSize(8);
        d.setDocCurX(d.DocMarginLeft());
        d.setDocCurY(d.DocPageHeight() - d.DocMarginBottom() + 150);
        d.setDocAlign(vrm::Align::Left);
        d.DocText(QStringLiteral("程式編號:VRM604(A)"));
        d.setDocAlign(vrm::Align::Right);
        d.DocText(QString::fromUtf8("頁次:%1/%2").arg(i).arg(pages));
        d.DocPicture(logo, 800, 500, 800 + 480, 500 + 480);
        d.DocOverlayEnd();
    }
}

Result measureOurs(int count, bool withOutput, const QString& png) {
    Result r;
    r.rows = count;
    const std::vector<QString> rows = makeRows(count);
    const QString header = titles();
    constexpr quint32 kYellow = 0x00FFFF;
    {  // load the fonts before the base line is taken
        vrm::PrintDocument warm;
        warm.DocBegin();
        warm.DocAddTable(kFormat, QString(), header);
        warm.DocEnd();
    }
    r.baseKb = maxRssKb();

    QElapsedTimer t;
    t.start();
    vrm::PrintDocument d;
    d.setDocOrientation(1);
    d.setDocMarginTop(1200);
    d.setDocMarginBottom(1000);
    d.setEndDocHandler(stamp);
    d.DocBegin();
    d.setDocFontName(QString::fromUtf8("新細明體"));
    d.setDocTableSep(QStringLiteral("|;"));
    d.setDocAlign(vrm::Align::Left);
    d.setDocFontSize(12);
    d.DocParagraph(QString::fromUtf8("分店：S001"));
    d.DocParagraph(QString::fromUtf8("統計期間：2024/01/01  -至- 2024/01/31"));
    d.setDocCurY(d.DocCurY() + 200);
    d.setDocFontSize(7);
    d.setDocAlign(vrm::Align::Centre);
    d.DocAddTable(kFormat, QString(), header, std::nullopt, kYellow);
    for (const QString& row : rows) d.DocAddTable(kFormat, header, row, kYellow);
    d.setDocCurY(d.DocCurY() + 150);
    d.setDocFontSize(12);
    d.DocParagraph(QString::fromUtf8("總金額：123,456,789"));
    r.layoutMs = msSince(t);
    t.restart();
    d.DocEnd();
    r.stampMs = msSince(t);
    r.pages = d.DocPageCount();
    r.peakKb = maxRssKb();
    if (!withOutput) return r;

    const qreal dpi = 150;
    QImage image(qRound(d.DocPageWidth() * dpi / 1440), qRound(d.DocPageHeight() * dpi / 1440), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    const int paints = 5;
    t.restart();
    for (int i = 0; i < paints; ++i) {
        image.fill(Qt::white);
        QPainter p(&image);
        d.paintPage(std::min(2, r.pages), p);  // a full page with a continuation header
    }
    r.paintMs = msSince(t) / paints;
    if (!png.isEmpty()) {  // the first page, with the headings, for a look
        image.fill(Qt::white);
        QPainter p(&image);
        d.paintPage(1, p);
        p.end();
        image.save(png);
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    t.restart();
    vrm::writePdf(d, path, 1, 0);
    r.pdfMs = msSince(t);
    r.pdfBytes = QFile(path).size();
    return r;
}

Result measureQTextDocument(int count) {
    Result r;
    r.rows = count;
    const std::vector<QString> rows = makeRows(count);
    const QStringList header = titles().chopped(1).split(u'|');
    {  // load the fonts before the base line is taken
        QTextDocument warm;
        warm.setDefaultFont(QFont(QStringLiteral("AR PL UMing TW")));
        warm.setPlainText(header.join(u' '));
        warm.pageCount();
    }
    r.baseKb = maxRssKb();

    // A4 landscape at the document's 96 dpi, 0.5 inch margins; the columns scaled as ours are.
    constexpr double px = 96.0 / 1440.0;
    constexpr double scale = (16838.0 - 1440.0) / 16220.0;
    QElapsedTimer t;
    t.start();
    QTextDocument doc;
    QFont font(QStringLiteral("AR PL UMing TW"));
    font.setPointSizeF(7 * scale);
    doc.setDefaultFont(font);
    doc.setPageSize(QSizeF(16838 * px, 11906 * px));
    doc.setDocumentMargin(720 * px);
    QTextCursor cursor(&doc);
    cursor.insertText(QString::fromUtf8("分店：S001\n統計期間：2024/01/01  -至- 2024/01/31\n"));

    QTextTableFormat format;
    format.setHeaderRowCount(1);
    format.setCellSpacing(0);
    format.setCellPadding(40 * scale * px);
    format.setBorder(10 * scale * px);
    // Separate cell borders: Qt's collapsed borders would give our grid look but lay out about three
    // times slower, and the comparison should be fair to QTextDocument.
    format.setAlignment(Qt::AlignHCenter);
    QList<QTextLength> widths;
    const QStringList columnTexts = kFormat.chopped(1).split(u'|');
    for (const QString& text : columnTexts) widths << QTextLength(QTextLength::FixedLength, text.mid(1).toDouble() * scale * px);
    format.setColumnWidthConstraints(widths);
    QTextTable* table = cursor.insertTable(count + 1, int(columnTexts.size()), format);

    QTextCharFormat yellow;
    yellow.setBackground(QColor(255, 255, 0));
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft);
    for (int c = 0; c < header.size(); ++c) {
        table->cellAt(0, c).setFormat(yellow);
        cursor.insertText(header[c]);
        cursor.movePosition(QTextCursor::NextCell);
    }
    for (const QString& row : rows) {
        const QStringList cells = row.chopped(1).split(u'|');
        for (int c = 0; c < cells.size(); ++c) {
            cursor.setBlockFormat(c == 0 ? left : right);
            cursor.insertText(cells[c]);
            cursor.movePosition(QTextCursor::NextCell);
        }
    }
    r.buildMs = msSince(t);
    t.restart();
    r.pages = doc.pageCount();
    r.layoutMs = msSince(t);
    r.peakKb = maxRssKb();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int rows = 60000;
    int qtdRows = -1;
    bool pdf = true;
    bool summary = false;
    QString png;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--qtd-rows=", 0) == 0) qtdRows = std::atoi(arg.c_str() + 11);
        else if (arg == "--no-pdf") pdf = false;
        else if (arg == "--summary") summary = true;
        else if (arg.rfind("--png=", 0) == 0) png = QString::fromStdString(arg.substr(6));
        else if (std::atoi(arg.c_str()) > 0) rows = std::atoi(arg.c_str());
        else {
            std::fprintf(stderr, "usage: %s [rows] [--qtd-rows=N] [--no-pdf] [--png=file] [--summary]\n", argv[0]);
            return 2;
        }
    }
    if (qtdRows < 0) qtdRows = std::min(rows, 6000);

    if (!summary) {
        std::printf("Report A shape: 35 columns, 16,220 twips scaled into A4 landscape, one DocAddTable per row\n\n");
        std::fflush(stdout);  // before the children fork, or they would print it again
    }
    const Result same = inChild([&] { return measureOurs(std::max(1, qtdRows), false, QString()); });
    const Result quarter = inChild([&] { return measureOurs(std::max(1, rows / 4), false, QString()); });
    const Result ours = inChild([&] { return measureOurs(rows, pdf, png); });
    const Result qtd = qtdRows > 0 ? inChild([&] { return measureQTextDocument(qtdRows); }) : Result{};
    if (!same.ok || !quarter.ok || !ours.ok || (qtdRows > 0 && !qtd.ok)) {
        std::fprintf(stderr, "a measurement failed\n");
        return 1;
    }

    const auto mb = [](long kb) { return double(kb) / 1024.0; };
    const auto perRow = [](const Result& r) { return double(r.peakKb - r.baseKb) * 1024.0 / r.rows; };
    if (summary) {
        const auto seconds = [](double ms) { return ms / 1000.0; };
        summaryLine("print document, " + std::to_string(ours.rows) + " rows, " + std::to_string(ours.pages) +
                        " pages, layout and stamp",
                    duration(seconds(ours.layoutMs + ours.stampMs)));
        if (qtdRows > 0) {
            const double oursMs = same.layoutMs + same.stampMs;
            const double qtdMs = qtd.buildMs + qtd.layoutMs;
            summaryLine("QTextDocument, " + std::to_string(qtdRows) + " rows, build and layout", duration(seconds(qtdMs)));
            summaryLine("print document, " + std::to_string(qtdRows) + " rows, layout and stamp, vs QTextDocument",
                        duration(seconds(oursMs)), times(qtdMs, oursMs, "faster", "slower"), "≥ 10× faster",
                        yesNo(qtdMs >= 10 * oursMs));
            summaryLine("print document, memory per row vs QTextDocument", fixed(perRow(same), 0) + " B",
                        times(perRow(qtd), perRow(same), "less", "more"));
        }
        if (pdf) {
            summaryLine("print document, paint one page at 150 dpi", duration(seconds(ours.paintMs)));
            summaryLine("print document, PDF of " + std::to_string(ours.pages) + " pages", duration(seconds(ours.pdfMs)));
            summaryLine("print document, PDF size per page", fixed(double(ours.pdfBytes) / 1024.0 / ours.pages, 1) + " KB");
        }
        return 0;
    }
    std::printf("%-34s %8s %7s %11s %11s %11s %10s %10s %9s\n", "engine", "rows", "pages", "build ms", "layout ms",
                "stamp ms", "base MB", "peak MB", "B/row");
    for (const auto* r : {&same, &quarter, &ours}) {
        std::printf("%-34s %8d %7d %11s %11.1f %11.1f %10.1f %10.1f %9.0f\n", "PrintDocument (ours)", r->rows, r->pages,
                    "-", r->layoutMs, r->stampMs, mb(r->baseKb), mb(r->peakKb), perRow(*r));
    }
    if (qtdRows > 0)
        std::printf("%-34s %8d %7d %11.1f %11.1f %11s %10.1f %10.1f %9.0f\n", "QTextDocument (header row repeated)",
                    qtd.rows, qtd.pages, qtd.buildMs, qtd.layoutMs, "-", mb(qtd.baseKb), mb(qtd.peakKb), perRow(qtd));

    std::printf("\n");
    if (qtdRows > 0) {
        const double oursMs = same.layoutMs + same.stampMs;
        const double qtdMs = qtd.buildMs + qtd.layoutMs;
        std::printf("At %d rows: ours %.1f ms (layout and stamp), QTextDocument %.1f ms (build and layout)\n",
                    qtdRows, oursMs, qtdMs);
        std::printf("Ratio: QTextDocument / ours = %.0f x (goal: at least 10 x)\n", qtdMs / oursMs);
        std::printf("Layout alone: QTextDocument pageCount() / our DocAddTable calls = %.0f x\n",
                    qtd.layoutMs / same.layoutMs);
        std::printf("Memory per row above the base: ours %.0f bytes, QTextDocument %.0f bytes\n", perRow(same),
                    perRow(qtd));
    }
    std::printf("Ours at %d and %d rows: %.0f and %.0f pages/s, %.1f and %.1f MB above the base (proportional to content)\n",
                quarter.rows, ours.rows, quarter.pages / ((quarter.layoutMs + quarter.stampMs) / 1000.0),
                ours.pages / ((ours.layoutMs + ours.stampMs) / 1000.0), mb(quarter.peakKb - quarter.baseKb),
                mb(ours.peakKb - ours.baseKb));
    if (pdf) {
        std::printf("Paint one page to a 150 dpi image: %.1f ms\n", ours.paintMs);
        std::printf("Whole document as PDF: %.1f s for %d pages (%.1f ms and %.1f KB per page, %.1f MB in all)\n",
                    ours.pdfMs / 1000.0, ours.pages, ours.pdfMs / ours.pages, double(ours.pdfBytes) / 1024.0 / ours.pages,
                    double(ours.pdfBytes) / 1024.0 / 1024.0);
    }
    return 0;
}
