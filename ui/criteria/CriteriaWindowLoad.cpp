// The main window's load and set-up.

#include "ui/criteria/CriteriaWindow.h"
#include "ui/criteria/CriteriaLabels.h"

#include "platform/sql/AdoConnection.h"
#include "core/AppInfo.h"
#include "db/Dates.h"
#include "db/Params.h"
#include "platform/widgets/Grid.h"
#include "platform/text/SettingsStore.h"
#include "platform/widgets/StatusPanel.h"
#include "reports/StoreRows.h"
#include "core/Clock.h"
#include "core/Environment.h"
#include "core/Failure.h"
#include "ui/criteria/DateBox.h"
#include "db/OrderTableUpgrade.h"
#include "ui/criteria/StoreList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace vrm {
namespace {

// Only the Base role changes, the background of an entry; the widget's other colours are kept by
// copying its palette.
void setBase(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
}

}  // namespace

// Adding a month to the first day and stepping back one day gives the last day for months of 28 to
// 31 days without a table.
std::pair<QDate, QDate> monthOf(const QDate& day) {
    const QDate first(day.year(), day.month(), 1);
    return {first, first.addMonths(1).addDays(-1)};
}

void CriteriaWindow::load() {
    // The flag is set before the work, so a load that failed is not run again.
    if (m_loaded) return;
    m_loaded = true;
    Guard(kCriteriaLoadLabel, [&] {
        const QString exe = m_site.programFolder + u'/' + m_site.programName;
        if (FileExists(exe))
            headerLabels[0]->setToolTip(QStringLiteral("檔案日期:") +
                                   QFileInfo(exe).lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
        headerLabels[1]->setToolTip(u'V' + versionText());
        headerLabels[2]->setText(DBDateDisp(Now().date(), m_site.dates));
        userLabel->setText(m_session.userID);
        // Without a connection the tooltip is empty.
        userLabel->setToolTip(m_session.connection ? m_session.connection->dataSource() : QString());
        modeLabel->setText(QString());
        statusLine->setCaption(QStringLiteral("V.") + versionText());
        // Drawn before the slow steps of the set-up start.
        show();
        QApplication::processEvents();
        setUpForm();
    });
}

void CriteriaWindow::setUpForm() {
    Guard(kSetUpFormLabel, [&] {
        // The columns the upgrade could not add are kept for runReport, which refuses the reports
        // that need them.
        orderTableLacks = UpdateDB(m_site, m_session);

        shiftMatRpt = readShiftMatRpt(m_session);

        // A box that changes here stores the same value again, as a click would.
        skipZeroQuantities->setChecked(storedOption(m_site.programName, QStringLiteral("chkNoPrintQty0")));
        twoDecimalPrices->setChecked(storedOption(m_site.programName, QStringLiteral("chkPriceP2")));

        // setUpForm can run by itself, so it shows today's date as load does.
        headerLabels[2]->setText(DBDateDisp(Now().date(), m_site.dates));

        // The grid is laid out before the store rows are loaded into it.
        SetUpStoreGrid(*storeGrid);
        LoadStoreList(*storeGrid, m_session);

        tabs->setCurrentIndex(0);
        const auto [first, last] = monthOf(Now().date());
        fromDate->setText(dateBoxDisplay(first, m_site.dates));
        toDate->setText(dateBoxDisplay(last, m_site.dates));
        tabs->setTabVisible(1, false);
        // Runs last, so it reaches every child that exists now; controls created later are not
        // coloured.
        SetCtrlColor(this);
    });
}

void SetCtrlColor(QWidget* form) {
    // findChildren is recursive, so controls inside frames and tab pages are covered too.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        // A failure on one widget skips that widget only; the others are still coloured.
        SkipOnFailure([&] {
            if (auto* text = qobject_cast<QLineEdit*>(w)) {
                // Policies that contain the tab flag (tab, strong, wheel) make the box editable;
                // click-only or no focus makes it read-only.
                const bool tabStop = text->focusPolicy() & Qt::TabFocus;
                text->setReadOnly(!tabStop);
                setBase(text, tabStop ? QColor(255, 255, 192) : QColor(224, 224, 224));
            } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
                // Combo boxes and radio buttons are enabled whatever their state before.
                combo->setEnabled(true);
                setBase(combo, QColor(255, 255, 192));
            } else if (auto* option = qobject_cast<QRadioButton*>(w)) {
                option->setEnabled(true);
            }
        });
    }
}

}  // namespace vrm
