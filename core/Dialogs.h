#pragma once
// The one seam for modal interaction: every message box (and later every file and printer
// dialog) goes through the installed Dialogs. The windows install the Qt implementation;
// tests install ScriptedDialogs; without a window system the default writes to stderr.

#include "core/Calendar.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vrm {

// What a message box was closed with; None when no box could be shown.
enum class MsgAnswer { None, OK, Cancel, Yes, No };

enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgButtons { OK, YesNo };

struct MessageBoxRequest {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::OK;
};

// What the program's own message dialog (MessageDialog) is asked to show.
struct SureMessage {
    QString msg;
    QString title;
    QString pvReturn;  // "N" in any case: only the OK button
    QString okTitle = QStringLiteral("確定");
    QString cancelTitle = QStringLiteral("取消");
    bool shortSize = false;
};

// A printer as the printer selection leaves it: the printer, and what the selection offers
// besides and printing honours. Paper and page range are the document's own.
struct PrinterChoice {
    QString name;
    int copies = 1;
    bool collate = true;
    int duplexMode = 0;  // as QPrinter::DuplexMode: none, auto, long side, short side
    bool greyscale = false;
    bool lastPageFirst = false;  // the pages in reverse order
    friend bool operator==(const PrinterChoice&, const PrinterChoice&) = default;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows a message box and waits; answers what it was closed with.
    virtual MsgAnswer messageBox(const MessageBoxRequest& request) = 0;
    // Shows the program's own message dialog and waits; true when closed with OK.
    virtual bool sureMessage(const SureMessage& message) = 0;
    // Offers the texts to pick one from (the list picker); nothing when left without a pick.
    virtual std::optional<QString> pickItem(const QStringList& items) = 0;
    // Offers the calendar in the site's date format; the picked date in that display form,
    // nothing when left without a pick.
    virtual std::optional<QString> pickDate(const DateFormat& dates) = 0;
    // Offers the printer selection, starting at the current printer; the printer chosen,
    // nothing when cancelled.
    virtual std::optional<PrinterChoice> choosePrinter(const PrinterChoice& current) = 0;
    // Offers the save-file dialog in a start folder (the current folder when none is given) with
    // a proposed name and the file types of a filter text as the suite writes it
    // ("csv檔案(*.csv)|*.csv|所有檔案|*.*|"); the chosen path, nothing when cancelled.
    virtual std::optional<QString> saveFileName(const QString& proposed, const QString& filter,
                                                const QString& startFolder) = 0;
    // The system beep.
    virtual void beep() = 0;
    // Puts the mouse pointer back to the normal arrow.
    virtual void restoreNormalPointer() = 0;
};

// The installed implementation.
Dialogs& dialogs();

// Installs an implementation (the program keeps it to the end); answers the one it replaced.
std::unique_ptr<Dialogs> installDialogs(std::unique_ptr<Dialogs> next);

// The file types of a filter text as the suite writes it (description|pattern|... pairs,
// ending with "|"), as Qt's file dialogs take and show them, each pattern once: the types the
// program writes in its own words ("CSV 檔 (*.csv)", "Excel 97-2003 活頁簿 (*.xls)", "所有檔案
// (*)"), others by their description without the patterns it repeats ("文字檔 (*.txt)").
QStringList qtFileFilters(const QString& filter);

// Writes one line to standard error, as the dialogs of a run without windows show their texts.
void printLine(const QString& text);

// A message box with the application title.
MsgAnswer MsgBox(const QString& text, MsgButtons buttons = MsgButtons::OK, MsgIcon icon = MsgIcon::None);

// What a lower layer has to tell the user, for its caller to show (a window) or write (the
// batch command) through the installed dialogs.
struct Notice {
    QString text;
    MsgIcon icon = MsgIcon::None;
    // In the program's own message dialog with only its OK button, rather than a message box.
    bool ownDialog = false;
};

// Shows the notice through the installed dialogs: a message box with the application title,
// or the program's message dialog.
void showNotice(const Notice& notice);

// Dialogs for a run without windows: box texts go to standard error, no answer is given.
class StderrDialogs : public Dialogs {
public:
    MsgAnswer messageBox(const MessageBoxRequest& request) override;
    bool sureMessage(const SureMessage& message) override;
    std::optional<QString> pickItem(const QStringList&) override { return std::nullopt; }
    std::optional<QString> pickDate(const DateFormat&) override { return std::nullopt; }
    std::optional<PrinterChoice> choosePrinter(const PrinterChoice&) override { return std::nullopt; }
    std::optional<QString> saveFileName(const QString&, const QString&, const QString&) override { return std::nullopt; }
    void beep() override {}
    void restoreNormalPointer() override {}
};

}  // namespace vrm
