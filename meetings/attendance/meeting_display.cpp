// The meeting displays.
#include "meetings/attendance/meeting_display.h"

#include <optional>
#include <vector>

#include "meetings/meeting_access.h"
#include "meetings/meeting_library.h"
#include "platform/value/vb.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/output/sanitizer.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::meetings::attendance {
namespace {

// Builds the HTML page for one meeting, either the notice alone or the notice with its minutes.
// writeMeetingDisplay reads the key from the request, shownOf loads the row, applies the access
// rule and turns accounts into names, and the small helpers format the result as table rows. A
// Shown without a meeting stands for an unknown key and a refused one alike, so the two pages read
// the same. Once the page is written, a participant's entry in the meeting's list is marked read.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<title>信息显示</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript">
function openWin(url)
{
  window.open(url, "", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,menubar=yes,width=370,height=330");
}
</script>
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../type.js"></script>
</head>
<body leftmargin="1" topmargin="1" marginwidth="0" marginheight="0">
<center>
<table class="ISSUETBL" width="100%" height="100%" border="0" cellspacing="0" style="font-family: 宋体; font-size: 9pt; color: #000099">
<tr><td><table width="100%" border="1" cellspacing="0" bordercolor="#d3d3d3"><tr height="23"><td bgcolor="#336699"><font color="#ffffff">&nbsp;<img src="../images/arrow1.gif">&nbsp;信息查看</font></td></tr></table></td></tr>
)HTML";

// The texts are raw, not HTML, and are escaped when their rows are written. They stay empty
// whenever meeting is empty, because shownOf returns before it fills them.
struct Shown {
  std::optional<db::Row> meeting;  // empty: the page of a key that names no meeting
  std::string place, names, recorder, registrant;
};

// InOrOut decides what Address holds: with "0" it is the key of a room, with anything else it is
// the place itself. A room named "A" whose address is "2F" comes out as "A(2F)".
std::string placeOf(runtime::PageContext& ctx, const db::Row& m) {
  if (m["InOrOut"].toText() != "0") return m["Address"].toText();
  // A place that is no room key names no room.
  const std::optional<long long> key = whole::read(m["Address"], whole::kKey);
  if (!key) return "地点不确定";
  const db::Recordset room = ctx.db().query("SELECT Name, Address FROM OA_MeetingRoom_Infor WHERE OAID = ?", {*key});
  // A key whose room row is gone gives the same text as an Address that is no key.
  if (room.eof()) return "地点不确定";
  return room["Name"].toText() + "(" + room["Address"].toText() + ")";
}

// One query fetches both the columns shown and the columns the access rules read, so the check and
// the page work on the same row.
Shown shownOf(runtime::PageContext& ctx, long long key, Display display) {
  Shown s;
  const db::Recordset rs = ctx.db().query(
      "SELECT OAID, Title, MeetingDis, ImpDegree, RegTime, SYear, SMonth, SDay, SHour, SMinute, EYear, EMonth, EDay,"
      " EHour, EMinute, ZhuChiRen, InOrOut, Address, HeaderTitle, HeaderContent, " + std::string(kAccessColumns) +
          " FROM OA_MeetingReg WHERE OAID = ?",
      {key});
  if (rs.eof()) return s;
  const db::Row& m = rs.row();
  // The two rules are not nested. The notice rule admits the registrant, while the minutes rule
  // asks for a right first and does not count being the registrant.
  const bool allowed = display == Display::Notice ? mayOpenNotice(ctx, m) : mayOpenWithMinutes(ctx, m);
  // This must stay ahead of every assignment to s, so that a refused meeting leaves nothing behind
  // for the page to show.
  if (!allowed) return s;
  s.meeting = m;
  s.place = placeOf(ctx, m);
  std::vector<std::string> accounts;
  // Each item carries an account before its first hyphen: "*li-0*wang-1*" gives "li" and "wang".
  // Items with no account are dropped.
  for (const std::string& item : statusItems(m["CanYuRen"].toText())) {
    const std::string account = itemAccount(item);
    if (!account.empty()) accounts.push_back(account);
  }
  // The recorder and registrant join a copy, so one lookup covers everybody while accounts still
  // holds just the participants, in list order, for the names line.
  std::vector<std::string> people = accounts;
  people.insert(people.end(), {m["ShuJiYuan"].toText(), m["RegMan"].toText()});
  const Names names = Names::of(ctx.db(), people);
  for (std::size_t i = 0; i < accounts.size(); ++i) s.names += (i == 0 ? "" : ";") + names.of(accounts[i]);
  s.recorder = names.of(m["ShuJiYuan"].toText());
  s.registrant = names.of(m["RegMan"].toText());
  return s;
}

// The value goes in as it stands, so the caller must pass finished HTML: escaped text, or markup
// such as an image or file links.
std::string row(std::string_view caption, const std::string& value) {
  return "<tr height=\"23\"><td align=\"right\" width=\"100\" nowrap><font color=\"#ff6000\">" + std::string(caption) +
         "</font></td><td>" + value + "</td></tr>\n";
}

// Returns finished markup, with the files numbered from 1. A file name is quoted twice, first as a
// script string and then as an attribute value, because it sits in a script inside an onclick.
std::string filesOf(runtime::PageContext& ctx, const runtime::AttachmentTable& kind, const Shown& s) {
  if (!s.meeting) return "：无";
  std::string out;
  std::size_t n = 0;
  for (const auto& a : runtime::storedAttachments(ctx.db(), kind, (*s.meeting)["OAID"].toInt64()))
    out += "&nbsp;附件" + std::to_string(++n) + "：<span style=\"cursor:pointer\" onclick=\"" +
           html::attr("openWin('" + js::str("../file/" + a.fileName) + "')") + "\">" + html::text(a.title) +
           "</span><br>";
  return out.empty() ? "：无" : out;
}

// Gives empty text when there is no meeting, so the rows can be written without testing for one
// each time.
std::string value(const Shown& s, const char* column) { return s.meeting ? (*s.meeting)[column].toText() : ""; }

}  // namespace

