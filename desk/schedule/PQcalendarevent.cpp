// The new-event page: the form, preset to a day of the month calendar, and
// its save into the schedule. Only a holder of the public-schedule right
// shares an event, and only with active staff.
#include "desk/schedule/pages.h"

#include <cmath>

#include "desk/schedule/schedule_event.h"
#include "platform/value/vb.h"
#include "runtime/calendar/event_dates.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::desk::schedule {
namespace {

constexpr std::string_view kPublicRight = "CHKERC01";

// A request value as a 16-bit whole number (07 gives 7, a half rounds to
// even); empty takes `fallback`; anything else fails as the conversion does.
int pageValue(const Value& raw, int fallback) {
  const std::string text = vb::trim(raw.toText());
  if (text.empty()) return fallback;
  if (!vb::isNumeric(raw)) throw VbError(vberr::kTypeMismatch, "类型不匹配");
  const double d = std::nearbyint(raw.toDouble());
  if (d < -32768 || d > 32767) throw VbError(vberr::kOverflow, "溢出");
  return static_cast<int>(d);
}

void save(runtime::PageContext& ctx) {
  const bool mayShare = runtime::haspower(ctx, Value(std::string(kPublicRight)));
  if (checkPostedParts(ctx, "sel") == PostedParts::Invalid) refuseParts(ctx);
  const Params& f = ctx.request.form();
  Value lead = Value::null();
  if (!f["AwareTime"].toText().empty()) lead = f["AwareTime"].toDouble();
  Value isPublic = "";
  Value lists = Value::null();
  if (mayShare) {
    isPublic = f["IsPublic"].toText();
    if (isPublic.toText() == "1") lists = activeShareList(ctx, f["UserLists"].toText());
  }
  auto tx = ctx.db().begin();
  ctx.db().execute(
      "INSERT INTO ZQ_Calendar (Subject, Message, Day, Month, Year, UserName, Hour, Minute,"
      " EDay, EMonth, EYear, EHour, EMinute, AwareTime, AwareUnit, IsPublic, UserLists, DateAdded)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {f["txtSubject"].toText(), f["Message"].toText(), f["selDay"].toInt64(), f["selMonth"].toInt64(),
       f["selYear"].toInt64(), viewer(ctx), f["selHour"].toInt64(), f["selMinute"].toInt64(),
       f["selEDay"].toInt64(), f["selEMonth"].toInt64(), f["selEYear"].toInt64(), f["selEHour"].toInt64(),
       f["selEMinute"].toInt64(), lead, f["AwareUnit"].toText(), isPublic, lists, ctx.now()});
  runtime::events::setShares(ctx.db(), ctx.db().lastInsertId("ZQ_Calendar").toInt64(), lists.toText());
  tx.commit();
  runtime::messageBoxURL(ctx, 0, "添加事件操作成功。", "calendar.asp", {.page = "MessageboxUrl.asp"});
  runtime::endPage();
}

// The five selects of a start or an end ("" or "E").
std::string dateSelects(std::string_view e, int year, int month, int day, const Date& now) {
  const std::string p(e);
  return "<select name=\"sel" + p + "Year\">\n" + numberOptions(2000, 2100, year) + "</select>年\n" +
         "<select name=\"sel" + p + "Month\">\n" + numberOptions(1, 12, month) + "</select>月\n" +
         "<select name=\"sel" + p + "Day\">\n" + numberOptions(1, 31, day) + "</select>日\n" +
         "<select name=\"sel" + p + "Hour\">\n" + numberOptions(0, 23, now.hour) + "</select>时\n" +
         "<select name=\"sel" + p + "Minute\">\n" + numberOptions(0, 59, now.minute) + "</select>分\n";
}

