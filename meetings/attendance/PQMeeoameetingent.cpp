// The meetings not yet ended to which the signed-in user is invited, by the
// rule of the monitor's count, so the count and the list agree. Answers
// and file marks of the listed meetings are read as sets.
#include "meetings/attendance/pages.h"

#include "meetings/meeting_library.h"
#include "runtime/calendar/participants.h"
#include "runtime/flows/pending_work.h"
#include "runtime/frame/startup.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"

namespace lumora::meetings::attendance {
namespace {

// Fetches the user's open invitations, then writes them as one table with priority, subject, time,
// attachment mark and answer. The meetings are read before the guarded part; the file marks and
// answers are read inside it as sets and looked up by meeting key for each row. Each row opens two
// windows: the meeting notice and the answer form. The list is not split into pages, and the page
// size serves just to work out how many blank rows follow.
constexpr std::string_view kBodyTop = R"HTML(</head>
<body bgcolor="#ffffff" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
)HTML";

// The heading table is complete, but the second one is left open for the rows and is closed after
// the blank ones. Its five header cells set the number of cells each row must have.
constexpr std::string_view kTableTop = R"HTML(<table class="ISSUETBL" width="100%" border="1" cellspacing="0" cellpadding="3" bordercolor="#a9a9a9" style="font-family: 宋体; font-size: 9pt; color: #000099">
<tr><td bgcolor="#336699"><font color="#ffffff">&nbsp;<img src="../images/arrow1.gif">&nbsp;需要参加的会议</font></td></tr>
</table>
<table width="100%" bgcolor="#ffffff" border="1" bordercolordark="#ffffff" bordercolorlight="#C0C0C0" cellspacing="0">
<tr bgcolor="#f2f8ff" height="23"><td align="center" width="50" nowrap><b><font color="#ff6000">优先级</font></b></td><td align="left" nowrap><b><font color="#ff6000">&nbsp;会议主题</font></b></td><td align="center" nowrap><b><font color="#ff6000">时间</font></b></td><td align="center" nowrap><b><font color="#ff6000">附件</font></b></td><td align="center" nowrap><b><font color="#ff6000">状态</font></b></td></tr>
)HTML";

// An empty answer means no reply yet. Any value other than "1", "0" or empty gives an empty text,
// so the cell shows just the reply icon. The views point at string literals, so they stay valid
// after the return.
std::string_view answerText(const std::string& answer) {
  if (answer == "1") return "已经同意";
  if (answer == "0") return "不参加";
  if (answer.empty()) return "没有回复";
  return {};
}

}  // namespace

void PQMeeoameetingent::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  // Records this list as the session's current address; the answer form sets the same key to an
  // empty text when it offers its submit button.
  ctx.session.set("CurrentURL", "meetingroom/OA_MeetingEnterList.asp");
  ctx.response.write(std::string(kListHead) + std::string(kBodyTop));
  ctx.response.setExpires(-1);
  const std::string user = ctx.session["UserName"].toText();
  // The lambda hands the messages of the lookup to logOnce. It captures by reference, which is
  // sound as long as it is used during this call and not kept.
  const std::vector<db::Row> meetings = runtime::meetingsToAttend(
      ctx.db(), user, ctx.now(), [&](const std::string& what) { runtime::pending::logOnce(ctx, what); });
  // File marks and answers over the same participant rows: a long list
  // costs no statement per few hundred meetings.
  const Date now = ctx.now();
  // Packs today's date into the day key that both set lookups below take, so marks and answers
  // cover the same span. If no key can be formed, 0 is used.
  const long long today = runtime::dayKey(Value(now.year), Value(now.month), Value(now.day)).value_or(0);
  runtime::guard(ctx, "showcontent", [&] {
    const std::set<long long> withFiles = attendedMeetingsWithFiles(ctx.db(), user, today);
    const Answers answers = Answers::ofAttendee(ctx.db(), user, today);
    auto& out = ctx.response;
    out.write(kTableTop);
    // One text per row, written once: the list holds every open invitation.
    std::string row;
    for (const db::Row& m : meetings) {
      const long long key = m["OAID"].toInt64();
      const std::string k = std::to_string(key);
      // The string is declared outside the loop and merely emptied here, so its buffer can be
      // reused from row to row.
      row.clear();
      row += "<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#f2f8ff'\""
             " onmouseout=\"this.bgColor='#ffffff'\"><td align=\"center\">";
      row += priorityImage(m["ImpDegree"].toText(), PriorityTexts::List);
      row += "</td><td align=\"left\" nowrap>&nbsp;<a style=\"cursor:pointer; color: blue; text-decoration: none\""
             " onclick=\"window.open('meetingInfoDis.asp?OAID=";
      row += k;
      row += "','','resizable=yes,top=0,left=0, width=500, height=545, scrollbars=yes, toolbar=no')\">";
      row += html::text(m["Title"]);
      row += "</a></td><td align=\"center\" width=\"200\" nowrap>";
      row += html::text(listTime(m));
      row += "</td><td align=\"center\">&nbsp;";
      // A lookup in the set read before the loop, so a meeting without files costs no statement
      // and leaves the cell with its blank.
      if (withFiles.count(key)) row += "<img src=\"../images/attach.GIF\">";
      row += "</td><td width=\"80\">";
      row += answerText(answers.isAgree(key, user));
      row += "<a style=\"cursor:pointer; color: blue; text-decoration: none\" onclick=\"window.open('MeetingFeedback.asp?OAID=";
      row += k;
      // FanHui=No makes the answer form leave out its back button, which would have no use in a
      // new window.
      row += "&amp;FanHui=No','','resizable=yes,top=120,left=190, width=500, height=330, scrollbars=yes,"
             " toolbar=no')\"><img src=\"../images/Feedback.GIF\" border=\"0\" alt=\"回复\"></a></td></tr>\n";
      out.write(row);
    }
    const long long perPage = runtime::search::rowsPerPage(ctx);
    const long long n = static_cast<long long>(meetings.size());
    // Fills the last stretch up to a full page. With 20 rows a page, 45 meetings give 45 % 20 = 5
    // and thus 15 blanks, 40 give none, and an empty list gets all 20. The page size must not be
    // zero once there are meetings, because it is the divisor.
    const long long blanks = n == 0 ? perPage : n % perPage == 0 ? 0 : perPage - n % perPage;
    for (long long i = 0; i < blanks; ++i)
      out.write("<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#f2f8ff'\""
                " onmouseout=\"this.bgColor='#ffffff'\"><td align=\"center\">&nbsp;&nbsp;</td><td align=\"center\">"
                "&nbsp;&nbsp;</td><td align=\"center\">&nbsp;&nbsp;</td><td align=\"center\">&nbsp;&nbsp;</td>"
                "<td align=\"center\">&nbsp;&nbsp;</td></tr>\n");
    out.write("</table>\n");
  });
  // Written outside the guard, since it closes the body that was opened before the guarded part
  // began.
  ctx.response.write("</body>\n</html>\n");
}

}  // namespace lumora::meetings::attendance
