#pragma once
// What the logs and the users see of the programs' start and the batch command: the labels its
// failures are logged under. They are data, kept exactly as they are whatever the code is
// called now, so that a reader of a log finds the code from the label through this table.

#include <QString>

namespace vrm {

// The start-up sequence.
inline const QString kStartUpLabel = QStringLiteral("sub_Main");
// The batch command.
inline const QString kBatchCommandLabel = QStringLiteral("vrm604-report");

}  // namespace vrm
