#pragma once
// The scrambler of the stored database password, shared with the suite's menu program.

#include <QString>

namespace vrm {

// The key the suite scrambles passwords with unless a site sets its own.
inline constexpr QStringView kDefaultPasswordKey = u"ZK_QRV";

// Each character combined by exclusive-or with the key's characters in turn; applying it
// twice with the same key gives the text back. An empty key is a failure (logged under
// "Encrypt") and gives "".
QString Encrypt(const QString& text, const QString& key);

}  // namespace vrm
