// Writes an SQLite database of a made-up chain of bakeries for the demo and the tests: zones
// and stores, a material list, the stores' orders with the head office, the central
// warehouse's receipts, system parameters and store rights; optionally the suite's menu
// database (one user with the right to run VRM604) and a message catalogue.
//
// The same seed and start date always give the same database: the numbers come from
// std::mt19937 with the seed and nothing else (never the time of day).

#include "db/Schema.h"
#include "core/Clock.h"
#include "core/Failure.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

// --size small gives 8 stores, which makeStores splits into 2 zones of 4.
const char* kUsage =
    "usage: make-demo-db [--out FILE.db] [--menu MENU.db] [--catalogue MSG.db] [--seed N]\n"
    "                    [--size small|large] [--stores N] [--materials N] [--days N]\n"
    "                    [--from YYYY/MM/DD]\n"
    "\n"
    "--out writes a demo database of a chain of stores (replacing FILE.db). --size small (the\n"
    "default) gives 2 zones of 4 stores and 20 materials, --size large 200 stores and 500\n"
    "materials; --stores and --materials change either. The orders run from --from (default:\n"
    "the first day of last month) for --days days (default: to the end of the month after\n"
    "the first one, so two whole months). --menu writes the suite's menu database with\n"
    "user DEMO of group G01, allowed to run VRM604 in application system QX; --catalogue\n"
    "writes a message catalogue with the texts the program looks up. At least one of the\n"
    "three is needed.\n";

struct Options {
    QString out;
    QString menu;
    QString catalogue;
    // The seed is the only source of randomness: makeMaterials and then writeChain take draws from
    // one Dice in a fixed order. Any added or removed draw shifts every later number.
    std::uint32_t seed = 604;
    int stores = 8;
    int materials = 20;
    int days = 0;  // 0: two whole months
    // Stays invalid until parse fills in the first day of last month, when --from is not given.
    QDate from;
};

// The generator's dice: only the engine's raw output is used, so that a seed gives the same
// database with any standard library.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : m_engine(seed) {}

    // A whole number from lo to hi, both included.
    int between(int lo, int hi) {
        // An empty or reversed range gives lo without taking a draw, so later draws are not
        // shifted.
        if (hi <= lo) return lo;
        // Reduces a raw draw modulo the width of the range: between(3, 8) is 3 plus the draw
        // modulo 6.
        return lo + static_cast<int>(next() % static_cast<std::uint32_t>(hi - lo + 1));
    }
    // True with probability p.
    bool chance(double p) { return static_cast<double>(next()) < p * 4294967296.0; }

private:
    // The engine's results fit in 32 bits even when its result type is wider, so the cast loses
    // nothing.
    std::uint32_t next() { return static_cast<std::uint32_t>(m_engine()); }
    std::mt19937 m_engine;
};

// ---------------------------------------------------------------------------------------
// Names

// Store locations, north to south, so that a zone made of neighbouring entries is a region.
const char* const kLocations[] = {
    "基隆仁愛", "基隆七堵", "台北中山", "台北信義", "台北大安", "台北士林", "台北內湖", "台北南港",
    "台北松山", "台北萬華", "台北文山", "台北北投", "台北中正", "台北大同", "新北板橋", "新北三重",
    "新北中和", "新北永和", "新北新莊", "新北土城", "新北汐止", "新北淡水", "新北新店", "新北蘆洲",
    "新北樹林", "新北林口", "宜蘭羅東", "宜蘭市區", "桃園中壢", "桃園平鎮", "桃園八德", "桃園龜山",
    "桃園藝文", "桃園楊梅", "新竹東區", "新竹竹北", "新竹湖口", "苗栗頭份", "苗栗竹南", "台中西屯",
    "台中北屯", "台中南屯", "台中豐原", "台中大里", "台中太平", "台中沙鹿", "台中逢甲", "彰化員林",
    "彰化市區", "彰化鹿港", "南投草屯", "雲林斗六", "雲林虎尾", "嘉義文化", "嘉義民雄", "台南東區",
    "台南永康", "台南安平", "台南新營", "台南中西", "台南仁德", "高雄左營", "高雄鳳山", "高雄三民",
    "高雄苓雅", "高雄楠梓", "高雄前鎮", "高雄岡山", "高雄小港", "屏東市區", "屏東潮州", "花蓮市區",
    "花蓮吉安", "台東市區", "澎湖馬公",
};
// Used to spread a chain over the list: with 8 stores, store i takes slot i·75/8, that is 0, 9,
// 18, 28, 37, 46, 56 and 65.
constexpr int kLocationCount = static_cast<int>(sizeof kLocations / sizeof kLocations[0]);

