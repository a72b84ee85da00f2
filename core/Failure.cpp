/*
 * Routes a failure Guard caught to the quiet or the boxed writer.
 */
#include "core/Failure.h"

#include "core/Logging.h"

namespace vrm {

void reportFailure(const QString& label, const Failure& failure, OnFailure how) {
    if (how == OnFailure::Quiet)
        WriteErrQuiet(label, failure);
    else
        WriteErr(label, failure);
}

}  // namespace vrm
