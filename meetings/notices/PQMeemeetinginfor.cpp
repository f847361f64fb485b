// The notice editor: a new notice with the current minute as start and
// end, or one of the organiser's own notices with its participants, times,
// content, files, host, recorder and place. Another's notice, or one that
// has gone, shows the defaults of a new one.
#include "meetings/notices/pages.h"

#include <vector>

#include "meetings/meeting_library.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/lookups.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/output/attach_rows.h"
#include "runtime/output/editor/editor.h"
#include "runtime/text/html.h"

namespace lumora::meetings::notices {
namespace {

// Gathers what the form shows into one Form value and then writes the page from it in a fixed
// order. formOf starts with the defaults and replaces them when the request asks to edit and the
// row is the user's; participantsOf turns the stored participant list into accounts and names. The
// writers for the upper and lower rows share one set of nested tables, opened by the first and
// closed by the second. The scripts reach the fields by name, so names in the scripts and in the
// rows must agree.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript" src="../PQQUELLIN.js"></script>
<title></title>
<link rel="stylesheet" href="../style.css" type="text/css" title="style">
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../table.css" type="text/css">
)HTML";

// Hiding a field does not keep it from being posted, so both addresses arrive with the form and
// InOrOut tells which one counts. The constant also ends the head, so whatever belongs in the head
// must be written before it.
constexpr std::string_view kPlaceScript = R"HTML(<script id="clientEventHandlersJS" language="javascript">
function InOrOut_onchange()
{
  var inside = document.form1.InOrOut.value == "0";
  document.getElementById("saddress1").style.display = inside ? "" : "none";
  document.getElementById("saddress2").style.display = inside ? "none" : "";
}
</script>
</head>
)HTML";

// The pickers hand their answer to a callback; a cancelled one hands back
// nothing, which changes nothing.
constexpr std::string_view kPickerScripts = R"HTML(<script language="javascript">
function openWinow(url)
{
  pickerOpen(url, {width: 250, height: 300}, function (value) {
    if (!value) return;
    var parts = String(value).split("#");
    document.form1.ShuJiYuan.value = parts[0];
    document.form1.ShuJiYuanDis.value = parts.length > 1 ? parts[1] : "";
  });
}
</script>
<script language="javascript">
function openWin(url)
{
  pickerOpen(url, {width: 465, height: 380}, function (value) {
    if (!value) return;
    var text = String(value), at = text.indexOf("$#@&!");
    if (at < 0) return;
    document.form1.CanYuRen.value = text.substring(0, at);
    document.form1.CanYuRenDis.value = text.substring(at + 5).replace(/;/g, ",");
  });
}
</script>
)HTML";

// Participants and title are demanded only when the argument is "1"; host, recorder and place are
// demanded in either case. The recorder test looks at the hidden account, which cannot take the
// focus, so it only alerts. The place is taken from the field InOrOut has made visible, because
// the other one may be empty or stale.
constexpr std::string_view kCheck = R"HTML(function check(EmailStatus)
{
  var f = document.form1;
  f.MeetingDis.value = frames.message.document.body.innerHTML;
  f.EmailStatus.value = EmailStatus;
  if (EmailStatus == "1") {
    if (f.CanYuRen.value.length == 0) { alert("参与人不能为空！"); return false; }
    if (f.Title.value.length == 0) { alert("会议主题不能为空！"); f.Title.focus(); return false; }
  }
  if (f.ZhuChiRen.value.length == 0) { alert("会议主持人不能为空！"); f.ZhuChiRen.focus(); return false; }
  if (f.ShuJiYuan.value.length == 0) { alert("会议书记员不能为空！"); return false; }
  var place = f.InOrOut.value == "0" ? f.saddress1 : f.saddress2;
  if (place.value.length == 0) { alert("会议地址不能为空！"); place.focus(); return false; }
  return attachmentsReady(f) && sendForm(f);
}
)HTML";

