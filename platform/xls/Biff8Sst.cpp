#include "platform/xls/Biff8Sst.h"

#include "platform/xls/Biff8Records.h"

#include <algorithm>
#include <utility>

namespace vrm::biff8 {

namespace {

constexpr quint8 kWide = 0x01;
constexpr quint8 kPhonetic = 0x04;
constexpr quint8 kRich = 0x08;

// A record written at the end of out that continues in CONTINUE records when full.
class ContinuedRecord {
public:
    ContinuedRecord(QByteArray& out, quint16 type) : m_out(out), m_start(beginRecord(out, type)) {}

    qsizetype room() const { return kMaxRecordData - (m_out.size() - m_start - 4); }
    qsizetype start() const { return m_start; }
    void next() {
        endRecord(m_out, m_start);
        m_start = beginRecord(m_out, Rec::Continue);
    }
    void finish() { endRecord(m_out, m_start); }

private:
    QByteArray& m_out;
    qsizetype m_start;
};

struct ExtSstEntry {
    quint32 streamPos;
    quint16 recordOffset;
};

// Strings a bucket of EXTSST covers.
int extSstBucket(qsizetype unique) { return std::max<int>(int(unique / 128 + 1), 8); }

// Characters continue in CONTINUE records, each resuming with its own flags byte; a
// surrogate pair never splits, as a reader decodes each record's characters on their own.
void writeChars(QByteArray& out, ContinuedRecord& rec, const QString& text, bool wide) {
    const int unit = wide ? 2 : 1;
    qsizetype done = 0;
    while (done < text.size()) {
        qsizetype n = std::min(text.size() - done, rec.room() / unit);
        if (wide && n > 0 && n < text.size() - done && text[done + n - 1].isHighSurrogate()) --n;
        if (n == 0) {
            rec.next();
            putU8(out, wide ? kWide : 0);
            continue;
        }
        putChars(out, text.constData() + done, n, wide);
        done += n;
    }
}

// Run and phonetic bytes continue without a flags byte; a run (4 bytes) stays whole.
void writeRaw(QByteArray& out, ContinuedRecord& rec, const QByteArray& bytes, int unit) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        qsizetype n = std::min(bytes.size() - done, rec.room() / unit * unit);
        if (n == 0) {
            rec.next();
            continue;
        }
        out.append(bytes.constData() + done, n);
        done += n;
    }
}

void writeString(QByteArray& out, ContinuedRecord& rec, const SstString& s, QList<ExtSstEntry>* bucket) {
    const bool wide = needsWideChars(s.text);
    const int unit = wide ? 2 : 1;
    const int header = 3 + (s.runs.isEmpty() ? 0 : 2) + (s.phonetic.isEmpty() ? 0 : 4);
    // The counts and flags stay in one record with the first character (both halves of a
    // surrogate pair), as Excel reads them.
    int firstUnits = s.text.isEmpty() ? 0 : 1;
    if (wide && s.text.size() > 1 && s.text[0].isHighSurrogate()) firstUnits = 2;
    if (rec.room() < header + firstUnits * unit) rec.next();
    if (bucket) bucket->append({quint32(out.size()), quint16(out.size() - rec.start())});

    putU16(out, quint16(s.text.size()));
    putU8(out, quint8((wide ? kWide : 0) | (s.runs.isEmpty() ? 0 : kRich) | (s.phonetic.isEmpty() ? 0 : kPhonetic)));
    if (!s.runs.isEmpty()) putU16(out, quint16(s.runs.size() / 4));
    if (!s.phonetic.isEmpty()) putU32(out, quint32(s.phonetic.size()));
    writeChars(out, rec, s.text, wide);
    writeRaw(out, rec, s.runs, 4);
    writeRaw(out, rec, s.phonetic, 1);
}

// Reads the data of the SST record and its CONTINUE records as one sequence, except that
// characters resuming in a new record start with a flags byte of their own.
class SegmentCursor {
public:
    explicit SegmentCursor(const QList<DataSegment>& segments) : m_segments(segments) {
        for (const DataSegment& s : segments) m_left += s.size;
    }

