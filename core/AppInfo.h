#pragma once
// Facts of the program itself.

#include <QString>
#include <QStringView>

namespace vrm {

// The program's title, on its main window and in its message boxes.
inline constexpr QStringView kAppTitle = u"總部應收帳款月報表";

// The program's version ("1.0.0"), from the build's project version.
QString versionText();

}  // namespace vrm
