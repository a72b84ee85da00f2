/*
 * EndProgram either flushes every C stream and exits at once, or throws ProgramEnded while a
 * catcher lives. Catchers nest, each restoring the flag it found.
 */
#include "startup/EndProgram.h"

#include <cstdio>
#include <cstdlib>

namespace vrm {
namespace {
bool& catching() {
    static bool c = false;
    return c;
}
}  // namespace

void EndProgram(int exitCode) {
    if (catching()) throw ProgramEnded{exitCode};
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

ScopedEndProgramCatcher::ScopedEndProgramCatcher() : m_previous(catching()) { catching() = true; }
ScopedEndProgramCatcher::~ScopedEndProgramCatcher() { catching() = m_previous; }

}  // namespace vrm
