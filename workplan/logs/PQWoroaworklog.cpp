// The daily log form: the signed-in user's items of one day, a hidden
// template and free slots that the browser fills, at most 24 items on the
// page. A day with items past the edit window is not offered for change.
#include "workplan/logs/pages.h"

#include <string>
#include <vector>

#include "platform/value/vb.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "workplan/logs/log_records.h"
#include "workplan/plan_records.h"

namespace lumora::workplan::logs {
namespace {

// Shows one day's log items as numbered blocks and lets the browser add and remove blocks before
// everything is posted in one form. The server writes a hidden block 0, the stored items from 1 up
// and empty slots to 24; AddLog copies block 0 and swaps the suffix 0 for the next number.
// count_wem counts the blocks present and enforces the limit, while lWorkLogcount holds the last
// number given out and never falls. A field added to the block must also be named in kItemFields,
// or its copies keep the suffix 0.
constexpr std::string_view kScripts = R"HTML(<script language="javascript">
var kItemFields = ["txtWorkLogID", "old_file", "STime", "ETime", "PMID", "Content", "AFile", "FileDis"];
function AddLog() {
  if (count_wem >= 24) { alert("同一天内最多可存在24条日志项目"); return; }
  count_wem++;
  lWorkLogcount++;
  var n = lWorkLogcount;
  var html = document.getElementById("WorkLog0").innerHTML;
  for (var i = 0; i < kItemFields.length; i++)
    html = html.replace(new RegExp("\\b" + kItemFields[i] + "0\\b", "g"), kItemFields[i] + n);
  html = html.replace(/\bWorkLog0\b/g, "WorkLog" + n);
  var slot = document.getElementById("WorkLog" + n);
  if (slot == null) {
    // Numbers are never reused, so after a deletion the next one can lie
    // past the written slots.
    var cell = document.getElementById("LogItems").insertRow(-1).insertCell(-1);
    slot = document.createElement("div");
    slot.id = "WorkLog" + n;
    cell.appendChild(slot);
  }
  slot.innerHTML = html;
  slot.style.display = "";
}
function DelLog(id) {
  count_wem--;
  document.getElementById(id).innerHTML = "";
}
function SaveLog() {
  var f = document.form1;
  for (var i = 0; i < f.elements.length; i++) {
    var e = f.elements[i];
    if (!e.name) continue;
    if (e.name.indexOf("Content") == 0 && e.name != "Content0" && e.value.replace(/^\s+|\s+$/g, "") == "") {
      alert("请填写日志内容！"); e.focus(); return;
    }
    if (e.type == "file" && e.value.replace(/^\s+|\s+$/g, "") != "") {
      var dis = f.elements["FileDis" + e.name.substring(5)];
      if (dis != null && dis.value.replace(/^\s+|\s+$/g, "") == "") { alert("请填写附件说明！"); dis.focus(); return; }
    }
  }
  if (confirm("是否保存修改？")) f.submit();
}
function check() { SaveLog(); return false; }
</script>
)HTML";

// The key is kept as text so that it can be compared directly with an item's stored plan.
struct Plan {
  std::string key, name;
};

// The defaults are what a newly added item starts with: 9 to 17 o'clock, no key, no file, no plan.
struct Item {
  std::string id, file, content;
  int sTime = 9, eTime = 17;
  std::string plan;  // the stored ProID as text; "" for the template
};

// Offers 0 to 24 inclusive, 25 entries, so that an item can end at midnight as 24. An hour outside
// that range marks no entry.
std::string hourSelect(std::string_view name, const std::string& n, int selected) {
  std::string out = "<select name=\"" + std::string(name) + n + "\" style=\"width:50px;height:22px\">";
  for (int h = 0; h <= 24; ++h)
    out += "<option value=\"" + std::to_string(h) + "\"" + (h == selected ? " selected" : "") + ">" +
           std::to_string(h) + "</option>";
  return out + "</select>";
}

// The entry with value 0 is marked from the start; when a plan matches as well, the browser takes
// the later mark. With no match, as for the template's "", the choice stays at 0.
std::string planSelect(const std::string& n, const std::vector<Plan>& plans, const std::string& selected) {
  std::string out = "<select name=\"PMID" + n + "\"><option value=\"0\" selected>其它工作</option>";
  for (const Plan& p : plans)
    out += "<option value=\"" + html::attr(p.key) + "\"" + (p.key == selected ? " selected" : "") + ">" +
           html::text(p.name) + "</option>";
  return out + "</select>";
}

// Every field name and the div's id end in n, which keeps the items apart in one posted form.
// DelLog empties the whole div, so a deleted item's fields, its key included, are no longer
// posted.
std::string block(const std::string& n, const Item& it, const std::vector<Plan>& plans, bool shown) {
  std::string out = "<div id=\"WorkLog" + n + "\"" + (shown ? "" : " style=\"display:none\"") + ">";
  out += "<input type=\"hidden\" name=\"txtWorkLogID" + n + "\" value=\"" + html::attr(it.id) + "\">";
  out += "<input type=\"hidden\" name=\"old_file" + n + "\" value=\"" + html::attr(it.file) + "\">";
  out += "<table width=\"98%\" border=\"1\" cellspacing=\"0\" bordercolordark=\"#ffffff\" bordercolorlight=\"#054B92\">"
         "<tr><td colspan=\"5\">从" + hourSelect("STime", n, it.sTime) + "点到" + hourSelect("ETime", n, it.eTime) +
         "点 相关计划任务" + planSelect(n, plans, it.plan) + "</td></tr>";
  out += "<tr><td rowspan=\"2\" width=\"20\">日<br>志<br>内<br>容</td><td rowspan=\"2\"><textarea name=\"Content" + n +
         "\" rows=\"2\" cols=\"40\" style=\"height:60px\" class=\"inputarea\">" + html::text(it.content) +
         "</textarea></td><td rowspan=\"2\" width=\"20\">附<br>件<br>信<br>息</td><td>文件<input type=\"file\" name=\"AFile" +
         n + "\" size=\"20\" class=\"longtext\">";
  // Offered just for an item with a stored file. The template has none, so this name need not be
  // in kItemFields.
  if (!it.file.empty()) out += "<input type=\"checkbox\" name=\"delfile" + n + "\">更新";
  out += "</td></tr><tr><td>说明<input type=\"text\" name=\"FileDis" + n +
         "\" size=\"30\" maxlength=\"50\" class=\"middletext\"> <input type=\"button\" name=\"DelMe\" value=\"删除本条\""
         " class=\"buttons02\" onclick=\"DelLog('WorkLog" + n + "')\"></td></tr></table></div>";
  return out;
}

// The running plans that list the user among their members.
std::vector<Plan> runningPlans(runtime::PageContext& ctx, const std::string& user) {
  std::vector<Plan> out;
  // The query narrows by state alone; membership is tested here because UserList holds the members
  // together in one text.
  for (const auto& row : ctx.db().query("SELECT ZQID, Name, UserList FROM OA_Work_Plan WHERE IsCheck = '0' ORDER BY ZQID"))
    if (isResponsible(row["UserList"].toText(), user)) out.push_back({row["ZQID"].toText(), row["Name"].toText()});
  return out;
}

}  // namespace

