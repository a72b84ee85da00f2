#pragma once

#include <QString>

#include <memory>

namespace vrm {

class CriteriaWindow;

// The program's start: ends at once when another instance runs, then runs the start-up
// sequence for the executable's own folder and name. Answers the main window shown.
std::unique_ptr<CriteriaWindow> Main();

// The window's start: the start-up sequence, then the main window with the buttons the rights
// check allows, loaded, placed and shown. A refused user, or a connection that cannot be made,
// ends the program after its message; a failure leaves no window (nothing is answered).
std::unique_ptr<CriteriaWindow> StartUpSequence(const QString& programFolder, const QString& exeName);

}  // namespace vrm