    qsizetype left() const { return m_left; }

    bool read(char* dst, qsizetype n) {
        if (n > m_left) return false;
        while (n > 0) {
            if (here() == 0) {
                ++m_segment;
                m_offset = 0;
                continue;
            }
            const qsizetype take = std::min(n, here());
            if (dst) {
                std::copy_n(m_segments[m_segment].data + m_offset, take, dst);
                dst += take;
            }
            consume(take);
            n -= take;
        }
        return true;
    }
    bool skip(qsizetype n) { return read(nullptr, n); }
    bool u8(quint8* v) {
        char b;
        if (!read(&b, 1)) return false;
        *v = quint8(b);
        return true;
    }
    bool u16(quint16* v) {
        char b[2];
        if (!read(b, 2)) return false;
        *v = getU16(b);
        return true;
    }
    bool u32(quint32* v) {
        char b[4];
        if (!read(b, 4)) return false;
        *v = getU32(b);
        return true;
    }
    bool bytes(qsizetype n, QByteArray* out) {
        if (n > m_left) return false;
        out->resize(n);
        return read(out->data(), n);
    }

    bool chars(qsizetype count, bool wide, QString* text) {
        if (count > m_left) return false;
        text->resize(count);
        QChar* dst = text->data();
        qsizetype done = 0;
        while (done < count) {
            const qsizetype avail = here();
            if (avail == 0 || (wide && avail < 2)) {
                // Resumes in the next record, after its flags byte.
                consume(avail);
                if (++m_segment >= m_segments.size()) return false;
                m_offset = 0;
                if (here() == 0) continue;
                wide = quint8(m_segments[m_segment].data[0]) & kWide;
                consume(1);
                continue;
            }
            const qsizetype n = std::min(count - done, wide ? avail / 2 : avail);
            const char* src = m_segments[m_segment].data + m_offset;
            for (qsizetype i = 0; i < n; ++i)
                dst[done + i] = wide ? QChar(getU16(src + 2 * i)) : QChar(quint8(src[i]));
            consume(wide ? 2 * n : n);
            done += n;
        }
        return true;
    }

private:
    qsizetype here() const {
        return m_segment < m_segments.size() ? m_segments[m_segment].size - m_offset : 0;
    }
    void consume(qsizetype n) {
        m_offset += n;
        m_left -= n;
    }

    const QList<DataSegment>& m_segments;
    qsizetype m_segment = 0;
    qsizetype m_offset = 0;
    qsizetype m_left = 0;
};

[[noreturn]] void badTable(const QString& why) { damaged(QStringLiteral("共用字串表") + why); }

SstString readString(SegmentCursor& in, quint32 index) {
    quint16 count = 0;
    quint8 flags = 0;
    quint16 runs = 0;
    quint32 phonetic = 0;
    if (!in.u16(&count) || !in.u8(&flags)) badTable(QStringLiteral("在第 %1 個字串中途結束").arg(index + 1));
    if (((flags & kRich) && !in.u16(&runs)) || ((flags & kPhonetic) && !in.u32(&phonetic)))
        badTable(QStringLiteral("在第 %1 個字串中途結束").arg(index + 1));
    if (qsizetype(runs) * 4 + qsizetype(phonetic) + count > in.left())
        badTable(QStringLiteral("第 %1 個字串的長度超出字串表").arg(index + 1));
    SstString s;
    if (!in.chars(count, flags & kWide, &s.text) || !in.bytes(qsizetype(runs) * 4, &s.runs) ||
        !in.bytes(phonetic, &s.phonetic))
        badTable(QStringLiteral("第 %1 個字串的長度超出字串表").arg(index + 1));
    return s;
}

}  // namespace

namespace {

// FNV-1a over the UTF-16 units, folded to 32 bits: cell texts are short (a quantity, a name),
// and a hash inlined here costs a fraction of a general one.
quint32 hashOf(QStringView text) {
    quint64 h = 0xcbf29ce484222325ull;
    for (const QChar c : text) h = (h ^ c.unicode()) * 0x100000001b3ull;
    return quint32(h ^ (h >> 32));
}

bool same(const QString& known, QStringView text) {
    return known.size() == text.size() && std::equal(text.begin(), text.end(), known.cbegin());
}

}  // namespace

