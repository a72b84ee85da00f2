#pragma once
// Ending the program: the process terminates at once, without further window events;
// nothing is saved or closed first.

namespace vrm {

[[noreturn]] void EndProgram(int exitCode = 0);

// What a handler throws when it unwinds instead of ending the process; a labelled procedure
// lets it pass, since ending the program is not a failure of the procedure.
struct ProgramEnded {
    int exitCode = 0;
};

// Who ends the process. The default flushes the C streams and exits at once. A replacement
// must not return (it may throw, as the tests' catcher does); if it does return, the
// process ends as by default. Returns the handler it replaces.
using EndProgramHandler = void (*)(int exitCode);
EndProgramHandler setEndProgramHandler(EndProgramHandler handler);

}  // namespace vrm
