#include "platform/document/PdfOutline.h"

#include "platform/base/Failure.h"
#include "platform/document/PdfObjectReader.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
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

QByteArray ref(QPDFObjGen id) { return QByteArray::number(id.getObj()) + ' ' + QByteArray::number(id.getGen()) + " R"; }

// An entry's page: its object and the top of its media box.
struct PageTarget {
    QPDFObjGen page;
    double top = 842;
};

PageTarget targetOf(QPDFObjectHandle page) {
    QPDFObjectHandle box = page.getKey("/MediaBox");
    return {page.getObjGen(), box.isRectangle() ? box.getArrayAsRectangle().ury : 842};
}

// What the update needs of the file as it is.
struct FileFacts {
    QPDFObjGen root;
    QByteArray catalog;   // the catalog's dictionary, without /Outlines and /PageMode
    int size = 0;         // the trailer's /Size: the first number free for new objects
    QByteArray info, id;  // the trailer's, or empty
    qint64 previousXref = 0;
    std::vector<std::optional<PageTarget>> pages;  // one per entry; none past the last page
};

// The kids of a page tree node, read token by token so that only their numbers are kept,
// when its /Count says that they are all pages (Qt writes one such node for every page).
// Nothing for another node.
std::optional<std::vector<QPDFObjGen>> leafKids(const QByteArray& node) {
    auto input = std::make_shared<BufferInputSource>("page tree", node.toStdString());
    QPDFTokenizer tokenizer;
    tokenizer.allowEOF();
    std::vector<QPDFObjGen> kids;
    std::vector<int> numbers;  // of the reference being read
    long long count = -1;
    int depth = 0;
    enum class Reading { Keys, KidsArray, Kids, Count } reading = Reading::Keys;
    for (;;) {
        const QPDFTokenizer::Token token = tokenizer.readToken(input, "page tree", true);
        const QPDFTokenizer::token_type_e type = token.getType();
        if (type == QPDFTokenizer::tt_eof) break;
        if (type == QPDFTokenizer::tt_bad) return std::nullopt;
        switch (reading) {
        case Reading::Kids:
            if (type == QPDFTokenizer::tt_array_close) {
                if (!numbers.empty()) return std::nullopt;
                reading = Reading::Keys;
            } else if (type == QPDFTokenizer::tt_integer && numbers.size() < 2) {
                numbers.push_back(std::stoi(token.getValue()));
            } else if (type == QPDFTokenizer::tt_word && token.getValue() == "R" && numbers.size() == 2) {
                kids.emplace_back(numbers[0], numbers[1]);
                numbers.clear();
            } else {
                return std::nullopt;
            }
            continue;
        case Reading::KidsArray:
            if (type != QPDFTokenizer::tt_array_open) return std::nullopt;
            reading = Reading::Kids;
            continue;
        case Reading::Count:
            if (type != QPDFTokenizer::tt_integer) return std::nullopt;
            count = std::stoll(token.getValue());
            reading = Reading::Keys;
            continue;
        case Reading::Keys: break;
        }
        if (type == QPDFTokenizer::tt_dict_open || type == QPDFTokenizer::tt_array_open) ++depth;
        if (type == QPDFTokenizer::tt_dict_close || type == QPDFTokenizer::tt_array_close) --depth;
        if (depth == 1 && type == QPDFTokenizer::tt_name && token.getValue() == "/Kids") reading = Reading::KidsArray;
        if (depth == 1 && type == QPDFTokenizer::tt_name && token.getValue() == "/Count") reading = Reading::Count;
    }
    if (count < 0 || size_t(count) != kids.size()) return std::nullopt;
    return kids;
}

