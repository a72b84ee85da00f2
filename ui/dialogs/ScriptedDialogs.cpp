#include "ui/dialogs/ScriptedDialogs.h"

namespace vrm {

ScriptedDialogs& ScriptedDialogs::answer(int vbAnswer) {
    m_answers.push_back(vbAnswer);
    return *this;
}

int ScriptedDialogs::messageBox(const MessageBoxRequest& request) {
    boxes.append(request);
    if (m_answers.empty()) {
        ++unscripted;
        return request.buttons == MsgButtons::YesNo ? vbNo : vbOK;
    }
    const int a = m_answers.front();
    m_answers.pop_front();
    return a;
}

ScopedScriptedDialogs::ScopedScriptedDialogs() {
    auto script = std::make_unique<ScriptedDialogs>();
    m_script = script.get();
    m_previous = installDialogs(std::move(script));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs() { installDialogs(std::move(m_previous)); }

}  // namespace vrm
