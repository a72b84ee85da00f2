#pragma once
// What a status panel offers the program: its text and how much of it the flood colour fills.

#include <QString>

namespace vrm {

class StatusLine {
public:
    virtual ~StatusLine() = default;
    virtual void setCaption(const QString& caption) = 0;
    // 0 to 100.
    virtual void setFloodPercent(int percent) = 0;
};

}  // namespace vrm
