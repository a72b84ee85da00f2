/*
 * Moves pages between models and through a spill file. PageCopier copies one page out of a model
 * into another, giving its texts, cell bounds, cell fonts and geometry indices new offsets in the
 * target's stores; its maps make sure a geometry or a row's cells is copied only once. encodePage
 * writes a one-page model as length-prefixed arrays of flat records in a fixed order, and
 * decodePage reads them back in the same order, throwing Failure on any overrun or leftover byte.
 * SpilledPages appends each encoded page to a file and keeps its offset and size by page number.
 */
#include "platform/document/PageRecords.h"

#include "platform/base/Failure.h"

#include <cstring>
#include <type_traits>

namespace vrm::doc {

// --- Copying ----------------------------------------------------------------------------------

quint32 PageCopier::geometry(quint32 index) {
    // The map takes a source geometry index to its index in the target. Only the first request
    // copies, so every segment that uses one table gets the same copy.
    const auto [at, fresh] = m_geometries.try_emplace(index, 0);
    if (fresh) {
        at->second = static_cast<quint32>(m_into.geometries.size());
        m_into.geometries.push_back(m_from.geometries[index]);
    }
    return at->second;
}

TableRow PageCopier::row(const TableRow& row, int columns) {
    // Keyed by the source cellsAt, so rows that share one run of cells have their text copied
    // once.
    const auto [at, fresh] = m_cells.try_emplace(row.cellsAt, 0);
    if (fresh) {
        // The cells of a row lie one after another in the text store.
        const quint32 first = m_from.cellBounds[row.cellsAt];
        const quint32 last = m_from.cellBounds[row.cellsAt + quint32(columns)];
        const quint32 base = static_cast<quint32>(m_into.text.size());
        m_into.text.append(m_from.slice(first, last - first));
        at->second = static_cast<quint32>(m_into.cellBounds.size());
        // Shifts each bound by the same amount. For example, source bounds 100, 103, 110 with a
        // target text of size 40 become 40, 43, 50.
        for (int c = 0; c <= columns; ++c) m_into.cellBounds.push_back(m_from.cellBounds[row.cellsAt + quint32(c)] - first + base);
        if (row.cellFonts()) {
            const quint32 end = row.cellsAt + quint32(columns);
            // The search needs cellFonts sorted by cell. The copies stay ascending because
            // at->second grows with each fresh row.
            auto f = std::lower_bound(m_from.cellFonts.begin(), m_from.cellFonts.end(), row.cellsAt,
                                      [](const CellFont& font, quint32 cell) { return font.cell < cell; });
            // end is the row's closing bound, so only the row's own columns match, not the next
            // row's first cell.
            for (; f != m_from.cellFonts.end() && f->cell < end; ++f)
                m_into.cellFonts.push_back({f->cell - row.cellsAt + at->second, f->font});
        }
    }
    TableRow copy = row;
    copy.cellsAt = at->second;
    return copy;
}

Page PageCopier::page(const Page& page) {
    Page out;
    out.items = page.items;
    out.pictures = page.pictures;
    out.texts = page.texts;
    // Each text run gets its own copy with no sharing, and textAt is moved to where it now lies.
    for (TextRun& run : out.texts) {
        const QStringView text = m_from.slice(run.textAt, run.textLength);
        run.textAt = static_cast<quint32>(m_into.text.size());
        m_into.text.append(text);
    }
    out.segments = page.segments;
    out.rows = page.rows;
    for (TableSegment& seg : out.segments) {
        const int columns = m_from.geometries[seg.geometry].columns();
        seg.geometry = geometry(seg.geometry);
        // Only rows inside a segment are re-based, using the column count of the segment's source
        // geometry.
        for (quint32 i = seg.firstRow; i < seg.firstRow + seg.rowCount; ++i) out.rows[i] = row(page.rows[i], columns);
    }
    return out;
}

// --- Bytes ------------------------------------------------------------------------------------

namespace {

class Writer {
public:
    template <class T>
    void value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes.append(reinterpret_cast<const char*>(&v), sizeof(T));
    }
    template <class T>
    void array(const T* data, size_t count) {
        static_assert(std::is_trivially_copyable_v<T>);
        // The count goes before the data as a quint64 element count, not a byte count.
        value(quint64(count));
        bytes.append(reinterpret_cast<const char*>(data), qsizetype(count * sizeof(T)));
    }
    template <class T>
    void array(const std::vector<T>& v) {
        array(v.data(), v.size());
    }
    QByteArray bytes;
};

class Reader {
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}
    template <class T>
    T value() {
        T v;
        take(&v, sizeof(T));
        return v;
    }
    template <class T>
    void array(std::vector<T>& v) {
        v.resize(count(sizeof(T)));
        take(v.data(), v.size() * sizeof(T));
    }
    void text(QString& s) {
        s.resize(qsizetype(count(sizeof(char16_t))));
        take(s.data(), size_t(s.size()) * sizeof(char16_t));
    }
    size_t count(size_t itemSize) {
        const quint64 n = value<quint64>();
        // The count is checked against the whole buffer before any resize, so a corrupt count
        // cannot ask for a huge allocation; take then checks the exact remaining bytes.
        if (n > quint64(m_bytes.size()) / itemSize) broken();
        return size_t(n);
    }
    bool atEnd() const { return m_at == m_bytes.size(); }
    [[noreturn]] static void broken() {
        throw Failure(ErrCode::Internal, QStringLiteral("A page written to the temporary file does not read back"));
    }

private:
    void take(void* into, size_t size) {
        if (size > size_t(m_bytes.size() - m_at)) broken();
        if (size) std::memcpy(into, m_bytes.data() + m_at, size);
        m_at += qsizetype(size);
    }
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

}  // namespace

