#pragma once
// A date entry box of the criteria page: the whole text is selected when it takes the focus,
// Enter and Down move on, Up moves back, and leaving it runs its validation, which can keep
// the focus in the box.

#include <QLineEdit>

#include <functional>

namespace vrm {

class DateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    // Runs when the focus leaves for a control that takes it; false keeps the focus here.
    std::function<bool()> Validate;

Q_SIGNALS:
    void doubleClicked();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool validate();
    bool refusesPressOn(QWidget* target);

    bool m_validating = false;
    bool m_watchingPresses = false;
    QWidget* m_refusedPressTarget = nullptr;  // its release is not delivered either
};

// Enter (13) and Down (40) move the focus to the next control in tab order, Up (38) to the
// previous one; answers whether the key was one of them.
bool KeyToTab(QWidget* from, int key);

}  // namespace vrm