void writeForm(runtime::PageContext& ctx, int year, int month, int day) {
  auto& out = ctx.response;
  out.write(R"(<html>
<link rel="stylesheet" href="style.css" type="text/css">
<script language="javascript" src="type.js"></script>
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="PQQUELLIN.js"></script>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
)");
  out.write(runtime::pickerScriptTag());
  out.write(formScripts(ListOnSave::Keep));
  out.write(R"HTML(<body topmargin="25" leftmargin="0">
<form method="post" action="CalendarEvent.asp" id="form1" name="form1" onsubmit="return check()">
<table width="90%" border="0" cellspacing="0" cellpadding="0" align="center">
<tr><td bgcolor="#F5F5F5">
<table border="1" cellspacing="0" cellpadding="0" width="100%" bordercolorlight="#808080" bordercolordark="#FFFFFF">
<tr><td bgcolor="#336699" height="19">&nbsp;<img src="images/arrow1.gif">&nbsp;<font color="#FFFFFF">添加事件信息窗口</font></td></tr>
<tr><td>
<table border="0" width="100%">
)HTML");
  if (runtime::haspower(ctx, Value(std::string(kPublicRight)))) {
    out.write(R"HTML(<tr><td width="100" nowrap>公共日程</td><td width="495"><input type="radio" name="IsPublic" value="0" checked onclick="PubCheck(0)">否 <input type="radio" name="IsPublic" value="1" onclick="PubCheck(1)">是</td></tr>
<tr id="pub" name="pub" style="display:none"><td width="100" nowrap><input type="button" name="sendto" value="选择日程用户" class="buttons02" title="选择收件人" onclick="openWin('PowerSelect.asp')"><font color="red">*</font></td><td width="495"><textarea name="UserListsDis" rows="3" cols="70" readonly></textarea><input type="hidden" name="UserLists" value=""></td></tr>
)HTML");
  }
  const Date now = ctx.now();
  out.write("<tr height=\"23\"><td width=\"115\" nowrap>事件开始时间：<font color=\"red\">*</font></td><td width=\"495\">\n" +
            dateSelects("", year, month, day, now) + "</td></tr>\n");
  out.write("<tr><td width=\"115\" nowrap>事件结束时间：<font color=\"red\">*</font></td><td width=\"495\">\n" +
            dateSelects("E", year, month, day, now) + "</td></tr>\n");
  out.write(R"HTML(<tr><td width="115" nowrap>主题<font color="red">*</font></td><td width="495"><input type="text" name="txtSubject" size="70" maxlength="25" class="longtext"></td></tr>
<tr><td width="115" nowrap>内容</td><td width="495"><textarea name="Message" cols="60" rows="10"></textarea></td></tr>
<tr><td width="115" nowrap>系统提醒</td><td width="495">提前<input type="text" name="AwareTime" size="5" maxlength="25" class="shorttext" value="0"><select name="AwareUnit"><option value="n">分</option><option value="h">时</option><option value="d" selected>天</option><option value="m">月</option></select>系统提醒</td></tr>
<tr><td width="115" nowrap><font color="red">*号要求必须填写</font></td><td width="495"></td></tr>
<tr><td width="115" nowrap>&nbsp;</td><td width="495">&nbsp;</td></tr>
</table>
</td></tr>
</table>
</td></tr>
<tr><td height="10"></td></tr>
<tr><td align="right"><input type="submit" name="btnAdd" value="保存" class="buttons02">&nbsp;&nbsp;<input type="reset" name="btnReset" value="重填" class="buttons02">&nbsp;&nbsp;<input type="button" name="btnret" value="返回" class="buttons02" onclick="GoBack()"></td></tr>
</table>
</form>
</body>
</html>
)HTML");
}

}  // namespace

void PQcalendarevent::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  // After the session check, so a request without a session gets the
  // start-up's answer alone.
  ctx.response.write(kPubCheckScript);
  const Date today = ctx.now();
  const int year = pageValue(ctx.request["year"], today.year);
  const int month = pageValue(ctx.request["month"], today.month);
  const int day = pageValue(ctx.request["day"], today.day);
  if (ctx.request.form()["btnAdd"].toText() == "保存") save(ctx);
  writeForm(ctx, year, month, day);
}

}  // namespace lumora::desk::schedule
