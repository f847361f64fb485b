// The author's document list and its second address.
#include "documents/drafting/author_list.h"

#include <string>

#include "documents/document_list.h"
#include "runtime/text/html.h"
#include "runtime/output/search_bar.h"
#include "runtime/frame/startup.h"

namespace lumora::documents::drafting {
namespace {

namespace search = runtime::search;

// Writes a page of the signed-in author's documents in three variants that share one query and one
// table. writeAuthorList opens the page and its search form, builds the query, and hands the rows
// to writeTable, which calls writeRow for each record; writeRow leaves the flow column to
// stateCell. The form opened in kHead stays open around table and search bar and is closed at the
// very end. Heading, records and filler rows all have seven columns, so a new column must be added
// to each of them.
constexpr auto& kFields = kDocumentSearchFields;
constexpr auto& kKinds = kDocumentSearchKinds;
// The archive desk finds a number only whole.
constexpr search::Field kArchiveFields[] = {{"ODNumber", "m.ODNumber", search::Match::Equals},
                                            {"ODSubject", "m.ODSubject", search::Match::Contains}};
// The keys here repeat the names in kArchiveFields: this list is what the bar offers, the other is
// what the query can match, so both change together.
constexpr search::KindOption kArchiveKinds[] = {{"ODNumber", "公文编号"}, {"ODSubject", "主题"}};

// Ends inside the open quote of the form's action; the caller must write the address, the closing
// quote and the bracket next.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title></title>
<link rel="stylesheet" href="style.css" type="text/css" title="style">
<script language="javascript" src="type.js"></script>
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="PQQUELLIN.js"></script>
<script language="javascript">
function openWin(url)
{
  window.open(url, "", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,menubar=no,width=370,height=330");
}
</script>
</head>
<body link="#003399" alink="#003399" vlink="#003399" bgcolor="#ffffff" text="#000000" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
<form id="searchform" name="searchform" method="post" action=")HTML";

constexpr std::string_view kRowOpen =
    "<tr height=\"23\" width=\"100%\" bgcolor=\"#ffffff\" onmouseover=\"this.style.backgroundColor='#f2f8ff'\""
    " onmouseout=\"this.style.backgroundColor='#ffffff'\">";

// The order of the tests matters. A document at stage 0 joins to no stage name, so without the
// first test it would fall through to the archive state instead of offering the button that
// defines its flow.
std::string stateCell(const db::Row& row, const std::string& flowLink) {
  if (row["CurrentStag"].toInt64() == 0)
    return "<input type=\"button\" class=\"buttons02\" id=\"Button1\" name=\"Button1\" value=\"定义流程\" onclick=\"" +
           html::attr("window.location.href='" + js::str(flowLink) + "'") + "\">";
  // A finished document, or one whose work point or stage has gone, shows
  // its archive state.
  if (!row["StagName"].isNull())
    return "<a href=\"" + html::attr(flowLink) + "\">" + html::text(row["StagName"]) + "</a>";
  // Only the text "1" counts as filed; any other value shows as still waiting.
  return std::string("<font color=\"green\">") + (row["IsDocument"].toText() == "1" ? "公文已归档" : "公文待归档") +
         "</font>";
}

void writeRow(runtime::PageContext& ctx, const db::Row& row, AuthorListBody body) {
  const bool drafted = row["CurrentStag"].toInt64() == 0;
  const bool apply = body != AuthorListBody::Manage;
  const std::string_view view = body == AuthorListBody::Archive ? "OD_Display.asp" : "OD_DisplayOnly.asp";
  const std::string number = row["ODNumber"].toText();
  const std::string flowLink = "OD_ManageSequenceDis.asp?ODNumber=" + url::param(number);
  // While CurrentStag is 0 the row links to the edit form by ODID, the key the save looks up;
  // afterwards it links to a view by document number.
  const std::string operations =
      drafted ? "<a href=\"OD_Manage.asp?AddOrEdit=edit&amp;ODID=" + html::attr(row["ODID"]) +
                    "\"><img src=\"images/L_EDIT.GIF\" border=\"0\"" + (apply ? " height=\"15\"" : "") +
                    " alt=\"修改当前行记录\"></a>"
              : "<a href=\"" + std::string(view) + "?ODNumber=" + html::attr(url::param(number)) +
                    "\"><img src=\"images/info.gif\" border=\"0\" alt=\"查看\"></a>";
  // The subject travels in the link because the confirm page shows it from the request. url::param
  // has to run before html::attr, so that an "&" in a subject stays part of the value.
  const std::string deleteLink = "<a href=\"OD_ManageDelAlert.asp?ODNumber=" + html::attr(url::param(number)) +
                                 "&amp;ODSubject=" + html::attr(url::param(row["ODSubject"])) +
                                 "\"><img src=\"images/L_delete.GIF\" border=\"0\" alt=\"删除\"></a>";
  std::string out(kRowOpen);
  out += "<td align=\"center\" nowrap>" + runtime::priorityIcon(row["ImpDegree"].toText()) + "</td>";
  out += "<td align=\"left\" nowrap>" + html::text(number) + "</td>";
  out += "<td align=\"left\" nowrap>" + html::text(row["ODSubject"]) + "</td>";
  out += "<td align=\"center\" nowrap>" + html::text(row["ODDate"]) + "</td>";
  out += apply ? "<td align=\"center\" nowrap>&nbsp;&nbsp; " : "<td nowrap>&nbsp; ";
  out += stateCell(row, flowLink) + "</td>";
  out += "<td align=\"center\" nowrap>" + operations + "</td>";
  if (apply)
    out += "<td align=\"center\" nowrap>" + deleteLink + "</td>";
  else
    out += "<td align=\"center\" nowrap>&nbsp;" + (drafted ? deleteLink : std::string("正在办理")) + "</td>";
  ctx.response.write(out + "</tr>\n");
}

void writeTable(runtime::PageContext& ctx, const search::Result& result, AuthorListBody body) {
  const bool apply = body != AuthorListBody::Manage;
  auto& out = ctx.response;
  out.write("<div align=\"center\"><table bgcolor=\"#ffffff\" border=\"1\" bordercolordark=\"#ffffff\""
            " bordercolorlight=\"#C0C0C0\" cellspacing=\"0\" width=\"100%\">\n");
  out.write("<tr bgcolor=\"#336699\" height=\"23\"><td colspan=\"7\"><font color=\"#ffffff\">&nbsp;"
            "<img src=\"images/arrow1.gif\">&nbsp;" +
            std::string(body == AuthorListBody::Archive ? "公文归档" : "我的公文列表") + "</font></td></tr>\n");
  // The first argument is a run of whole attributes with its leading space, and the label goes out
  // unescaped so that it can hold "&nbsp;"; pass fixed text only.
  const auto head = [](const char* align, const char* label) {
    return std::string("<td") + align + " nowrap><b><font color=\"#ff6000\">" + label + "</font></b></td>";
  };
  out.write(std::string("<tr bgcolor=\"#e1e1e1\" height=\"") + (body == AuthorListBody::Apply ? "21" : "23") + "\">" +
            head(" align=\"center\" width=\"50\"", "优先级") + head(" align=\"left\"", "&nbsp;&nbsp;公文编号") +
            head(" align=\"center\"", "主题") + head(" align=\"center\"", "时间") +
            (apply ? head(" align=\"center\"", "办理状态") : head("", "&nbsp;办理状态")) +
            head(" align=\"center\"", "操作") + head(" align=\"center\"", "删除") + "</tr>\n");
  long long written = 0;
  for (const auto& row : result.rows) {
    writeRow(ctx, row, body);
    ++written;
  }
  // Fills a short page up to its full height: with 10 rows per page and 3 records, 7 blank rows
  // follow. A full page gets none.
  for (; written < result.paging.rowsPerPage; ++written) {
    std::string blank(kRowOpen);
    for (int i = 0; i < 7; ++i) blank += "<td align=\"center\">&nbsp;&nbsp;</td>";
    out.write(blank + "</tr>\n");
  }
  out.write("</table></div>\n");
}

}  // namespace

void writeAuthorList(runtime::PageContext& ctx, AuthorListBody body, std::string_view routine) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  ctx.response.setExpires(-1);
  const bool archive = body == AuthorListBody::Archive;
  // The flow page's way back is always the list's first address.
  if (!archive) ctx.session.set("PQCUrrentURL", "OD_ManageList.asp");
  // Completes the action that kHead left open. The Apply variant posts to OD_ManageList.asp as
  // well, so a search made at the second address is answered by the Manage list.
  ctx.response.write(std::string(kHead) + (archive ? "OD_Document.asp" : "OD_ManageList.asp") + "?action=search\">\n");
  const search::BarOptions bar{.kinds = archive ? std::span<const search::KindOption>(kArchiveKinds)
                                                : std::span<const search::KindOption>(kKinds)};
  const std::span<const search::Field> fields =
      archive ? std::span<const search::Field>(kArchiveFields) : std::span<const search::Field>(kFields);
  const Value action = ctx.request["action"];
  // A blank action or "search" lists documents; any other action gets the bar alone and runs no
  // query.
  if (!action.isBlank() && action.toText() != "search") {
    search::writeBar(ctx, search::BarState::none(), bar);
  } else {
    const search::Criteria terms = search::requestCriteria(ctx.request, fields);
    const search::Condition cond = search::conditionOf(terms, fields);
    search::ListQuery q;
    q.columns = "m.ODID, m.ODNumber, m.ODSubject, m.ODDate, m.ImpDegree, m.CurrentStag, m.IsDocument, w.StagName";
    q.from = "OD_Manage m";
    // Left joins keep documents whose CurrentStag matches no OD_Sequence row, such as 0 or -1;
    // they arrive with a null StagName, which stateCell relies on. Inner joins would drop them
    // from the list.
    q.joins = "LEFT JOIN OD_Sequence s ON s.ODID = m.CurrentStag LEFT JOIN OD_WorkStag w ON w.ODID = s.WorkStag";
    q.key = "m.ODID";
    q.where = "m.Author = ?";
    // Parameters are matched by position, so they must be added in the order of the question marks
    // in q.where: the author first, then the two archive values.
    q.params = {ctx.session.get("UserName")};
    if (archive) {
      // COALESCE lets a null IsDocument count as unfiled; a bare comparison of null with "1" is
      // not true in SQL and would hide the row.
      q.where += " AND m.CurrentStag = ? AND COALESCE(m.IsDocument, '') <> ?";
      q.params.insert(q.params.end(), {Value(-1), Value("1")});
    }
    q.orderBy = "m.ODID DESC";
    const search::Result result =
        search::run(ctx.db(), q, cond, ctx.request["start"], search::rowsPerPage(ctx));
    // The query has already run by now, so the guard and its label, such as
    // "PQodmanagelist.showcontent", cover only the writing of the table.
    runtime::guard(ctx, std::string(routine) + ".showcontent", [&] { writeTable(ctx, result, body); });
    search::writeBar(ctx, search::BarState::of(result.paging, terms), bar);
  }
  ctx.response.write("</form>\n</body></html>\n");
}

}  // namespace lumora::documents::drafting
