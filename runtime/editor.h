// The rich-text editor's toolbar include, written into a host page's form
// form1 before its editing frame. The full-screen windows say so for their
// own request, so no session key decides which last button a page gets.
#pragma once

#include <string_view>

#include "runtime/page.h"

namespace lumora::runtime {

enum class EditorWindow {
  Composer,    // a page that embeds the editor: the button opens FullScreen.asp
  FullScreen,  // the full-screen window itself: the button closes it
};

// Writes the toolbar; a failure is reported under `routine` and the host
// goes on with its editing frame.
void PQeokeditI_init(PageContext& ctx, EditorWindow window,
                     std::string_view routine = "PQeokeditI_init");

}  // namespace lumora::runtime
