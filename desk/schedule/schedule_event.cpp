// Shared code of the schedule pages; see schedule_event.h.
#include "desk/schedule/schedule_event.h"

#include "platform/value/vb.h"
#include "runtime/access/accounts.h"
#include "runtime/calendar/event_dates.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/lookups.h"

namespace lumora::desk::schedule {

namespace events = runtime::events;

std::string viewer(runtime::PageContext& ctx) { return ctx.session.get("UserName").toText(); }

std::optional<db::Row> viewerEvent(runtime::PageContext& ctx, std::optional<long long> key) {
  if (!key) return std::nullopt;
  return events::visibleEvent(ctx.db(), *key, viewer(ctx));
}

bool ownsEvent(runtime::PageContext& ctx, const db::Row& event) {
  return events::isOwner(event["UserName"], viewer(ctx));
}

std::string partsText(const db::Row& event, std::string_view prefix) {
  const std::string p(prefix);
  return event[p + "Year"].toText() + " 年 " + event[p + "Month"].toText() + " 月 " + event[p + "Day"].toText() +
         " 日 " + event[p + "Hour"].toText() + " 时 " + event[p + "Minute"].toText() + " 分";
}

std::string numberOptions(int lo, int hi, std::optional<long long> selected) {
  std::string out;
  for (int n = lo; n <= hi; ++n) {
    const std::string s = std::to_string(n);
    out += "<option value=\"" + s + "\"" + (selected && *selected == n ? " selected" : "") + ">" + s +
           "</option>\n";
  }
  return out;
}

std::string activeShareList(runtime::PageContext& ctx, std::string_view posted) {
  // Posted order, each account once, spelled as its account row spells it.
  return events::shareListOf(runtime::accountsWith(ctx.db(), runtime::Standing::Acts, events::shareItems(posted)));
}

std::string shareNames(runtime::PageContext& ctx, std::string_view userLists, std::string_view separator) {
  std::string out;
  for (const std::string& account : events::shareItems(userLists)) {
    if (!out.empty()) out += separator;
    out += runtime::showusername(ctx, account).toText();
  }
  return out;
}

PostedParts checkPostedParts(runtime::PageContext& ctx, std::string_view datePrefix) {
  const Params& f = ctx.request.form();
  const std::string p(datePrefix);
  const auto start = events::moment(f[p + "Year"], f[p + "Month"], f[p + "Day"], f["selHour"], f["selMinute"], 0);
  const auto end = events::moment(f[p + "EYear"], f[p + "EMonth"], f[p + "EDay"], f["selEHour"], f["selEMinute"], 59);
  const Value lead = f["AwareTime"];
  const bool leadOk = lead.toText().empty() || vb::isNumeric(lead);
  const bool unitOk = events::unitOf(f["AwareUnit"].toText()).has_value();
  return start && end && leadOk && unitOk ? PostedParts::Valid : PostedParts::Invalid;
}

void removeForViewer(runtime::PageContext& ctx, const db::Row& event) {
  const long long key = event["ZQID"].toInt64();
  // A user on the list leaves it; the owner's event stays.
  if (ownsEvent(ctx, event))
    events::deleteEvent(ctx.db(), key);
  else
    events::leaveEvent(ctx.db(), key, viewer(ctx));
}

void refuseParts(runtime::PageContext& ctx) {
  runtime::messageBoxReturn(ctx, 0, "事件的开始时间、结束时间或提醒时间不正确，请重新选择。");
  runtime::endPage();
}

const std::string_view kPubCheckScript = R"(<SCRIPT ID=clientEventHandlersJS LANGUAGE=javascript>
<!--
function PubCheck(parm) {
  if (parm == "0") document.getElementById("pub").style.display = "none";
  else document.getElementById("pub").style.display = "";
}
//-->
</SCRIPT>
)";

std::string formScripts(ListOnSave lists) {
  std::string out = R"(<script language="javascript">
function openWin(url)
{
  pickerOpen(url, {width: 465, height: 380}, function (value) {
    if (value == null || value === "") return;
    var parts = String(value).split("$#@&!");
    document.form1.UserLists.value = ";" + parts[0] + ";";
    document.form1.UserListsDis.value = (parts.length > 1 ? parts[1] : "").replace(/;/g, ",");
  });
}
</script>
<script language="javascript">
function GoBack()
{
  history.back();
}
</script>
<script language="javascript">
function isNumber(id)
{
  if (id == null || id == "") return 0;
  if (isNaN(id)) return 0;
  return 1;
}
function check()
{
  var f = document.form1;
  if (f.IsPublic) {
    if (f.IsPublic[1].checked) {
      if (f.UserLists.value == "") {
        alert("请选择日程所涉及到的用户。");
        return false;
      }
    })";
  if (lists == ListOnSave::ClearUnlessPublic)
    out += R"( else {
      f.UserLists.value = "";
      f.UserListsDis.value = "";
    })";
  out += R"(
  }
  if (f.txtSubject.value == "") {
    alert("请填写事件主题。");
    f.txtSubject.focus();
    return false;
  }
  if (f.AwareTime.value != "" && isNumber(f.AwareTime.value) == 0) {
    alert("提醒时间必须是数字。");
    return false;
  }
  return true;
}
</script>
)";
  return out;
}

}  // namespace lumora::desk::schedule
