/*
 * An application-wide event filter with two jobs: an Enter that nothing used becomes a click on
 * the focused push or tool button, and when a modal window hides, the window that was active when
 * it showed is activated again. eventFilter lets every Show and Hide event through; only
 * pressFocusedButton can consume an event. m_openers is the state that modalShown and modalHidden
 * share: pairs of modal window and opener, held through QPointer so that a deleted window reads as
 * null.
 */
#include "platform/widgets/DesktopKeyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace vrm {
namespace {

bool isEnter(const QKeyEvent& key) {
    // Keypad Enter arrives carrying KeypadModifier. Masking it lets keypad Enter count, while
    // Shift, Ctrl or Alt with Enter still does not.
    const Qt::KeyboardModifiers others = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && others == Qt::NoModifier;
}

// A button that Enter presses: a push or tool button, not a check box or an option.
QAbstractButton* pressableButton(QWidget* widget) {
    if (auto* push = qobject_cast<QPushButton*>(widget)) return push;
    if (auto* tool = qobject_cast<QToolButton*>(widget)) return tool;
    return nullptr;
}

}  // namespace

DesktopKeyboard::DesktopKeyboard(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("DesktopKeyboard"));
    // The filter is on qApp, so it sees the events of every object in the application.
    qApp->installEventFilter(this);
}

DesktopKeyboard::~DesktopKeyboard() {
    // The application object may already be gone when this filter is destroyed after it.
    if (qApp) qApp->removeEventFilter(this);
}

bool DesktopKeyboard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: return pressFocusedButton(watched, *static_cast<QKeyEvent*>(event));
    case QEvent::Show:
    case QEvent::Hide: {
        if (event->spontaneous() || !watched->isWidgetType()) break;  // a window iconified or restored
        auto* window = static_cast<QWidget*>(watched);
        // Only top-level windows are tracked, so Show and Hide of child widgets are passed over.
        if (!window->isWindow()) break;
        if (event->type() == QEvent::Show) modalShown(window);
        else modalHidden(window);
        break;
    }
    default: break;
    }
    return false;
}

bool DesktopKeyboard::pressFocusedButton(QObject* receiver, QKeyEvent& key) {
    if (!isEnter(key) || !receiver->isWidgetType()) return false;
    QAbstractButton* button = pressableButton(QApplication::focusWidget());
    // Qt hands a key that a widget leaves unused on to its parent: only there is the key the
    // button's to take.
    auto* holder = static_cast<QWidget*>(receiver);
    if (!button || holder == button || !holder->isAncestorOf(button)) return false;
    // A disabled or hidden button is left alone, and the key goes on as if it had not been
    // filtered.
    if (!button->isEnabled() || !button->isVisible()) return false;
    // Accepting the key and answering true keeps any further receiver from seeing this Enter.
    key.accept();
    button->click();
    return true;
}

void DesktopKeyboard::modalShown(QWidget* window) {
    if (!window->isModal()) return;
    QWidget* opener = QApplication::activeWindow();
    if (!opener || opener == window) return;
    // Entries whose modal window was deleted, or that belong to this same window shown again, are
    // dropped, so each window has at most one entry.
    std::erase_if(m_openers, [window](const auto& entry) { return !entry.first || entry.first == window; });
    m_openers.emplace_back(window, opener);
}

void DesktopKeyboard::modalHidden(QWidget* window) {
    const auto it =
        std::find_if(m_openers.begin(), m_openers.end(), [window](const auto& entry) { return entry.first == window; });
    if (it == m_openers.end()) return;
    const QPointer<QWidget> opener = it->second;
    m_openers.erase(it);
    // The opener may have been deleted or hidden while the modal window was up. A deleted one
    // reads as null through QPointer.
    if (opener && opener->isVisible()) opener->activateWindow();
}

}  // namespace vrm
