// The portal's own message boxes in customerhome/systemfile, as its pages
// draw them and end in them.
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

// Redirects to the folder's MessageBoxReturn.asp with the text and ends
// the page.
[[noreturn]] void refuseBack(runtime::PageContext& ctx, std::string_view msg);

// Redirects to the folder's MessageBoxURL.asp with the text and the
// address (from customerhome/systemfile) its button opens, and ends the page.
[[noreturn]] void answerURL(runtime::PageContext& ctx, std::string_view msg, std::string_view address);

}  // namespace lumora::helpdesk::portal
