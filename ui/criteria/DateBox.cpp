#include "ui/criteria/DateBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace vrm {

bool KeyToTab(QWidget* from, int key) {
    QWidget* window = from->window();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down: {
        QWidget* next = from->nextInFocusChain();
        while (next != from && !(next->focusPolicy() & Qt::TabFocus && next->isEnabled() && next->isVisibleTo(window)))
            next = next->nextInFocusChain();
        next->setFocus(Qt::TabFocusReason);
        return true;
    }
    case Qt::Key_Up: {
        QWidget* previous = from->previousInFocusChain();
        while (previous != from &&
               !(previous->focusPolicy() & Qt::TabFocus && previous->isEnabled() && previous->isVisibleTo(window)))
            previous = previous->previousInFocusChain();
        previous->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    default: return false;
    }
}

DateBox::DateBox(QWidget* parent) : QLineEdit(parent) { setAlignment(Qt::AlignCenter); }

void DateBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Typing replaces the whole date; selecting after the event keeps a mouse click from undoing it.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus()) selectAll();
    });
    selectAll();
}

void DateBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Only a move to another control of the window validates: not a menu, not another window.
    const bool toAnotherControl = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                                  event->reason() == Qt::MouseFocusReason || event->reason() == Qt::OtherFocusReason ||
                                  event->reason() == Qt::ShortcutFocusReason;
    if (!toAnotherControl || m_validating || !Validate) return;
    m_validating = true;
    const bool accepted = Validate();
    m_validating = false;
    if (!accepted) {
        setFocus(Qt::OtherFocusReason);
        selectAll();
    }
}

void DateBox::keyPressEvent(QKeyEvent* event) {
    // Enter is swallowed after it moved on, so the box does not beep.
    if (KeyToTab(this, event->key())) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    Q_EMIT doubleClicked();
}

}  // namespace vrm