// The facts read object by object through the file's cross-reference tables, as from a file
// Qt wrote; nothing when the file is laid out otherwise.
std::optional<FileFacts> readByTables(QFile& file, const std::vector<PdfOutlineEntry>& entries) {
    const std::optional<PdfObjectReader> reader = PdfObjectReader::open(file);
    if (!reader) return std::nullopt;
    // Only the objects read are parsed; their references stay unread numbers in this context.
    QPDF context;
    const auto parse = [&](const std::optional<QByteArray>& text) {
        return text ? QPDFObjectHandle::parse(&context, text->toStdString()) : QPDFObjectHandle::newNull();
    };
    QPDFObjectHandle trailer = parse(reader->trailer());
    if (!trailer.isDictionary() || !trailer.getKey("/Root").isIndirect() || !trailer.getKey("/Size").isInteger())
        return std::nullopt;
    FileFacts facts;
    facts.root = trailer.getKey("/Root").getObjGen();
    facts.size = trailer.getKey("/Size").getIntValueAsInt();
    // A reference to an object not read counts as null to qpdf's hasKey: the value is asked.
    const auto given = [&](const char* key) {
        QPDFObjectHandle value = trailer.getKey(key);
        return value.isIndirect() || !value.isNull() ? QByteArray::fromStdString(value.unparse()) : QByteArray();
    };
    facts.info = given("/Info");
    facts.id = given("/ID");
    facts.previousXref = reader->lastTable();

    const std::optional<QByteArray> catalogText = reader->object(facts.root.getObj());
    if (!catalogText || catalogText->contains("/Outlines") || catalogText->contains("/PageMode")) return std::nullopt;
    QPDFObjectHandle pageTree = parse(catalogText).getKey("/Pages");
    if (!pageTree.isIndirect()) return std::nullopt;
    facts.catalog = *catalogText;
    const std::optional<QByteArray> pageTreeText = reader->object(pageTree.getObjGen().getObj());
    if (!pageTreeText) return std::nullopt;
    const std::optional<std::vector<QPDFObjGen>> kids = leafKids(*pageTreeText);
    if (!kids) return std::nullopt;
    for (const PdfOutlineEntry& entry : entries) {
        if (entry.page < 1 || size_t(entry.page) > kids->size()) {
            facts.pages.emplace_back();
            continue;
        }
        QPDFObjectHandle page = parse(reader->object((*kids)[size_t(entry.page - 1)].getObj()));
        if (!page.isDictionary() || page.getKey("/Type").unparse() != "/Page") return std::nullopt;
        facts.pages.push_back(PageTarget{(*kids)[size_t(entry.page - 1)], targetOf(page).top});
    }
    return facts;
}

// The page objects of the page tree, in their order.
void collectPages(QPDFObjectHandle node, std::vector<QPDFObjectHandle>& pages) {
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray()) {
        pages.push_back(node);
        return;
    }
    for (int i = 0; i < kids.getArrayNItems(); ++i) collectPages(kids.getArrayItem(i), pages);
}

// The facts read by qpdf from the whole file's cross-reference: any file a reader can open, at
// the cost of a table of all its objects in memory.
FileFacts readByQpdf(const QString& path, const std::vector<PdfOutlineEntry>& entries, qint64 previousXref) {
    QPDF pdf;
    pdf.processFile(QFile::encodeName(path).constData());
    std::vector<QPDFObjectHandle> pages;
    collectPages(pdf.getRoot().getKey("/Pages"), pages);
    FileFacts facts;
    QPDFObjectHandle root = pdf.getRoot();
    facts.root = root.getObjGen();
    QPDFObjectHandle catalog = root.shallowCopy();
    catalog.removeKey("/Outlines");
    catalog.removeKey("/PageMode");
    facts.catalog = QByteArray::fromStdString(catalog.unparse());
    facts.size = pdf.getTrailer().getKey("/Size").getIntValueAsInt();
    if (pdf.getTrailer().hasKey("/Info")) facts.info = QByteArray::fromStdString(pdf.getTrailer().getKey("/Info").unparse());
    if (pdf.getTrailer().hasKey("/ID")) facts.id = QByteArray::fromStdString(pdf.getTrailer().getKey("/ID").unparse());
    facts.previousXref = previousXref;
    for (const PdfOutlineEntry& entry : entries) {
        if (entry.page < 1 || size_t(entry.page) > pages.size()) facts.pages.emplace_back();
        else facts.pages.push_back(targetOf(pages[size_t(entry.page - 1)]));
    }
    return facts;
}