// The form and the div a1 opened here are closed at the end of writeLowerRows. sendForm hides the
// div by that id, and the multipart encoding is what lets the attachments travel with the fields.
constexpr std::string_view kFormTop = R"HTML(<div id="a1" name="a1" align="center">
<form method="post" action="MeetingInforDo.asp" enctype="multipart/form-data" id="form1" name="form1">
)HTML";

// What the form shows: a new notice's defaults, or a stored notice's values.
struct Form {
  // The caption above the form; formOf changes it according to the request.
  std::string mode = "新会议";
  // participantsOf fills both, joined by ";" in the same order, so the n-th name belongs to the
  // n-th account.
  std::string accounts, names;
  std::string title, content, degree;
  // Five parts each: year, month, day, hour, minute. timeSelects reads them by index 0 to 4
  // without a check, so neither may be shorter when the form is written.
  std::vector<std::string> start, end;
  // kind is the column InOrOut; place holds a room's key for an inside meeting and free text for
  // one outside.
  std::string host, recorder, recorderName, kind, place;
  // Set only when the row was found for this user; it decides whether stored files are listed, and
  // key has a meaning only with it.
  bool stored = false;
  long long key = 0;
};

// Reduces a stored list to its accounts and looks up their names: "*li-1*wang-0*" gives the items
// "li-1" and "wang-0" and leaves "li;wang" in f.accounts. The flags after the "-" are dropped from
// the form.
void participantsOf(runtime::PageContext& ctx, const std::string& list, Form& f) {
  std::vector<std::string> accounts;
  for (const std::string& item : statusItems(list)) {
    const std::string account = itemAccount(item);
    // Empty items keep their places in statusItems, so they are left out here; otherwise a doubled
    // "*" would become an empty account between two ";".
    if (!account.empty()) accounts.push_back(account);
  }
  const Names names = Names::of(ctx.db(), accounts);
  // Cleared only after the loop above has read the list, because formOf may pass f.accounts itself
  // as list; clearing it earlier would empty the input.
  f.accounts.clear();
  f.names.clear();
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    f.accounts += (i == 0 ? "" : ";") + accounts[i];
    // An account without a user adds an empty name but still its ";", which keeps names and
    // accounts in step.
    f.names += (i == 0 ? "" : ";") + names.of(accounts[i]);
  }
}

// Builds the values in layers: defaults first, then the caption for an answer or a forwarding,
// then the stored row. Each early return leaves the layers filled so far as the result.
Form formOf(runtime::PageContext& ctx) {
  Form f;
  f.accounts = ctx.request["target"].toText();
  const Date now = ctx.now();
  // Written without leading zeros, as numberSelect writes its options; minute 5 must be "5" to be
  // marked.
  f.start = {std::to_string(now.year), std::to_string(now.month), std::to_string(now.day), std::to_string(now.hour),
             std::to_string(now.minute)};
  f.end = f.start;
  if (!f.accounts.empty()) f.mode = "答复会议";
  else if (!ctx.request["isToOther"].toText().empty()) f.mode = "会议转发";
  // Any other value, an absent one included, means a new notice, and EOAID is not looked at.
  if (ctx.request["AddOrEdit"].toText() != "edit") return f;
  f.mode = "会议草稿";
  // A key that is no whole number never reaches the SQL: the error report.
  const long long key = runtime::wholeNumber(ctx.request["EOAID"]);
  // The organiser is part of the condition, so another's key and a vanished one both end in the
  // branch below.
  const db::Recordset rs = ctx.db().query(
      "SELECT OAID, Title, MeetingDis, ImpDegree, SYear, SMonth, SDay, SHour, SMinute, EYear, EMonth, EDay, EHour,"
      " EMinute, ZhuChiRen, ShuJiYuan, CanYuRen, InOrOut, Address FROM OA_MeetingReg WHERE OAID = ? AND RegMan = ?",
      {key, ctx.session["UserName"]});
  // The target from the request is read like a stored list. A plain account such as "li" has
  // neither "*" nor "-" and comes back unchanged, now with its name beside it.
  if (rs.eof()) {
    participantsOf(ctx, f.accounts, f);
    return f;
  }
  f.stored = true;
  f.key = key;
  f.title = rs["Title"].toText();
  f.content = rs["MeetingDis"].toText();
  f.degree = rs["ImpDegree"].toText();
  f.start = {rs["SYear"].toText(), rs["SMonth"].toText(), rs["SDay"].toText(), rs["SHour"].toText(),
             rs["SMinute"].toText()};
  f.end = {rs["EYear"].toText(), rs["EMonth"].toText(), rs["EDay"].toText(), rs["EHour"].toText(),
           rs["EMinute"].toText()};
  f.host = rs["ZhuChiRen"].toText();
  f.recorder = rs["ShuJiYuan"].toText();
  // The row stores the recorder's account; the name is looked up for display and the account stays
  // in the hidden field.
  f.recorderName = runtime::showusername(ctx, Value(f.recorder)).toText();
  f.kind = rs["InOrOut"].toText();
  f.place = rs["Address"].toText();
  // Replaces the accounts taken from the request's target with those of the stored notice.
  participantsOf(ctx, rs["CanYuRen"].toText(), f);
  return f;
}

