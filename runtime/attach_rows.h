// The client functions that take an added attachment row out of a compose
// form again, shared by the internal and the external mail composers.
#pragma once

#include <string_view>

namespace lumora::runtime {

// DelID(id) removes the row division with that id (delmain_wer empties it
// depth-first, last child first); an id that is gone gives the alert
// "对象为空"; an empty cell bottomFJ has its text cleared.
inline constexpr std::string_view kRemoveAttachRowScripts =
    "function delmain_wer(obj) {\r\n"
    "\twhile (obj.lastChild) delmain_wer(obj.lastChild);\r\n"
    "\tif (obj.parentNode) obj.parentNode.removeChild(obj);\r\n"
    "}\r\n"
    "function DelID(id) {\r\n"
    "\tvar obj = document.getElementById(id);\r\n"
    "\tif (!obj) { alert(\"对象为空\"); return; }\r\n"
    "\tdelmain_wer(obj);\r\n"
    "\tvar cell = document.getElementById(\"bottomFJ\");\r\n"
    "\tif (!cell.hasChildNodes()) cell.textContent = \"\";\r\n"
    "}\r\n";

}  // namespace lumora::runtime
