// The client functions of the forms with attachment blocks (the plan form,
// the report form): adding and removing a new-attachment block and the date
// test of their checks.
#pragma once

#include <string_view>

#include "runtime/output/attach_rows.h"

namespace lumora::workplan {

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
  out.write("<script language=\"javascript\">\n");
  out.write(runtime::attachRowScripts({.titleId = false, .beforeButton = " "}));
  out.write(kAttachScriptTail);
}

}  // namespace lumora::workplan
