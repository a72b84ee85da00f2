#pragma once
// How a modal window of ours is shown and waited for: exec() unless a test replaces the step
// with one that presses buttons from inside the running modal loop.

#include <QTimer>

#include <functional>
#include <utility>

namespace vrm {

template <class Window>
class ModalStep {
public:
    using Step = std::function<void(Window&)>;

    // Puts in a step (an empty one restores exec()); answers the step replaced.
    Step replace(Step step) {
        Step previous = std::move(m_step);
        m_step = step ? std::move(step) : Step(&execute);
        return previous;
    }
    // Shows the window by the step. Our modal windows are made once and shown again: once its
    // loop runs, the window is raised and given the keyboard, as a window manager would do,
    // for without one it comes back under every window made since (a message under the
    // preview, out of the user's sight and reach).
    void run(Window& window) const {
        QTimer::singleShot(0, &window, [&window] {
            window.raise();
            window.activateWindow();
        });
        m_step(window);
    }

private:
    static void execute(Window& window) { window.exec(); }
    Step m_step{&execute};
};

}  // namespace vrm
