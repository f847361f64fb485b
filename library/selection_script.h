// The head and the row selection of the library's lists (the catalogue,
// the borrow lists and the borrowing query): the select-all box `clickall`, the row boxes "check" + key with
// the value "on" in the form searchform, and the delete of the ticked keys
// joined by "*" in the hidden field dellist.
#pragma once

#include <string>
#include <string_view>

namespace lumora::library {

// The head of the library's lists up to their own scripts: an empty title,
// the style sheets and the client script files of the folder above.
inline constexpr std::string_view kListHeadStart =
    "<html>\n<head>\n<title></title>\n<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\" "
    "title=\"style\">\n<script language=\"javascript\" src=\"../type.js\"></script>\n<link rel=\"stylesheet\" "
    "href=\"../table.css\" type=\"text/css\">\n<script language=\"javascript\" src=\"../PQQUELLIN.js\"></script>\n";

// OpenDocDetail(url): opens a display in the window "newWin", which knows
// the list as its creator.
inline constexpr std::string_view kOpenDocDetailFunction =
    "function OpenDocDetail(url)\n{\n"
    "  var w = window.open(url, \"newWin\", \"directories=no,location=no,resizable=yes,scrollbars=yes,left=140,"
    "top=120,menubar=no,width=430,height=420\");\n"
    "  w.creator = self;\n  w.focus();\n}\n";

// The script block with clickdelete, then the lists' row ticks
// (runtime::kRowTickScript). clickdelete asks `confirmText` and goes to
// `deletePage` + "?dellist=" + the keys.
std::string selectionScript(std::string_view deletePage, std::string_view confirmText);

}  // namespace lumora::library
