// All requests for holders of the right to see them, ordered by type, one
// page at a time: the quick search in the bar (number or subject) and the
// dialog's search (type, state, customer, number, subject, content and a
// range of entry days). The terms travel in the bar as data and become
// bound conditions again on every request; a page turn keeps them.
#include "helpdesk/query/pages.h"

#include <string>

#include "helpdesk/request_lists.h"
#include "helpdesk/search_terms.h"
#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_footer.h"
#include "runtime/output/record_sheet.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"
#include "runtime/output/list_scripts.h"

namespace lumora::helpdesk::query {
namespace {

namespace search = runtime::search;

// Shows the request list and runs its searches. I_init tests the right, writes the head and
// scripts, and then either draws an empty search bar or turns the sent terms into a bound
// condition, runs one paged query and writes the rows and the bar. Each row carries the joined
// stage and customer names, from which rowHtml and stateCell build the cells. The same terms go
// into the condition and back into the bar, which is how a page turn keeps the search.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title></title>
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="../PQQUELLIN.js"></script>
<script language="javascript" src="../picker.js"></script>
)HTML";

// clickdelete reads the ticked numbers from the hidden field dellist after isselected has run, and
// opens the confirm page with them. searchDoc copies the dialog's values by name into form1 and
// submits it; a dialog closed without a search hands back an empty type, so nothing is sent. The
// text ends with searchform still open, because the rows and the bar belong inside it.
constexpr std::string_view kHeadScripts = R"HTML(<script language="javascript">
function clickdelete()
{
  isselected();
  var list = document.searchform.dellist.value;
  if (list == "") {
    alert("没有选择删除项");
    return;
  }
  window.location.href = "DelMulQA.asp?dellist=" + encodeURIComponent(list);
}
function searchDoc()
{
  pickerOpen("QA_DoSearchcondition.asp", {width: 310, height: 290, title: "查询条件"}, function (c) {
    if (!c || !c.type) return;
    var f = document.form1;
    var names = ["ReqTypeID", "ReqStatus", "UserName", "TureName", "DocName", "DocContent", "StartDate", "EndDate", "QANumber"];
    for (var i = 0; i < names.length; i++) f.elements[names[i]].value = c[names[i]];
    f.submit();
  });
}
</script>
</head>
<body bgcolor="#ffffff" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
<form id="searchform" name="searchform" method="post" action="QA_Document.asp?action=search">
<input type="hidden" name="dellist" value="">
)HTML";

// Both kinds name an entry of kFields: QANumber, which the dialog sends too, and ODSubject, which
// the dialog does not send, as its own subject field is DocName.
constexpr search::KindOption kKinds[] = {{"QANumber", "请求编号"}, {"ODSubject", "主题"}};
constexpr search::BarOptions kBar{
    .kinds = kKinds,
    .pagingLead = "<input type=\"button\" id=\"Clear\" name=\"Clear\" value=\"删除选中项\" class=\"buttons02\""
                  " onclick=\"clickdelete()\">\n",
    .assets = "../"};

// The dialog's fields, in the order a request's terms are taken (the
// state as sent, the others without outer blanks), and the bar's two
// kinds. The conditions are the page's own (conditionOf below).
constexpr search::Field kFields[] = {
    {"ReqTypeID", "m.ReqTypeID", search::Match::Equals, search::Dialog::Trimmed, false},
    {"ReqStatus", "m.CurrentStag", search::Match::Equals, search::Dialog::AsSent, false},
    {"UserName", "m.UserName", search::Match::Contains, search::Dialog::Trimmed, false},
    {"TureName", "c.TureName", search::Match::Contains, search::Dialog::Trimmed, false},
    {"QANumber", "m.QANumber", search::Match::Contains, search::Dialog::Trimmed, true},
    {"DocName", "m.ODSubject", search::Match::Contains, search::Dialog::Trimmed, false},
    {"DocContent", "m.ODContent", search::Match::Contains, search::Dialog::Trimmed, false},
    {"StartDate", "m.ODDate", search::Match::Equals, search::Dialog::Trimmed, false},
    {"EndDate", "m.ODDate", search::Match::Equals, search::Dialog::Trimmed, false},
    {"ODSubject", "m.ODSubject"},
};

// The terms of this request: the carried ones for a search in the result,
// then the dialog's fields that were sent, then the bar's kind.
search::Criteria termsOf(const Request& in) {
  // A search in the result can send a term that is already carried, so repeats are dropped before
  // the terms become conditions and travel on in the bar.
  return withoutRepeats(search::requestCriteria(in, kFields, search::NewTerm::OfferedKind));
}

