// The portal's own message boxes in customerhome/systemfile, as its pages
// draw them (its pages end in them through runtime/frame/boxes.h, depth 0).
#pragma once

#include <string_view>

#include "runtime/frame/boxes.h"
#include "runtime/frame/page.h"

namespace lumora::helpdesk::portal {

// The head links of a page in customerhome/systemfile: the portal folder's
// style sheet and type.js.
inline constexpr std::string_view kBoxHeadLinks =
    "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\" title=\"style\">\r\n"
    "<script language=\"javascript\" src=\"../type.js\"></script>\r\n";

// Writes a portal box: the message (ready-made markup), the button's caption
// and its click script.
void writePortalBox(runtime::PageContext& ctx, std::string message, std::string_view caption,
                    std::string onclick);

}  // namespace lumora::helpdesk::portal
