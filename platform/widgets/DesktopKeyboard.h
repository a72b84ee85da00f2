#pragma once
// The keyboard of every window as desktop users know it, installed once on the application:
// - Enter (Return, or Enter on the keypad) presses the push button that has the focus, where
//   Qt leaves that to buttons of dialogs that are "auto default". It acts only on an Enter that
//   the button and the filters of its window left unused (it reaches the button's parents), so
//   a window that gives Enter a meaning of its own while a button has the focus keeps it.
// - When a modal window closes, the window that was active when it opened gets the keyboard
//   back. A window manager does this; on a bare X server the keys went nowhere until a click.

#include <QObject>
#include <QPointer>

#include <utility>
#include <vector>

class QKeyEvent;
class QWidget;

namespace vrm {

class DesktopKeyboard : public QObject {
public:
    // Watches the events of the whole application while it lives.
    explicit DesktopKeyboard(QObject* parent = nullptr);
    ~DesktopKeyboard() override;
    DesktopKeyboard(const DesktopKeyboard&) = delete;
    DesktopKeyboard& operator=(const DesktopKeyboard&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pressFocusedButton(QObject* receiver, QKeyEvent& key);
    void modalShown(QWidget* window);
    void modalHidden(QWidget* window);

    // Each modal window on screen and the window that was active when it opened.
    std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> m_openers;
};

}  // namespace vrm
