#pragma once
// The store selection window: the stores by zone, less those the user's group may not see in
// this application system (table StoreRight), for choosing several at once; the chosen store
// IDs are then written into a grid of the caller.

#include "db/Session.h"
#include "platform/widgets/ModalStep.h"

#include <QColor>
#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class QCheckBox;
class QFrame;
class QPushButton;

namespace vrm {

class Grid;

class StoreSelectionWindow : public QDialog {
    Q_OBJECT
public:
    explicit StoreSelectionWindow(QWidget* parent = nullptr);

    // The session whose stores the window lists, for its group and application system; told
    // before each use.
    void setSession(const Session& session) { m_session = session; }

    // Lets the user choose stores and, when the choice is confirmed, replaces the rows of
    // pGrid below its fixed rows with the chosen store IDs (column 0, each row's value the
    // kind StoreRowKind::Store), in list order. Answers
    // SelectStore's answer; on false pGrid is left as it was.
    bool SelectStoreToGrid(Grid& pGrid);
    // Fills the list, shows the window modally and waits; true when it was confirmed (not left
    // with cancelButton or the close box) after a store row was clicked or "all" was ticked.
    bool SelectStore();
    // Fills storeGrid: each zone as an outline node, followed by the zone's stores that
    // StoreRight does not withhold from the session's group in its application system.
    void listStoresByZone();
    // The window's load step, run once at the first SelectStore: list set-up, place on the
    // screen, and whether the table StoreRight exists.
    void load();

    // The events.
    void storeClicked();
    void allToggled();
    void confirm();
    void cancel();

    // Whether the store row is chosen (its selected flag in storeGrid).
    bool IsChosen(int row) const;
    // "Y" after a store row was clicked or "all" was ticked, "N" after "all" was cleared, ""
    // from the opening of the window until then.
    const QString& Changed() const { return m_changed; }
    // Whether the table StoreRight was found at load.
    bool HasStoreRight() const { return m_storeRight; }
    bool IsLoaded() const { return m_loaded; }

    // How the filled window is shown and waited for; exec() unless replaced. Tests put in a
    // step that works the window from the running modal loop. Answers the step replaced.
    using ModalStep = vrm::ModalStep<StoreSelectionWindow>::Step;
    ModalStep setModalStep(ModalStep step) { return m_modalStep.replace(std::move(step)); }

    // The colour of a chosen row.
    static QColor chosenColor() { return QColor(128, 255, 255); }

    // Zone and store ID of the last store row clicked or confirmed.
    QString ZoneNo;
    QString StoreID;
    // "SelectStore" while the window is open for choosing several stores.
    QString Tag;

    QFrame* listFrame = nullptr;
    Grid* storeGrid = nullptr;
    QFrame* buttonBar = nullptr;
    QCheckBox* allStores = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

public Q_SLOTS:
    // The close box and Escape leave the window as cancelButton does.
    void reject() override;

private:
    bool isZoneRow(int row) const;
    void setChosen(int row, bool chosen);
    void restoreChosen();
    void cutList();

    Session m_session;
    bool m_loaded = false;
    bool m_storeRight = false;
    bool m_leftWithCancel = false;
    QString m_changed;
    // What the window chose, row by row: the grid's own gestures would otherwise set and clear
    // the selected flags, which here only the window's rules may change.
    std::vector<bool> m_chosen;
    bool m_syncing = false;
    vrm::ModalStep<StoreSelectionWindow> m_modalStep;
};

// The one store selection window: created at its first use, afterwards only hidden and shown.
StoreSelectionWindow& storeSelectionWindow();

}  // namespace vrm
