#pragma once
// The error log (<exe>.ERR) and the activity log (<exe>.LOG): appended to in code page 950
// with CR LF, each write opening and closing the file, so other programs may read them. Only a
// regular file is written, never through a link; the texts of an entry have their control
// characters escaped, so an entry keeps its own lines.

#include "core/Dialogs.h"
#include "core/Failure.h"

#include <QDateTime>

namespace vrm {

// A failure told in the user's words (Failure::inUserWords) shows its cause in every box and
// entry; its system's reason is added to the entry in the error log only.

// Error-log entry with a warning box showing the failure's own description.
void WriteErr(const QString& label, const Failure& failure);

// Error-log entry and a Yes/No warning box with the code's generic text (or the cause of a
// failure in the user's words); answers Yes or No, or None when the box could not be shown.
MsgAnswer WriteErrRet(const QString& label, const Failure& failure);

// Error-log entry only, with the code's generic text (or the cause in the user's words).
void WriteErrQuiet(const QString& label, const Failure& failure);

// Error-log entry only, with the failure's own description (a setting that could not be used
// and was replaced, where the log must say which).
void WriteErrNote(const QString& label, const Failure& failure);

// A setting the program cannot use and replaces: an error-log entry in its own words under the
// label, and the same on standard error, where a scheduled run's mail shows it.
void WriteSettingNote(const QString& label, const QString& text);

// One time-stamped line in the activity log.
void WriteLog(const QString& text);

// The box text of an entry: label, code, message lines and the empty sixth line.
QString errorBoxText(const QString& label, long code, const QString& text);

// The whole six-line entry, as written to the error log (CR LF line ends, label and text with
// their control characters escaped).
QString errorLogEntry(const QDateTime& at, const QString& label, long code, const QString& text);

// The activity-log line for the text (its control characters escaped, CR LF at its end).
QString activityLogLine(const QDateTime& at, const QString& text);

}  // namespace vrm
