#pragma once
// While a ScopedEndProgramCatcher lives, EndProgram throws ProgramEnded instead of ending
// the test process, so a test can see that a path ends the program and with which code.

#include "core/EndProgram.h"

namespace vrm {

class ScopedEndProgramCatcher {
public:
    ScopedEndProgramCatcher();
    ~ScopedEndProgramCatcher();
    ScopedEndProgramCatcher(const ScopedEndProgramCatcher&) = delete;
    ScopedEndProgramCatcher& operator=(const ScopedEndProgramCatcher&) = delete;

private:
    EndProgramHandler m_previous;
};

}  // namespace vrm