// The bound SQL of the terms; only the kinds named here reach it.
search::Condition conditionOf(const search::Criteria& terms) {
  search::Condition cond;
  for (const search::Criterion& t : terms) {
    if (t.kind == "ReqTypeID") {
      // The keyword arrives as text; it is turned into an integer so that the type is bound as a
      // number.
      cond.add("m.ReqTypeID = ?", {Value(Value(t.keyword).toInt64())});
    } else if (t.kind == "ReqStatus") {
      // CurrentStag is -1 for a finished request. State "0" thus finds rows with 0 (no flow yet)
      // or 12 (at a work point), state "1" finds just those with -1, and another value adds no
      // condition.
      if (t.keyword == "0") cond.add("m.CurrentStag <> -1");
      if (t.keyword == "1") cond.add("m.CurrentStag = -1");
    } else if (t.kind == "TureName") {
      // The request holds its customer by account; the name is the customer's.
      cond.add("EXISTS (SELECT 1 FROM ZQ_Customer c WHERE c.UserName = m.UserName AND c.TureName LIKE ? ESCAPE '\\')",
               {Value("%" + search::escapeLike(t.keyword) + "%")});
    } else {
      // The remaining kinds, such as UserName, DocName and the two dates, are left to the shared
      // helper, which is given the alias m; the query's main table must keep that alias.
      addSharedTerm(cond, t, "m");
    }
  }
  return cond;
}

// Picks one of three cells. CurrentStag 0 means no flow is defined and gives the button that
// defines one; otherwise a joined stage name gives a link to the flow; a null name, as the left
// joins leave it when no stage matches, gives the green text on whether the solution is in the
// knowledge base.
std::string stateCell(const db::Row& row) {
  const std::string flow = "QA_ManageSequenceDis.asp?QANumber=" + url::param(row["QANumber"]);
  if (row["CurrentStag"].toInt64() == 0)
    return "<input type=\"button\" id=\"Button1\" name=\"Button1\" value=\"定义流程\" class=\"buttons02\" onclick=\"" +
           html::attr("window.location.href='" + js::str(flow) + "'") + "\">";
  if (!row["StagName"].isNull()) return "<a href=\"" + html::attr(flow) + "\">" + html::text(row["StagName"]) + "</a>";
  return std::string("<font color=\"green\">") +
         (row["IsDocument"].toText() == "1" ? "解决方案已入库" : "解决方案待入库") + "</font>";
}

// Builds one row: the tick box if the user may delete, then seven cells in the order of the labels
// in showcontent. The tick box is named after the request number, 1024 giving check1024, because
// the bulk delete selects by number and not by QAID.
std::string rowHtml(const db::Row& row, bool deleter) {
  const std::string number = row["QANumber"].toText();
  std::string out(runtime::kListRowOpen);
  if (deleter)
    out += "<td align=\"center\" bgcolor=\"#e1e1e1\" width=\"30\" nowrap><input type=\"checkbox\" id=\"" +
           html::attr("check" + number) + "\" name=\"" + html::attr("check" + number) +
           "\" value=\"on\" onclick=\"changechecked(this)\"></td>";
  out += "<td align=\"center\" nowrap>" + runtime::priorityIcon(row["ImpDegree"].toText(), "../") + "</td>";
  out += "<td align=\"left\" nowrap>&nbsp;" + html::text(number) + "</td>";
  out += "<td align=\"left\" nowrap>&nbsp;" + customerLink(row["TureName"], row["UserName"]) + "</td>";
  out += "<td align=\"left\" nowrap>&nbsp;" + html::text(row["ODSubject"]) + "</td>";
  out += "<td align=\"center\" nowrap>&nbsp;" + html::text(row["ODDate"]) + "</td>";
  out += "<td align=\"center\" nowrap>&nbsp;&nbsp; " + stateCell(row) + "</td>";
  // While no flow is defined (CurrentStag 0) the row offers the edit page, addressed by QAID;
  // after that it offers the display frame, addressed by QANumber.
  out += "<td align=\"center\" nowrap>&nbsp;" +
         (row["CurrentStag"].toInt64() == 0
              ? "<a href=\"QA_Manage.asp?AddOrEdit=edit&amp;QAID=" + html::attr(row["QAID"]) +
                    "\"><img src=\"../images/L_EDIT.GIF\" border=\"0\" alt=\"修改当前行记录\"></a>"
              : "<a href=\"" + html::attr("QA_Display.asp?QANumber=" + url::param(number)) +
                    "\"><img src=\"../images/info.gif\" border=\"0\" alt=\"查看\"></a>") +
         "</td>";
  return out + "</tr>\n";
}

