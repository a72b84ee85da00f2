/*
 * Answers dialog requests from a queue of answers, taken in the order they were queued, and
 * records every message request. ScopedScriptedDialogs installs one for its lifetime.
 */
#include "ui/dialogs/ScriptedDialogs.h"

namespace vrm {

ScriptedDialogs& ScriptedDialogs::answer(int vbAnswer) {
    m_answers.push_back(vbAnswer);
    return *this;
}

int ScriptedDialogs::next(int fallback) {
    // An empty queue answers the caller's fallback and counts the call in unscripted.
    if (m_answers.empty()) {
        ++unscripted;
        return fallback;
    }
    const int a = m_answers.front();
    m_answers.pop_front();
    return a;
}

int ScriptedDialogs::messageBox(const MessageBoxRequest& request) {
    boxes.append(request);
    return next(request.buttons == MsgButtons::YesNo ? vbNo : vbOK);
}

bool ScriptedDialogs::sureMessage(const SureMessage& message) {
    sures.append(message);
    const int a = next(vbOK);
    // vbYes confirms as well, so an answer queued for a Yes/No box still confirms.
    return a == vbOK || a == vbYes;
}

ScopedScriptedDialogs::ScopedScriptedDialogs() {
    auto script = std::make_unique<ScriptedDialogs>();
    m_script = script.get();
    m_previous = installDialogs(std::move(script));
}

// Puts back whatever dialogs were installed before this scope.
ScopedScriptedDialogs::~ScopedScriptedDialogs() { installDialogs(std::move(m_previous)); }

}  // namespace vrm