const char* const kBranchSuffix[] = {"店", "二店", "站前店", "中正店", "中山店", "民生店"};
constexpr int kBranchSuffixCount = static_cast<int>(sizeof kBranchSuffix / sizeof kBranchSuffix[0]);

struct MaterialType {
    const char* name;
    char code;                 // first letter of its material numbers
    int priceLo, priceHi;      // list price range, NT$
    std::vector<const char*> items;
};

// Built once, on first use, and shared by makeMaterials, orderQty and writeChain through
// typeIndex.
const std::vector<MaterialType>& materialTypes() {
    static const std::vector<MaterialType> types = {
        {"麵粉類", 'F', 380, 1150, {"高筋麵粉", "低筋麵粉", "中筋麵粉", "全麥麵粉", "法國麵粉", "裸麥粉", "玉米粉", "糯米粉"}},
        {"油品", 'O', 120, 2600, {"無鹽奶油", "有鹽奶油", "沙拉油", "橄欖油", "白油", "酥油", "椰子油"}},
        {"糖類", 'S', 40, 900, {"細砂糖", "糖粉", "二砂糖", "黑糖", "蜂蜜", "麥芽糖", "海藻糖"}},
        {"乳製品", 'M', 45, 480, {"鮮奶", "動物性鮮奶油", "奶粉", "奶油乳酪", "雞蛋", "煉乳"}},
        {"餡料", 'D', 90, 650, {"紅豆餡", "芋頭餡", "奶酥餡", "綠豆沙", "巧克力豆", "葡萄乾", "核桃", "肉鬆"}},
        {"包材", 'P', 0, 0, {"吐司袋", "封口貼紙", "蛋糕盒(6吋)", "紙提袋(大)", "塑膠提袋", "烘焙紙", "蛋糕底紙"}},
        {"添加物", 'A', 60, 900, {"Baker's 酵母", "泡打粉", "小蘇打粉", "麵包改良劑", "香草精", "可可粉"}},
    };
    return types;
}

const char* const kBrands[] = {"日清", "統一", "聯華", "台糖", "福壽", "義美", "味全", "光泉", "安佳", "總統牌"};
constexpr int kBrandCount = static_cast<int>(sizeof kBrands / sizeof kBrands[0]);
const char* const kPacks[] = {"(1kg)", "(5kg)", "(業務用)", "(小包裝)"};
const char* const kPiecePacks[] = {"(100入)", "(500入)", "(1000入)", "(業務用)"};  // packaging
constexpr int kPackCount = static_cast<int>(sizeof kPacks / sizeof kPacks[0]);
// Both pack lists are indexed with kPackCount, so they must have the same size.
static_assert(sizeof kPiecePacks == sizeof kPacks);

// ---------------------------------------------------------------------------------------
// The chain

struct Store {
    QString id, compNo, name;
    QVariant zone;  // null: no zone
    // Position within the zone in steps of 10: the first store of a zone is 10, the next 20.
    int listNo = 0;
    double orderChance = 0.65;  // of ordering on a given day
};

struct Material {
    QString no, name, type;
    int typeIndex = 0;
    QVariant price;  // null: no list price
};

