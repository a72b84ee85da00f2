#include "platform/xls/Ole2Structure.h"

#include <QBitArray>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace vrm::ole2 {
namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFEu;
constexpr quint32 kNoStream = 0xFFFFFFFFu;
constexpr quint32 kLastSectorNumber = 0xFFFFFFFAu;  // above it: the special markers
constexpr int kHeaderSize = 512;
constexpr int kDirEntrySize = 128;
constexpr int kMiniSectorSize = 64;
constexpr quint32 kMiniCutoff = 4096;
constexpr int kHeaderFatSlots = 109;

// libgsf sizes stack and heap buffers from the allocation tables' lengths and recurses once per
// directory entry, so a hostile header or table could exhaust either before it notices. The
// header, the allocation table, the directory and the mini allocation table are therefore
// checked first, within the bounds of the header; libgsf then reads what passed.

quint16 le16(const uchar* p) { return quint16(p[0] | (p[1] << 8)); }
quint32 le32(const uchar* p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }

class Structure {
public:
    explicit Structure(const QByteArray& bytes)
        : m_data(reinterpret_cast<const uchar*>(bytes.constData())), m_size(bytes.size()) {}

    // Checks the file and answers how many storages and streams its directory reaches.
    int check() {
        static const uchar signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        if (m_size < qsizetype(sizeof signature) || std::memcmp(m_data, signature, sizeof signature) != 0)
            throw notAWorkbook();
        if (m_size < kHeaderSize) throw damaged("檔案過短");
        if (le16(m_data + 0x1C) != 0xFFFE) throw damaged("位元組順序");
        const quint16 shift = le16(m_data + 0x1E);
        if (shift != 9 && shift != 12) throw damaged("磁區大小");
        if (le16(m_data + 0x20) != 6 || le32(m_data + 0x38) != kMiniCutoff) throw damaged("迷你磁區");
        m_sectorSize = 1 << shift;
        if (m_size < 2 * qsizetype(m_sectorSize)) throw damaged("檔案過短");
        // A last sector cut short still counts: libgsf reads stream data only as far as it goes.
        m_sectors = (m_size - m_sectorSize + m_sectorSize - 1) / m_sectorSize;

        readFat();
        m_directory = chain(le32(m_data + 0x30), ((kMaxEntries + 1) * kDirEntrySize + m_sectorSize - 1) / m_sectorSize,
                            "目錄");
        const quint32 miniFatStart = le32(m_data + 0x3C);
        if (miniFatStart <= kLastSectorNumber) {
            // Enough mini sectors for as many small streams as entries are allowed.
            const int limit = kMaxEntries * int(kMiniCutoff / kMiniSectorSize) / (m_sectorSize / 4) + 1;
            chain(miniFatStart, limit, "迷你配置表");
        }
        return walkDirectory();
    }

private:
    bool wholeSector(quint32 sector) const {
        return sector < m_sectors && m_sectorSize + (qsizetype(sector) + 1) * m_sectorSize <= m_size;
    }
    const uchar* sector(quint32 s) const { return m_data + m_sectorSize + qsizetype(s) * m_sectorSize; }

    void readFat() {
        const int perSector = m_sectorSize / 4;
        const quint32 fatSectors = le32(m_data + 0x2C);
        // A table bigger than the file it describes (give or take a sector) is damage, and
        // would size libgsf's buffers from a number the file chose.
        if (fatSectors == 0 || fatSectors > quint64(m_sectors) / perSector + 2) throw damaged("配置表");

        std::vector<quint32> fatList;
        fatList.reserve(fatSectors);
        for (int i = 0; i < kHeaderFatSlots && fatList.size() < fatSectors; ++i)
            fatList.push_back(le32(m_data + 0x4C + 4 * i));
        quint32 difat = le32(m_data + 0x44);
        const quint32 difatSectors = le32(m_data + 0x48);
        quint32 difatSeen = 0;
        while (fatList.size() < fatSectors) {
            if (difatSeen++ >= difatSectors || !wholeSector(difat)) throw damaged("配置表");
            const uchar* p = sector(difat);
            for (int i = 0; i < perSector - 1 && fatList.size() < fatSectors; ++i) fatList.push_back(le32(p + 4 * i));
            difat = le32(p + 4 * (perSector - 1));
        }
        if (difatSeen != difatSectors) throw damaged("配置表");

        m_fat.resize(size_t(fatSectors) * perSector);
        size_t at = 0;
        for (quint32 s : fatList) {
            if (!wholeSector(s)) throw damaged("配置表");
            const uchar* p = sector(s);
            for (int i = 0; i < perSector; ++i) m_fat[at++] = le32(p + 4 * i);
        }
    }