// Writes the title, the labels, the rows and the filler rows. The tick column is switched by
// deleter in the labels, in rowHtml and in the filler, so these three places must change together
// or the columns shift.
void showcontent(runtime::PageContext& ctx, const search::Result& result, bool deleter) {
  auto& out = ctx.response;
  out.write("<div align=\"center\"><table class=\"ISSUETBL\" width=\"100%\" style=\"font-family: 宋体; font-size: 9pt;"
            " color: #000099\">\n<tr><td bgcolor=\"#336699\" height=\"23\"><img src=\"../images/arrow1.gif\">"
            "<font color=\"#ffffff\">客户请求</font></td></tr>\n<tr><td><table width=\"100%\"><tr><td>"
            "<font color=\"#ff6000\">客户请求查询</font></td><td width=\"120\"><input type=\"button\" id=\"btnSearch\""
            " name=\"btnSearch\" value=\"查询\" class=\"buttons02\" onclick=\"searchDoc()\"></td></tr></table></td></tr>\n"
            "</table>\n");
  out.write("<table width=\"100%\" bgcolor=\"#ffffff\" border=\"1\" bordercolorlight=\"#C0C0C0\" bordercolordark=\"#ffffff\""
            " cellspacing=\"0\">\n<tr bgcolor=\"#e1e1e1\" height=\"23\">");
  if (deleter)
    out.write("<td align=\"center\" bgcolor=\"#e1e1e1\" width=\"30\"><input type=\"checkbox\" name=\"clickall\""
              " id=\"clickall\" onclick=\"selectall(this.checked)\"></td>");
  // The labels are plain character pointers; wrapping them in string_view makes == compare their
  // text and not their addresses.
  for (const char* label : {"优先级", "请求编号", "客户", "主题", "时间", "办理状态", "操作"})
    out.write(std::string("<td align=\"") + (std::string_view(label) == "请求编号" ? "left" : "center") + "\" nowrap" +
              (std::string_view(label) == "优先级" ? " width=\"50\"" : "") + "><b><font color=\"#ff6000\">" + label +
              "</font></b></td>");
  out.write("</tr>\n");
  long long written = 0;
  for (const auto& row : result.rows) {
    out.write(rowHtml(row, deleter));
    ++written;
  }
  // Fills a short page up to its full height: with 15 rows a page and 4 found, 11 blank rows
  // follow, and a full page gets none. The inner count of 7 must equal the number of labels.
  for (long long i = written; i < result.paging.rowsPerPage; ++i) {
    std::string blank(runtime::kListRowOpen);
    if (deleter) blank += "<td bgcolor=\"#e1e1e1\" width=\"30\">&nbsp;</td>";
    for (int c = 0; c < 7; ++c) blank += "<td align=\"center\">&nbsp;&nbsp;</td>";
    out.write(blank + "</tr>\n");
  }
  out.write("</table></div>\n");
}

}  // namespace

void PQHelqadocument::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  // The right is tested before a header, a session key or markup is written.
  if (!runtime::haspower(ctx, "CHKQAA05")) runtime::endPage();
  ctx.response.setExpires(-1);
  ctx.session.set("PQCUrrentURL", "QA_Document.asp");
  ctx.response.write(kHead);
  ctx.response.write(runtime::kRowTickScript);
  ctx.response.write(kHeadScripts);
  // A plain first visit gets the bar alone, without terms, and the list query is not run.
  if (!search::wantsResult(ctx.request)) {
    search::writeBar(ctx, search::BarState::none(), kBar);
  } else {
    const search::Criteria terms = termsOf(ctx.request);
    search::ListQuery q;
    q.columns = "m.QAID, m.QANumber, m.UserName, m.ODSubject, m.ODDate, m.ImpDegree, m.CurrentStag, m.IsDocument,"
                " w.StagName, c.TureName";
    q.from = "QA_Manage m";
    // What each row shows comes with the page's rows, not a query a row.
    q.joins = "LEFT JOIN QA_Sequence s ON s.QAID = m.CurrentStag AND s.QANumber = m.QANumber"
              " LEFT JOIN QA_WorkStag w ON w.QAID = s.WorkStag LEFT JOIN ZQ_Customer c ON c.UserName = m.UserName";
    q.key = "m.QAID";
    // QAID breaks ties between requests of one type, so their order stays fixed from page to page.
    q.orderBy = "m.ReqTypeID, m.QAID";
    const search::Result result =
        search::run(ctx.db(), q, conditionOf(terms), ctx.request["start"], search::rowsPerPage(ctx));
    // Deleting has its own right, apart from the one that opens the list; it decides on the tick
    // column here, and PQHelmulqadel tests it again before it deletes.
    const bool deleter = runtime::haspower(ctx, "CHKQAA12");
    runtime::guard(ctx, "PQHelqadocument.showcontent", [&] { showcontent(ctx, result, deleter); });
    search::writeBar(ctx, search::BarState::of(result.paging, terms), kBar);
  }
  // Closes the form that kHeadScripts opened. It has to be closed before the next form is written,
  // since HTML forms cannot nest.
  ctx.response.write("</form>\n");
  // These names must match the list in searchDoc: a name without a field here would stop that
  // script before it submits. kFields takes the sent values by the same names.
  ctx.response.write(dialogValuesForm("QA_Document.asp", {"ReqTypeID", "ReqStatus", "UserName", "TureName", "QANumber",
                                                         "DocName", "DocContent", "StartDate", "EndDate"}));
}

}  // namespace lumora::helpdesk::query
