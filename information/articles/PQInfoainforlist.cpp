// The maintenance list of the information articles: one page of articles by
// subclass, with tick boxes and edit links on the rows the user may change,
// the condition dialog's search and the multi-delete. The search travels
// as six values, from the dialog in form1 and from page to page in the
// paging form, and the query is built from them on every request.
#include <string>

#include "information/articles/article_rights.h"
#include "information/articles/pages.h"
#include "information/values.h"
#include "platform/value/vb.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_scripts.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"

namespace lumora::information::articles {
namespace {

namespace search = runtime::search;

constexpr std::string_view kHead = R"HTML(<html>
<head>
<title></title>
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript" src="../type.js"></script>
<script language="javascript" src="../PQQUELLIN.js"></script>
<script language="javascript" src="popwin2.js"></script>
<script language="javascript" src="../picker.js"></script>
<script language="javascript">
function clickdelete() {
  isselected();
  var f = document.searchform;
  if (f.dellist.value == "") {
    alert("没有选择删除项");
    return;
  }
  if (confirm("确实要删除选中记录吗？")) window.location.href = "MulInforDel.asp?dellist=" + f.dellist.value;
}
)HTML";

constexpr std::string_view kHeadAfter = R"HTML(function searchDoc() {
  pickerOpen("OA_Condition.asp", {width: 260, height: 240, args: ""}, function (o) {
    if (!o || o.type == "" || o.type == undefined) return;
    var f = document.form1;
    f.SubClassID.value = o.SubClassID;
    f.ClassID.value = o.ClassID;
    f.Title.value = o.Title;
    f.Content.value = o.Content;
    f.StartDate.value = o.StartDate;
    f.EndDate.value = o.EndDate;
    f.submit();
  });
}
</script>
</head>
<body bgcolor="#ffffff" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0" link="#003399" vlink="#003399" alink="#003399">
<form name="searchform" id="searchform" method="post" action="OA_InforList.asp?action=search">
<input type="hidden" name="dellist" value="">
)HTML";

constexpr std::string_view kConditionNames[] = {"ClassID", "SubClassID", "Title", "Content", "StartDate", "EndDate"};

constexpr std::string_view kRow =
    "<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.style.backgroundColor='#f2f8ff'\" "
    "onmouseout=\"this.style.backgroundColor='#ffffff'\">";

// The search of this request, rebuilt from its six values. Keys must be
// whole numbers and dates dates; the bounds take whole days, both included.
search::Condition conditionOf(const Request& rq) {
  search::Condition c;
  if (!rq["ClassID"].isBlank()) c.add("a.ClassID = ?", {requireWhole(rq["ClassID"])});
  if (!rq["SubClassID"].isBlank()) c.add("a.SubClassID = ?", {requireWhole(rq["SubClassID"])});
  const std::string title = vb::trim(rq["Title"].toText());
  if (!title.empty()) c.add("a.title LIKE ? ESCAPE '\\'", {"%" + search::escapeLike(title) + "%"});
  const std::string content = vb::trim(rq["Content"].toText());
  if (!content.empty()) c.add("a.content LIKE ? ESCAPE '\\'", {"%" + search::escapeLike(content) + "%"});
  const auto day = [](const Value& v) {
    const Date d = v.toDate();  // not a date: the type-mismatch report
    return Date{d.year, d.month, d.day, 0, 0, 0};
  };
  if (!rq["StartDate"].isBlank()) c.add("a.UpdateTime >= ?", {day(rq["StartDate"])});
  if (!rq["EndDate"].isBlank())
    c.add("a.UpdateTime < ?", {Date::fromDayNumber(day(rq["EndDate"]).dayNumber() + 1)});
  return c;
}

