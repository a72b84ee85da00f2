#pragma once
// A material list as every section of a run reads it: the same list for each store, so what
// follows from it alone is worked out once, not once a store. Internal to reports/.

#include "reports/ReportStatements.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace vrm {

struct ListedMaterials {
    // `priceTexts` holds each row's price cell.
    ListedMaterials(QList<Material> materials, QStringList priceTexts);

    QList<Material> materials;
    QStringList priceTexts;
    // Each distinct name has a slot: the rows of one name share theirs. A name listed twice
    // is one material for the statements (they match by name) and two rows of the report.
    QList<qsizetype> slotOfRow;        // by list row
    QList<int> listings;               // by slot: how many list rows carry its name
    QHash<QString, qsizetype> slotOf;  // by name
};

}  // namespace vrm
