#include "ui/criteria/DateBox.h"

#include <QApplication>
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

namespace {

// The control a mouse press on the widget gives the focus to, as Qt picks it: the first
// enabled widget from it up to its window that takes the focus on a click; none for a press on
// a label, a frame or a control that never takes the focus (the exit button).
QWidget* focusTakenByPressOn(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        QWidget* target = w;
        while (target->focusProxy()) target = target->focusProxy();
        if (w->isEnabled() && target->focusPolicy() & Qt::ClickFocus) return target;
        if (w->isWindow()) break;
    }
    return nullptr;
}

}  // namespace

void DateBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // While the box has the focus, a press on another control of the window asks for its
    // validation first: Qt delivers the press at once, so refusing the focus afterwards would
    // be too late for a button.
    if (!m_watchingPresses) {
        qApp->installEventFilter(this);
        m_watchingPresses = true;
    }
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
    if (toAnotherControl && !m_validating && !validate()) {
        setFocus(Qt::OtherFocusReason);
        selectAll();
        return;
    }
    if (m_watchingPresses && !hasFocus()) {
        qApp->removeEventFilter(this);
        m_watchingPresses = false;
    }
}

bool DateBox::validate() {
    if (!Validate) return true;
    m_validating = true;
    const bool accepted = Validate();
    m_validating = false;
    return accepted;
}

bool DateBox::refusesPressOn(QWidget* target) {
    if (!hasFocus() || m_validating || target->window() != window() || target == this || isAncestorOf(target))
        return false;
    const QWidget* taker = focusTakenByPressOn(target);
    if (!taker || taker == this) return false;
    if (validate()) return false;
    selectAll();
    return true;
}

bool DateBox::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
        return QLineEdit::eventFilter(watched, event);
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target) return false;
    if (type == QEvent::MouseButtonRelease) {
        // The release of a refused press is not delivered either, so no button clicks on it.
        if (target != m_refusedPressTarget) return false;
        m_refusedPressTarget = nullptr;
        return true;
    }
    if (!refusesPressOn(target)) return false;
    m_refusedPressTarget = target;
    return true;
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
