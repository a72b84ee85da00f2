#pragma once
// Short notices on the status line: a text, beeps and a short flash of the panel.

#include "platform/base/StatusLine.h"

namespace vrm {

// Shows the message on the panel, filled, beeps, waits 0.2 s (blocking) and takes the fill
// away again; the text stays.
void DispElaMsg(StatusLine* panel, const QString& message, int beeps = 2);

// Shows the text with DispElaMsg.
void showOnStatusLine(StatusLine* panel, const QString& text);

}  // namespace vrm
