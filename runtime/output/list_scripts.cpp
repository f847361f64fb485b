// The row ticks of the searched lists, the date check of their condition
// dialogs and the order-number check.
#include "runtime/output/list_scripts.h"

namespace lumora::runtime::output {

namespace {

constexpr char kTicks[] = R"HTML(function selectall(v)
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
)HTML";
constexpr std::string_view kOpen = "<script language=\"javascript\">\n";
constexpr std::string_view kClose = "</script>\n";

// The functions in their own block, joined once at compile time so that
// both forms are the one text.
struct TickBlock {
  char text[kOpen.size() + sizeof(kTicks) - 1 + kClose.size() + 1] = {};
};
constexpr TickBlock tickBlock() {
  TickBlock b;
  std::size_t at = 0;
  for (char c : kOpen) b.text[at++] = c;
  for (std::size_t i = 0; i + 1 < sizeof(kTicks); ++i) b.text[at++] = kTicks[i];
  for (char c : kClose) b.text[at++] = c;
  return b;
}
constexpr TickBlock kTickBlock = tickBlock();

}  // namespace

const std::string_view kRowTickFunctions(kTicks, sizeof(kTicks) - 1);
const std::string_view kRowTickScript(kTickBlock.text, sizeof(kTickBlock.text) - 1);

std::string dialogDateCheck(std::string_view start, std::string_view end) {
  const std::string s(start), e(end);
  return "function doSubmit()\n{\n"
         "  var f = document.form1;\n"
         "  if (f." + s + ".value != \"\" && !isDate(f." + s + ".value)) {\n"
         "    alert(\"请输入正确的的起始时间\");\n"
         "    f." + s + ".focus();\n    return;\n  }\n"
         "  if (f." + e + ".value != \"\" && !isDate(f." + e + ".value)) {\n"
         "    alert(\"请输入正确的结束时间\");\n"
         "    f." + e + ".focus();\n    return;\n  }\n"
         "  doSearch();\n}\n";
}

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

}  // namespace lumora::runtime::output
