#pragma once
// The program's one failure mechanism: a Failure (platform/base/Failure.h) is thrown by the
// platform layer and by the program's own checks, and a labelled procedure catches it with
// Guard, logs it under its label and ends with the result it had at that moment. Nothing
// throws across a labelled procedure.

#include "platform/base/Failure.h"
#include "core/EndProgram.h"

#include <QString>

#include <exception>
#include <utility>

namespace vrm {

// How a labelled procedure reports a caught failure.
enum class OnFailure {
    Box,    // WriteErr: error-log entry and a warning box
    Quiet,  // WriteErrQuiet: error-log entry only
};

// Hands a caught failure to the log under the label.
void reportFailure(const QString& label, const Failure& failure, OnFailure how);

// Runs a procedure body under its label: a failure ends the body, is logged as `how` says,
// and does not pass on. Answers whether the body ran to its end. The procedure returns its
// result as it stood when the body ended.
template <class Body>
bool Guard(const QString& label, Body&& body, OnFailure how = OnFailure::Box) {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const ProgramEnded&) {
        throw;  // ending the program is not a failure of the procedure
    } catch (const Failure& f) {
        reportFailure(label, f, how);
    } catch (const std::exception& e) {
        reportFailure(label, failureOf(e), how);
    } catch (...) {
        reportFailure(label, Failure(ErrCode::Internal), how);
    }
    return false;
}

// Runs a small utility step whose failure is skipped: no effect, nothing logged.
template <class Step>
void SkipOnFailure(Step&& step) {
    try {
        std::forward<Step>(step)();
    } catch (const ProgramEnded&) {
        throw;
    } catch (...) {
    }
}

}  // namespace vrm
