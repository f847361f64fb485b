// The client functions of the forms that take new attachment rows: adding
// a numbered file row and taking it out again. The mail composers, the
// staff card, the work-plan forms and the official-document forms use them.
#pragma once

#include <string>
#include <string_view>

#include "runtime/output/namespace.h"

namespace lumora::runtime::output {

// DelID(id) removes the row division with that id (delmain_wer empties it
// depth-first, last child first); an id that is gone gives the alert
// "对象为空"; an empty cell bottomFJ has its text cleared.
inline constexpr std::string_view kRemoveAttachRowScripts =
    "function delmain_wer(obj) {\n"
    "  while (obj.lastChild) delmain_wer(obj.lastChild);\n"
    "  if (obj.parentNode) obj.parentNode.removeChild(obj);\n"
    "}\n"
    "function DelID(id) {\n"
    "  var obj = document.getElementById(id);\n"
    "  if (!obj) { alert(\"对象为空\"); return; }\n"
    "  delmain_wer(obj);\n"
    "  var cell = document.getElementById(\"bottomFJ\");\n"
    "  if (!cell.hasChildNodes()) cell.textContent = \"\";\n"
    "}\n";

// What the added rows of one form look like where the forms differ.
struct AttachRowMarkup {
  bool titleField = true;             // the row has a title field AttachTitle n at all
  bool titleId = true;                // the title field carries the id AttachTitle n
  std::string_view beforeButton = "";  // what stands between the title field and 删除本条
};

// AddAttach(): the counter AttachCount (a hidden input without a name,
// made in form1 on first use) gives n = 1, 2, ... and never goes down; the
// row division div_n, left-aligned, holds the file field Attach n, the
// title field AttachTitle n and the button that calls DelID, and goes into
// the cell bottomFJ.
std::string addAttachScript(const AttachRowMarkup& markup = {});

// Both, as the forms that write no functions of their own between them.
std::string attachRowScripts(const AttachRowMarkup& markup = {});

}  // namespace lumora::runtime::output
