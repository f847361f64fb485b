// The condition dialog of the all-meetings search: texts to look for, a
// range of days, the registrant and the recorder picked with the folder's
// one-person picker. It holds no data and needs no login.
#include "meetings/attendance/pages.h"

#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_scripts.h"

namespace lumora::meetings::attendance {
namespace {

// Shows a form of search conditions and hands the entered values back to the window that opened
// it. On load the return value is an object with an empty type, which the list's searchDoc()
// ignores, so closing the dialog starts no search. doSearch() replaces it with an object of type
// "dosearch" holding nine values and passes it to pickerClose. For the two people the form shows a
// name but returns the account: a pick of "u7-Name" displays Name and stores u7, while account "0"
// empties both fields.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<title>查询条件</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript">
window.addEventListener("load", function () {
  var r = new Object();
  r.type = "";
  window.returnValue = r;
});
</script>
<script language="javascript">
// The picker answers account "-" name; the account "0" names nobody.
function pickPerson(url, shown, account)
{
  pickerOpen(url, {width: 240, height: 280}, function (value) {
    if (!value) return;
    var parts = String(value).split("-");
    var f = document.form1;
    if (parts[0] == "0") {
      f.elements[shown].value = "";
      f.elements[account].value = "";
      return;
    }
    f.elements[shown].value = parts.length > 1 ? parts[1] : "";
    f.elements[account].value = parts[0];
  });
}
function openWin(url) { pickPerson(url, "ProUserNameDis", "RegMan"); }
function openWin1(url) { pickPerson(url, "ProShuJiYuanDis", "ShuJiYuan"); }
</script>
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../type.js"></script>
)HTML";

// The date fields are narrow enough for the dialog's 300 pixels.
constexpr std::string_view kBody = R"HTML(</head>
<body bgcolor="#97B0D0">
<table bgcolor="#F5F8F7" border="1" bordercolorlight="#054B92" bordercolordark="#ffffff" width="100%" cellspacing="0"><tr><td>
<form name="form1" method="post">
<table bgcolor="#F5F8F7" border="1" bordercolorlight="#054B92" bordercolordark="#ffffff" width="100%" cellspacing="0">
<tr><td align="right" nowrap><font color="#ff6000">会议标题包含</font>&nbsp;</td><td nowrap><input type="text" name="title" class="middletext"></td></tr>
<tr><td align="right" nowrap><font color="#ff6000">会议内容包含</font>&nbsp;</td><td nowrap><input type="text" name="MeetingDis" class="middletext"></td></tr>
<tr><td align="right" nowrap><font color="#ff6000">主持人</font>&nbsp;</td><td nowrap><input type="text" name="ZhuChiRen" class="middletext"></td></tr>
<tr><td align="right" nowrap><input type="button" class="buttons02" value="会议登记者" onclick="openWin('PeopleSelect.asp')">&nbsp;</td><td nowrap><input type="text" name="ProUserNameDis" class="middletext" readonly><input type="hidden" name="RegMan"></td></tr>
<tr><td align="right" nowrap><input type="button" class="buttons02" value="会议书记员" onclick="openWin1('PeopleSelect.asp')">&nbsp;</td><td nowrap><input type="text" name="ProShuJiYuanDis" class="middletext" readonly><input type="hidden" name="ShuJiYuan"></td></tr>
<tr><td align="right" nowrap><font color="#ff6000">会议日期介于</font>&nbsp;</td><td nowrap><input type="text" name="startDate" class="txtinput" style="width:80px">(YYYY-MM-DD)</td></tr>
<tr><td align="right" nowrap><font color="#ff6000">与</font>&nbsp;</td><td nowrap><input type="text" name="endDate" class="txtinput" style="width:80px">(YYYY-MM-DD)</td></tr>
<tr><td align="right" nowrap><font color="#ff6000">纪要标题包含</font>&nbsp;</td><td nowrap><input type="text" name="HeaderTitle" class="middletext"></td></tr>
<tr><td align="right" nowrap><font color="#ff6000">纪要内容包含</font>&nbsp;</td><td nowrap><input type="text" name="HeaderContent" class="middletext"></td></tr>
<tr><td colspan="2" align="center" height="30"><input type="button" class="buttons02" value=" 确 定 " onclick="doSubmit()"> <input type="button" class="buttons02" value=" 关 闭 " onclick="pickerClose()"></td></tr>
</table>
</form>
</td></tr></table>
<script language="javascript">
function doSearch()
{
  var f = document.form1;
  var r = new Object();
  r.type = "dosearch";
  r.title = f.title.value;
  r.MeetingDis = f.MeetingDis.value;
  r.ZhuChiRen = f.ZhuChiRen.value;
  r.RegMan = f.RegMan.value;
  r.ShuJiYuan = f.ShuJiYuan.value;
  r.StartDate = f.startDate.value;
  r.EndDate = f.endDate.value;
  r.HeaderTitle = f.HeaderTitle.value;
  r.HeaderContent = f.HeaderContent.value;
  window.returnValue = r;
  pickerClose(r);
}
)HTML";

// Closes the script element that kBody leaves open, so whatever is put between the two must be
// script text and not markup.
constexpr std::string_view kBodyAfter = R"HTML(</script>
</body>
</html>
)HTML";

}  // namespace

// Writes fixed text without reading the request or the database. A new condition has to be added
// in several places under one name: as an input and a line of doSearch() here, and in the names
// array of searchDoc() and the kFields table of the all-meetings list. The input's own name may
// differ in case, as with startDate, which is returned as StartDate.
void PQMeeoacondition::I_init(runtime::PageContext& ctx) {
  // Set before any of the page's text is written, since it concerns the response's expiry and not
  // its body.
  ctx.response.setExpires(0);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.write(kHead);
  // The tag has to fall between these two pieces: kHead ends inside the head element, and kBody
  // begins by closing it. pickPerson() is defined earlier but calls pickerOpen on a click, so the
  // script may load after it.
  ctx.response.write(runtime::pickerScriptTag(1) + "\n");
  // The date check lands inside the script element that also holds doSearch(), so both end up in
  // the same global scope and can call each other.
  ctx.response.write(std::string(kBody) + runtime::dialogDateCheck() + std::string(kBodyAfter));
}

}  // namespace lumora::meetings::attendance
