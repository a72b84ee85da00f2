/*
 * Puts in a handler that throws ProgramEnded with the exit code, and restores the previous handler
 * when destroyed.
 */
#include "EndProgramCatcher.h"

namespace vrm {
namespace {
[[noreturn]] void throwProgramEnded(int exitCode) { throw ProgramEnded{exitCode}; }
}  // namespace

ScopedEndProgramCatcher::ScopedEndProgramCatcher() : m_previous(setEndProgramHandler(throwProgramEnded)) {}
ScopedEndProgramCatcher::~ScopedEndProgramCatcher() { setEndProgramHandler(m_previous); }

}  // namespace vrm
