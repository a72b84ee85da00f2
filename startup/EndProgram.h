#pragma once
// Ending the program: the process terminates at once, without further window events;
// nothing is saved or closed first.

namespace vrm {

// Thrown instead of ending the process while a ScopedEndProgramCatcher lives.
struct ProgramEnded {
    int exitCode = 0;
};

[[noreturn]] void EndProgram(int exitCode = 0);

// While it lives, EndProgram throws ProgramEnded instead of terminating, so a test can see
// that a path ends the program, and a run without the window can end with an exit code of
// its own.
class ScopedEndProgramCatcher {
public:
    ScopedEndProgramCatcher();
    ~ScopedEndProgramCatcher();
    ScopedEndProgramCatcher(const ScopedEndProgramCatcher&) = delete;
    ScopedEndProgramCatcher& operator=(const ScopedEndProgramCatcher&) = delete;

private:
    bool m_previous;
};

}  // namespace vrm
