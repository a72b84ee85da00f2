/*
 * Gives each distinct name a slot in list order, and records each row's slot and how many rows
 * share it.
 */
#include "reports/ListedMaterials.h"

namespace vrm {

ListedMaterials::ListedMaterials(QList<Material> materials_, QStringList priceTexts_)
    : materials(std::move(materials_)), priceTexts(std::move(priceTexts_)) {
    slotOfRow.reserve(materials.size());
    slotOf.reserve(materials.size());
    for (const Material& m : materials) {
        auto slot = slotOf.constFind(m.name);
        if (slot == slotOf.cend()) {
            // A new name takes the next index of listings: for names X, Y, X, slotOfRow becomes 0,
            // 1, 0 and listings 2, 1.
            slot = slotOf.insert(m.name, listings.size());
            listings.append(0);
        }
        ++listings[*slot];
        slotOfRow.append(*slot);
    }
}

}  // namespace vrm
