#pragma once
// What the tests of our windows share: places in twips, the check of a window's control
// places, and the Qt dialogs installed for a test that goes through the seam.

#include "platform/base/Twips.h"
#include "ui/dialogs/QtDialogs.h"

#include <gtest/gtest.h>

#include <QRect>
#include <QWidget>

#include <initializer_list>
#include <memory>

namespace vrm::test {

// A rectangle given in twips, in pixels as the window places it.
inline QRect twipsRect(int left, int top, int width, int height) {
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

struct ControlPlace {
    const char* name;
    QRect place;
};

// Each named control exists in the window at its place.
inline void expectControlPlaces(const QWidget& window, std::initializer_list<ControlPlace> places) {
    for (const ControlPlace& p : places) {
        const auto* control = window.findChild<QWidget*>(QString::fromLatin1(p.name));
        ASSERT_NE(control, nullptr) << p.name;
        EXPECT_EQ(control->geometry(), p.place) << p.name;
    }
}

// The seam's Qt implementation while it lives; the previous one after.
class ScopedQtDialogs {
public:
    ScopedQtDialogs() : m_previous(installDialogs(std::make_unique<QtDialogs>())) {}
    ~ScopedQtDialogs() { installDialogs(std::move(m_previous)); }
    ScopedQtDialogs(const ScopedQtDialogs&) = delete;
    ScopedQtDialogs& operator=(const ScopedQtDialogs&) = delete;

private:
    std::unique_ptr<Dialogs> m_previous;
};

}  // namespace vrm::test
