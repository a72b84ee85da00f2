/*
 * Fixture steps for the main-window tests, run in this order: startSession reads the settings and
 * opens the session, execute fills rows, and openMainWindow builds the window from both. TearDown
 * puts the preview's own step back before the window goes.
 */
#include "MainWindowSite.h"

#include "platform/sql/AdoConnection.h"
#include "platform/widgets/Grid.h"
#include "core/InitGlobal.h"

#include <QApplication>
#include <QString>

namespace vrm::test {

void MainWindowSite::startSession(const QByteArray& ini) {
    install.writeIni(ini);
    settings = InitGlobal(install.prog(), install.programName());
    session = openSession(QStringLiteral("Provider=SQLite;Data Source=") + site.mainDatabase());
    // The user comes from the settings file, so the default ini with DefUserID=U001 gives user
    // U001.
    session.userID = settings.defaultUser;
}

void MainWindowSite::execute(std::initializer_list<const char*> statements) const {
    for (const char* sql : statements) session.database().execute(QString::fromUtf8(sql));
}

void MainWindowSite::openMainWindow() {
    form = std::make_unique<CriteriaWindow>(settings, session);
    form->load();
    QApplication::setActiveWindow(form.get());
}

void MainWindowSite::chooseAllStores() {
    // Rows start at 1, so a grid of 4 rows gets 3 stores chosen, and storesChosen answers 3 flags.
    for (int row = 1; row < form->storeGrid->Rows(); ++row) form->storeGrid->setSelected(row, true);
}

QList<bool> MainWindowSite::storesChosen() const {
    QList<bool> chosen;
    for (int row = 1; row < form->storeGrid->Rows(); ++row) chosen << form->storeGrid->IsSelected(row);
    return chosen;
}

void MainWindowSite::replacePreviewStep(PreviewWindow::ModalStep step) {
    PreviewWindow::ModalStep replaced = previewWindow().setModalStep(std::move(step));
    // Only the first replaced step is kept, so after several replacements restorePreviewStep still
    // brings back the preview's own step.
    if (!m_previousStep) m_previousStep = std::move(replaced);
}

void MainWindowSite::restorePreviewStep() {
    if (!m_previousStep) return;
    previewWindow().setModalStep(std::move(*m_previousStep));
    m_previousStep.reset();
}

void MainWindowSite::TearDown() {
    restorePreviewStep();
    form.reset();
}

}  // namespace vrm::test