// Options are compared with the value as text, so "9" marks 9 but "09" marks nothing. With none
// marked, the browser shows the first option: a year "1999" in a list from 2000 appears as 2000.
std::string numberSelect(std::string_view name, int first, int last, const std::string& value) {
  std::string out = "<select name=\"" + std::string(name) + "\">";
  for (int n = first; n <= last; ++n) {
    const std::string v = std::to_string(n);
    out += "<option value=\"" + v + "\"" + (v == value ? " selected" : "") + ">" + v + "</option>";
  }
  return out + "</select>";
}

// The prefix gives the field names: "S" makes SYear, SMonth, SDay, SHour and SMinute, the same
// names as the columns of the start, and "E" does so for the end.
std::string timeSelects(std::string_view prefix, const std::vector<std::string>& parts) {
  const std::string p(prefix);
  return numberSelect(p + "Year", 2000, 2100, parts[0]) + "&nbsp;年&nbsp;" + numberSelect(p + "Month", 1, 12, parts[1]) +
         "&nbsp;月&nbsp;" + numberSelect(p + "Day", 1, 31, parts[2]) + "&nbsp;日&nbsp;" +
         numberSelect(p + "Hour", 0, 23, parts[3]) + "&nbsp;时&nbsp;" + numberSelect(p + "Minute", 0, 59, parts[4]) +
         "&nbsp;分";
}

// The shared name ImpDegree lets the browser keep one choice at a time. The text is written as
// markup without escaping, so it must be fixed text from the code, never a stored or posted value.
std::string radio(std::string_view value, bool checked, std::string_view text) {
  return "<input type=\"radio\" name=\"ImpDegree\"" + std::string(checked ? " checked" : "") + " value=\"" +
         std::string(value) + "\">" + std::string(text);
}

