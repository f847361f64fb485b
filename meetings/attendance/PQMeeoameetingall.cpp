// Every meeting the user may look up (a participant's, the recorder's, or
// one whose minutes are open to all), narrowed by the conditions of the
// dialog, which the list carries from page to page as data.
#include "meetings/attendance/pages.h"

#include <span>

#include "meetings/meeting_library.h"
#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_footer.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"

namespace lumora::meetings::attendance {
namespace {

namespace search = runtime::search;

// The dialog's nine fields, in the order the list applies them, each
// trimmed; the two dates compare the day key of the meeting's parts.
constexpr search::Field kFields[] = {
    {"HeaderTitle", "HeaderTitle", search::Match::Contains, search::Dialog::Trimmed, false},
    {"StartDate", "SYear * 10000 + SMonth * 100 + SDay", search::Match::Equals, search::Dialog::Trimmed, false},
    {"EndDate", "EYear * 10000 + EMonth * 100 + EDay", search::Match::Equals, search::Dialog::Trimmed, false},
    {"HeaderContent", "HeaderContent", search::Match::Contains, search::Dialog::Trimmed, false},
    {"title", "Title", search::Match::Contains, search::Dialog::Trimmed, false},
    {"MeetingDis", "MeetingDis", search::Match::Contains, search::Dialog::Trimmed, false},
    {"ZhuChiRen", "ZhuChiRen", search::Match::Contains, search::Dialog::Trimmed, false},
    {"ShuJiYuan", "ShuJiYuan", search::Match::Equals, search::Dialog::Trimmed, false},
    {"RegMan", "RegMan", search::Match::Equals, search::Dialog::Trimmed, false},
};

// A day bound: an unreadable one fails as the date conversion would.
long long dayOf(const std::string& value) {
  // Reads a day into one number that sorts like the date: 2024-03-09 becomes 2024 * 10000 + 3 *
  // 100 + 9 = 20240309. The column expressions in kFields build the same number from the year,
  // month and day columns, so the two forms must stay alike.
  const std::optional<Date> d = Date::parse(vb::trim(value));
  if (!d) throw VbError(vberr::kTypeMismatch, "Type mismatch");
  return d->year * 10000LL + d->month * 100 + d->day;
}

// Turns the search terms into one SQL condition with bound values. The two dates are handled apart
// because a bound needs >= or <=, whereas kFields lists them as Equals.
search::Condition filterOf(const search::Criteria& pairs) {
  search::Condition where;
  for (const search::Criterion& pair : pairs) {
    // The lower bound tests the meeting's first day and the upper bound its last, so a meeting has
    // to lie wholly within the range. With bounds 2024-03-01 and 2024-03-31, one that runs from 30
    // March to 1 April is left out, as 20240401 exceeds 20240331. The columns are taken by
    // position, so kFields[1] and kFields[2] must remain the start and end dates.
    if (pair.kind == "StartDate") {
      where.add(std::string(kFields[1].column) + " >= ?", {dayOf(pair.keyword)});
    } else if (pair.kind == "EndDate") {
      where.add(std::string(kFields[2].column) + " <= ?", {dayOf(pair.keyword)});
    } else {
      // Passes a list of one pair, so that each term yields its own piece of SQL with its own
      // values, and these are added in the same step.
      const search::Condition one = search::conditionOf({pair}, kFields);
      where.add(one.sql, one.params);
    }
  }
  // Without any terms the loop adds nothing, and the list is then limited just by what the user
  // may look up.
  return where;
}

// Stops inside the head element, because the picker script tag is written next and kSearchDoc
// closes the head.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<title></title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="../PQQUELLIN.js"></script>
<script language="javascript" src="popwin2.js"></script>
)HTML";

// searchDoc() drops a result without a type, which is what a dialog closed without searching
// returns. Otherwise it copies nine values into the hidden fields of form1 and submits that form.
// The names must match both the dialog's result and the fields written from kFields, since a
// missing one would stop the script. The searchform opened here stays open until after the paging
// bar.
constexpr std::string_view kSearchDoc = R"HTML(<script language="javascript">
function searchDoc()
{
  pickerOpen("OA_Condition.asp", {width: 300, height: 300}, function (r) {
    if (!r || !r.type) return;
    var f = document.form1;
    var names = ["title", "MeetingDis", "ZhuChiRen", "ShuJiYuan", "RegMan", "StartDate", "EndDate", "HeaderTitle", "HeaderContent"];
    for (var i = 0; i < names.length; i++) f.elements[names[i]].value = r[names[i]];
    f.submit();
  });
}
</script>
</head>
<body bgcolor="#ffffff" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
<form id="searchform" name="searchform" method="post" action="OA_MeetingALLList.asp?action=search">
<table class="ISSUETBL" width="100%" border="0" cellspacing="0" style="font-family: 宋体; font-size: 9pt; color: #000099">
<tr><td colspan="2" height="23" bgcolor="#336699"><font color="#ffffff">&nbsp;<img src="../images/arrow1.gif">&nbsp;会议列表</font></td></tr>
<tr><td><font color="#ff6000">所有可查询会议列表</font></td><td align="right"><input type="button" id="btnSearch" name="btnSearch" value=" 查 询 " class="buttons02" onclick="searchDoc()"></td></tr>
</table>
)HTML";

