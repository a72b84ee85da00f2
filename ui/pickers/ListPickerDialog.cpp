#include "ui/pickers/ListPickerDialog.h"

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
    resize(twipsToPixels(kWidth), twipsToPixels(kHeight));

    fgCode = new Grid(this);
    fgCode->setObjectName(QStringLiteral("fgCode"));
    placeTwips(fgCode, 30, 0, 4110, 6435);
    fgCode->setCols(1);
    fgCode->setRows(0);

    cmdCancel = new QPushButton(QStringLiteral("離開"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    placeTwips(cmdCancel, 3090, 6450, 1020, 720);
    QFont buttonFont(QStringLiteral("細明體"));
    buttonFont.setPointSize(12);
    cmdCancel->setFont(buttonFont);
    QPalette grey = cmdCancel->palette();
    grey.setColor(QPalette::Button, QColor(192, 192, 192));
    cmdCancel->setPalette(grey);
    // Enter does nothing in this window: only a click picks, and Enter never leaves.
    cmdCancel->setAutoDefault(false);
    cmdCancel->setDefault(false);

    connect(fgCode, &Grid::clicked, this, &ListPickerDialog::fgCode_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &ListPickerDialog::cmdCancel_Click);

    Form_Load();
}

void ListPickerDialog::Form_Load() {
    Guard(QStringLiteral("載入代碼輸入輔助視窗"), [&] {
        setWindowTitle(QStringLiteral("選取項目輔助視窗"));
        PlaceFormBottomRight(this);
        // The window sees the keys before its controls do.
        fgCode->installEventFilter(this);
        cmdCancel->installEventFilter(this);
    });
}

bool ListPickerDialog::PickItem(RecordSet& pRST, QString& pvItem) {
    bool result = false;
    Guard(QStringLiteral("DispCode"), [&] {
        m_picked = false;
        fgCode->setRows(0);
        {
            RedrawOff off(fgCode);
            for (; !pRST.isEOF(); pRST.MoveNext()) {
                const int row = fgCode->Rows();
                fgCode->setRows(row + 1);
                fgCode->setTextMatrix(row, 0, fieldText(pRST.value(0)));
            }
            // One column across the list; a text wider than that widens it.
            const int scrollBar = fgCode->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, fgCode);
            const int innerWidth = fgCode->width() - 2 * fgCode->frameWidth();
            const int innerHeight = fgCode->height() - 2 * fgCode->frameWidth();
            const bool scrolls = fgCode->Rows() * twipsToPixels(fgCode->DefaultRowHeight()) > innerHeight;
            fgCode->AutoSize(0);
            fgCode->setColWidth(0, std::max(fgCode->ColWidth(0), pixelsToTwips(innerWidth - (scrolls ? scrollBar : 0))));
        }
        if (fgCode->Rows() == 0) return;
        fgCode->setTopRow(0);
        fgCode->setFocus();
        m_modalStep.run(*this);
        if (!m_picked) return;
        pvItem = fgCode->TextMatrix(fgCode->Row(), 0);
        result = true;
    });
    return result;
}

bool ListPickerDialog::PickItem(const QStringList& items, QString& pvItem) {
    std::vector<QVariantList> rows;
    rows.reserve(static_cast<size_t>(items.size()));
    for (const QString& item : items) rows.push_back(QVariantList{item});
    RecordSet rs(std::make_unique<MemoryCursor>(QStringList{QStringLiteral("Item")}, std::move(rows)));
    return PickItem(rs, pvItem);
}

void ListPickerDialog::fgCode_Click() {
    Guard(QStringLiteral("fgCode_Click"), [&] {
        if (fgCode->Row() < 0) return;
        if (fgCode->MouseRow() < 0) return;  // below the last item, not on a row
        m_picked = true;
        hide();
    });
}

void ListPickerDialog::cmdCancel_Click() { hide(); }

void ListPickerDialog::Form_KeyDown(int key) {
    if (key == Qt::Key_Escape) hide();
}

void ListPickerDialog::reject() { cmdCancel_Click(); }

bool ListPickerDialog::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == fgCode || watched == cmdCancel) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        Form_KeyDown(key);
        if (key == Qt::Key_Escape) return true;
    }
    return QDialog::eventFilter(watched, event);
}

ListPickerDialog& listPicker() {
    // Lives to the end of the program; hidden, never closed for good.
    static QPointer<ListPickerDialog> dialog;
    if (!dialog) dialog = new ListPickerDialog;
    return *dialog;
}

}  // namespace vrm
