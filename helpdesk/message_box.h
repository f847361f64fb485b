// The message boxes of the site root as the help-desk pages, one folder
// down, end in them.
#pragma once

#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::helpdesk {

// Redirects to "../MessageBoxURL.asp" with the message and the address (from
// the site root) that its button opens, both URL-encoded, and ends the page.
[[noreturn]] void answerBox(runtime::PageContext& ctx, std::string_view msg, std::string_view url);

}  // namespace lumora::helpdesk