SstBuilder::SstBuilder(QList<SstString> existing) : m_strings(std::move(existing)) {
    // The first of equal plain strings is the one new cells reuse; others are never looked up.
    for (qsizetype i = 0; i < m_strings.size(); ++i) {
        if (!m_strings.at(i).plain()) continue;
        const quint32 hash = hashOf(m_strings.at(i).text);
        Slot& slot = slotFor(m_strings.at(i).text, hash);
        if (slot.string == 0) occupy(slot, quint32(i), hash);
    }
}

quint32 SstBuilder::add(QStringView text) {
    const quint32 hash = hashOf(text);
    Slot& slot = slotFor(text, hash);
    if (slot.string != 0) return slot.string - 1;
    m_strings.append(SstString{text.toString(), {}, {}});
    return occupy(slot, quint32(m_strings.size() - 1), hash);
}

quint32 SstBuilder::add(const QString& text) {
    const quint32 hash = hashOf(text);
    Slot& slot = slotFor(text, hash);
    if (slot.string != 0) return slot.string - 1;
    m_strings.append(SstString{text, {}, {}});  // shared, not copied
    return occupy(slot, quint32(m_strings.size() - 1), hash);
}

SstBuilder::Slot& SstBuilder::slotFor(QStringView text, quint32 hash) {
    // At most half the slots are taken, so that a probe ends soon on a free one.
    if (qsizetype(m_slots.size()) < (m_taken + 1) * 2) grow();
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[i];
        if (slot.string == 0 || (slot.hash == hash && same(m_strings.at(slot.string - 1).text, text))) return slot;
    }
}

quint32 SstBuilder::occupy(Slot& slot, quint32 index, quint32 hash) {
    slot = Slot{index + 1, hash};
    ++m_taken;
    return index;
}

void SstBuilder::grow() {
    const std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(std::max<size_t>(64, m_slots.size() * 2)));
    const size_t mask = m_slots.size() - 1;
    for (const Slot& s : old) {
        if (s.string == 0) continue;
        size_t i = s.hash & mask;
        while (m_slots[i].string != 0) i = (i + 1) & mask;
        m_slots[i] = s;
    }
}

void writeSst(QByteArray& out, const SstBuilder& table, quint32 totalCount) {
    const QList<SstString>& strings = table.strings();
    const int bucketSize = extSstBucket(strings.size());
    QList<ExtSstEntry> buckets;
    buckets.reserve(strings.size() / bucketSize + 1);

    ContinuedRecord rec(out, Rec::Sst);
    putU32(out, totalCount);
    putU32(out, quint32(strings.size()));
    for (qsizetype i = 0; i < strings.size(); ++i)
        writeString(out, rec, strings[i], i % bucketSize == 0 ? &buckets : nullptr);
    rec.finish();

    // EXTSST: where every bucketSize-th string starts, in the stream and in its record.
    const qsizetype start = beginRecord(out, Rec::ExtSst);
    putU16(out, quint16(bucketSize));
    for (const ExtSstEntry& e : buckets) {
        putU32(out, e.streamPos);
        putU16(out, e.recordOffset);
        putU16(out, 0);
    }
    endRecord(out, start);
}

QList<SstString> readSst(const QList<DataSegment>& segments, quint32* totalCount) {
    SegmentCursor in(segments);
    quint32 unique = 0;
    if (!in.u32(totalCount) || !in.u32(&unique)) badTable(QStringLiteral("太短"));
    // Every string takes at least its count and flags (3 bytes).
    if (unique > in.left() / 3) badTable(QStringLiteral("的字串數 %1 超過它所含的字串").arg(unique));
    QList<SstString> strings;
    strings.reserve(unique);
    for (quint32 i = 0; i < unique; ++i) strings.append(readString(in, i));
    return strings;
}

}  // namespace vrm::biff8
