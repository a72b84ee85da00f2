// The criteria of the main window: the period, the material type, the options and the check
// that every report runs before it reads them.

#include "ui/criteria/CriteriaWindow.h"
#include "ui/criteria/CriteriaLabels.h"

#include "db/Dates.h"
#include "db/Dialect.h"
#include "db/StoreQueries.h"
#include "platform/widgets/Grid.h"
#include "platform/text/SettingsStore.h"
#include "platform/widgets/StatusPanel.h"
#include "reports/StoreRows.h"
#include "core/Failure.h"
#include "ui/criteria/DateBox.h"
#include "core/Dialogs.h"
#include "ui/dialogs/StatusNotice.h"
#include "ui/criteria/StoreList.h"
#include "ui/pickers/StoreSelectionWindow.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace vrm {
// Gives each date box a check under one label and a picker under another, so a failure in either
// is reported under its own name; the material type box is watched for double-clicks through
// eventFilter.
void CriteriaWindow::connectCriteria() {
    // Validate runs when the focus leaves the box for another control, and a false answer keeps
    // the focus in it.
    fromDate->Validate = [this] { return acceptDateBox(fromDate, kFromDateCheckLabel); };
    toDate->Validate = [this] { return acceptDateBox(toDate, kToDateCheckLabel); };
    connect(fromDate, &DateBox::doubleClicked, this,
            [this] { pickDateInto(fromDate, kFromDatePickLabel); });
    connect(toDate, &DateBox::doubleClicked, this,
            [this] { pickDateInto(toDate, kToDatePickLabel); });
    connect(materialTypeButton, &QPushButton::clicked, this, [this] { pickMaterialType(); });
    connect(storesButton, &QPushButton::clicked, this, [this] { pickStores(); });
    // Without this filter a double-click in the material type box would only select a word;
    // eventFilter turns it into the picker.
    materialType->installEventFilter(this);
    // Each toggle stores the option under the program name at once, so a restored value is stored
    // again when setUpForm checks the box.
    connect(skipZeroQuantities, &QCheckBox::toggled, this, [this](bool on) { storeOption(m_site.programName, QStringLiteral("chkNoPrintQty0"), on); });
    connect(twoDecimalPrices, &QCheckBox::toggled, this, [this](bool on) { storeOption(m_site.programName, QStringLiteral("chkPriceP2"), on); });
    // Every store at once: Ctrl+A in the store list, or a click on its header.
    new QShortcut(QKeySequence::SelectAll, storeGrid, [this] { SelectEveryStore(*storeGrid); }, Qt::WidgetShortcut);
    connect(storeGrid, &Grid::clicked, this, [this] {
        // Only a click on a fixed row, the header, selects every store; MouseRow is negative for a
        // click outside the rows, which does nothing.
        if (storeGrid->MouseRow() >= 0 && storeGrid->MouseRow() < storeGrid->FixedRows()) SelectEveryStore(*storeGrid);
    });
}

bool CriteriaWindow::eventFilter(QObject* watched, QEvent* event) {
    // Returning true keeps the double-click from the box, so the picker alone answers it.
    if (watched == materialType && event->type() == QEvent::MouseButtonDblClick) {
        pickMaterialType(kMaterialTypeDoubleClickLabel);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Accepts an empty box, or a text that dateBoxText normalises and DBDateSave can turn into a
// database date. A failure caught by Guard leaves accepted false, so the focus stays in the box.
bool CriteriaWindow::acceptDateBox(DateBox* box, const QString& label) {
    bool accepted = false;
    Guard(label, [&] {
        const QString typed = box->text().trimmed();
        if (typed.isEmpty()) {
            accepted = true;
            return;
        }
        const QString s = dateBoxText(typed, m_site.dates);
        if (!DBDateSave(s, m_site.dates).isEmpty()) {
            box->setText(s);
            accepted = true;
            return;
        }
        showOnStatusLine(statusLine, QStringLiteral("日期格式錯誤!!"));
        // The wrong text stays and is selected, so typing replaces it.
        box->selectAll();
    });
    return accepted;
}

void CriteriaWindow::pickDateInto(DateBox* box, const QString& label) {
    Guard(label, [&] {
        // A closed picker with no date leaves the box as it was.
        if (const std::optional<QString> picked = dialogs().pickDate(m_site.dates)) box->setText(*picked);
    });
}

void CriteriaWindow::pickMaterialType(const QString& label) {
    Guard(label, [&] {
        // The types are read from the database at each pick, not kept.
        const QStringList types = materialTypes(m_session.database());
        if (types.isEmpty()) {
            showOnStatusLine(statusLine, QStringLiteral("未設定物料主檔"));
            return;
        }
        // Leaving the picker without a pick means all types.
        materialType->setText(dialogs().pickItem(types).value_or(QString()));
    });
}

void CriteriaWindow::pickStores() {
    Guard(kPickStoresLabel, [&] {
        // The selection window is shared, so it gets this window's session before every use.
        StoreSelectionWindow& window = storeSelectionWindow();
        window.setSession(m_session);
        window.SelectStoreToGrid(*storeGrid);
    });
}


bool CriteriaWindow::checkCriteria() {
    bool result = false;
    // result stays false both for a criteria problem, shown on the status line, and for a failure
    // Guard catches.
    Guard(kCheckCriteriaLabel, [&] {
        const QString problem = criteriaProblem(criteria(), m_site.dates);
        if (!problem.isEmpty()) {
            showOnStatusLine(statusLine, problem);
            return;
        }
        result = true;
    });
    return result;
}

}  // namespace vrm
