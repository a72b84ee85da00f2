#pragma once
// Facts of the program itself.

#include <QStringView>

namespace vrm {

// The program's title, on its main window and in its message boxes.
inline constexpr QStringView kAppTitle = u"總部應收帳款月報表";

}  // namespace vrm
