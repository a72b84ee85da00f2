#pragma once
// How an entry field reads what was typed: its text trimmed of ordinary blanks (not tabs or
// other spaces), its digits the ASCII ones.

#include <QChar>
#include <QStringView>

namespace vrm {

inline bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

inline QStringView trimBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ') ++begin;
    while (end > begin && text[end - 1] == u' ') --end;
    return text.sliced(begin, end - begin);
}

}  // namespace vrm
