#pragma once
// Where the export buttons' save dialogs start: in the folder the user last saved an export to,
// kept per user in the settings store, so that the next report (in this run or a later one)
// goes beside the last. Kept under the program's name (Site::programName).

#include <QString>

namespace vrm {

// The folder last saved to, while it is still a folder; otherwise (none kept, gone, a store
// that cannot be read) the current folder, where the dialogs have always started.
QString saveDialogFolder(const QString& programName);

// Keeps the folder of a file just saved as the user's. A store that cannot be written loses
// only that: the file is saved all the same.
void rememberSaveFolder(const QString& programName, const QString& savedFile);

}  // namespace vrm
