// The knowledge base's entries in type order, one page at a time, open to
// anyone: the quick search in the bar (number or subject) and the dialog's
// search (type, writer, number, subject, solution and a range of update
// days). The terms travel in the bar as data and become bound conditions
// again on every request. Holders of the knowledge-base right tick entries
// for the delete and open them in the form.
#include "helpdesk/knowledge/pages.h"

#include <string>

#include "helpdesk/knowledge/knowledge.h"
#include "helpdesk/request_lists.h"
#include "helpdesk/search_terms.h"
#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_footer.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"
#include "runtime/output/list_scripts.h"

namespace lumora::helpdesk::knowledge {
namespace {

namespace search = runtime::search;

constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title></title>
<link rel="stylesheet" href="../style.css" type="text/css" title="style">
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="../PQQUELLIN.js"></script>
<script language="javascript" src="../picker.js"></script>
<script language="javascript">
function openWin(url)
{
  window.open(url, "", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,menubar=no,width=370,height=330");
}
function clickdelete()
{
  isselected();
  var list = document.searchform.dellist.value;
  if (list == "") {
    alert("没有选择删除项");
    return;
  }
  window.location.href = "DelMulKB.asp?dellist=" + encodeURIComponent(list);
}
</script>
)HTML";

constexpr std::string_view kSearchScript = R"HTML(<script language="javascript">
function searchDoc()
{
  pickerOpen("QA_KBCondition.asp", {width: 280, height: 240, title: "查询条件"}, function (c) {
    if (!c || !c.type) return;
    var f = document.form1;
    var names = ["ReqTypeID", "UserName", "QANumber", "DocName", "DocContent", "StartDate", "EndDate"];
    for (var i = 0; i < names.length; i++) f.elements[names[i]].value = c[names[i]] == null ? "" : c[names[i]];
    f.submit();
  });
}
</script>
</head>
<body bgcolor="#ffffff" text="#000000" link="#003399" vlink="#003399" alink="#003399" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
<form id="searchform" name="searchform" method="post" action="QA_Knowledge.asp?action=search">
<input type="hidden" name="dellist" value="">
)HTML";

constexpr search::KindOption kKinds[] = {{"QANumber", "KB编号"}, {"ODSubject", "KB主题"}};
constexpr std::string_view kDeleteButton =
    "<input type=\"button\" id=\"Clear\" name=\"Clear\" value=\"删除选中项\" class=\"buttons02\""
    " onclick=\"clickdelete()\">\n";

// The dialog's fields in the order a request's terms are taken (the dates
// as sent, the texts without outer blanks), and the bar's two kinds. The
// conditions are the page's own (conditionOf below).
constexpr search::Field kFields[] = {
    {"ReqTypeID", "k.ReqTypeID", search::Match::Equals, search::Dialog::Trimmed, false},
    {"UserName", "k.UserName", search::Match::Contains, search::Dialog::Trimmed, false},
    {"QANumber", "k.QANumber", search::Match::Contains, search::Dialog::Trimmed, true},
    {"DocName", "k.ODSubject", search::Match::Contains, search::Dialog::Trimmed, false},
    {"DocContent", "k.ODContent", search::Match::Contains, search::Dialog::Trimmed, false},
    {"StartDate", "k.ODDate", search::Match::Equals, search::Dialog::AsSent, false},
    {"EndDate", "k.ODDate", search::Match::Equals, search::Dialog::AsSent, false},
    {"ODSubject", "k.ODSubject"},
};

search::Criteria termsOf(const Request& in) {
  return withoutRepeats(search::requestCriteria(in, kFields, search::NewTerm::OfferedKind));
}

// A type that is no whole number fails with the standard error report
// before any statement runs.
long long wholeType(const std::string& text) {
  const std::optional<long long> type = whole::read(text, whole::kKey);
  if (!type) throw VbError(vberr::kTypeMismatch, "类型不匹配");
  return *type;
}

search::Condition conditionOf(const search::Criteria& terms) {
  search::Condition cond;
  for (const search::Criterion& t : terms) {
    if (t.kind == "ReqTypeID") {
      cond.add("k.ReqTypeID = ?", {Value(wholeType(t.keyword))});
    } else {
      addSharedTerm(cond, t, "k");
    }
  }
  return cond;
}

std::string rowHtml(const db::Row& row, bool maintainer) {
  const std::string key = row["QAID"].toText();
  std::string out(runtime::kListRowOpen);
  if (maintainer)
    out += "<td align=\"center\" bgcolor=\"#e1e1e1\" nowrap><input type=\"checkbox\" value=\"on\" id=\"check" + key +
           "\" name=\"check" + key + "\" onclick=\"changechecked(this)\"></td>";
  const std::string view =
      "QA_KnowledgeInforDis.asp?QANumber=" + url::param(row["QANumber"]) + "&QAID=" + url::param(row["QAID"]);
  out += "<td align=\"left\" nowrap><a href=\"#\" onclick=\"" + html::attr("openWin('" + js::str(view) + "')") +
         "\">&nbsp;" + html::text(row["QANumber"]) + "</a></td>";
  out += "<td align=\"left\" nowrap>&nbsp;" + html::text(row["ODSubject"]) + "</td>";
  out += "<td align=\"center\" nowrap>&nbsp;" + html::text(row["ReqTypeName"]) + "</td>";
  out += "<td align=\"left\" nowrap>&nbsp;" + html::text(row["ODDate"]) + "</td>";
  if (maintainer)
    out += "<td align=\"center\" nowrap><a href=\"QA_DocumentInfor.asp?AddOrEdit=edit&amp;QAID=" + key +
           "\"><img src=\"../images/L_EDIT.GIF\" border=\"0\" alt=\"修改当前行记录\" title=\"修改当前行记录\"></a></td>";
  return out + "</tr>\n";
}

void showcontent(runtime::PageContext& ctx, const search::Result& result, bool maintainer) {
  auto& out = ctx.response;
  out.write("<div align=\"center\"><table class=\"ISSUETBL\" width=\"100%\" border=\"1\" cellspacing=\"0\""
            " cellpadding=\"3\" bordercolor=\"#f2f8ff\" style=\"font-family: 宋体; font-size: 9pt; color: #000099\">\n"
            "<tr><td bgcolor=\"#336699\" height=\"23\"><img src=\"../images/arrow1.gif\">"
            "<font color=\"#ffffff\">知识库列表</font></td></tr>\n<tr><td><table width=\"100%\"><tr><td>"
            "<font color=\"#ff6000\">知识库查询</font></td><td align=\"center\" width=\"120\"><input type=\"button\""
            " id=\"btnSearch\" name=\"btnSearch\" value=\"查询\" class=\"buttons02\" onclick=\"searchDoc()\"></td></tr>"
            "</table></td></tr>\n</table>\n");
  out.write("<table width=\"100%\" bgcolor=\"#ffffff\" border=\"1\" bordercolorlight=\"#C0C0C0\""
            " bordercolordark=\"#ffffff\" cellspacing=\"0\">\n<tr bgcolor=\"#e1e1e1\" height=\"23\">");
  if (maintainer)
    out.write("<td align=\"center\" bgcolor=\"#e1e1e1\" width=\"30\" nowrap>&nbsp;<input type=\"checkbox\""
              " name=\"clickall\" id=\"clickall\" onclick=\"selectall(this.checked)\"></td>");
  out.write("<td align=\"left\" nowrap><b><font color=\"#ff6000\">KB编号</font></b></td>"
            "<td align=\"center\" nowrap><b><font color=\"#ff6000\">KB主题</font></b></td>"
            "<td align=\"center\" nowrap><b><font color=\"#ff6000\">KB类型</font></b></td>"
            "<td align=\"center\" nowrap><b><font color=\"#ff6000\">时间</font></b></td>");
  if (maintainer) out.write("<td align=\"center\" nowrap><b><font color=\"#ff6000\">修改</font></b></td>");
  out.write("</tr>\n");
  long long written = 0;
  for (const auto& row : result.rows) {
    out.write(rowHtml(row, maintainer));
    ++written;
  }
  for (long long i = written; i < result.paging.rowsPerPage; ++i) {
    std::string blank(runtime::kListRowOpen);
    if (maintainer) blank += "<td bgcolor=\"#e1e1e1\">&nbsp;</td>";
    for (int c = 0; c < (maintainer ? 5 : 4); ++c) blank += "<td>&nbsp;&nbsp;</td>";
    out.write(blank + "</tr>\n");
  }
  out.write("</table></div>\n");
}

}  // namespace

