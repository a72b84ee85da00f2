#pragma once
// PDF files read back with poppler-utils, and the virtual PDF printer of the CUPS test server
// that scripts/test starts where cupsd can run.

#include <QDir>
#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace vrm::test {

// The pages of a PDF file as pdfinfo reads them (-1 when it cannot).
int pdfPages(const QString& path);

// The text of one page as pdftotext reads it.
QString pdfPageText(const QString& path, int page);
// The same with the page's layout kept (pdftotext -layout): the cells of a table row on one line.
QString pdfPageLayoutText(const QString& path, int page);

// One entry of a PDF's outline as qpdf reads it: its title, the page it opens (1-based, 0 when
// none), and whether the title is stored as a UTF-16 text string.
struct PdfOutlineItem {
    QString title;
    int page = 0;
    bool utf16 = false;
};
// The top level of a PDF's outline, in its order (empty when it has none).
std::vector<PdfOutlineItem> pdfOutline(const QString& path);

// The CUPS test printer (VRM_TEST_CUPS_PRINTER, its output folder VRM_TEST_CUPS_OUT): the PDF
// files it held when the object was made are old, the next one is the job's. The printer is
// the object's alone while it lives: tests that print through it in parallel processes take
// turns, so none takes another's job for its own.
class CupsTestPrinter {
public:
    CupsTestPrinter();
    // Empty when there is no CUPS test server here.
    QString name() const { return m_name; }
    // Waits (up to a minute) for the first new PDF that cups-pdf has finished; "" when none came.
    QString waitForPrintedPdf() const;

private:
    QString m_name;
    QDir m_spool;
    std::unique_ptr<QLockFile> m_turn;
    QStringList m_before;
};

}  // namespace vrm::test
