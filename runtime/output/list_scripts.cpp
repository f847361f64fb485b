// The row ticks of the searched lists, the date check of their condition
// dialogs and the order-number check.
#include "runtime/output/list_scripts.h"

namespace lumora::runtime::inline output {

const std::string_view kRowTickScript = R"HTML(<script language="javascript">
function selectall(v)
{
  var f = document.searchform;
  for (var i = 0; i < f.elements.length; i++)
    if (f.elements[i].value == "on") f.elements[i].checked = v;
  if (f.clickall) f.clickall.checked = v;
}
function isselected()
{
  var f = document.searchform, list = [];
  for (var i = 0; i < f.elements.length; i++) {
    var e = f.elements[i];
    if (e.value == "on" && e.checked && e.name.indexOf("check") == 0) list.push(e.name.substring(5));
  }
  f.dellist.value = list.join("*");
}
function isallselected()
{
  var f = document.searchform, all = 0, ticked = 0;
  for (var i = 0; i < f.elements.length; i++) {
    var e = f.elements[i];
    if (e.name.indexOf("check") < 0) continue;
    all++;
    if (e.checked) ticked++;
  }
  return all == ticked;
}
function changechecked(box)
{
  var f = document.searchform;
  if (!f.clickall) return;
  if (box.checked) {
    if (isallselected()) f.clickall.checked = true;
  } else {
    f.clickall.checked = false;
  }
}
</script>
)HTML";

const std::string_view kDialogDateCheck = R"HTML(function doSubmit()
{
  var f = document.form1;
  if (f.startDate.value != "" && !isDate(f.startDate.value)) {
    alert("请输入正确的的起始时间");
    f.startDate.focus();
    return;
  }
  if (f.endDate.value != "" && !isDate(f.endDate.value)) {
    alert("请输入正确的结束时间");
    f.endDate.focus();
    return;
  }
  doSearch();
}
)HTML";

std::string isIssueIDValidScript(std::string_view noun) {
  const std::string n(noun);
  return isIssueIDValidScript("请输入合法" + n + "序号。", "请输入合法" + n + "序号，" + n + "序号必须是数字形式。",
                              "请输入合法" + n + "序号，" + n + "序号不能为负数。");
}

std::string isIssueIDValidScript(std::string_view empty, std::string_view notNumber, std::string_view negative) {
  return "function isIssueIDValid(id)\n{\n"
         "  if (id == null || id == \"\") {\n"
         "    alert(\"" + std::string(empty) + "\");\n    return false;\n  }\n"
         "  if (isNaN(id)) {\n"
         "    alert(\"" + std::string(notNumber) + "\");\n    return false;\n  }\n"
         "  if (parseInt(id) < 0) {\n"
         "    alert(\"" + std::string(negative) + "\");\n    return false;\n  }\n"
         "  return true;\n}\n";
}

}  // namespace lumora::runtime::inline output
