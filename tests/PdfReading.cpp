/*
 * Reads printed PDFs back for the tests. The outline comes through the qpdf library, and the page
 * count and page text through the pdfinfo and pdftotext programs. CupsTestPrinter waits for the
 * PDF a test print leaves in the spool folder named by the environment.
 */
#include "PdfReading.h"

#include <QProcess>
#include <QRegularExpression>
#include <QFile>
#include <QThread>

#include <algorithm>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

namespace vrm::test {

std::vector<PdfOutlineItem> pdfOutline(const QString& path) {
    QPDF pdf;
    pdf.processFile(QFile::encodeName(path).constData());
    // Pages are kept by object id so that an outline destination maps to a 1-based page number; a
    // destination not among them gives page 0.
    std::vector<QPDFObjGen> pages;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages())
        pages.push_back(page.getObjectHandle().getObjGen());
    std::vector<PdfOutlineItem> items;
    QPDFOutlineDocumentHelper outline(pdf);
    for (QPDFOutlineObjectHelper& item : outline.getTopLevelOutlines()) {
        PdfOutlineItem read;
        read.title = QString::fromStdString(item.getTitle());
        // utf16 is true when the raw /Title string begins with those two bytes, which the decoded
        // title cannot show.
        read.utf16 = item.getObjectHandle().getKey("/Title").getStringValue().rfind("\xFE\xFF", 0) == 0;
        const auto at = std::find(pages.begin(), pages.end(), item.getDestPage().getObjGen());
        read.page = at == pages.end() ? 0 : int(at - pages.begin()) + 1;
        items.push_back(read);
    }
    return items;
}


int pdfPages(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    // Answers -1 when pdfinfo cannot run, fails, or prints no Pages line.
    if (!p.waitForFinished() || p.exitCode() != 0) return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

namespace {

QString pdftotext(const QString& path, int page, QStringList options) {
    QProcess p;
    // The page is given as both first and last, and - as the output file, so pdftotext prints only
    // that page to standard output; on failure the answer is empty.
    options << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page) << path
            << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), options);
    if (!p.waitForFinished() || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

QString pdfPageText(const QString& path, int page) { return pdftotext(path, page, {}); }

QString pdfPageLayoutText(const QString& path, int page) { return pdftotext(path, page, {QStringLiteral("-layout")}); }

CupsTestPrinter::CupsTestPrinter()
    : m_name(qEnvironmentVariable("VRM_TEST_CUPS_PRINTER")), m_spool(qEnvironmentVariable("VRM_TEST_CUPS_OUT")) {
    if (m_name.isEmpty()) return;
    // The lock file in the spool folder makes CupsTestPrinter objects take turns, also across test
    // processes, so the new PDF found later belongs to this test.
    m_turn = std::make_unique<QLockFile>(m_spool.filePath(QStringLiteral(".vrm-test-printer.lock")));
    m_turn->setStaleLockTime(120'000);  // longer than a print may take; a crashed holder is seen at once
    m_turn->lock();
    m_before = m_spool.entryList({QStringLiteral("*.pdf")}, QDir::Files);
}

QString CupsTestPrinter::waitForPrintedPdf() const {
    // CUPS runs the job after the print returns; a PDF that pdfinfo reads is finished.
    for (int i = 0; i < 600; ++i) {
        for (const QString& name : m_spool.entryList({QStringLiteral("*.pdf")}, QDir::Files))
            if (!m_before.contains(name) && pdfPages(m_spool.filePath(name)) > 0) return m_spool.filePath(name);
        QThread::msleep(100);
    }
    return {};
}

}  // namespace vrm::test