// Draws one page of results as a four-column table and fills it up with blank rows.
void writeList(runtime::PageContext& ctx, const search::Result& r) {
  auto& out = ctx.response;
  // Asks once for the whole page which meetings have files, so the loop needs no statement per
  // row.
  const std::set<long long> withFiles = meetingsWithFiles(ctx.db(), keysOf(r.rows));
  out.write("<table width=\"100%\" bgcolor=\"#ffffff\" border=\"1\" bordercolorlight=\"#C0C0C0\" bordercolordark=\"#ffffff\""
            " cellspacing=\"0\">\n<tr height=\"21\" bgcolor=\"#f2f8ff\"><td align=\"center\" nowrap><b><font"
            " color=\"#ff6000\">会议标题</font></b></td><td align=\"center\" nowrap><b><font color=\"#ff6000\">时间</font></b>"
            "</td><td align=\"center\" nowrap><b><font color=\"#ff6000\">主持人</font></b></td><td align=\"center\" nowrap>"
            "<b><font color=\"#ff6000\">附件</font></b></td></tr>\n");
  long long written = 0;
  for (const auto& row : r.rows) {
    const std::string key = row["OAID"].toText();
    // The ampersand is written as an entity because the address stands inside an HTML attribute;
    // the browser turns it back before the script runs. Title, time and chairman are database text
    // and are escaped.
    out.write("<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#f2f8ff'\""
              " onmouseout=\"this.bgColor='#ffffff'\"><td align=\"left\" nowrap>&nbsp;<a style=\"cursor:pointer; color:"
              " blue; text-decoration: none\" onclick=\"window.open('meetingAllInfoDis.asp?OAID=" + key +
              "&amp;HuiFu=No','','resizable=yes,top=0,left=0, width=500, height=545, scrollbars=yes, toolbar=no')\">" +
              html::text(row["Title"]) + "</a></td><td align=\"center\" width=\"200\" nowrap>" + html::text(listTime(row)) +
              "</td><td align=\"center\" nowrap>&nbsp;" + html::text(row["ZhuChiRen"]) +
              "</td><td align=\"center\" nowrap>&nbsp;" +
              (withFiles.count(row["OAID"].toInt64()) ? "<img src=\"../images/attach.GIF\">" : "") + "</td></tr>\n");
    ++written;
  }
  // The 4 matches the header cells above, so a new column needs a change here as well.
  runtime::writeBlankRows(ctx, written, r.paging.rowsPerPage, 4);
  out.write("</table>\n");
}

}  // namespace

// Checks the right, reads the terms, runs the query and only then begins to write. An unreadable
// date or a failing query therefore interrupts the request before this method has put out any
// markup.
void PQMeeoameetingall::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  // Stands before the query and the first write, so a user without this right gets nothing of the
  // list. The rest of the method relies on endPage() not returning.
  if (!runtime::haspower(ctx, "CHKHYS06")) runtime::endPage();
  const search::Criteria pairs = search::requestCriteria(ctx.request, kFields, search::NewTerm::None);
  const search::Condition filter = filterOf(pairs);
  const Value user = ctx.session["UserName"];
  search::ListQuery q;
  // Besides the key and the visible texts these are the parts of the start and end times, which
  // listTime() needs from each row.
  q.columns = "OAID, Title, ZhuChiRen, SYear, SMonth, SDay, SHour, SMinute, EYear, EMonth, EDay, EHour, EMinute";
  q.from = "OA_MeetingReg";
  q.key = "OAID";
  // What the user may look up, each part by its index: the minutes open to
  // all, the recorder, the participant rows. Their keys are merged and
  // ordered once, here.
  q.anyOf.resize(3);
  // One match among the three parts is enough to admit a meeting, and the dialog's filter then
  // narrows what was admitted. The signed-in user is bound as a value in the second and third
  // parts.
  q.anyOf[0].add("SearchScope = ?", {"0"});
  q.anyOf[1].add("ShuJiYuan = ?", {user});
  q.anyOf[2].add("OAID IN (SELECT MeetingID FROM OA_MeetingParticipant WHERE Account = ?)", {user});
  q.orderBy = "OAID";
  q.keysInMemory = true;
  const search::Result r = search::run(ctx.db(), q, filter, ctx.request["start"], search::rowsPerPage(ctx));
  auto& out = ctx.response;
  out.write(kHead);
  out.write(runtime::pickerScriptTag(1) + "\n");
  out.write(kSearchDoc);
  // The rows have been fetched already, so the guard encloses just the drawing of the table and
  // the lookup of attachments.
  runtime::guard(ctx, "showcontent", [&] { writeList(ctx, r); });
  search::BarOptions bar;
  bar.controls = search::BarControls::PagingOnly;
  bar.assets = "../";
  bar.indicator = search::Indicator::PartsOnLines;
  // Written before the closing form tag, so the bar's controls belong to searchform. It is given
  // the search terms as well, or moving to another page would lose them.
  search::writeBar(ctx, search::BarState::of(r.paging, pairs), bar);
  // searchform has to be closed first, as HTML forms cannot be nested. form1 posts to the same
  // list without a start value, so a new search does not carry over the old position.
  out.write("</form>\n<form name=\"form1\" method=\"post\" action=\"OA_MeetingALLList.asp\">\n");
  // Takes the names from kFields, so these inputs follow the table by themselves. They stay empty
  // until searchDoc() fills them.
  for (const search::Field& f : kFields)
    out.write("<input type=\"hidden\" name=\"" + std::string(f.kind) + "\" value=\"\">\n");
  out.write("</form>\n</body>\n</html>\n");
}

}  // namespace lumora::meetings::attendance
