// How the materials pop-ups (class and material editors, store-room
// editors) end: a save moves the window out of sight, shows its text,
// closes and reloads the list that opened it; a refused input shows its
// text and goes back to the filled form.
#pragma once

#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::materials {

// Writes the closing script of a successful save. A pop-up whose opener
// has gone (closed, or the page was opened on its own) still closes.
void writePopupSaved(runtime::PageContext& ctx, std::string_view message);

// Writes the refusal: the alert, then history.go(-1).
void writePopupRefused(runtime::PageContext& ctx, std::string_view message);

}  // namespace lumora::materials
