/*
 * Writes each chosen store's section in turn through the ReportWriter: it sets the section apart
 * from the one before, writes the heading, reads a material list when the report asks for one,
 * then hands the store to the caller's body. Any outcome but Finished ends the loop there, and
 * only a full loop ends the document.
 */
#include "reports/StoreSections.h"

#include "sheet/ReportSheet.h"
#include "reports/ReportWriter.h"

namespace vrm {
namespace {

// In two columns the stores alternate: store 2 takes column 2 beside store 1, store 3 starts
// column 1 of a new page, and so on.
void breakFromThePreviousStore(PrintDocument& document, StoreBreak storeBreak) {
    if (storeBreak == StoreBreak::NewPage) {
        document.DocNewPage();
    } else if (document.DocColumn() == 1) {
        document.setDocColumn(2);
    } else {
        document.DocNewPage();
        document.setDocColumn(1);
    }
}

}  // namespace

ReportOutcome writeStoreSections(ReportWriter& w, const StoreSections& sections, const StoreBody& body) {
    const QList<StoreRow> stores = w.chosenStores();
    // With no chosen store there is no heading and no endDocument.
    if (stores.isEmpty()) return ReportOutcome::Stopped;
    for (int i = 0; i < stores.size(); ++i) {
        const QString& store = stores.at(i).id;
        // The first store needs no break, because it begins where the document is.
        if (i > 0) {
            breakFromThePreviousStore(w.sheet.document, sections.storeBreak);
            w.blankExportLine();
        }
        w.beginStoreSection(store);
        w.heading(store, sections.periodJoin, sections.tableFontSize, sections.format, sections.titles);
        QList<Material> materials;
        if (sections.materials) {
            materials = w.sql.materials(sections.materials->select, sections.materials->orderBy);
            // An empty list ends the whole run, even after earlier stores were written.
            if (materials.isEmpty()) return w.noMaterial();
        }

        w.storeProgress(store, i + 1, int(stores.size()));
        // The stop check comes after the heading, so a cancelled store keeps its heading without
        // figures.
        if (w.stopRequested()) return ReportOutcome::Cancelled;
        if (const ReportOutcome outcome = body(store, materials); outcome != ReportOutcome::Finished) return outcome;
    }
    // This is reached only when every body answered Finished.
    w.endDocument();
    return ReportOutcome::Finished;
}

}  // namespace vrm
