/*
 * Ends the process through a replaceable handler held in a function-local static; if the handler
 * returns, EndProgram exits at once itself.
 */
#include "core/EndProgram.h"

#include <cstdio>
#include <cstdlib>

namespace vrm {
namespace {
[[noreturn]] void exitAtOnce(int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

EndProgramHandler& handler() {
    static EndProgramHandler h = exitAtOnce;
    return h;
}
}  // namespace

void EndProgram(int exitCode) {
    handler()(exitCode);
    exitAtOnce(exitCode);
}

EndProgramHandler setEndProgramHandler(EndProgramHandler replacement) {
    const EndProgramHandler previous = handler();
    // A null replacement puts the default back.
    handler() = replacement ? replacement : exitAtOnce;
    return previous;
}

}  // namespace vrm