void writeUpperRows(runtime::PageContext& ctx, const Form& f) {
  auto& out = ctx.response;
  // Both keys go back as the request spelled them, escaped for the attribute. EmailStatus starts
  // at 0 and check() overwrites it with its argument before the form is sent.
  out.write("<input type=\"hidden\" name=\"OAID\" id=\"OAID\" value=\"" + html::attr(ctx.request["OAID"]) +
            "\">\n<!--保存回信内容-->\n<input type=\"hidden\" name=\"EOAID\" id=\"EOAID\" value=\"" +
            html::attr(ctx.request["EOAID"]) + "\">\n<input type=\"hidden\" name=\"EmailStatus\" id=\"EmailStatus\""
            " value=\"0\">\n");
  out.write("<table border=\"0\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td width=\"100%\""
            " bgcolor=\"#F5F5F5\">\n<table border=\"1\" width=\"100%\" bordercolorlight=\"#808080\""
            " bordercolordark=\"#FFFFFF\" cellspacing=\"0\" cellpadding=\"0\">\n<tr><td width=\"100%\" bgcolor=\"#336699\""
            " height=\"19\" valign=\"middle\"><font color=\"#ffffff\">&nbsp;&nbsp;" +
            html::text(f.mode) + "</font></td></tr>\n<center>\n<tr><td width=\"100%\">\n"
            "<table border=\"0\" width=\"100%\">\n");
  // The visible box shows names and cannot be edited; the accounts travel in the hidden CanYuRen.
  // openWin sets both together, so they keep describing the same people.
  out.write("<tr><td width=\"100\" nowrap><input type=\"button\" name=\"sendto\" value=\"选择参与人\" title=\"选择参与人\""
            " class=\"buttons02\" onclick=\"openWin('../PowerSelect.asp')\"><font color=\"#ff0000\">*</font><br>"
            "<input type=\"checkbox\" id=\"shortmsg\" name=\"shortmsg\" checked>短信通知</td><td width=\"495\">"
            "<textarea id=\"CanYuRenDis\" name=\"CanYuRenDis\" rows=\"3\" cols=\"65\" readonly>" +
            html::text(f.names) + "</textarea><input type=\"hidden\" name=\"CanYuRen\" value=\"" + html::attr(f.accounts) +
            "\"></td></tr>\n");
  // C is marked for whatever is neither A nor B, so a new notice with its empty degree starts as
  // 一般 and one choice is marked in each case.
  out.write("<tr><td width=\"100\" nowrap>优先级</td><td width=\"495\">" +
            radio("A", f.degree == "A", "<font color=\"red\">！</font>非常紧急") + "&nbsp;&nbsp;&nbsp;" +
            radio("B", f.degree == "B", "<font color=\"blue\">！</font>紧急") + "&nbsp;&nbsp;&nbsp;" +
            radio("C", f.degree != "A" && f.degree != "B", "一般") + "</td></tr>\n");
  out.write("<tr><td width=\"100\" nowrap>会议标题 <font color=\"#ff0000\">*</font></td><td width=\"495\"><input"
            " type=\"text\" name=\"Title\" class=\"longtext\" maxlength=\"50\" value=\"" +
            html::attr(f.title) + "\"></td></tr>\n");
  out.write("<tr><td nowrap>会议开始日期</td><td>" + timeSelects("S", f.start) + "</td></tr>\n");
  out.write("<tr><td nowrap>会议结束日期</td><td>" + timeSelects("E", f.end) + "</td></tr>\n");
}

