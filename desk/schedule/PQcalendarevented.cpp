// The change and delete page of one event. Only the owner changes an
// event; a user on its list who deletes it leaves the list. A save keeps
// the sharing that the form did not offer to change.
#include "desk/schedule/pages.h"

#include "desk/schedule/schedule_event.h"
#include "platform/value/vb.h"
#include "runtime/calendar/event_dates.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::desk::schedule {
namespace {

constexpr std::string_view kPublicRight = "CHKERC01";

// Opened from the upcoming list (its links say "Bottom", older ones "mid"),
// the message box leads back there; otherwise to the month calendar.
std::string returnAddress(runtime::PageContext& ctx) {
  const std::string source = ctx.request["source"].toText();
  return source == "mid" || source == "Bottom" ? "CalendarBottom2.asp" : "calendar.asp";
}

[[noreturn]] void done(runtime::PageContext& ctx, std::string_view msg) {
  runtime::messageBoxURL(ctx, 0, msg, returnAddress(ctx), {.page = "MessageboxURL.asp"});
}

void save(runtime::PageContext& ctx, const db::Row& event, bool mayShare) {
  if (!ownsEvent(ctx, event)) runtime::endPage();
  if (checkPostedParts(ctx, "txt") == PostedParts::Invalid) refuseParts(ctx);
  const Params& f = ctx.request.form();
  Value lead = event["AwareTime"];
  if (!f["AwareTime"].toText().empty()) lead = f["AwareTime"].toDouble();
  Value isPublic = event["IsPublic"];
  Value lists = event["UserLists"];
  if (mayShare) {
    isPublic = f["IsPublic"].toText();
    lists = isPublic.toText() == "1" ? Value(activeShareList(ctx, f["UserLists"].toText())) : Value("");
  }
  auto tx = ctx.db().begin();
  const long long changed = ctx.db().execute(
      "UPDATE ZQ_Calendar SET Subject = ?, Message = ?, Day = ?, Month = ?, Year = ?, DateAdded = ?,"
      " Hour = ?, Minute = ?, EDay = ?, EMonth = ?, EYear = ?, EHour = ?, EMinute = ?,"
      " AwareTime = ?, IsPublic = ?, UserLists = ?, AwareUnit = ?"
      " WHERE ZQID = ?",
      {f["txtSubject"].toText(), f["Message"].toText(), f["txtDay"].toInt64(), f["txtMonth"].toInt64(),
       f["txtYear"].toInt64(), ctx.now(), f["selHour"].toInt64(), f["selMinute"].toInt64(), f["txtEDay"].toInt64(),
       f["txtEMonth"].toInt64(), f["txtEYear"].toInt64(), f["selEHour"].toInt64(), f["selEMinute"].toInt64(), lead,
       isPublic, lists, f["AwareUnit"].toText(), event["ZQID"]});
  if (changed == 0) done(ctx, "对不起，您要修改的事件已经不存在。");
  runtime::events::setShares(ctx.db(), event["ZQID"].toInt64(), lists.toText());
  tx.commit();
  done(ctx, "事件修改成功。");
}

std::optional<long long> stored(const Value& v) {
  if (v.isNull() || v.isEmpty() || !vb::isNumeric(v)) return std::nullopt;
  return static_cast<long long>(v.toDouble());
}

std::string selects(const db::Row& e, std::string_view end) {
  const std::string p(end);
  return "<select name=\"txt" + p + "Year\">\n" + numberOptions(2000, 2100, stored(e[p + "Year"])) + "</select>年\n" +
         "<select name=\"txt" + p + "Month\">\n" + numberOptions(1, 12, stored(e[p + "Month"])) + "</select>月\n" +
         "<select name=\"txt" + p + "Day\">\n" + numberOptions(1, 31, stored(e[p + "Day"])) + "</select>日\n" +
         "<select name=\"sel" + p + "Hour\">\n" + numberOptions(0, 23, stored(e[p + "Hour"])) + "</select>时\n" +
         "<select name=\"sel" + p + "Minute\">\n" + numberOptions(0, 59, stored(e[p + "Minute"])) + "</select>分\n";
}

std::string unitOptions(const Value& unit) {
  static constexpr std::pair<std::string_view, std::string_view> kUnits[] = {
      {"n", "分"}, {"h", "时"}, {"d", "天"}, {"m", "月"}};
  std::string out;
  for (const auto& [code, word] : kUnits)
    out += "<option value=\"" + std::string(code) + "\"" + (unit.toText() == code ? " selected" : "") + ">" +
           std::string(word) + "</option>";
  return out;
}

void writePublicRows(runtime::PageContext& ctx, const db::Row& e) {
  const Value& flag = e["IsPublic"];
  const bool no = flag.isNull() || flag.toText() == "0", yes = flag.toText() == "1";
  const std::string lists = e["UserLists"].toText();
  ctx.response.write(std::string("<tr><td width=\"100\" nowrap>公共日程</td><td width=\"495\">") +
                     "<input type=\"radio\" name=\"IsPublic\" value=\"0\"" + (no ? " checked" : "") +
                     " onclick=\"PubCheck(0)\">否 <input type=\"radio\" name=\"IsPublic\" value=\"1\"" +
                     (yes ? " checked" : "") + " onclick=\"PubCheck(1)\">是</td></tr>\n");
  ctx.response.write(std::string("<tr id=\"pub\" name=\"pub\"") + (yes ? "" : " style=\"display:none\"") +
                     "><td width=\"100\" nowrap><input type=\"button\" name=\"sendto\" value=\"选择日程用户\" "
                     "class=\"buttons02\" title=\"选择收件人\" onclick=\"openWin('PowerSelect.asp')\"><font "
                     "color=\"red\">*</font></td><td width=\"495\"><textarea name=\"UserListsDis\" rows=\"3\" "
                     "cols=\"70\" readonly>" +
                     html::text(shareNames(ctx, lists, ";")) + "</textarea><input type=\"hidden\" name=\"UserLists\" value=\"" +
                     html::attr(lists) + "\"></td></tr>\n");
}

void writeForm(runtime::PageContext& ctx, const db::Row& e, bool mayShare) {
  auto& out = ctx.response;
  out.write(R"(<html>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
)");
  out.write(kPubCheckScript);
  out.write(runtime::pickerScriptTag());
  out.write(formScripts(ListOnSave::ClearUnlessPublic));
  out.write(R"HTML(<body>
<form method="post" action="CalendarEventEdit.asp" id="form1" name="form1" onsubmit="return check()">
<table width="90%" border="0" cellspacing="0" cellpadding="0" align="center">
<tr><td bgcolor="#F5F5F5">
<table border="1" cellspacing="0" cellpadding="0" width="100%" bordercolorlight="#808080" bordercolordark="#FFFFFF">
<tr><td bgcolor="#336699" height="20" valign="middle">&nbsp;<img src="images/arrow1.gif">&nbsp;<font color="#FFFFFF">事件信息窗口</font></td></tr>
<tr><td>
<table border="0" width="100%">
)HTML");
  if (mayShare) writePublicRows(ctx, e);
  out.write("<tr><td width=\"115\" nowrap>事件开始时间：<font color=\"red\">*</font><input type=\"hidden\" name=\"ZQID\" value=\"" +
            html::attr(ctx.request["ZQID"].toText()) + "\"><input type=\"hidden\" name=\"source\" value=\"" +
            html::attr(ctx.request["source"].toText()) + "\"></td><td width=\"495\">\n" + selects(e, "") + "</td></tr>\n");
  out.write("<tr><td width=\"115\" nowrap>事件结束时间：<font color=\"red\">*</font></td><td width=\"495\">\n" +
            selects(e, "E") + "</td></tr>\n");
  out.write("<tr><td width=\"115\" nowrap>主题<font color=\"red\">*</font></td><td width=\"495\"><input type=\"text\" "
            "name=\"txtSubject\" size=\"40\" maxlength=\"25\" class=\"longtext\" value=\"" +
            html::attr(e["Subject"].toText()) + "\"></td></tr>\n");
  out.write("<tr><td width=\"115\" nowrap>内容</td><td width=\"495\"><textarea name=\"Message\" cols=\"60\" rows=\"10\">" +
            html::text(e["Message"].toText()) + "</textarea></td></tr>\n");
  out.write("<tr><td width=\"115\" nowrap>系统提醒</td><td width=\"495\">提前<input type=\"text\" name=\"AwareTime\" "
            "size=\"20\" maxlength=\"25\" class=\"shorttext\" value=\"" +
            html::attr(e["AwareTime"].toText()) + "\"><select name=\"AwareUnit\">" + unitOptions(e["AwareUnit"]) +
            "</select>系统提醒</td></tr>\n");
  out.write(R"HTML(<tr><td width="115" nowrap><font color="red">*号要求必须填写</font></td><td width="495"></td></tr>
<tr><td width="115" nowrap>&nbsp;</td><td width="495">&nbsp;</td></tr>
</table>
</td></tr>
</table>
</td></tr>
<tr><td height="10"></td></tr>
<tr><td align="right"><input type="submit" name="btnEdit" value="保存" class="buttons02">&nbsp;&nbsp;<input type="submit" name="btnDelete" value="删除" class="buttons02">&nbsp;&nbsp;<input type="reset" name="btnReset" value="重填" class="buttons02">&nbsp;&nbsp;<input type="button" name="btnret" value="返回" class="buttons02" onclick="GoBack()"></td></tr>
</table>
</form>
</body>
</html>
)HTML");
}

}  // namespace

void PQcalendarevented::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const auto event = viewerEvent(ctx, whole::read(ctx.request["ZQID"], whole::kFormKey));
  if (!event) runtime::endPage();
  const bool mayShare = runtime::haspower(ctx, Value(std::string(kPublicRight)));
  if (ctx.request.form()["btnEdit"].toText() == "保存") save(ctx, *event, mayShare);
  if (ctx.request.form()["btnDelete"].toText() == "删除") {
    removeForViewer(ctx, *event);
    done(ctx, "事件删除成功。");
  }
  writeForm(ctx, *event, mayShare);
}

}  // namespace lumora::desk::schedule
