// The frame of the desk lists: the table top with its title bar, the row
// that lights up under the pointer and the filler rows that bring a page
// of the list up to its page size.
#pragma once

#include <string>
#include <string_view>

namespace lumora::desk {

// The list's table up to and with its title row (`title` is markup).
std::string listTableTop(std::string_view title, int span);
inline constexpr std::string_view kListTableEnd = "</table>\n";
// The start of a data row that lights up under the pointer.
inline constexpr std::string_view kHoverRow =
    "<tr height=\"23\" onmouseover=\"this.style.backgroundColor='#f2f8ff'\" "
    "onmouseout=\"this.style.backgroundColor='#ffffff'\">";
// Rows up to the page size, each of `cells` centred cells of two blanks.
std::string listFillerRows(long long written, long long perPage, int cells);

}  // namespace lumora::desk
