/*
 * A modal picker that lists one value per record in a one-column grid and answers the row clicked.
 * PickItem fills the grid, widens the column to the list, then runs the modal step. A click on a
 * row, 離開, Escape or the close box hides the window, which ends the wait. m_picked tells PickItem
 * whether the hide came from a row click, and in that case the grid's current row is the answer. A
 * plain string list is first wrapped in an in-memory record set.
 */
#include "ui/pickers/ListPickerDialog.h"
#include "ui/pickers/PickerLabels.h"

#include "platform/widgets/Grid.h"
#include "platform/engine/RecordSet.h"
#include "platform/base/Twips.h"
#include "core/Failure.h"
#include "platform/widgets/WindowPlacement.h"
#include "platform/widgets/Geometry.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <memory>
#include <vector>

namespace vrm {
namespace {

constexpr int kWidth = 4140;   // twips
constexpr int kHeight = 7185;  // twips

// Redrawing stays off while a long list is loaded and comes back on however the load ends.
class RedrawOff {
public:
    explicit RedrawOff(Grid* grid) : m_grid(grid) { m_grid->setRedraw(false); }
    ~RedrawOff() { m_grid->setRedraw(true); }
    RedrawOff(const RedrawOff&) = delete;
    RedrawOff& operator=(const RedrawOff&) = delete;

private:
    Grid* m_grid;
};

}  // namespace

ListPickerDialog::ListPickerDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmPickF1"));
    setModal(true);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(12);
    setFont(font);
    // Only a starting size; the window's size is not fixed.
    resize(twipsToPixels(kWidth), twipsToPixels(kHeight));

    itemGrid = new Grid(this);
    itemGrid->setObjectName(QStringLiteral("fgCode"));
    placeTwips(itemGrid, 30, 0, 4110, 6435);
    itemGrid->setCols(1);
    itemGrid->setRows(0);

    cancelButton = new QPushButton(QStringLiteral("離開"), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    placeTwips(cancelButton, 3090, 6450, 1020, 720);
    QFont buttonFont(QStringLiteral("細明體"));
    buttonFont.setPointSize(12);
    cancelButton->setFont(buttonFont);
    QPalette grey = cancelButton->palette();
    grey.setColor(QPalette::Button, QColor(192, 192, 192));
    cancelButton->setPalette(grey);
    // Enter does nothing in this window: only a click picks, and Enter never leaves.
    cancelButton->setAutoDefault(false);
    cancelButton->setDefault(false);

    connect(itemGrid, &Grid::clicked, this, &ListPickerDialog::itemClicked);
    connect(cancelButton, &QPushButton::clicked, this, &ListPickerDialog::cancel);

    load();
}

void ListPickerDialog::load() {
    Guard(kListPickerLoadLabel, [&] {
        setWindowTitle(QStringLiteral("選取項目輔助視窗"));
        PlaceFormBottomRight(this);
        // The window sees the keys before its controls do.
        itemGrid->installEventFilter(this);
        cancelButton->installEventFilter(this);
    });
}

bool ListPickerDialog::PickItem(RecordSet& pRST, QString& pvItem) {
    bool result = false;
    Guard(kListPickerFillLabel, [&] {
        // Reset first, so a pick from an earlier showing does not count when this one closes
        // without a click.
        m_picked = false;
        itemGrid->setRows(0);
        {
            RedrawOff off(itemGrid);
            // Reads from wherever the record set stands to its end, one row per record from field
            // 0. A set already at its end gives an empty list, and the set is left at its end.
            for (; !pRST.isEOF(); pRST.MoveNext()) {
                const int row = itemGrid->Rows();
                itemGrid->setRows(row + 1);
                itemGrid->setTextMatrix(row, 0, fieldText(pRST.value(0)));
            }
            // One column across the list; a text wider than that widens it.
            const int scrollBar = itemGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, itemGrid);
            const int innerWidth = itemGrid->width() - 2 * itemGrid->frameWidth();
            const int innerHeight = itemGrid->height() - 2 * itemGrid->frameWidth();
            // The list scrolls when its rows are taller than the inside of the grid: 30 rows each
            // 20 pixels high make 600 pixels, over an inner height of 500, so the scroll bar's
            // width comes off the column.
            const bool scrolls = itemGrid->Rows() * twipsToPixels(itemGrid->DefaultRowHeight()) > innerHeight;
            itemGrid->AutoSize(0);
            // AutoSize fits the column to its widest text; the larger of that and the free inner
            // width is kept, in twips.
            itemGrid->setColWidth(0, std::max(itemGrid->ColWidth(0), pixelsToTwips(innerWidth - (scrolls ? scrollBar : 0))));
        }
        // An empty list answers false without showing the window.
        if (itemGrid->Rows() == 0) return;
        itemGrid->setTopRow(0);
        itemGrid->setFocus();
        m_modalStep.run(*this);
        // Closed by 離開, Escape or the close box.
        if (!m_picked) return;
        pvItem = itemGrid->TextMatrix(itemGrid->Row(), 0);
        result = true;
    });
    return result;
}

bool ListPickerDialog::PickItem(const QStringList& items, QString& pvItem) {
    std::vector<QVariantList> rows;
    rows.reserve(static_cast<size_t>(items.size()));
    for (const QString& item : items) rows.push_back(QVariantList{item});
    // One field, named Item, per row.
    RecordSet rs(std::make_unique<MemoryCursor>(QStringList{QStringLiteral("Item")}, std::move(rows)));
    return PickItem(rs, pvItem);
}

void ListPickerDialog::itemClicked() {
    Guard(kListPickerItemLabel, [&] {
        // No current row, nothing to pick.
        if (itemGrid->Row() < 0) return;
        if (itemGrid->MouseRow() < 0) return;  // below the last item, not on a row
        m_picked = true;
        hide();
    });
}

void ListPickerDialog::cancel() { hide(); }

void ListPickerDialog::handleKey(int key) {
    if (key == Qt::Key_Escape) hide();
}

void ListPickerDialog::reject() { cancel(); }

bool ListPickerDialog::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == itemGrid || watched == cancelButton) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        handleKey(key);
        // Escape is consumed so the grid or the button does not also act on it; every other key
        // goes on to them.
        if (key == Qt::Key_Escape) return true;
    }
    return QDialog::eventFilter(watched, event);
}

ListPickerDialog& listPicker() {
    // Lives to the end of the program; hidden, never closed for good.
    static QPointer<ListPickerDialog> dialog;
    // The QPointer turns null if the window is ever deleted, and the next call then builds a new
    // one.
    if (!dialog) dialog = new ListPickerDialog;
    return *dialog;
}

}  // namespace vrm
