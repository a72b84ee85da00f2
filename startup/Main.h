#pragma once

#include <QString>

namespace vrm {

class fmVRM604;

// The program's start: ends at once when another instance runs, then runs the start-up
// sequence for the executable's own folder and name.
void Main();

// The start-up sequence: program folder, settings, message catalogue, shared connection, main
// window, rights check (or the stop box), placement and showing of the main window.
void StartUpSequence(const QString& programFolder, const QString& exeName);

// The main window, once start-up created it.
fmVRM604* mainForm();

// The start-up of a run without the window (the batch command), for the program folder: the
// same settings, catalogue, shared connection and rights check as the window's, for the
// program VRM604 (its logs and settings too). Messages go through the installed dialogs.
enum class StartUpResult { Ready, Refused, Failed };
StartUpResult StartUpWithoutWindow(const QString& programFolder);

}  // namespace vrm