QByteArray encodePage(const DocumentModel& onePage) {
    const Page& page = onePage.pages.front();
    Writer w;
    w.array(page.items);
    w.array(page.texts);
    w.array(page.rows);
    w.array(page.segments);
    w.array(page.pictures);
    // The text store is written as raw UTF-16 code units and is read back by Reader::text.
    w.array(reinterpret_cast<const char16_t*>(onePage.text.constData()), size_t(onePage.text.size()));
    w.array(onePage.cellBounds);
    w.array(onePage.cellFonts);
    // TableGeometry holds vectors, so it is written field by field. This order must match
    // decodePage exactly.
    w.value(quint64(onePage.geometries.size()));
    for (const TableGeometry& g : onePage.geometries) {
        w.array(g.edges);
        w.array(g.aligns);
        w.value(g.font);
        w.value(g.padX);
        w.value(g.padY);
        w.value(g.lineHeight);
        w.value(g.rule);
        w.value(g.border);
    }
    return std::move(w.bytes);
}

DocumentModel decodePage(QByteArrayView bytes, int number) {
    DocumentModel m;
    m.firstPage = number;
    Page& page = m.pages.emplace_back();
    Reader r(bytes);
    r.array(page.items);
    r.array(page.texts);
    r.array(page.rows);
    r.array(page.segments);
    r.array(page.pictures);
    r.text(m.text);
    r.array(m.cellBounds);
    r.array(m.cellFonts);
    // An item size of 1 still limits the count to the buffer size.
    m.geometries.resize(r.count(1));
    for (TableGeometry& g : m.geometries) {
        r.array(g.edges);
        r.array(g.aligns);
        g.font = r.value<quint16>();
        g.padX = r.value<qint32>();
        g.padY = r.value<qint32>();
        g.lineHeight = r.value<qint32>();
        g.rule = r.value<qint32>();
        g.border = r.value<int>();
    }
    // Leftover bytes mean the layout of the record did not match, so they are treated as a broken
    // record.
    if (!r.atEnd()) Reader::broken();
    return m;
}

// --- The file ---------------------------------------------------------------------------------

void SpilledPages::put(const DocumentModel& onePage) {
    const int number = onePage.firstPage;
    // A page may only be rewritten or be the next one after the last. For example, with 3 places,
    // pages 1 to 4 are accepted and page 5 is refused.
    if (number < 1 || size_t(number) > m_places.size() + 1)
        throw Failure(ErrCode::Internal, QStringLiteral("Page %1 written out of order").arg(number));
    const QByteArray bytes = encodePage(onePage);
    const Place place{m_file.append(bytes), bytes.size()};
    if (size_t(number) > m_places.size()) m_places.push_back(place);
    else m_places[size_t(number - 1)] = place;  // the earlier record stays in the file, unread
}

DocumentModel SpilledPages::get(int number) const {
    // at throws for a page that was never put.
    const Place& place = m_places.at(size_t(number - 1));
    return decodePage(m_file.read(place.offset, place.size), number);
}

void SpilledPages::clear() {
    m_places.clear();
    m_file.clear();
}

}  // namespace vrm::doc
