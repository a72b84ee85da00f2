#pragma once
// One store after another: the loop of reports A, B and C, which differ only in how a store is
// set apart from the one before, the heading, the material list they read and the store's own
// figures. Internal to reports/.

#include "reports/ReportRun.h"
#include "reports/ReportStatements.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vrm {

class ReportWriter;

// How a store's section is set apart from the one before it.
enum class StoreBreak {
    NewPage,     // a page of its own
    NextColumn,  // the right column, or the left column of a new page
};

// The material list a store section reads before its figures, as ReportStatements::materials
// reads it: the select and the order clause.
struct MaterialListQuery {
    QString select;
    QString orderBy;
};

// What is the same for every store's section of a report.
struct StoreSections {
    StoreBreak storeBreak = StoreBreak::NewPage;
    QString periodJoin;  // between the dates of "統計期間：…"
    double tableFontSize = 0;
    QString format;  // the table's, and its title row
    QStringList titles;
    // Read for each store, before its progress is told; an empty list ends the run
    // (ReportWriter::noMaterial). None: the report reads no list per store.
    std::optional<MaterialListQuery> materials;
};

// A store's figures under its heading. `materials` is the list the section read (empty when
// it reads none). Answers Finished when the section is written, or the outcome that ends the
// run there (Cancelled when the caller asked to stop).
using StoreBody = std::function<ReportOutcome(const QString& store, const QList<Material>& materials)>;

// Each chosen store's section in grid order, then the document's end. For each store: the
// break from the one before and a blank export line, the section and its heading, the
// material list, the store's progress, the caller's stop check, then `body`. Without a chosen
// store the run stops (ReportWriter::chosenStores said why).
ReportOutcome writeStoreSections(ReportWriter& w, const StoreSections& sections, const StoreBody& body);

}  // namespace vrm