// Where the file's last cross-reference section starts.
qint64 xrefOf(QFile& file) {
    const std::optional<qint64> at = PdfObjectReader::lastXref(file);
    if (!at) throw std::runtime_error("no startxref");
    return *at;
}

}  // namespace

// The outline goes into an incremental update appended to the file as Qt wrote it (the new
// objects, the catalog again with /Outlines, their cross-reference section and a trailer that
// points at the earlier one), so nothing of the file is parsed or written again but its
// catalog, its page tree, the entries' pages and the update itself.
void writeWithOutline(const QString& source, QIODevice& target, const std::vector<PdfOutlineEntry>& entries) {
    try {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
        std::optional<FileFacts> read = readByTables(file, entries);
        const FileFacts facts = read ? *std::move(read) : readByQpdf(source, entries, xrefOf(file));

        // The new objects are numbered from the trailer's /Size on and written as text: asking
        // qpdf for new objects would make it read every object of the file first.
        struct Item {
            QByteArray title, dest;
        };
        std::vector<Item> items;
        for (const std::optional<PageTarget>& page : facts.pages) {
            if (!page) continue;
            const PdfOutlineEntry& entry = entries[size_t(&page - facts.pages.data())];
            items.push_back({QByteArray::fromStdString(textString(entry.title).unparse()),
                             '[' + ref(page->page) + " /XYZ null " + QByteArray::number(page->top, 'f', 2) + " null]"});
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
        const int outlines = facts.size;
        const auto numbered = [](int number) { return ref(QPDFObjGen(number, 0)); };
        const auto itemNumber = [outlines](size_t i) { return outlines + 1 + int(i); };

        // A reader opens the file with the outline shown.
        QByteArray catalogText = facts.catalog;
        catalogText.insert(catalogText.lastIndexOf(">>"), "/PageMode /UseOutlines /Outlines " + numbered(outlines) + ' ');

        QByteArray update("\n");
        std::vector<std::pair<QPDFObjGen, qint64>> written;
        const auto object = [&](QPDFObjGen id, const QByteArray& body) {
            written.emplace_back(id, offset + update.size());
            update += QByteArray::number(id.getObj()) + ' ' + QByteArray::number(id.getGen()) + " obj\n" + body + "\nendobj\n";
        };
        object(facts.root, catalogText);
        object(QPDFObjGen(outlines, 0), "<< /Type /Outlines /First " + numbered(itemNumber(0)) + " /Last " +
                                            numbered(itemNumber(items.size() - 1)) + " /Count " +
                                            QByteArray::number(qint64(items.size())) + " >>");
        for (size_t i = 0; i < items.size(); ++i) {
            QByteArray body = "<< /Title " + items[i].title + " /Parent " + numbered(outlines) + " /Dest " + items[i].dest;
            if (i > 0) body += " /Prev " + numbered(itemNumber(i - 1));
            if (i + 1 < items.size()) body += " /Next " + numbered(itemNumber(i + 1));
            object(QPDFObjGen(itemNumber(i), 0), body + " >>");
        }

        // Sections of one entry each: the catalog's number is far below the new ones.
        const qint64 xref = offset + update.size();
        update += "xref\n";
        int size = facts.size;
        for (const auto& [id, at] : written) {
            update += QByteArray::number(id.getObj()) + " 1\n" + QByteArray::number(at).rightJustified(10, '0') + ' ' +
                      QByteArray::number(id.getGen()).rightJustified(5, '0') + " n \n";
            size = std::max(size, id.getObj() + 1);
        }
        QByteArray trailer = "<< /Size " + QByteArray::number(size) + " /Root " + ref(facts.root);
        if (!facts.info.isEmpty()) trailer += " /Info " + facts.info;
        if (!facts.id.isEmpty()) trailer += " /ID " + facts.id;
        trailer += " /Prev " + QByteArray::number(facts.previousXref) + " >>";
        update += "trailer\n" + trailer + "\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        target.write(update);
    } catch (const std::exception& e) {
        throw Failure(ErrCode::DeviceIO, QStringLiteral("The PDF's outline cannot be added: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

}  // namespace vrm
