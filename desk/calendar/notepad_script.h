// The notepad's client scripts: the toolbar buttons and the page's
// right-click menu, and the note windows (make, drag, fold, edit, delete,
// the toolbar's actions). Fixed texts the notepad writes into its head.
#pragma once

#include <string_view>

namespace lumora::desk::calendar {

// The style of the strip tblCoolbar and the button handlers button_over,
// button_out, button_down and button_up, with the right-click menu.
extern const std::string_view kNotepadToolbarScript;

// xWin and the window operations, and BtnClick of the toolbar.
extern const std::string_view kNoteWindowScript;

}  // namespace lumora::desk::calendar
