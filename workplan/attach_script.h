// The client functions of the forms with attachment blocks (the plan form,
// the report form): adding and removing a new-attachment block and the date
// test of their checks.
#pragma once

#include <string_view>

namespace lumora::workplan {

inline constexpr std::string_view kAttachScript = R"HTML(<script language="javascript">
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
function DelID(id) {
  var obj = document.getElementById(id);
  if (obj == null) { alert("对象为空"); return; }
  delmain_wer(obj);
  var holder = document.getElementById("bottomFJ");
  if (!holder.hasChildNodes()) holder.innerHTML = "";
}
function delmain_wer(obj) {
  while (obj.lastChild) delmain_wer(obj.lastChild);
  obj.parentNode.removeChild(obj);
}
function isDateText(text) {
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

}  // namespace lumora::workplan