void writeLowerRows(runtime::PageContext& ctx, const Form& f) {
  auto& out = ctx.response;
  out.write("<tr><td width=\"100\" nowrap>会议内容</td><td width=\"495\"></td></tr>\n<tr><td colspan=\"2\" width=\"610\">\n");
  runtime::writeEditorBlock(ctx, {f.content, "MeetingDis", 600, 180, runtime::PictureUpload::Offered,
                                  "PQMeeeokedit2I_init"});
  out.write("</td></tr>\n");
  // A new notice has no key to list files for; f.key would still be 0.
  if (f.stored) writeStoredFileRows(ctx, noticeFiles(), f.key);
  out.write("<tr><td width=\"100\" nowrap>主持人 <font color=\"#ff0000\">*</font></td><td width=\"495\"><input type=\"text\""
            " name=\"ZhuChiRen\" class=\"longtext\" maxlength=\"25\" value=\"" +
            html::attr(f.host) + "\"></td></tr>\n");
  // check() tests the hidden account, so a name typed into the visible field alone does not count
  // as a recorder.
  out.write("<tr><td width=\"100\" nowrap><input type=\"button\" id=\"button1\" name=\"button1\" value=\"选择书记员\""
            " class=\"buttons02\" onclick=\"openWinow('../PeopleSelect.asp')\"><font color=\"#ff0000\">*</font></td>"
            "<td width=\"495\"><input type=\"hidden\" name=\"ShuJiYuan\" value=\"" +
            html::attr(f.recorder) + "\"><input type=\"text\" name=\"ShuJiYuanDis\" class=\"longtext\" maxlength=\"25\""
            " value=\"" + html::attr(f.recorderName) + "\"></td></tr>\n");
  // Anything but "1" counts as inside, which makes the empty kind of a new notice start with the
  // room list.
  const bool outside = f.kind == "1";
  std::string rooms;
  // The room is found by comparing its key with the stored place as text: a place "12" marks the
  // room whose OAID is 12.
  for (const auto& row : ctx.db().query("SELECT OAID, Name FROM OA_MeetingRoom_Infor ORDER BY OAID"))
    rooms += "<option value=\"" + html::attr(row["OAID"]) + "\"" + (row["OAID"].toText() == f.place ? " selected" : "") +
             ">" + html::text(row["Name"]) + "</option>";
  // The starting display styles repeat the rule of InOrOut_onchange, which runs only when the user
  // changes the list; without them both address fields would show at first.
  out.write("<tr><td width=\"115\" nowrap>会议地址<font color=\"#ff0000\">*</font></td><td width=\"495\"><select"
            " name=\"InOrOut\" size=\"1\" onchange=\"return InOrOut_onchange()\"><option value=\"0\"" +
            std::string(outside ? "" : " selected") + ">内部</option><option value=\"1\"" +
            (outside ? " selected" : "") +
            ">外部</option></select><select id=\"saddress1\" name=\"saddress1\" size=\"1\" style=\"width: 250px;display:" +
            (outside ? "none" : "") + "\">" + rooms +
            "</select><input type=\"text\" id=\"saddress2\" name=\"saddress2\" class=\"longtext\" maxlength=\"25\""
            " style=\"display:" + (outside ? "" : "none") + "\" value=\"" + html::attr(f.place) + "\"></td></tr>\n");
  // Closes in reverse order what writeUpperRows and kFormTop opened. The 确定 button passes '1', so
  // a send from here also asks for participants and a title.
  out.write("<tr><td width=\"115\"></td><td width=\"495\" id=\"bottomFJ\"></td></tr>\n"
            "<tr><td width=\"115\"></td><td width=\"495\"></td></tr>\n</table>\n</td></tr>\n</table>\n</center>\n"
            "</td></tr>\n<tr><td width=\"100%\" height=\"10\"></td></tr>\n<tr><td width=\"100%\"><p align=\"right\">"
            "<input type=\"button\" name=\"Addatt\" class=\"buttons02\" value=\"新增附件\" onclick=\"AddAttach()\">"
            "&nbsp;&nbsp;&nbsp;<input type=\"button\" name=\"btnOK\" value=\"确定\" class=\"buttons02\""
            " onclick=\"return check('1')\">&nbsp;<input type=\"button\" name=\"btnret\" value=\"返回\""
            " class=\"buttons02\" onclick=\"history.back()\"></p></td></tr>\n</table>\n</form>\n</div>\n</body>\n"
            "</html>\n");
}

}  // namespace

void PQMeemeetinginfor::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.setExpires(-1);
  // Comes before the first write, so an edit key that is no whole number fails before any of the
  // page is out.
  const Form f = formOf(ctx);
  auto& out = ctx.response;
  out.write(kHead);
  out.write(runtime::pickerScriptTag(1) + "\n");
  out.write(kPlaceScript);
  out.write(kPickerScripts);
  // check() calls attachmentsReady and sendForm, which kEditorSendScript brings, so the two
  // constants belong on the same page.
  out.write("<script language=\"javascript\">\n" + runtime::attachRowScripts() + std::string(kEditorSendScript) + std::string(kCheck) + "</script>\n");
  out.write("<body marginheight=\"0\" marginwidth=\"0\" topmargin=\"3\" leftmargin=\"3\">\n");
  out.write(kWaitLayer);
  out.write(kFormTop);
  writeUpperRows(ctx, f);
  writeLowerRows(ctx, f);
}

}  // namespace lumora::meetings::notices
