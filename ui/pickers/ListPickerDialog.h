#pragma once
// The list picker: the values of one column of a query result, one per row; a mouse click
// on a row picks it, Escape or "離開" leaves without a pick. The one window is placed at the
// bottom right of the screen when it is made, then only hidden and shown again.

#include "platform/widgets/ModalStep.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QPushButton;

namespace vrm {

class Grid;
class RecordSet;

class ListPickerDialog : public QDialog {
    Q_OBJECT
public:
    explicit ListPickerDialog(QWidget* parent = nullptr);

    // Lists the first field of every remaining record (leaving the record set at its end),
    // shows the list modally and waits; true with the clicked text in pvItem. Without a
    // record nothing is shown and the answer is false; pvItem changes only on a pick.
    bool PickItem(RecordSet& pRST, QString& pvItem);
    // The same for texts already read.
    bool PickItem(const QStringList& items, QString& pvItem);

    // Whether the last showing ended with a click on an item.
    bool Picked() const { return m_picked; }

    void itemClicked();
    void cancel();
    // The window's own key handling, ahead of its controls: Escape leaves without a pick.
    void handleKey(int key);

    // How the filled window is shown and waited for; exec() unless replaced. Tests put in a
    // step that clicks from the running modal loop. Answers the step replaced.
    using ModalStep = vrm::ModalStep<ListPickerDialog>::Step;
    ModalStep setModalStep(ModalStep step) { return m_modalStep.replace(std::move(step)); }

    Grid* itemGrid = nullptr;
    QPushButton* cancelButton = nullptr;

public Q_SLOTS:
    // The close box leaves as the cancel button does.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();

    bool m_picked = false;
    vrm::ModalStep<ListPickerDialog> m_modalStep;
};

// The one list picker: created (and placed) at its first use, afterwards only hidden and shown.
ListPickerDialog& listPicker();

}  // namespace vrm
