/*
 * Keeps a replaceable source of the current time, which ScopedClock installs and restores on
 * destruction, so nested scopes unwind in order.
 */
#include "core/Clock.h"

namespace vrm {
namespace {
std::function<QDateTime()>& source() {
    static std::function<QDateTime()> s;
    return s;
}
}  // namespace

// An empty source means the real local clock.
QDateTime Now() { return source() ? source()() : QDateTime::currentDateTime(); }

ScopedClock::ScopedClock(QDateTime fixed) : ScopedClock(std::function<QDateTime()>([fixed] { return fixed; })) {}

ScopedClock::ScopedClock(std::function<QDateTime()> s) : m_previous(std::move(source())) { source() = std::move(s); }

ScopedClock::~ScopedClock() { source() = std::move(m_previous); }

}  // namespace vrm
