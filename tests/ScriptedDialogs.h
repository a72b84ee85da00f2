#pragma once
// Dialogs for tests: records every request and answers from a script, never waits.

#include "core/Dialogs.h"

#include <QList>

#include <deque>
#include <functional>

namespace vrm {

class ScriptedDialogs : public Dialogs {
public:
    // Queues the answer for the next message box.
    ScriptedDialogs& answer(MsgAnswer answer);
    // Queues the answer of the next list picker or calendar (nothing: left without a pick).
    ScriptedDialogs& pick(const std::optional<QString>& picked);
    // Queues the answer of the next printer selection (nothing: cancelled); a name alone is
    // chosen with the selection's other settings as they start.
    ScriptedDialogs& printer(const std::optional<QString>& chosen);
    ScriptedDialogs& printer(const PrinterChoice& chosen);
    // Queues the answer of the next save-file dialog (nothing: cancelled).
    ScriptedDialogs& saveAs(const std::optional<QString>& path);

    MsgAnswer messageBox(const MessageBoxRequest& request) override;
    // Answers from the same script: MsgAnswer::OK or MsgAnswer::Yes close the dialog with OK.
    bool sureMessage(const SureMessage& message) override;
    std::optional<QString> pickItem(const QStringList& items) override;
    std::optional<QString> pickDate(const DateFormat& dates) override;
    std::optional<PrinterChoice> choosePrinter(const PrinterChoice& current) override;
    std::optional<QString> saveFileName(const QString& proposed, const QString& filter,
                                        const QString& startFolder) override;
    void beep() override { ++beeps; }
    void restoreNormalPointer() override { ++pointerRestores; }

    QList<MessageBoxRequest> boxes;  // every box shown, in order
    // Run as each box is shown, before it is answered: what the program holds while a user reads.
    std::function<void(const MessageBoxRequest&)> whileBoxIsOpen;
    QList<SureMessage> sures;        // every message dialog shown, in order
    QList<QStringList> itemLists;    // every list offered by the list picker
    int calendars = 0;               // how often the calendar was opened
    QStringList printerChoices;      // the current printer's name of every printer selection offered
    struct SaveRequest {
        QString proposed;
        QString filter;
        QString startFolder;
    };
    QList<SaveRequest> saveRequests;  // every save-file dialog offered
    int beeps = 0;
    int pointerRestores = 0;
    int unscripted = 0;  // boxes and dialogs shown with no answer queued (answered OK or No)

private:
    MsgAnswer next(MsgAnswer fallback);
    std::optional<QString> nextPick();
    // A scripted answer: given, or left without one (cancelled).
    template <class T>
    struct Answer {
        bool given;
        T value;
    };
    template <class T>
    static std::optional<T> take(std::deque<Answer<T>>& queue, int& unscripted) {
        if (queue.empty()) {
            ++unscripted;
            return std::nullopt;
        }
        const Answer<T> answer = queue.front();
        queue.pop_front();
        if (!answer.given) return std::nullopt;
        return answer.value;
    }
    std::deque<MsgAnswer> m_answers;
    std::deque<Answer<QString>> m_picks;
    std::deque<Answer<PrinterChoice>> m_printers;
    std::deque<Answer<QString>> m_saves;
};

// Installs a ScriptedDialogs for the lifetime of the object and restores the previous one.
class ScopedScriptedDialogs {
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScopedScriptedDialogs(const ScopedScriptedDialogs&) = delete;
    ScopedScriptedDialogs& operator=(const ScopedScriptedDialogs&) = delete;
    ScriptedDialogs* operator->() { return m_script; }
    ScriptedDialogs& operator*() { return *m_script; }

private:
    ScriptedDialogs* m_script;
    std::unique_ptr<Dialogs> m_previous;
};

}  // namespace vrm