void showcontent(runtime::PageContext& ctx, const search::Result& r, const ArticleRights& rights) {
  runtime::guard(ctx, "showcontent", [&] {
    std::string o =
        "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"0\" align=\"center\" class=\"ISSUETBL\" "
        "style=\"font-family: 宋体; font-size: 9pt; color: #000099\" bordercolor=\"#f2f8ff\">\n"
        "<tr><td bgcolor=\"#336699\" height=\"23\"><img src=\"../images/arrow1.gif\">&nbsp;<font color=\"#FFFFFF\">资讯列表"
        "</font></td></tr>\n<tr><td><table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\"><tr>"
        "<td width=\"200\"><font color=\"#ff6000\">&nbsp;资讯查询</font></td><td align=\"right\">"
        "<input type=\"button\" id=\"btnAdd\" name=\"btnAdd\" value=\" 添加 \" class=\"buttons02\" "
        "onclick=\"window.location.href='OA_Infor.asp?AddOrEdit=add'\">&nbsp;"
        "<input type=\"button\" id=\"Clear\" name=\"Clear\" value=\"删除选中项\" class=\"buttons02\" onclick=\"clickdelete()\">&nbsp;"
        "<input type=\"button\" id=\"btnSearch\" name=\"btnSearch\" value=\" 查询 \" class=\"buttons02\" "
        "onclick=\"searchDoc()\">&nbsp;</td></tr></table></td></tr>\n</table>\n";
    o += "<table width=\"100%\" border=\"1\" cellspacing=\"0\" bgcolor=\"#ffffff\" bordercolorlight=\"#C0C0C0\" "
         "bordercolordark=\"#ffffff\">\n<tr bgcolor=\"#E1E1E1\" height=\"23\">"
         "<td width=\"30\" align=\"center\" bgcolor=\"#E1E1E1\"><input type=\"checkbox\" name=\"clickall\" id=\"clickall\" "
         "value=\"on\" onclick=\"selectall(this.checked)\"></td>"
         "<td nowrap align=\"left\"><b><font color=\"#ff6000\">资讯类别</font></b></td>"
         "<td nowrap align=\"center\"><b><font color=\"#ff6000\">资讯子类别</font></b></td>"
         "<td nowrap align=\"center\"><b><font color=\"#ff6000\">资讯标题</font></b></td>"
         "<td nowrap align=\"center\"><b><font color=\"#ff6000\">时间</font></b></td>"
         "<td nowrap align=\"center\"><b><font color=\"#ff6000\">修改</font></b></td></tr>\n";
    long long written = 0;
    for (const auto& a : r.rows) {
      const std::string key = std::to_string(a["ArticleID"].toInt64());
      const bool editable = rights.mayChange(ctx, a["UserName"]);
      o += std::string(kRow);
      o += "<td nowrap align=\"center\" bgcolor=\"#E1E1E1\">";
      if (editable)
        o += "<input type=\"checkbox\" name=\"check" + key + "\" id=\"check" + key +
             "\" value=\"on\" onclick=\"changechecked(this)\">";
      o += "</td><td nowrap align=\"left\">" + html::text(a["Class"]) + "</td><td nowrap align=\"left\">" +
           html::text(a["SubClass"]) + "</td><td nowrap align=\"left\"><a href=\"javascript:popwin2('list.asp?id=" +
           key + "')\" title=\"" + html::attr(a["title"]) + "\">" + html::text(a["title"]) +
           "</a></td><td nowrap align=\"left\">" + html::text(a["UpdateTime"]) + "</td><td nowrap align=\"center\">";
      if (editable)
        o += "<a href=\"OA_Infor.asp?AddOrEdit=edit&amp;ArticleID=" + key +
             "\"><img src=\"../images/L_EDIT.GIF\" border=\"0\" alt=\"修改当前行记录\"></a>";
      o += "</td></tr>\n";
      ++written;
    }
    for (; written < r.paging.rowsPerPage; ++written)
      o += std::string(kRow) + "<td bgcolor=\"#E1E1E1\">&nbsp;</td>" +
           "<td align=\"center\">&nbsp;&nbsp;</td><td align=\"center\">&nbsp;&nbsp;</td><td align=\"center\">&nbsp;&nbsp;</td>"
           "<td align=\"center\">&nbsp;&nbsp;</td><td align=\"center\">&nbsp;&nbsp;</td></tr>\n";
    o += "</table>\n";
    ctx.response.write(o);
  });
}

