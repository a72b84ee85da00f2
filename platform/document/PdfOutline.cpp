#include "platform/document/PdfOutline.h"

#include "platform/base/Failure.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

namespace vrm {

namespace {

// A PDF text string in UTF-16 (big-endian, with its byte order mark), which any reader shows
// whatever the characters.
QPDFObjectHandle textString(const QString& text) {
    std::string bytes("\xFE\xFF");
    for (const QChar c : text) {
        bytes += char(c.unicode() >> 8);
        bytes += char(c.unicode() & 0xFF);
    }
    return QPDFObjectHandle::newString(bytes);
}

// The page objects of the page tree, in their order. A node whose /Count is the number of its
// kids has only pages below it (Qt writes one such node for all pages): its kids are taken as
// they are, without reading each page object, which for 30,000 pages would keep some 150 MB of
// qpdf's objects in memory.
void collectPages(QPDFObjectHandle node, std::vector<QPDFObjectHandle>& pages) {
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray()) {
        pages.push_back(node);
        return;
    }
    const int count = kids.getArrayNItems();
    const bool onlyPages = node.getKey("/Count").isInteger() && node.getKey("/Count").getIntValue() == count;
    for (int i = 0; i < count; ++i) {
        if (onlyPages)
            pages.push_back(kids.getArrayItem(i));
        else
            collectPages(kids.getArrayItem(i), pages);
    }
}

// Where the file's last cross-reference section starts, as its last "startxref" says.
qint64 lastXref(QFile& file) {
    const qint64 tail = std::min<qint64>(file.size(), 1024);
    file.seek(file.size() - tail);
    const QByteArray end = file.read(tail);
    const qsizetype at = end.lastIndexOf("startxref");
    if (at < 0) throw std::runtime_error("no startxref");
    return end.mid(at + 9).trimmed().split('\n').value(0).trimmed().toLongLong();
}

}  // namespace

// The outline goes into an incremental update appended to the file as Qt wrote it (the new
// objects, the catalog again with /Outlines, their cross-reference section and a trailer that
// points at the earlier one), so nothing of the file is parsed or written again but its
// catalog, its page tree and the update itself: qpdf reads those, and writes the objects' text.
void writeWithOutline(const QString& source, QIODevice& target, const std::vector<PdfOutlineEntry>& entries) {
    try {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
        const qint64 previousXref = lastXref(file);

        QPDF pdf;
        pdf.processFile(QFile::encodeName(source).constData());
        std::vector<QPDFObjectHandle> pages;
        collectPages(pdf.getRoot().getKey("/Pages"), pages);

        // The new objects are numbered from the trailer's /Size on and written as text: asking
        // qpdf for new objects would make it read every object of the file first.
        struct Item {
            QByteArray title, dest;
        };
        std::vector<Item> items;
        for (const PdfOutlineEntry& entry : entries) {
            if (entry.page < 1 || size_t(entry.page) > pages.size()) continue;
            QPDFObjectHandle page = pages[size_t(entry.page - 1)];
            QPDFObjectHandle box = page.getKey("/MediaBox");
            const double top = box.isRectangle() ? box.getArrayAsRectangle().ury : 842;
            items.push_back({QByteArray::fromStdString(textString(entry.title).unparse()),
                             '[' + QByteArray::fromStdString(page.unparse()) + " /XYZ null " + QByteArray::number(top, 'f', 2) +
                                 " null]"});
        }

        // The file as it is, then the update.
        file.seek(0);
        qint64 offset = 0;
        while (!file.atEnd()) {
            const QByteArray chunk = file.read(1 << 20);
            if (chunk.isEmpty()) throw std::runtime_error(file.errorString().toStdString());
            target.write(chunk);
            offset += chunk.size();
        }
        if (items.empty()) return;
        const int outlines = pdf.getTrailer().getKey("/Size").getIntValueAsInt();
        const auto ref = [](int number) -> QByteArray { return QByteArray::number(number) + " 0 R"; };
        const auto itemNumber = [outlines](size_t i) { return outlines + 1 + int(i); };

        QPDFObjectHandle root = pdf.getRoot();
        QPDFObjectHandle catalog = root.shallowCopy();
        // A reader opens the file with the outline shown.
        catalog.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
        catalog.removeKey("/Outlines");
        QByteArray catalogText = QByteArray::fromStdString(catalog.unparse());
        catalogText.insert(catalogText.lastIndexOf(">>"), "/Outlines " + ref(outlines) + ' ');

        QByteArray update("\n");
        std::vector<std::pair<QPDFObjGen, qint64>> written;
        const auto object = [&](QPDFObjGen id, const QByteArray& body) {
            written.emplace_back(id, offset + update.size());
            update += QByteArray::number(id.getObj()) + ' ' + QByteArray::number(id.getGen()) + " obj\n" + body + "\nendobj\n";
        };
        object(root.getObjGen(), catalogText);
        object(QPDFObjGen(outlines, 0), "<< /Type /Outlines /First " + ref(itemNumber(0)) + " /Last " +
                                            ref(itemNumber(items.size() - 1)) + " /Count " +
                                            QByteArray::number(qint64(items.size())) + " >>");
        for (size_t i = 0; i < items.size(); ++i) {
            QByteArray body = "<< /Title " + items[i].title + " /Parent " + ref(outlines) + " /Dest " + items[i].dest;
            if (i > 0) body += " /Prev " + ref(itemNumber(i - 1));
            if (i + 1 < items.size()) body += " /Next " + ref(itemNumber(i + 1));
            object(QPDFObjGen(itemNumber(i), 0), body + " >>");
        }

        // Sections of one entry each: the catalog's number is far below the new ones.
        const qint64 xref = offset + update.size();
        update += "xref\n";
        int size = pdf.getTrailer().getKey("/Size").getIntValueAsInt();
        for (const auto& [id, at] : written) {
            update += QByteArray::number(id.getObj()) + " 1\n" + QByteArray::number(at).rightJustified(10, '0') + ' ' +
                      QByteArray::number(id.getGen()).rightJustified(5, '0') + " n \n";
            size = std::max(size, id.getObj() + 1);
        }
        QPDFObjectHandle trailer = QPDFObjectHandle::newDictionary();
        trailer.replaceKey("/Size", QPDFObjectHandle::newInteger(size));
        trailer.replaceKey("/Root", root);
        for (const char* key : {"/Info", "/ID"})
            if (pdf.getTrailer().hasKey(key)) trailer.replaceKey(key, pdf.getTrailer().getKey(key));
        trailer.replaceKey("/Prev", QPDFObjectHandle::newInteger(previousXref));
        update += "trailer\n" + QByteArray::fromStdString(trailer.unparse()) + "\nstartxref\n" + QByteArray::number(xref) +
                  "\n%%EOF\n";
        target.write(update);
    } catch (const std::exception& e) {
        throw Failure(ErrCode::DeviceIO, QStringLiteral("The PDF's outline cannot be added: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

}  // namespace vrm
