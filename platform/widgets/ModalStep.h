#pragma once
// How a modal window of ours is shown and waited for: exec() unless a test replaces the step
// with one that presses buttons from inside the running modal loop.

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
    void run(Window& window) const { m_step(window); }

private:
    static void execute(Window& window) { window.exec(); }
    Step m_step{&execute};
};

}  // namespace vrm