    // The sectors of the chain from `start`, at most `limit` of them.
    std::vector<quint32> chain(quint32 start, int limit, const char* what) const {
        std::vector<quint32> sectors;
        QBitArray seen(qsizetype(m_fat.size()));
        for (quint32 s = start; s != kEndOfChain; s = m_fat[s]) {
            if (s >= m_fat.size() || !wholeSector(s) || seen.testBit(s) || int(sectors.size()) >= limit)
                throw damaged(what);
            seen.setBit(s);
            sectors.push_back(s);
        }
        return sectors;
    }

    // Walks the directory tree from the root without recursion; every entry once, storages
    // nested at most kMaxDepth deep.
    int walkDirectory() const {
        const qsizetype entrySlots = qsizetype(m_directory.size()) * m_sectorSize / kDirEntrySize;
        if (entrySlots == 0) throw damaged("目錄");
        auto entryAt = [&](quint32 i) {
            const qsizetype offset = qsizetype(i) * kDirEntrySize;
            return sector(m_directory[size_t(offset / m_sectorSize)]) + offset % m_sectorSize;
        };
        // The root has no siblings; libgsf would walk them too and lose what it finds there.
        const uchar* root = entryAt(0);
        if (root[0x42] != 5 || le32(root + 0x44) != kNoStream || le32(root + 0x48) != kNoStream)
            throw damaged("目錄");

        struct Pending {
            quint32 entry;
            int depth;
        };
        std::vector<Pending> pending{{le32(root + 0x4C), 1}};
        QBitArray seen(entrySlots);
        seen.setBit(0);
        int count = 0;
        while (!pending.empty()) {
            const Pending p = pending.back();
            pending.pop_back();
            if (p.entry == kNoStream) continue;
            if (p.entry >= quint64(entrySlots) || seen.testBit(p.entry)) throw damaged("目錄");
            seen.setBit(p.entry);
            if (++count > kMaxEntries) throw damaged("項目過多");
            const uchar* e = entryAt(p.entry);
            const quint16 nameBytes = le16(e + 0x40);
            if (nameBytes < 4 || nameBytes > 64 || nameBytes % 2 != 0) throw damaged("目錄");
            const uchar type = e[0x42];
            if (type == 2) {
                // Streams cannot hold more than the file; libgsf reads only the low 32 bits.
                if (le32(e + 0x78) > quint64(m_size) || (m_sectorSize == 4096 && le32(e + 0x7C) != 0))
                    throw damaged("串流大小");
            } else if (type == 1) {
                if (p.depth > kMaxDepth) throw damaged("儲存區層數過多");
                pending.push_back({le32(e + 0x4C), p.depth + 1});
            } else {
                throw damaged("目錄");
            }
            pending.push_back({le32(e + 0x44), p.depth});
            pending.push_back({le32(e + 0x48), p.depth});
        }
        return count;
    }

    const uchar* m_data;
    qsizetype m_size;
    int m_sectorSize = 512;
    quint32 m_sectors = 0;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_directory;
};

}  // namespace

Failure notAWorkbook() {
    return Failure(ErrCode::ObjectDefined, QStringLiteral("不是 Excel 97-2003 活頁簿"));
}

// A damaged file, with the part found wrong.
Failure damaged(const char* part) {
    return Failure(ErrCode::ObjectDefined, QStringLiteral("Excel 活頁簿檔案已損壞（%1）").arg(QString::fromUtf8(part)));
}

int checkStructure(const QByteArray& bytes) { return Structure(bytes).check(); }

}  // namespace vrm::ole2