// The listed stores come first, numbered S001 upward, and the three extra stores follow them.
// Their number does not depend on the dice.
std::vector<Store> makeStores(int count) {
    std::vector<Store> stores;
    // No stores means no zones; up to 8 stores give at most 2 zones; more give one zone per 20
    // stores, rounded up, so 200 stores give 10 zones and 21 give 2.
    const int zones = count <= 0 ? 0 : (count <= 8 ? std::min(2, count) : (count + 19) / 20);
    std::set<QString> used;
    for (int i = 0; i < count; ++i) {
        // Spread a small chain over the island; a large one takes the locations in turn.
        const int slot = count <= kLocationCount ? static_cast<int>(static_cast<long long>(i) * kLocationCount / count) : i;
        const QString location = QString::fromUtf8(kLocations[slot % kLocationCount]);
        QString name;
        // Round starts at slot / 75, so the first pass over the locations gets the plain suffix 店
        // and a large chain's second pass gets 二店: store 76 is 基隆仁愛二店. A name already used tries
        // the next suffix, and past the sixth suffix the round number is appended.
        for (int round = slot / kLocationCount; name.isEmpty() || used.count(name); ++round)
            name = location + QString::fromUtf8(kBranchSuffix[round % kBranchSuffixCount]) +
                   (round >= kBranchSuffixCount ? QString::number(round) : QString());
        used.insert(name);
        // zone spreads stores evenly. firstOfZone is the smallest i in that zone, i.e.
        // zone·count/zones rounded up. With 8 stores in 2 zones, i = 4 is in zone 1 with
        // firstOfZone = 4, so it gets ListNo 10.
        const int zone = static_cast<int>(static_cast<long long>(i) * zones / count);
        const int firstOfZone = static_cast<int>((static_cast<long long>(zone) * count + zones - 1) / zones);
        Store s;
        s.id = QStringLiteral("S%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        s.compNo = (i % 5 == 4) ? QStringLiteral("02") : QStringLiteral("01");  // every fifth a franchise
        s.name = name;
        s.zone = QStringLiteral("Z%1").arg(zone + 1, 2, 10, QLatin1Char('0'));
        s.listNo = (i - firstOfZone + 1) * 10;
        stores.push_back(s);
    }
    // Never listed: the head office's warehouse and a test store (zone XXX), a store being
    // opened that has no zone yet.
    Store warehouse{QStringLiteral("VRM"), QStringLiteral("01"), QStringLiteral("總公司中央倉庫"),
                    QStringLiteral("XXX"), 0, 0.0};
    Store test{QStringLiteral("T001"), QStringLiteral("01"), QStringLiteral("資訊部測試門市"),
               QStringLiteral("XXX"), 0, 0.1};
    // The opening store takes the number after the last listed one, such as S009 for 8 stores. A
    // null string variant makes its ZoneNo NULL.
    Store opening{QStringLiteral("S%1").arg(count + 1, 3, 10, QLatin1Char('0')), QStringLiteral("01"),
                  QStringLiteral("新竹竹北光明店(籌備中)"), QVariant(QMetaType(QMetaType::QString)), 0, 0.3};
    stores.push_back(warehouse);
    stores.push_back(test);
    stores.push_back(opening);
    return stores;
}

// Material i takes type i mod 7 in turn. k counts the materials that type already has, which gives
// each one its item and its number, for example F0001.
std::vector<Material> makeMaterials(int count, Dice& dice) {
    const auto& types = materialTypes();
    const int typeCount = static_cast<int>(types.size());
    std::vector<Material> materials;
    std::vector<int> nextItem(types.size(), 0), nextNo(types.size(), 0);
    std::set<QString> used;
    for (int i = 0; i < count; ++i) {
        const int t = i % typeCount;
        const MaterialType& type = types[static_cast<std::size_t>(t)];
        const int k = nextItem[static_cast<std::size_t>(t)]++;
        const int itemCount = static_cast<int>(type.items.size());
        const QString base = QString::fromUtf8(type.items[static_cast<std::size_t>(k % itemCount)]);
        // Past the basic items: the same goods of other brands and packs.
        QString name = base;
        // Round 0 keeps the plain item name. Later rounds prefix a brand (round − 1 mod 10) and
        // add a pack ((round − 1)/10 mod 4), appending a number after 40 combinations. The 9th
        // flour material (k = 8) becomes 日清高筋麵粉(1kg).
        for (int round = k / itemCount; name.isEmpty() || used.count(name); ++round) {
            if (round == 0) continue;
            const int r = round - 1;
            const char* pack = (type.code == 'P' ? kPiecePacks : kPacks)[(r / kBrandCount) % kPackCount];
            name = QString::fromUtf8(kBrands[r % kBrandCount]) + base + QString::fromUtf8(pack) +
                   (r >= kBrandCount * kPackCount ? QString::number(r / (kBrandCount * kPackCount)) : QString());
        }
        used.insert(name);

        Material m;
        m.typeIndex = t;
        m.type = QString::fromUtf8(type.name);
        m.name = name;
        m.no = QStringLiteral("%1%2").arg(QLatin1Char(type.code)).arg(++nextNo[static_cast<std::size_t>(t)], 4, 10, QLatin1Char('0'));
        if (type.code == 'P') {
            // Packaging is priced per piece, often with decimals; the first bag costs 12.5 and
            // the sealing stickers come free with the bags (no list price).
            if (k == 0) m.price = 12.5;
            else if (k == 1) m.price = QVariant(QMetaType(QMetaType::Double));
            else m.price = dice.between(5, 150) / 10.0;
        } else if (dice.chance(0.02)) {
            // About 2% of the other materials get no list price; the rest get a whole price in the
            // type's range, a fifth of them plus 0.5.
            m.price = QVariant(QMetaType(QMetaType::Double));
        } else {
            double price = dice.between(type.priceLo, type.priceHi);
            if (dice.chance(0.2)) price += 0.5;
            m.price = price;
        }
        materials.push_back(m);
    }
    return materials;
}

// An order quantity of a material as a store orders it; returns negative.
double orderQty(Dice& dice, const Material& m, bool isReturn) {
    const char code = materialTypes()[static_cast<std::size_t>(m.typeIndex)].code;
    double q = 0;
    switch (code) {
        case 'P': q = dice.between(1, isReturn ? 4 : 20) * 50; break;
        case 'M':
        case 'D':
        case 'A': q = dice.between(1, isReturn ? 5 : 30) + (dice.chance(0.2) ? 0.5 : 0.0); break;
        default: q = dice.between(1, isReturn ? 3 : 12); break;
    }
    return isReturn ? -q : q;
}

// ---------------------------------------------------------------------------------------
// Writing

[[noreturn]] void fail(const QSqlQuery& q) {
    // Any prepare or exec failure ends the whole database with the driver's error text, and
    // writeDatabase's handler then removes the partial file.
    throw vrm::Failure(vrm::ErrCode::ObjectDefined, q.lastError().text());
}

// Prepares one statement and runs it once per call, binding values by position, so each list must
// give one value per placeholder in order. rows() counts the executions that succeeded.
class Inserter {
public:
    Inserter(const QSqlDatabase& db, const QString& sql) : m_query(db) {
        if (!m_query.prepare(sql)) fail(m_query);
    }
    void operator()(const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i) m_query.bindValue(i, values[i]);
        if (!m_query.exec()) fail(m_query);
        ++m_rows;
    }
    int rows() const { return m_rows; }

private:
    QSqlQuery m_query;
    int m_rows = 0;
};

