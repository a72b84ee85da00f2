#include "platform/document/FontMap.h"

#include <QFont>

#include <array>
#include <utility>

namespace vrm {
namespace {

const std::array<std::pair<QStringView, QStringView>, 5> kFonts = {{
    {u"細明體", u"AR PL UMing TW"},
    {u"新細明體", u"AR PL UMing TW"},
    {u"標楷體", u"AR PL UKai TW"},
    {u"Times New Roman", u"Liberation Serif"},
    {u"Tahoma", u"DejaVu Sans"},
}};

}  // namespace

QString mappedFamily(const QString& programFont) {
    for (const auto& [name, face] : kFonts)
        if (programFont.compare(name, Qt::CaseInsensitive) == 0) return face.toString();
    return programFont;
}

// The face that has the characters beyond the Basic Multilingual Plane (CJK Extension B, as
// Traditional Chinese names use) that the Chinese faces lack; fontconfig does not offer it as a
// fallback of theirs by itself, since it covers no language whole.
const QString kExtensionBFace = QStringLiteral("HanaMinB");

void installFontSubstitutions() {
    for (const auto& [name, face] : kFonts) QFont::insertSubstitution(name.toString(), face.toString());
    for (const QString& chinese : {QStringLiteral("AR PL UMing TW"), QStringLiteral("AR PL UKai TW")})
        QFont::insertSubstitution(chinese, kExtensionBFace);
}

}  // namespace vrm