// Writes straight into the response from top to bottom. The toolbar goes out before the meeting is
// loaded, so it depends on the request alone and not on what shownOf finds.
void writeMeetingDisplay(runtime::PageContext& ctx, Display display) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  auto& out = ctx.response;
  out.write(kHead);
  // The key is read as a whole number before anything writes it.
  const std::optional<long long> key = meetingKey(ctx.request["OAID"]);
  // Only the exact text "No" hides the answer button; a request without HuiFu shows it.
  const bool answer = ctx.request["HuiFu"].toText() != "No";
  out.write("<tr><td><table class=\"tabletoolbar\" width=\"100%\"><tr><td>&nbsp;<b><font color=\"#ff6000\">查看会议信息"
            "</font></b></td><td align=\"right\">");
  // The link is built from the parsed number, not from the request's text.
  if (answer && key) {
    out.write("<input type=\"button\" name=\"B2\" value=\"答 复\" class=\"buttons02\" onclick=\"" +
              html::attr("window.location.href='MeetingFeedBack.asp?OAID=" + std::to_string(*key) + "'") +
              "\">&nbsp;&nbsp;");
    ctx.session.set("CurrentURL", "");
  }
  out.write("<input type=\"button\" name=\"Bd\" value=\"打 印\" class=\"buttons02\" onclick=\"window.print()\">"
            " <input type=\"button\" name=\"B1\" value=\"关 闭\" class=\"buttons02\" onclick=\"window.close()\"></td></tr>"
            "</table></td></tr>\n");
  // No key names no meeting; a key that is no whole number is the error report.
  if (!key && !ctx.request["OAID"].isBlank()) runtime::wholeNumber(ctx.request["OAID"]);
  // Without a key no meeting query runs, and the rows below are still written, with empty values
  // or placeholders.
  const Shown s = key ? shownOf(ctx, *key, display) : Shown{};
  out.write("<tr><td height=\"100%\" valign=\"top\" align=\"left\" class=\"TableFourLine\"><table class=\"ISSUETBL\""
            " width=\"100%\" border=\"1\" cellpadding=\"3\" cellspacing=\"0\" bordercolor=\"#a9a9a9\""
            " style=\"font-family: 宋体; font-size: 9pt; color: #000099\">\n");
  out.write(row("会议主题：", html::text(value(s, "Title"))));
  // priorityImage returns markup made of fixed texts, so it is not escaped here.
  out.write(row("优先级：", priorityImage(value(s, "ImpDegree"), PriorityTexts::Display)));
  out.write(row("会议时间：", s.meeting ? html::text(displayTime(*s.meeting)) : " — "));
  out.write(row("主持人：", html::text(value(s, "ZhuChiRen"))));
  out.write(row("书记员：", html::text(s.recorder)));
  out.write(row("会议参与人：", html::text(s.names)));
  out.write(row("会议地点：", html::text(s.place)));
  out.write(row("会议简介：", html::richText(ctx.request, value(s, "MeetingDis"))));
  out.write(row(display == Display::Notice ? "附件：" : "会议附件：", filesOf(ctx, noticeFiles(), s)));
  out.write(row("登记人：", html::text(s.registrant)));
  // A blank RegTime leaves the cell empty and is never converted to a date.
  out.write(row("登记时间：", s.meeting && !(*s.meeting)["RegTime"].isBlank()
                                   ? html::text(vb::formatGeneral((*s.meeting)["RegTime"].toDate()))
                                   : std::string()));
  if (display == Display::WithMinutes) {
    out.write("<tr height=\"23\"><td align=\"right\" width=\"100\" nowrap><font color=\"#ff6000\">纪要标题：</font></td>"
              "<td align=\"left\">" + html::text(value(s, "HeaderTitle")) + "</td></tr>\n");
    out.write(row("纪要内容：", html::richText(ctx.request, value(s, "HeaderContent"))));
    out.write(row("纪要附件：", filesOf(ctx, minutesFiles(), s)));
  }
  out.write("</table></td></tr>\n</table>\n</center>\n</body>\n</html>\n");
  // Opening the notice marks it read for a participant; nobody else's view
  // changes the list.
  if (s.meeting && isParticipant(ctx, *s.meeting))
    setMeetingFlag(ctx.db(), (*s.meeting)["OAID"].toInt64(), ctx.session["UserName"].toText(), runtime::StatusField::Read);
}

}  // namespace lumora::meetings::attendance