void PQHelqaknowledge::I_init(runtime::PageContext& ctx) {
  ctx.server.setScriptTimeout(99999);
  runtime::openPageConnection(ctx);
  runtime::PQmyconfigI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.setExpires(-1);
  ctx.response.write(kHead);
  ctx.response.write(runtime::kRowTickScript);
  ctx.response.write(kSearchScript);
  const bool maintainer = runtime::haspower(ctx, kKnowledgeRight);
  const search::BarOptions bar{.kinds = kKinds, .pagingLead = maintainer ? kDeleteButton : "", .assets = "../"};
  if (!search::wantsResult(ctx.request)) {
    search::writeBar(ctx, search::BarState::none(), bar);
  } else {
    const search::Criteria terms = termsOf(ctx.request);
    search::ListQuery q;
    q.columns = "k.QAID, k.QANumber, k.ODSubject, k.ODDate, t.ReqTypeName";
    q.from = "QA_Knowledge k";
    // The type names come with the page's rows, not a query a row.
    q.joins = "LEFT JOIN ZQ_ReqType t ON t.ReqTypeID = k.ReqTypeID";
    q.key = "k.QAID";
    q.where = "k.QAID <> 0";
    q.orderBy = "k.ReqTypeID, k.QAID";
    const search::Result result =
        search::run(ctx.db(), q, conditionOf(terms), ctx.request["start"], search::rowsPerPage(ctx));
    runtime::guard(ctx, "PQHelqaknowledge.showcontent", [&] { showcontent(ctx, result, maintainer); });
    search::writeBar(ctx, search::BarState::of(result.paging, terms), bar);
  }
  ctx.response.write("</form>\n");
  ctx.response.write(dialogValuesForm(
      "QA_Knowledge.asp", {"ReqTypeID", "UserName", "QANumber", "DocName", "DocContent", "StartDate", "EndDate"}));
}

}  // namespace lumora::helpdesk::knowledge
