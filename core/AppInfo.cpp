/*
 * Joins the build's major, minor and patch numbers into dotted version text.
 */
#include "core/AppInfo.h"

#include "version.h"

namespace vrm {

QString versionText() {
    return QString::number(VRM_VERSION_MAJOR) + u'.' + QString::number(VRM_VERSION_MINOR) + u'.' +
           QString::number(VRM_VERSION_PATCH);
}

}  // namespace vrm
