#include "MainWindowSite.h"

#include "db/Connection.h"
#include "platform/widgets/Grid.h"
#include "core/Globals.h"
#include "core/InitGlobal.h"

#include <QApplication>
#include <QString>

namespace vrm::test {

void MainWindowSite::startSession(const QByteArray& ini) {
    install.writeIni(ini);
    settings = InitGlobal();
    gExeName = settings.programName = QStringLiteral("VRM604");
    shared = std::make_unique<ScopedSharedConnection>(QStringLiteral("Provider=SQLite;Data Source=") + site.mainDatabase());
}

void MainWindowSite::execute(std::initializer_list<const char*> statements) {
    for (const char* sql : statements) sharedConnection().execute(QString::fromUtf8(sql));
}

void MainWindowSite::openMainWindow() {
    form = std::make_unique<fmVRM604>(settings);
    form->Form_Load();
    QApplication::setActiveWindow(form.get());
}

void MainWindowSite::chooseAllStores() {
    for (int row = 1; row < form->fgStore->Rows(); ++row) form->fgStore->setSelected(row, true);
}

QList<bool> MainWindowSite::storesChosen() const {
    QList<bool> chosen;
    for (int row = 1; row < form->fgStore->Rows(); ++row) chosen << form->fgStore->IsSelected(row);
    return chosen;
}

void MainWindowSite::replacePreviewStep(frmPrint::ModalStep step) {
    frmPrint::ModalStep replaced = printWindow().setModalStep(std::move(step));
    if (!m_previousStep) m_previousStep = std::move(replaced);
}

void MainWindowSite::restorePreviewStep() {
    if (!m_previousStep) return;
    printWindow().setModalStep(std::move(*m_previousStep));
    m_previousStep.reset();
}

void MainWindowSite::TearDown() {
    restorePreviewStep();
    form.reset();
}

}  // namespace vrm::test
