#pragma once
// What a key means in the print preview, as print previews and document viewers answer them.

#include <Qt>

namespace vrm {

enum class PreviewKey {
    None,           // not the preview's: the control with the focus or the window has it
    FirstPage,      // Home, as 第一頁
    PreviousPage,   // Page Up and ←, as 上一頁
    NextPage,       // Page Down and →, as 下一頁
    LastPage,       // End, as 最後一頁
    ZoomIn,         // Ctrl++ (also Ctrl+=, where + needs Shift)
    ZoomOut,        // Ctrl+-
    ZoomFit,        // Ctrl+0: the fitted view
    Digit,          // 0 to 9: typing a page number, or the digits of a store ID
    Letter,         // A to Z: typing a store ID
    FindStore,      // Ctrl+F: typing a store ID, digits too
    GoToTypedPage,  // Enter: the typed page, or the typed store's first page
    TakeBackDigit,  // Backspace
};

// The meaning of a key pressed with the given modifiers.
PreviewKey previewKeyOf(int key, Qt::KeyboardModifiers modifiers);

}  // namespace vrm
