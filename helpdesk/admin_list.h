// The head and body of the help-desk administration lists (work points,
// flow templates), which page through the form `info` posting to itself.
#pragma once

#include <string_view>

namespace lumora::helpdesk {

inline constexpr std::string_view kAdminListHead =
    "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
    "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
    "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n"
    "<script language=\"javascript\" src=\"../type.js\"></script>\n"
    "<script language=\"javascript\" src=\"../PQQUELLIN.js\"></script>\n</head>\n"
    "<body leftmargin=\"0\" topmargin=\"0\" style=\"margin:0\">\n"
    "<form name=\"info\" id=\"info\" method=\"POST\" action=\"\">\n";

inline constexpr std::string_view kAdminListTail = "</form>\n</body>\n</html>\n";

}  // namespace lumora::helpdesk
