/*
 * Queues scripted answers for each kind of dialog in its own deque, first in first out. The
 * builder methods fill the queues and return *this so they can be chained; the Dialogs overrides
 * take answers in call order. Each override first records its request in a public list. An empty
 * queue counts as unscripted and gives a fallback answer. ScopedScriptedDialogs installs one
 * instance and puts the previous one back.
 */
#include "ScriptedDialogs.h"

namespace vrm {

ScriptedDialogs& ScriptedDialogs::answer(MsgAnswer answer) {
    m_answers.push_back(answer);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::pick(const std::optional<QString>& picked) {
    // A flag stored with the value keeps a queued "no pick" apart from an empty queue: both give
    // nullopt, but only the empty queue counts as unscripted.
    m_picks.push_back({picked.has_value(), picked.value_or(QString())});
    return *this;
}

// pickItem and pickDate share this one queue, taken in the order they are called.
std::optional<QString> ScriptedDialogs::nextPick() { return take(m_picks, unscripted); }

std::optional<QString> ScriptedDialogs::pickItem(const QStringList& items) {
    itemLists.append(items);
    return nextPick();
}

std::optional<QString> ScriptedDialogs::pickDate(const DateFormat&) {
    ++calendars;
    return nextPick();
}

ScriptedDialogs& ScriptedDialogs::printer(const std::optional<QString>& chosen) {
    if (chosen) return printer(PrinterChoice{*chosen});
    m_printers.push_back({false, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::printer(const PrinterChoice& chosen) {
    m_printers.push_back({true, chosen});
    return *this;
}

std::optional<PrinterChoice> ScriptedDialogs::choosePrinter(const PrinterChoice& current) {
    printerChoices.append(current.name);
    return take(m_printers, unscripted);
}

ScriptedDialogs& ScriptedDialogs::saveAs(const std::optional<QString>& path) {
    m_saves.push_back({path.has_value(), path.value_or(QString())});
    return *this;
}

std::optional<QString> ScriptedDialogs::saveFileName(const QString& proposed, const QString& filter,
                                                     const QString& startFolder) {
    saveRequests.append({proposed, filter, startFolder});
    return take(m_saves, unscripted);
}

// Takes the front queued answer; an empty queue gives the fallback instead.
MsgAnswer ScriptedDialogs::next(MsgAnswer fallback) {
    if (m_answers.empty()) {
        ++unscripted;
        return fallback;
    }
    const MsgAnswer a = m_answers.front();
    m_answers.pop_front();
    return a;
}

MsgAnswer ScriptedDialogs::messageBox(const MessageBoxRequest& request) {
    boxes.append(request);
    // The hook runs before an answer is taken, so it sees the program's state while the box is
    // open.
    if (whileBoxIsOpen) whileBoxIsOpen(request);
    // The fallback is No for a Yes/No box and OK for any other.
    return next(request.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::OK);
}

bool ScriptedDialogs::sureMessage(const SureMessage& message) {
    sures.append(message);
    const MsgAnswer a = next(MsgAnswer::OK);
    // Any other queued answer counts as not confirmed.
    return a == MsgAnswer::OK || a == MsgAnswer::Yes;
}

ScopedScriptedDialogs::ScopedScriptedDialogs() {
    auto script = std::make_unique<ScriptedDialogs>();
    // The raw pointer is taken before the unique_ptr is moved away.
    m_script = script.get();
    m_previous = installDialogs(std::move(script));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs() { installDialogs(std::move(m_previous)); }

}  // namespace vrm
