#pragma once
// The program's own modal message box: a message, optionally a list of records side by side,
// and one or two buttons with the caller's captions. Answers which button closed it.

#include "platform/widgets/ModalStep.h"

#include <QDialog>
#include <QString>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

namespace vrm {

class Grid;
class RecordSet;

// Where the buttons of the bar go, in twips.
struct SureButtonPlaces {
    int okLeft = 0;
    int cancelLeft = 0;
    bool cancelShown = false;
};

// "N" in any case: OK alone, centred; otherwise OK and Cancel with three equal gaps.
SureButtonPlaces sureButtonPlaces(const QString& pvReturn, int barWidth, int okWidth, int cancelWidth);

class MessageDialog : public QDialog {
    Q_OBJECT
public:
    explicit MessageDialog(QWidget* parent = nullptr);

    // Shows the message modally and waits; true when it was closed with okButton. A failure is
    // logged, the window is not shown and the answer is false.
    bool showMessage(const QString& pvMsg, const QString& pvTitle = {}, const QString& pvReturn = {},
                 RecordSet* pRST = nullptr, const QString& pvButtonOKTitle = QStringLiteral("確定"),
                 const QString& pvButtonCancelTitle = QStringLiteral("取消"), bool pbShortSize = false);

    // Everything showMessage does before it shows the window: text, list, buttons, size and
    // place. False when it failed (logged as showMessage's failure).
    bool prepareMessage(const QString& pvMsg, const QString& pvTitle = {}, const QString& pvReturn = {},
                    RecordSet* pRST = nullptr, const QString& pvButtonOKTitle = QStringLiteral("確定"),
                    const QString& pvButtonCancelTitle = QStringLiteral("取消"), bool pbShortSize = false);

    // Fills the list with the records side by side: the field names as a fixed first column,
    // then one column per record. Leaves the record set at its end.
    void fillRecords(RecordSet& pRST);

    // The answer of the last showing (true: okButton); it keeps its value between showings.
    bool Answer() const { return m_answer; }
    // The window's height in twips, title bar and borders included, as the last showing set it.
    int HeightTwips() const { return m_heightTwips; }

    void confirm();
    void cancel();

    // How the prepared window is shown and waited for; exec() unless replaced. Tests put in
    // a step that presses a button from the running modal loop. Answers the step replaced.
    using ModalStep = vrm::ModalStep<MessageDialog>::Step;
    ModalStep setModalStep(ModalStep step) { return m_modalStep.replace(std::move(step)); }

    QFrame* body = nullptr;
    QFrame* messageFrame = nullptr;
    QLabel* messageLabel = nullptr;
    QFrame* listFrame = nullptr;
    Grid* recordGrid = nullptr;
    QFrame* buttonFrame = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

public Q_SLOTS:
    // The close box and Escape: closed without a button, the answer is false.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();
    void prepare(const QString& pvMsg, const QString& pvTitle, const QString& pvReturn, RecordSet* pRST,
                 const QString& okTitle, const QString& cancelTitle, bool shortSize);
    void layoutBands();

    bool m_answer = false;
    int m_heightTwips = 0;
    vrm::ModalStep<MessageDialog> m_modalStep;
};

// The one message dialog: created at its first use, afterwards only hidden and shown again.
MessageDialog& messageDialog();

}  // namespace vrm
