#include "ui/preview/PreviewKeys.h"

namespace vrm {

PreviewKey previewKeyOf(int key, Qt::KeyboardModifiers modifiers) {
    // Shift belongs to the character on many layouts (+ itself, the digits of some), and the
    // keypad's keys mean what the main block's do.
    const Qt::KeyboardModifiers held = modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (held == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            return PreviewKey::ZoomIn;
        case Qt::Key_Minus:
            return PreviewKey::ZoomOut;
        case Qt::Key_0:
            return PreviewKey::ZoomFit;
        case Qt::Key_F:
            return PreviewKey::FindStore;
        default:
            return PreviewKey::None;
        }
    }
    if (held != Qt::NoModifier) return PreviewKey::None;  // Alt+P and the like stay the buttons'
    switch (key) {
    case Qt::Key_Home:
        return PreviewKey::FirstPage;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
        return PreviewKey::PreviousPage;
    case Qt::Key_PageDown:
    case Qt::Key_Right:
        return PreviewKey::NextPage;
    case Qt::Key_End:
        return PreviewKey::LastPage;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return PreviewKey::GoToTypedPage;
    case Qt::Key_Backspace:
        return PreviewKey::TakeBackDigit;
    default:
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return PreviewKey::Digit;
        return key >= Qt::Key_A && key <= Qt::Key_Z ? PreviewKey::Letter : PreviewKey::None;
    }
}

}  // namespace vrm