void searchform(runtime::PageContext& ctx, const search::Paging& p) {
  runtime::guard(ctx, "searchform", [&] {
    const auto hidden = [](std::string_view name, const std::string& value) {
      return "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + html::attr(value) + "\">\n";
    };
    const std::string page = std::to_string(p.page), pages = std::to_string(p.pages);
    std::string o = "<table border=\"0\" cellspacing=\"0\" height=\"20\" width=\"100%\"><tr>"
                    "<td class=\"FLDHDR\" height=\"20\" nowrap align=\"center\">\n";
    o += hidden("start", page) + hidden("currentPg", page) + hidden("lastPg", pages) +
         hidden("prevPg", std::to_string(p.page - 1)) + hidden("nextPg", std::to_string(p.page + 1)) +
         hidden("totalRecord", pages) + hidden("sortColumn", "") + hidden("sortDirection", "") +
         "<input type=\"hidden\" name=\"foundRec\">\n<input type=\"hidden\" name=\"btnAction\">\n";
    for (std::string_view name : kConditionNames) o += hidden(name, ctx.request[name].toText());
    o += "<a href=\"#\" onclick=\"return gotoFirst(searchform)\"><img src=\"../images/first.gif\" border=\"0\" alt=\"到第一页\"></a>"
         "<a href=\"#\" onclick=\"return gotoPrev(searchform)\"><img src=\"../images/prev.gif\" border=\"0\" title=\"到上页\"></a>"
         "<font color=\"#000000\">";
    o += p.pages > 0 ? "第" + page + "/" + pages + "页" : std::string("没有记录");
    o += "</font><a href=\"#\" onclick=\"return gotoNext(searchform)\"><img src=\"../images/next.gif\" border=\"0\" title=\"到下页\"></a>"
         "<a href=\"#\" onclick=\"return gotoLast(searchform)\"><img src=\"../images/last.gif\" border=\"0\" title=\"到最后页\"></a>"
         "&nbsp;<input type=\"text\" name=\"txtGoto\" size=\"3\" class=\"shorttextgoto\">"
         "<a href=\"#\" onclick=\"return validateGoto(searchform)\"><img src=\"../images/b_goto.gif\" width=\"55\" height=\"20\" "
         "border=\"0\" align=\"absmiddle\" alt=\"输入要跳到的页码,然后点击“跳转”\"></a>\n</td></tr></table>\n";
    ctx.response.write(o);
  });
}

}  // namespace

void PQInfoainforlist::I_init(runtime::PageContext& ctx) {
  ctx.server.setScriptTimeout(99999);
  runtime::openPageConnection(ctx);
  runtime::PQmyconfigI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  // Without a login neither right holds: the same empty answer.
  const ArticleRights rights = articleRights(ctx);
  if (!rights.maintains()) runtime::endPage();
  auto& out = ctx.response;
  out.setExpires(-1);
  out.write(std::string(kHead) + std::string(runtime::kRowTickFunctions) + std::string(kHeadAfter));

  const search::Condition cond = conditionOf(ctx.request);
  search::ListQuery q;
  q.columns = "c.Class, s.SubClass, a.ArticleID, a.UserName, a.UpdateTime, a.title, a.ClassID, a.SubClassID";
  // An article whose class or subclass has gone is not listed.
  q.from = "OA_Infor_Article a JOIN OA_Infor_Class c ON c.ClassID = a.ClassID"
           " JOIN OA_Infor_SubClass s ON s.SubClassID = a.SubClassID";
  q.key = "a.ArticleID";
  q.where = "a.ArticleID <> 0";
  q.orderBy = "a.SubClassID, a.ArticleID";
  const search::Result r = search::run(ctx.db(), q, cond, ctx.request["start"], search::rowsPerPage(ctx));
  showcontent(ctx, r, rights);
  searchform(ctx, r.paging);
  std::string tail = "</form>\n<form name=\"form1\" id=\"form1\" method=\"post\" action=\"OA_InforList.asp\">\n";
  for (std::string_view name : {"SubClassID", "ClassID", "Title", "Content", "StartDate", "EndDate"})
    tail += "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"\">\n";
  tail += "</form>\n</body>\n</html>\n";
  out.write(tail);
}

}  // namespace lumora::information::articles
