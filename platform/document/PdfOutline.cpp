#include "platform/document/PdfOutline.h"

#include "platform/base/Failure.h"

#include <QFile>
#include <QIODevice>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <string>

namespace vrm {

namespace {

// qpdf's output into a device; a failed write is the device's to tell (see OutputFile).
class DevicePipeline : public Pipeline {
public:
    explicit DevicePipeline(QIODevice& device) : Pipeline("device", nullptr), m_device(device) {}
    void write(unsigned char const* data, size_t length) override {
        m_device.write(reinterpret_cast<const char*>(data), qint64(length));
    }
    void finish() override {}

private:
    QIODevice& m_device;
};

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

void addOutline(QPDF& pdf, const std::vector<PdfOutlineEntry>& entries) {
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    std::vector<QPDFObjectHandle> items;
    for (const PdfOutlineEntry& entry : entries) {
        if (entry.page < 1 || size_t(entry.page) > pages.size()) continue;
        QPDFObjectHandle page = pages[size_t(entry.page - 1)].getObjectHandle();
        const double top = pages[size_t(entry.page - 1)].getMediaBox().getArrayAsRectangle().ury;
        QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        item.replaceKey("/Title", textString(entry.title));
        item.replaceKey("/Parent", outlines);
        item.replaceKey("/Dest", QPDFObjectHandle::newArray({page, QPDFObjectHandle::newName("/XYZ"),
                                                              QPDFObjectHandle::newNull(), QPDFObjectHandle::newReal(top, 2),
                                                              QPDFObjectHandle::newNull()}));
        if (!items.empty()) {
            item.replaceKey("/Prev", items.back());
            items.back().replaceKey("/Next", item);
        }
        items.push_back(item);
    }
    if (items.empty()) return;
    outlines.replaceKey("/First", items.front());
    outlines.replaceKey("/Last", items.back());
    outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(qint64(items.size())));
    QPDFObjectHandle root = pdf.getRoot();
    root.replaceKey("/Outlines", outlines);
    // A reader opens the file with the outline shown.
    root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
}

}  // namespace

void writeWithOutline(const QString& source, QIODevice& target, const std::vector<PdfOutlineEntry>& entries) {
    try {
        QPDF pdf;
        pdf.processFile(QFile::encodeName(source).constData());
        addOutline(pdf, entries);
        DevicePipeline output(target);
        QPDFWriter writer(pdf);
        writer.setOutputPipeline(&output);
        // The streams as Qt wrote them: no inflating, no deflating again.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        writer.write();
    } catch (const std::exception& e) {
        throw Failure(ErrCode::DeviceIO, QStringLiteral("The PDF's outline cannot be added: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

}  // namespace vrm
