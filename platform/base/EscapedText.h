#pragma once
// Text made safe for a line-based file such as a log: its control characters made visible.

#include <QString>
#include <QStringView>

namespace vrm {

// The text with every control character written as a visible escape, so that the text stays
// on its line: line feed, carriage return and tab as the two characters \n, \r and \t, any
// other C0 or C1 control character and DEL as \x and two hex digits (\x1b), the line and
// paragraph separators as \u{2028} and \u{2029}. All else stays as it is, backslashes too:
// the form is for reading, not for turning back.
QString escapeControlCharacters(QStringView text);

}  // namespace vrm
