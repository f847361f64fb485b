// The client functions of the forms with attachment blocks (the plan form,
// the report form): adding and removing a new-attachment block and the date
// test of their checks.
#pragma once

#include <string_view>

#include "runtime/attach_rows.h"

namespace lumora::workplan {

inline constexpr std::string_view kAttachScriptHead = R"HTML(<script language="javascript">
function AddAttach() {
  var counter = document.getElementById("AttachCount");
  if (counter == null) {
    counter = document.createElement("input");
    counter.type = "hidden";
    counter.id = "AttachCount";
    counter.value = "1";
    document.form1.appendChild(counter);
  } else {
    counter.value = String(parseInt(counter.value, 10) + 1);
  }
  var n = counter.value;
  var block = document.createElement("div");
  block.id = "div_" + n;
  block.align = "left";
  block.innerHTML = "附件名称：<input type=\"file\" name=\"Attach" + n + "\" size=\"30\" class=\"longtext\">" +
    "<br>附件标题：<input type=\"text\" name=\"AttachTitle" + n + "\" size=\"30\" maxlength=\"100\" class=\"longtext\">" +
    " <input type=\"button\" value=\"删除本条\" class=\"buttons02\" onclick=\"DelID('div_" + n + "')\">";
  document.getElementById("bottomFJ").appendChild(block);
}
)HTML";
inline constexpr std::string_view kAttachScriptTail = R"HTML(function isDateText(text) {
  return text.replace(/\s/g, "") !== "" && !isNaN(Date.parse(text.replace(/-/g, "/"))) && validDay(text);
}
function validDay(text) {
  var m = /^\s*(\d{4})-(\d{1,2})-(\d{1,2})\s*$/.exec(text);
  if (!m) return true;
  var d = new Date(+m[1], +m[2] - 1, +m[3]);
  return d.getFullYear() == +m[1] && d.getMonth() == +m[2] - 1 && d.getDate() == +m[3];
}
</script>
)HTML";

// The whole script block: the add function, the shared row removal, the checks.
inline void writeAttachScript(auto& out) {
  out.write(kAttachScriptHead);
  out.write(runtime::kRemoveAttachRowScripts);
  out.write(kAttachScriptTail);
}

}  // namespace lumora::workplan
