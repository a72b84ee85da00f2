// The main window's load and set-up.

#include "ui/criteria/CriteriaWindow.h"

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

void setBase(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
}

}  // namespace

std::pair<QDate, QDate> monthOf(const QDate& day) {
    const QDate first(day.year(), day.month(), 1);
    return {first, first.addMonths(1).addDays(-1)};
}

void CriteriaWindow::load() {
    if (m_loaded) return;
    m_loaded = true;
    Guard(QStringLiteral("Form_Load"), [&] {
        const QString exe = m_site.programFolder + u'/' + m_site.programName;
        if (FileExists(exe))
            lblHead[0]->setToolTip(QStringLiteral("檔案日期:") +
                                   QFileInfo(exe).lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
        lblHead[1]->setToolTip(u'V' + versionText());
        lblHead[2]->setText(DBDateDisp(Now().date(), m_site.dates));
        lblStatus->setText(m_session.userID);
        lblStatus->setToolTip(m_session.connection ? m_session.connection->dataSource() : QString());
        lblMode->setText(QString());
        elaMsg->setCaption(QStringLiteral("V.") + versionText());
        // Drawn before the slow steps of the set-up start.
        show();
        QApplication::processEvents();
        setUpForm();
    });
}

void CriteriaWindow::setUpForm() {
    Guard(QStringLiteral("InitForm"), [&] {
        orderTableLacks = UpdateDB(m_site, m_session);

        shiftMatRpt = readShiftMatRpt(m_session);

        // A box that changes here stores the same value again, as a click would.
        chkNoPrintQty0->setChecked(storedOption(m_site.programName, QStringLiteral("chkNoPrintQty0")));
        chkPriceP2->setChecked(storedOption(m_site.programName, QStringLiteral("chkPriceP2")));

        lblHead[2]->setText(DBDateDisp(Now().date(), m_site.dates));

        SetUpStoreGrid(*storeGrid);
        LoadStoreList(*storeGrid, m_session);

        tabPage->setCurrentIndex(0);
        const auto [first, last] = monthOf(Now().date());
        txtDateB->setText(dateBoxDisplay(first, m_site.dates));
        txtDateE->setText(dateBoxDisplay(last, m_site.dates));
        tabPage->setTabVisible(1, false);
        SetCtrlColor(this);
    });
}

void SetCtrlColor(QWidget* form) {
    for (QWidget* w : form->findChildren<QWidget*>()) {
        SkipOnFailure([&] {
            if (auto* text = qobject_cast<QLineEdit*>(w)) {
                const bool tabStop = text->focusPolicy() & Qt::TabFocus;
                text->setReadOnly(!tabStop);
                setBase(text, tabStop ? QColor(255, 255, 192) : QColor(224, 224, 224));
            } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
                combo->setEnabled(true);
                setBase(combo, QColor(255, 255, 192));
            } else if (auto* option = qobject_cast<QRadioButton*>(w)) {
                option->setEnabled(true);
            }
        });
    }
}

}  // namespace vrm
