// The frame of the desk lists: the table top with its title bar and the
// row that lights up under the pointer.
#pragma once

#include <string>
#include <string_view>

namespace lumora::desk::templates {

// The list's table up to and with its title row (`title` is markup).
std::string listTableTop(std::string_view title, int span);
inline constexpr std::string_view kListTableEnd = "</table>\n";
// The start of a data row that lights up under the pointer.
inline constexpr std::string_view kHoverRow =
    "<tr height=\"23\" onmouseover=\"this.style.backgroundColor='#f2f8ff'\" "
    "onmouseout=\"this.style.backgroundColor='#ffffff'\">";

}  // namespace lumora::desk::templates