// Dates are stored as text with a zero time: 2026/01/03 becomes "2026/01/03 00:00:00".
QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" 00:00:00"); }

// Typed null variants bind as NULL for the text and number columns.
QVariant nullText() { return QVariant(QMetaType(QMetaType::QString)); }
QVariant nullNumber() { return QVariant(QMetaType(QMetaType::Double)); }

struct Counts {
    int stores = 0, materials = 0, orderLines = 0, receipts = 0;
};

Counts writeChain(const QSqlDatabase& db, const Options& o) {
    Dice dice(o.seed);
    const std::vector<Store> stores = makeStores(o.stores);
    const std::vector<Material> materials = makeMaterials(o.materials, dice);
    Counts counts;

    Inserter store(db, QStringLiteral("INSERT INTO store (StoreID, CompNo, StoreName, ZoneNo, ListNo) VALUES (?, ?, ?, ?, ?)"));
    for (const Store& s : stores) store({s.id, s.compNo, s.name, s.zone, s.listNo});
    // Counts the three extra stores too, so 8 requested stores give 11.
    counts.stores = store.rows();

    Inserter matlist(db, QStringLiteral("INSERT INTO matlist (MatNo, MatName, MatPrice, MatType) VALUES (?, ?, ?, ?)"));
    for (const Material& m : materials) matlist({m.no, m.name, m.price, m.type});
    counts.materials = matlist.rows();

    Inserter param(db, QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES (?, ?)"));
    param({QStringLiteral("ShiftMatRpt"), QStringLiteral("N")});
    param({QStringLiteral("VRM604_D_AddTax"), QStringLiteral("Y")});

    // Rights of two groups in application system QX: a few stores withheld from each.
    Inserter right(db, QStringLiteral("INSERT INTO StoreRight (StoreID, APID, GrpID, CFlag) VALUES (?, ?, ?, ?)"));
    for (std::size_t i = 0; i < stores.size(); ++i) {
        if (stores[i].id == u"VRM") continue;
        // Every store except the warehouse gets one row per group: G01 is flagged Y for indexes 3,
        // 10, 17 and so on, G02 for 0, 3, 6 and so on.
        right({stores[i].id, QStringLiteral("QX"), QStringLiteral("G01"), i % 7 == 3 ? QStringLiteral("Y") : QStringLiteral("N")});
        right({stores[i].id, QStringLiteral("QX"), QStringLiteral("G02"), i % 3 == 0 ? QStringLiteral("Y") : QStringLiteral("N")});
    }

    // Head-office orders carry the material's number and price (a missing price as 0, as
    // the order-table upgrade fills it); orders of other kinds leave both empty.
    Inserter order(db, QStringLiteral("INSERT INTO matorder (OrderNo, OrderDate, StoreID, MatName, Qty, MatNo, MatPrice) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    auto line = [&](const QString& orderNo, const QDate& day, const QString& storeId, const Material& m, double qty) {
        // Any number starting with VRM counts as a head-office order, including a bare "VRM" and
        // the returns.
        const bool headOffice = orderNo.startsWith(u"VRM");
        order({orderNo, dateText(day), storeId, m.name, qty, headOffice ? QVariant(m.no) : nullText(),
               headOffice ? QVariant(m.price.isNull() ? 0.0 : m.price.toDouble()) : nullNumber()});
    };
    Inserter receipt(db, QStringLiteral("INSERT INTO matio (OpDate, StoreID, MatName, inQty) VALUES (?, ?, ?, ?)"));

    const int materialCount = static_cast<int>(materials.size());
    // k different materials, drawn without putting back.
    std::vector<int> pool(materials.size());
    // Refills the pool in order on each call, then does a partial shuffle, so the first k entries
    // are distinct materials. k is capped at the number of materials: with 3 materials, pick(8)
    // gives all 3.
    auto pick = [&](int k) {
        for (int i = 0; i < materialCount; ++i) pool[static_cast<std::size_t>(i)] = i;
        k = std::min(k, materialCount);
        for (int i = 0; i < k; ++i)
            std::swap(pool[static_cast<std::size_t>(i)], pool[static_cast<std::size_t>(dice.between(i, materialCount - 1))]);
        return std::vector<int>(pool.begin(), pool.begin() + k);
    };

    // With no materials, no day is generated and no draw is taken.
    for (int d = 0; d < o.days && materialCount > 0; ++d) {
        const QDate day = o.from.addDays(d);
        const QString ymd = day.toString(QStringLiteral("yyyyMMdd"));
        // Each kind of number restarts at 001 every day, and orders and returns share the VRM
        // sequence, so one store's order and return may be VRM20260103001 and VRM20260103002.
        int vrmSeq = 0, poSeq = 0, trSeq = 0;
        for (const Store& s : stores) {
            // The warehouse, with chance 0, is skipped before any draw, so it uses none of the
            // dice.
            if (s.orderChance <= 0) continue;
            if (dice.chance(s.orderChance)) {
                const QString no = QStringLiteral("VRM%1%2").arg(ymd).arg(++vrmSeq, 3, 10, QLatin1Char('0'));
                for (int mi : pick(dice.between(3, 8))) {
                    const Material& m = materials[static_cast<std::size_t>(mi)];
                    const double qty = orderQty(dice, m, false);
                    line(no, day, s.id, m, qty);
                    // The store books part of what arrives as its own receipt.
                    if (dice.chance(0.3)) receipt({dateText(day), s.id, m.name, qty});
                }
            }
            if (dice.chance(0.03)) {  // goods sent back to the head office
                const QString no = QStringLiteral("VRM%1%2").arg(ymd).arg(++vrmSeq, 3, 10, QLatin1Char('0'));
                for (int mi : pick(dice.between(1, 2)))
                    line(no, day, s.id, materials[static_cast<std::size_t>(mi)], orderQty(dice, materials[static_cast<std::size_t>(mi)], true));
            }
            if (dice.chance(0.12)) {  // bought by the store from a local supplier
                const QString no = QStringLiteral("PO%1%2").arg(ymd).arg(++poSeq, 3, 10, QLatin1Char('0'));
                for (int mi : pick(dice.between(1, 3)))
                    line(no, day, s.id, materials[static_cast<std::size_t>(mi)], orderQty(dice, materials[static_cast<std::size_t>(mi)], false));
            }
            if (dice.chance(0.04)) {  // transfer between stores
                const QString no = QStringLiteral("TR%1%2").arg(ymd).arg(++trSeq, 3, 10, QLatin1Char('0'));
                for (int mi : pick(1))
                    line(no, day, s.id, materials[static_cast<std::size_t>(mi)], orderQty(dice, materials[static_cast<std::size_t>(mi)], false));
            }
        }
        // The central warehouse receives from the suppliers on working days.
        if (day.dayOfWeek() != Qt::Sunday) {
            for (const Material& m : materials) {
                if (!dice.chance(0.3)) continue;
                const bool packaging = materialTypes()[static_cast<std::size_t>(m.typeIndex)].code == 'P';
                receipt({dateText(day), QStringLiteral("VRM"), m.name, dice.between(5, 200) * (packaging ? 50 : 1)});
            }
        }
    }

    // Cases every demo database holds, whatever the dice said: an order numbered just "VRM"
    // (keyed by hand at a store), a return, and an order from a supplier.
    if (o.days > 0 && materialCount > 0 && !stores.empty()) {
        const QString first = stores.front().id;
        // The index is capped at days − 1, so the fixed lines stay inside a short period: with 3
        // days, early is the third day.
        const QDate early = o.from.addDays(std::min(4, o.days - 1));
        line(QStringLiteral("VRM"), early, first, materials[0], 2);
        // With a single material, both bare-VRM lines use material 0.
        line(QStringLiteral("VRM"), early, first, materials[static_cast<std::size_t>(std::min(1, materialCount - 1))], 1.5);
        const QDate back = o.from.addDays(std::min(6, o.days - 1));
        line(QStringLiteral("VRM") + back.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("901"), back, first, materials[0], -3);
        line(QStringLiteral("PO") + o.from.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("901"), o.from, first,
             materials[static_cast<std::size_t>(materialCount - 1)], 4);
    }
    // Read after the fixed lines, so those are counted too.
    counts.orderLines = order.rows();
    counts.receipts = receipt.rows();
    return counts;
}

void writeMenu(const QSqlDatabase& db) {
    Inserter user(db, QStringLiteral("INSERT INTO ZK_User (UserID, UserName, GrpID) VALUES (?, ?, ?)"));
    user({QStringLiteral("DEMO"), QStringLiteral("示範會計"), QStringLiteral("G01")});
    user({QStringLiteral("GUEST"), QStringLiteral("門市訪客"), QStringLiteral("G02")});
    Inserter right(db, QStringLiteral("INSERT INTO ZK_Right (GrpID, APID, ProgID, RFlag, AFlag, QFlag, UFlag, DFlag, PFlag) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QString y = QStringLiteral("Y"), n = QStringLiteral("N");
    // G01 gets every flag on VRM604 and G02 gets none, so DEMO may run it and GUEST may not.
    right({QStringLiteral("G01"), QStringLiteral("QX"), QStringLiteral("VRM604"), y, y, y, y, y, y});
    right({QStringLiteral("G02"), QStringLiteral("QX"), QStringLiteral("VRM604"), n, n, n, n, n, n});
}

void writeCatalogue(const QSqlDatabase& db) {
    Inserter msg(db, QStringLiteral("INSERT INTO Msg (MsgID, MsgText) VALUES (?, ?)"));
    msg({QStringLiteral("ProgStopRun"), QStringLiteral("程式停止執行!")});
    msg({QStringLiteral("Connect_ZKMENU_Fail"), QStringLiteral("無法連接選單資料庫!")});
    msg({QStringLiteral("ErrorNoUserRec"), QStringLiteral("查無此使用者資料!")});
    msg({QStringLiteral("ErrorNoRightRec"), QStringLiteral("您沒有使用此程式的權限!")});
    msg({QStringLiteral("ErrorNoRunRight"), QStringLiteral("您沒有執行此程式的權限!")});
}

// Writes one SQLite file: the schema part and the content in one transaction, into a file
// beside the target that replaces it only when complete.
template <class Fill>
void writeDatabase(const QString& path, vrm::SchemaPart part, Fill&& fill) {
    // Everything is written to path.part. The target is replaced only after commit, so a failure
    // leaves an earlier database at the path untouched.
    const QString partial = path + QStringLiteral(".part");
    // Clears a .part file left by an earlier failed run, so the schema starts from an empty file.
    QFile::remove(partial);
    // Each target gets its own connection name, so the menu, catalogue and main databases never
    // share a connection.
    const QString connection = QStringLiteral("make-demo-db:") + path;
    {
        // The handle lives in this block so it is gone before removeDatabase, which needs the
        // connection out of use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(partial);
        if (!db.open()) throw vrm::Failure(vrm::ErrCode::PathFileAccess, db.lastError().text());
        try {
            if (!db.transaction()) throw vrm::Failure(vrm::ErrCode::ObjectDefined, db.lastError().text());
            vrm::applySchema(db, vrm::Engine::SQLite, part);
            fill(db);
            if (!db.commit()) throw vrm::Failure(vrm::ErrCode::ObjectDefined, db.lastError().text());
        } catch (...) {
            // On any error the connection is closed and dropped and the partial file removed
            // before the exception goes on to main.
            db.close();
            QSqlDatabase::removeDatabase(connection);
            QFile::remove(partial);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    // The old file is removed first because QFile::rename does not overwrite an existing file.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) throw vrm::Failure(vrm::ErrCode::PathFileAccess, path);
}

int usage() {
    std::fputs(kUsage, stderr);
    // Exit code 2 marks a wrong command line; main uses 1 for a failed write.
    return 2;
}

// Accepts whole numbers from 1 to 100,000 and leaves *value unchanged otherwise.
bool positive(const QString& text, int* value) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < 1 || v > 100000) return false;
    *value = v;
    return true;
}

// The options, or false on a wrong command line.
bool parse(QStringList args, Options* o) {
    bool large = false;
    int stores = 0, materials = 0;
    while (!args.isEmpty()) {
        const QString flag = args.takeFirst();
        if (args.isEmpty()) return false;
        const QString value = args.takeFirst();
        if (flag == u"--out") o->out = value;
        else if (flag == u"--menu") o->menu = value;
        else if (flag == u"--catalogue") o->catalogue = value;
        else if (flag == u"--size") {
            if (value != u"small" && value != u"large") return false;
            large = value == u"large";
        } else if (flag == u"--seed") {
            bool ok = false;
            const qulonglong seed = value.toULongLong(&ok);
            // The seed must fit the engine's 32 bits.
            if (!ok || seed > 0xFFFFFFFFull) return false;
            o->seed = static_cast<std::uint32_t>(seed);
        } else if (flag == u"--stores") {
            if (!positive(value, &stores)) return false;
        } else if (flag == u"--materials") {
            if (!positive(value, &materials)) return false;
        } else if (flag == u"--days") {
            if (!positive(value, &o->days)) return false;
        } else if (flag == u"--from") {
            o->from = QDate::fromString(value, QStringLiteral("yyyy/MM/dd"));
            if (!o->from.isValid()) return false;
        } else {
            return false;
        }
    }
    if (o->out.isEmpty() && o->menu.isEmpty() && o->catalogue.isEmpty()) return false;
    o->stores = stores ? stores : (large ? 200 : 8);
    o->materials = materials ? materials : (large ? 500 : 20);
    if (!o->from.isValid()) {
        const QDate today = vrm::Now().date();
        // Today's month start, less one month: on 2026/03/15 this gives 2026/02/01.
        o->from = QDate(today.year(), today.month(), 1).addMonths(-1);
    }
    if (o->days == 0) {
        const QDate second = o->from.addMonths(1);
        const QDate end(second.year(), second.month(), second.daysInMonth());
        // Runs to the end of the month after from's month, both days included: from 2026/02/01
        // gives 28 + 31 = 59 days, and from 2026/01/15 gives 45.
        o->days = static_cast<int>(o->from.daysTo(end)) + 1;
    }
    return true;
}

void print(FILE* to, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fprintf(to, "%s\n", bytes.constData());
}

}  // namespace

int main(int argc, char** argv) {
    // QSqlDatabase needs a core application to exist before any connection is made.
    QCoreApplication app(argc, argv);
    Options o;
    if (!parse(app.arguments().mid(1), &o)) return usage();
    try {
        // The menu, the catalogue and then the main database are written in that order. A failure
        // stops the later ones, while files already written stay in place.
        if (!o.menu.isEmpty()) writeDatabase(o.menu, vrm::SchemaPart::Menu, writeMenu);
        if (!o.catalogue.isEmpty()) writeDatabase(o.catalogue, vrm::SchemaPart::Catalogue, writeCatalogue);
        // Without --out, the tool ends successfully and prints nothing.
        if (o.out.isEmpty()) return 0;
        Counts counts;
        writeDatabase(o.out, vrm::SchemaPart::Main, [&](const QSqlDatabase& db) { counts = writeChain(db, o); });
        print(stdout, QStringLiteral("make-demo-db: %1: %2 stores, %3 materials, %4 order lines, %5 receipts, %6 to %7")
                          .arg(QFileInfo(o.out).fileName())
                          .arg(counts.stores)
                          .arg(counts.materials)
                          .arg(counts.orderLines)
                          .arg(counts.receipts)
                          .arg(o.from.toString(QStringLiteral("yyyy/MM/dd")),
                               o.from.addDays(o.days - 1).toString(QStringLiteral("yyyy/MM/dd"))));
    } catch (const vrm::Failure& f) {
        // Failures go to standard error as text, and the exit code is 1.
        print(stderr, QStringLiteral("make-demo-db: ") + f.description());
        return 1;
    }
    return 0;
}
