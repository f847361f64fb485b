// The report search's condition dialog: name and content words, the
// publisher from the one-user picker, and a date range starting on today.
// It needs no login: it reads nothing but the date.
#include "workplan/reports/pages.h"

#include "platform/value/vb.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::workplan::reports {
namespace {

// The result starts with an empty type, so a caller can tell a closed dialog from a search, which
// has type "dosearch". conditionDate compares month and day again after building the date, because
// Date rolls over: 2023-02-30 becomes 2 March and is refused. The picker's answer is split at the
// hyphen into account and name, and an account of "0" clears both fields. An empty date passes
// doSubmit, which leaves that end of the range open to the caller.
constexpr std::string_view kScripts = R"HTML(<script language="javascript">
window.returnValue = {type: ""};
function conditionDate(text) {
  var m = /^\s*(\d{1,4})[-\/](\d{1,2})[-\/](\d{1,2})\s*$/.exec(text);
  if (!m) return false;
  var d = new Date(+m[1], +m[2] - 1, +m[3]);
  return d.getMonth() == +m[2] - 1 && d.getDate() == +m[3];
}
function openWin(url) {
  pickerOpen(url, {width: 240, height: 280}, function (value) {
    if (value == null || value === "") return;
    var parts = String(value).split("-");
    var f = document.form1;
    if (parts[0] == "0") { f.ProUserNameDis.value = ""; f.ProUserName.value = ""; return; }
    f.ProUserNameDis.value = parts.length > 1 ? parts[1] : "";
    f.ProUserName.value = parts[0];
  });
}
function doSearch() {
  var f = document.form1;
  window.returnValue = {type: "dosearch", ProName: f.ProName.value, ProContent: f.ProContent.value,
    ProUserName: f.ProUserName.value, StartDate: f.startDate.value, EndDate: f.endDate.value};
  pickerClose(window.returnValue);
}
function doSubmit() {
  var f = document.form1;
  if (f.startDate.value != "" && !conditionDate(f.startDate.value)) { alert("请输入正确的的起始时间"); f.startDate.focus(); return; }
  if (f.endDate.value != "" && !conditionDate(f.endDate.value)) { alert("请输入正确的结束时间"); f.endDate.focus(); return; }
  doSearch();
}
</script>
)HTML";

}  // namespace

void PQWoroadosearchco::I_init(runtime::PageContext& ctx) {
  // The form is filled with today's date, so a copy kept by the browser would offer an old day.
  ctx.response.setExpires(0);
  ctx.response.setBuffer(true);
  runtime::PQhtfunctionI_init(ctx);
  // One text fills both date fields, so an untouched form asks for today alone. It has to stay in
  // a form that conditionDate accepts, or pressing the confirm button at once would be refused.
  const std::string today = html::attr(vb::formatDateYMD(ctx.now()));
  auto& out = ctx.response;
  // The date fields are narrow enough for the dialog's 310 pixels.
  out.write("<html>\n<head>\n<title>查询条件</title>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n" +
            runtime::pickerScriptTag(1));
  out.write(kScripts);
  // The field names are the ones kScripts reads through document.form1, so a renamed field must be
  // changed in both. The publisher has two fields: ProUserNameDis shows the name, and the hidden
  // ProUserName holds the account, which is the one doSearch returns. Both bottom buttons are
  // plain buttons and do not post the form; the conditions go back through pickerClose, and the
  // close button calls it without a value.
  out.write("<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n</head>\n<body bgcolor=\"#97B0D0\">\n"
            "<table bgcolor=\"#F5F8F7\" border=\"1\" width=\"100%\" bordercolorlight=\"#054B92\" bordercolordark=\"#ffffff\""
            " cellspacing=\"0\"><tr><td>\n<form name=\"form1\" method=\"post\">\n"
            "<table bgcolor=\"#F5F8F7\" border=\"1\" width=\"100%\" bordercolorlight=\"#054B92\" bordercolordark=\"#ffffff\""
            " cellspacing=\"0\">\n"
            "<tr><td align=\"right\" nowrap><font color=\"#ff6000\">报告名称</font></td><td nowrap>"
            "<input type=\"text\" name=\"ProName\" class=\"middletext\"></td></tr>\n"
            "<tr><td align=\"right\" nowrap><font color=\"#ff6000\">报告内容包含</font></td><td nowrap>"
            "<input type=\"text\" name=\"ProContent\" class=\"middletext\"></td></tr>\n"
            "<tr><td align=\"right\" nowrap><input type=\"button\" value=\"发布者\" class=\"buttons02\""
            " onclick=\"openWin('PeopleSelect.asp')\"></td><td nowrap><input type=\"text\" name=\"ProUserNameDis\""
            " class=\"middletext\"><input type=\"hidden\" name=\"ProUserName\"></td></tr>\n"
            "<tr><td align=\"right\" nowrap><font color=\"#ff6000\">发布日期介于</font></td><td nowrap>"
            "<input type=\"text\" name=\"startDate\" class=\"txtinput\" style=\"width:80px\" value=\"" + today + "\">(YYYY-MM-DD)</td></tr>\n"
            "<tr><td align=\"right\" nowrap><font color=\"#ff6000\">与</font></td><td nowrap>"
            "<input type=\"text\" name=\"endDate\" class=\"txtinput\" style=\"width:80px\" value=\"" + today + "\">(YYYY-MM-DD)</td></tr>\n"
            "<tr><td colspan=\"2\" align=\"center\" height=\"30\"><input type=\"button\" value=\"确定\" class=\"buttons02\""
            " onclick=\"doSubmit()\"> <input type=\"button\" value=\"关闭\" class=\"buttons02\" onclick=\"pickerClose()\">"
            "</td></tr>\n</table>\n</form>\n</td></tr></table>\n</body>\n</html>\n");
}

}  // namespace lumora::workplan::reports
