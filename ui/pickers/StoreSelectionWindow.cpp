#include "ui/pickers/StoreSelectionWindow.h"
#include "ui/pickers/PickerLabels.h"

#include "db/Dialect.h"
#include "db/StoreQueries.h"
#include "db/StoreRowKind.h"
#include "platform/widgets/Grid.h"
#include "platform/engine/RecordSet.h"
#include "core/Failure.h"
#include "platform/widgets/WindowPlacement.h"
#include "platform/widgets/Geometry.h"

#include <QCheckBox>
#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>

namespace vrm {
namespace {

constexpr int kWidth = 4560;   // twips, the window
constexpr int kHeight = 6825;  // the window with its title bar and borders
// Title bar and borders of a fixed dialog, as for the program's message dialog.
constexpr int kFrameHeight = 510;
constexpr int kClientHeight = kHeight - kFrameHeight;
constexpr int kBarHeight = 555;

template <class W>
W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

}  // namespace

StoreSelectionWindow::StoreSelectionWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("fmStoreDisp"));
    setWindowTitle(QStringLiteral("選擇分店"));
    setModal(true);
    QFont font(QStringLiteral("細明體"));
    font.setPointSizeF(11.25);
    setFont(font);
    setFixedSize(twipsToPixels(kWidth), twipsToPixels(kClientHeight));

    // The list takes the window above the bar.
    listFrame = named(new QFrame(this), QStringLiteral("elaList"));
    placeTwips(listFrame, 0, 0, kWidth, kClientHeight - kBarHeight);
    storeGrid = named(new Grid(listFrame), QStringLiteral("fgList"));
    placeTwips(storeGrid, 60, 150, 4290, 5565);
    storeGrid->setCols(2);
    storeGrid->setRows(1);
    storeGrid->setFixedRows(1);
    storeGrid->setFixedCols(0);
    // List-box mode so that the grid keeps a flag per row; which rows carry it is decided by
    // the window alone (see restoreChosen).
    storeGrid->setSelectionMode(Grid::SelectionMode::ListBox);
    m_chosen.assign(1, false);

    buttonBar = named(new QFrame(this), QStringLiteral("elaBar"));
    placeTwips(buttonBar, 0, kClientHeight - kBarHeight, kWidth, kBarHeight);
    allStores = named(new QCheckBox(QStringLiteral("選擇所有的分店"), buttonBar), QStringLiteral("chkSelectStoreAll"));
    placeTwips(allStores, 90, 150, 2205, 315);
    okButton = named(new QPushButton(QStringLiteral("確定"), buttonBar), QStringLiteral("cmdOK"));
    placeTwips(okButton, 2520, 30, 960, 465);
    cancelButton = named(new QPushButton(QStringLiteral("&X取消"), buttonBar), QStringLiteral("cmdCancel"));
    placeTwips(cancelButton, 3495, 30, 960, 465);
    // Enter in the list must not confirm by itself: only a press of okButton does (Enter with the
    // focus on the button is one).
    okButton->setAutoDefault(false);
    cancelButton->setAutoDefault(false);

    connect(storeGrid, &Grid::clicked, this, [this] {
        // The grid also reports clicks on the header and below the last row, where the
        // current row did not move; only a click on a row is a click of the list.
        if (storeGrid->MouseRow() >= storeGrid->FixedRows()) storeClicked();
    });
    connect(storeGrid, &Grid::selectionChanged, this, [this] {
        if (!m_syncing) restoreChosen();
    });
    connect(allStores, &QCheckBox::clicked, this, [this] { allToggled(); });
    connect(okButton, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
}

void StoreSelectionWindow::load() {
    Guard(kStoreSelectionLoadLabel, [&] {
        m_loaded = true;
        storeGrid->setCols(2);
        storeGrid->setOutlineBar(true);
        storeGrid->setTextMatrix(0, 0, QStringLiteral("區域別"));
        storeGrid->setTextMatrix(0, 1, QStringLiteral("店代號"));
        PlaceFormBottomRight(this);
        // Older sites have no StoreRight table; the probe's failure only says so.
        m_storeRight = false;
        SkipOnFailure([&] { m_storeRight = hasStoreRightTable(m_session.database()); });
    });
}

bool StoreSelectionWindow::SelectStoreToGrid(Grid& pGrid) {
    bool result = false;
    Guard(kSelectStoreToGridLabel, [&] {
        result = SelectStore();
        // cancelling keeps the caller's list
        if (!result) return;
        pGrid.setRows(pGrid.FixedRows());
        for (int row = 1; row < storeGrid->Rows(); ++row)
            if (!isZoneRow(row) && IsChosen(row)) {
                pGrid.AddItem(storeGrid->TextMatrix(row, 1));
                pGrid.setRowData(pGrid.Rows() - 1, storeRowData(StoreRowKind::Store));
            }
    });
    return result;
}