// Checks the request and the edit window, then writes the stamp, the template, the stored items
// and the free slots in that order.
void PQWoroaworklog::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Value logDay = ctx.request["LogDay"];
  if (logDay.isBlank()) runtime::endPage();
  const std::string user = ctx.session.get("UserName").toText();
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<title>员工日志</title>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n");
  out.write(kScripts);
  out.write("</head>\n<body>\n<form name=\"form1\" method=\"post\" action=\"OA_WorkLogDo.asp\" enctype=\"multipart/form-data\""
            " onsubmit=\"return check()\">\n<input type=\"hidden\" name=\"LogDay\" value=\"" + html::attr(logDay) + "\">\n");
  const Date day = requestDay(logDay);
  // The head and the form's opening are already written, so the refusal appears in a styled page,
  // but no item or save button follows it.
  if (!mayChangeDay(ctx, user, day)) {
    out.write(kPastWindow);
    runtime::endPage();
  }
  const std::string key = dayKey(day);
  // Taken before the items are read, with the same user and key as their query; an item changed
  // between the two reads is thus shown with the earlier stamp.
  out.write("<input type=\"hidden\" name=\"DayStamp\" value=\"" + dayStamp(ctx, user, key) + "\">\n");
  out.write("<table width=\"100%\" border=\"0\" cellpadding=\"3\" cellspacing=\"0\" class=\"ISSUETBL\">\n"
            "<tr><td colspan=\"2\" bgcolor=\"#336699\"><img src=\"../images/arrow1.gif\" align=\"absmiddle\">"
            " <font color=\"#ffffff\">个人工作日志－" + vb::formatDateZh(day, false) + "</font></td></tr>\n"
            "<tr><td><font color=\"#ff6000\"><b>工作日志明细</b></font></td><td align=\"right\">"
            "<input type=\"button\" name=\"AddWorkLog\" value=\"增加明细\" class=\"buttons02\" onclick=\"AddLog()\"> "
            "<input type=\"button\" name=\"SaveWorkLog\" value=\"确定\" class=\"buttons02\" onclick=\"SaveLog()\"> "
            "<input type=\"button\" name=\"btnRet\" value=\"返回\" class=\"buttons02\""
            " onclick=\"window.location.href='OA_WorkLogList.asp'\"></td></tr>\n</table>\n");
  const std::vector<Plan> plans = runningPlans(ctx, user);
  // The template stands outside the LogItems table but inside the form, so its fields are posted
  // too, under the suffix 0; SaveLog exempts Content0 from the empty test for that reason.
  out.write(block("0", Item{}, plans, false) + "\n<table width=\"100%\" id=\"LogItems\">\n");
  int r = 0;
  for (const auto& row : ctx.db().query(
           "SELECT OAID, STime, ETime, ProID, Content, FileName FROM OA_WorkLog"
           " WHERE UserName = ? AND LogDate = ? ORDER BY OAID",
           {user, key})) {
    // The values follow the member order of Item, where the file comes before the content, unlike
    // the column order of the query.
    Item it{row["OAID"].toText(), row["FileName"].toText(), row["Content"].toText(),
            static_cast<int>(row["STime"].toInt64()), static_cast<int>(row["ETime"].toInt64()), row["ProID"].toText()};
    out.write("<tr><td>" + block(std::to_string(++r), it, plans, true) + "</td></tr>\n");
  }
  // With 3 stored items this writes the empty slots 4 to 24; with 24 or more it writes none.
  for (int k = r + 1; k <= 24; ++k) out.write("<tr><td><div id=\"WorkLog" + std::to_string(k) + "\"></div></td></tr>\n");
  // Both counters start at the number of stored items. With 3, the first added block makes both 4
  // and fills slot 4; deleting it takes count_wem back to 3, and the next block is number 5.
  out.write("</table>\n</form>\n<script language=\"javascript\">\nvar lWorkLogcount = " + std::to_string(r) +
            ";\nvar count_wem = " + std::to_string(r) + ";\n</script>\n</body>\n</html>\n");
}

}  // namespace lumora::workplan::logs
