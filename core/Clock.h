#pragma once
// The one source of "now": log time stamps, today's date, the default period, print times.

#include <QDateTime>

#include <functional>

namespace vrm {

// The current local date and time (or the time a test fixed).
QDateTime Now();

// Fixes "now" while it lives, so that tests can choose today; restores the real clock after.
class ScopedClock {
public:
    explicit ScopedClock(QDateTime fixed);
    explicit ScopedClock(std::function<QDateTime()> source);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    std::function<QDateTime()> m_previous;
};

}  // namespace vrm