bool StoreSelectionWindow::SelectStore() {
    bool result = false;
    Guard(kSelectStoreLabel, [&] {
        if (!m_loaded) load();
        Tag = kSelectStoreLabel;
        m_changed.clear();
        m_leftWithCancel = false;
        listStoresByZone();
        storeGrid->setHighlight(false);
        m_modalStep.run(*this);
        if (m_leftWithCancel) return;
        result = m_changed == u"Y";
    });
    return result;
}

void StoreSelectionWindow::listStoresByZone() {
    Guard(kListStoresLabel, [&] {
        cutList();
        std::optional<StoreRightGroup> group;
        if (m_storeRight) group = StoreRightGroup{m_session.applicationID, m_session.groupID};
        for (const ZoneStores& zone : storesByZone(m_session.database(), group)) {
            storeGrid->AddItem(zone.zone + u'\t');
            const int node = storeGrid->Rows() - 1;
            storeGrid->setIsSubtotal(node, true);
            storeGrid->setRowData(node, storeRowData(StoreRowKind::Zone));
            for (const QString& store : zone.stores) {
                storeGrid->AddItem(zone.zone + u'\t' + store);
                storeGrid->setRowData(storeGrid->Rows() - 1, storeRowData(StoreRowKind::Store));
            }
        }
        storeGrid->AutoSize(0, storeGrid->Cols() - 1);
    });
}

void StoreSelectionWindow::storeClicked() {
    Guard(kStoreClickedLabel, [&] {
        const int r = storeGrid->Row();
        if (r < 1) return;
        if (isZoneRow(r)) {
            storeGrid->setCollapsed(r, !storeGrid->IsCollapsed(r));
            return;
        }
        ZoneNo = storeGrid->TextMatrix(r, 0);
        StoreID = storeGrid->TextMatrix(r, 1);
        setChosen(r, !IsChosen(r));
        m_changed = QStringLiteral("Y");
    });
}

void StoreSelectionWindow::allToggled() {
    Guard(kAllStoresLabel, [&] {
        const bool ticked = allStores->isChecked();
        m_changed = QStringLiteral("Y");
        if (storeGrid->Rows() > 1) m_changed = ticked ? QStringLiteral("Y") : QStringLiteral("N");
        for (int row = 1; row < storeGrid->Rows(); ++row)
            if (!isZoneRow(row)) setChosen(row, ticked);
    });
}

void StoreSelectionWindow::confirm() {
    Guard(kConfirmStoresLabel, [&] {
        const int r = storeGrid->Row();
        if (r >= 1) {
            if (isZoneRow(r)) return;
            ZoneNo = storeGrid->TextMatrix(r, 0);
            StoreID = storeGrid->TextMatrix(r, 1);
            hide();
        } else if (allStores->isChecked()) {
            hide();
        }
    });
}

void StoreSelectionWindow::cancel() {
    m_leftWithCancel = true;
    hide();
}

void StoreSelectionWindow::reject() {
    m_leftWithCancel = true;
    QDialog::reject();
}

bool StoreSelectionWindow::IsChosen(int row) const { return storeGrid->IsSelected(row); }

bool StoreSelectionWindow::isZoneRow(int row) const { return storeRowKind(storeGrid->RowData(row)) == StoreRowKind::Zone; }

void StoreSelectionWindow::setChosen(int row, bool chosen) {
    storeGrid->setRowBackColor(row, chosen ? chosenColor() : storeGrid->BackColor());
    if (m_chosen.size() < static_cast<size_t>(storeGrid->Rows())) m_chosen.resize(static_cast<size_t>(storeGrid->Rows()), false);
    m_chosen[static_cast<size_t>(row)] = chosen;
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    storeGrid->setSelected(row, chosen);
}

// Puts the flags back as the window set them after a gesture of the grid changed them.
void StoreSelectionWindow::restoreChosen() {
    m_chosen.resize(static_cast<size_t>(storeGrid->Rows()), false);
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    for (int row = storeGrid->FixedRows(); row < storeGrid->Rows(); ++row)
        if (storeGrid->IsSelected(row) != m_chosen[static_cast<size_t>(row)])
            storeGrid->setSelected(row, m_chosen[static_cast<size_t>(row)]);
}

void StoreSelectionWindow::cutList() {
    m_chosen.assign(1, false);
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    storeGrid->setRows(1);
}

StoreSelectionWindow& storeSelectionWindow() {
    // Lives to the end of the program; hidden, never closed for good.
    static QPointer<StoreSelectionWindow> window;
    if (!window) window = new StoreSelectionWindow;
    return *window;
}

}  // namespace vrm
