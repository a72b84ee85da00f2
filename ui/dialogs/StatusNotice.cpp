/*
 * Flashes a message on a status-line panel: text set, fill to 100, beeps, a blocking 0.2 s wait,
 * then the fill cleared. A null panel throws ObjectNotSet inside Guard.
 */
#include "ui/dialogs/StatusNotice.h"
#include "ui/dialogs/DialogLabels.h"

#include "core/Environment.h"
#include "core/Failure.h"
#include "core/Dialogs.h"

#include <QCoreApplication>

namespace vrm {

void DispElaMsg(StatusLine* panel, const QString& message, int beeps) {
    Guard(kStatusNoticeLabel, [&] {
        if (!panel) throw Failure(ErrCode::ObjectNotSet);
        panel->setCaption(message);
        panel->setFloodPercent(100);
        QCoreApplication::processEvents();  // the text and the fill are painted before the wait
        // A beep count of zero or below rings nothing.
        for (int i = 0; i < beeps; ++i) dialogs().beep();
        WaitSec(0.2f);
        panel->setFloodPercent(0);
    });
}

void showOnStatusLine(StatusLine* panel, const QString& text) {
    DispElaMsg(panel, text);
}

}  // namespace vrm
