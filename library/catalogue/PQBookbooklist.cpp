// The catalogue list: every signed-in user searches and pages through the
// materials with their type name; holders of the catalogue right tick,
// add and edit them, holders of the borrow right start a borrow request.
// Materials whose type row has gone are listed with an empty type name,
// so that they can still be found, opened and deleted.
#include "library/catalogue/pages.h"

#include "library/key_list.h"
#include "library/material.h"
#include "library/selection_script.h"
#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"
#include "runtime/output/list_footer.h"
#include "platform/value/whole.h"

namespace lumora::library::catalogue {
namespace {

namespace search = runtime::search;

// The criteria of the condition dialog, in the order a request adds them:
// the type and the status as they came, the texts trimmed. The bar offers
// the name and the author.
constexpr search::Field kFields[] = {
    {"TypeID", "l.TypeID", search::Match::Equals, search::Dialog::AsSent, false},
    {"Status", "l.Status", search::Match::Equals, search::Dialog::AsSent, false},
    {"bookname", "l.BookName", search::Match::Contains, search::Dialog::Trimmed, true},
    {"PubName", "l.PubName", search::Match::Contains, search::Dialog::Trimmed, false},
    {"Author", "l.Author", search::Match::Contains, search::Dialog::Trimmed, true},
    {"Content", "l.Content", search::Match::Contains, search::Dialog::Trimmed, false},
    {"bookCode", "l.BookCode", search::Match::Contains, search::Dialog::Trimmed, false},
};

// The first text of each pair is a kind from kFields, and the two listed here are the ones whose
// last flag there is true. Change both tables together.
constexpr search::KindOption kKinds[] = {{"bookname", "资料名称"}, {"Author", "作者"}};

// The AND of the terms; a type that is not a whole number fails as the
// statement would, with the page's error report.
search::Condition conditionOf(const search::Criteria& terms) {
  // Each term adds one piece of SQL with its values kept apart as parameters, so no request text
  // is written into the statement.
  search::Condition c;
  for (const search::Criterion& t : terms) {
    // TypeID leaves the shared path because its column is compared with a number: keyword "12"
    // becomes the bound value 12, while "abc" raises the type mismatch before any query runs.
    if (t.kind == "TypeID") {
      const auto key = whole::read(t.keyword, whole::kSigned32);
      if (!key) throw VbError(vberr::kTypeMismatch, "类型不匹配");
      c.add("l.TypeID = ?", {*key});
      continue;
    }
    // The other terms go one at a time to the shared builder, which takes column and match rule
    // from kFields. The search:: prefix is needed, as this function has the same name.
    const search::Condition one = search::conditionOf({t}, kFields);
    c.add(one.sql, one.params);
  }
  return c;
}

// Ends the head and opens the body and searchform, which stays open so that the table and the bar
// written next fall inside it. searchDoc copies the dialog's answer into form1 and submits that
// form; a closed dialog or another answer type leaves the page as it is.
constexpr std::string_view kSearchScript = R"HTML(<script language="javascript">
<!--
function searchDoc()
{
  pickerOpen("BOOK_SearCondition.asp", {width: 300, height: 260, args: ""}, function (value) {
    if (value == null || value.type != "dosearch") return;
    var f = document.form1;
    f.TypeID.value = value.TypeID;
    f.Status.value = value.Status;
    f.bookname.value = value.bookname;
    f.PubName.value = value.PubName;
    f.Content.value = value.Content;
    f.Author.value = value.Author;
    f.bookCode.value = value.bookCode;
    f.submit();
  });
}
//-->
</script>
</head>
<body text="#000000" bgcolor="#ffffff" link="#003399" vlink="#003399" alink="#003399" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
<form method="post" action="Book_List.asp?action=search" id="searchform" name="searchform">
<input type="hidden" id="dellist" name="dellist" value="">
)HTML";

// Closes searchform before form1 begins, since HTML forms cannot nest. The seven hidden names are
// the kinds of kFields and are also the names searchDoc fills, so a new criterion has to be added
// in all three places.
constexpr std::string_view kForm1 = R"HTML(</form>
<form method="post" action="Book_List.asp" id="form1" name="form1">
<input type="hidden" name="TypeID" value="">
<input type="hidden" name="Status" value="">
<input type="hidden" name="bookname" value="">
<input type="hidden" name="Author" value="">
<input type="hidden" name="Content" value="">
<input type="hidden" name="PubName" value="">
<input type="hidden" name="bookCode" value="">
</form>
</body>
</html>
)HTML";

// The first table is complete, but the second, the div and the center are left open; showcontent
// closes them after the last row.
constexpr std::string_view kTableTop = R"HTML(<div align="center"><center>
<table class="ISSUETBL" border="1" width="100%" cellpadding="3" cellspacing="0" bordercolor="#f2f8ff" style="font-family: 宋体; font-size: 9pt; color: #000099">
<tr><td bgcolor="#336699" height="23"><font color="#FFFFFF">&nbsp;<img src="../images/arrow1.gif">&nbsp;资料列表</font></td></tr>
<tr><td><table border="0" width="100%" cellpadding="0" cellspacing="0"><tr><td><font color="#ff6000">资料查询</font></td><td align="center" width="120"><input type="button" id="btnSearch" name="btnSearch" value="查询" class="buttons02" onclick="searchDoc()"></td></tr></table></td></tr>
</table>
<table bgcolor="#ffffff" border="1" bordercolorlight="#C0C0C0" bordercolordark="#ffffff" width="100%" cellspacing="0">
)HTML";

// Opening tag shared by material rows and filler rows, so both have the same height and hover
// colour.
constexpr std::string_view kRow =
    "<tr height=\"23\" onmouseover=\"this.style.backgroundColor='#f2f8ff'\" "
    "onmouseout=\"this.style.backgroundColor='#ffffff'\">";

std::string heading(std::string_view text, std::string_view align) {
  return "<td align=\"" + std::string(align) + "\" nowrap>&nbsp;<b><font color=\"#ff6000\">" + std::string(text) +
         "</font></b></td>";
}

// The content goes out as HTML unchanged, so the caller must escape stored text first, as
// materialRow does with html::text.
std::string cell(std::string_view align, const std::string& content) {
  return "<td align=\"" + std::string(align) + "\" nowrap>&nbsp;" + content + "</td>";
}

// Read once per request and passed down, so that heading, rows and fillers agree on whether the
// tick column exists.
struct Rights {
  bool maintain, borrow;
};

// Builds one line of the table: the tick cell for maintainers, then eight cells in the order of
// the headings in showcontent.
std::string materialRow(const db::Row& r, const Rights& rights) {
  // The key passes through an integer, so it can stand unescaped in ids, links and the onclick
  // text; BOID 42 gives the box "check42".
  const std::string key = std::to_string(r["BOID"].toInt64());
  std::string o(kRow);
  if (rights.maintain)
    o += "<td align=\"center\" bgcolor=\"#E1E1E1\" nowrap><input type=\"checkbox\" value=\"on\" id=\"check" + key +
         "\" name=\"check" + key + "\" onclick=\"changechecked(this)\"></td>";
  o += cell("left", "<a style=\"cursor:pointer\" onclick=\"OpenDocDetail('Book_Display.asp?BOID=" + key + "')\">" +
                        html::text(r["BookName"]) + "</a>");
  o += cell("left", html::text(r["BookCode"]));
  o += cell("left", html::text(r["TypeName"]));
  o += cell("left", html::text(r["Author"]));
  o += cell("left", html::text(r["PubName"]));
  // The list names every code but "1" and "2" as lost.
  const std::string_view status = statusName(r["Status"]);
  // statusName gives empty text for an unknown or blank code, and the fallback word replaces it;
  // code "3" already yields that same word.
  o += cell("center", std::string(status.empty() ? "丢失" : status));
  // With 5 owned and 2 lent this shows 3; a Null in either count leaves the cell blank.
  o += cell("center", remainingCopies(r["Number"], r["LendNumber"]));
  std::string actions;
  if (rights.maintain)
    actions += "<a href=\"Book_Infor.asp?AddOrEdit=edit&amp;BOID=" + key +
               "\"><img src=\"../images/L_EDIT.GIF\" border=\"0\" alt=\"修改当前行记录\"></a>";
  // The space parts the two links and is written even when the user holds neither right.
  actions += " ";
  if (rights.borrow) actions += "<a href=\"Book_Borrow.asp?Source=Apply&amp;AddOrEdit=add&amp;BookID=" + key + "\">借阅</a>";
  o += cell("left", actions);
  return o + "</tr>\n";
}

// Writes the whole result table, from the title to the closing tags. perPage serves both as the
// limit for material rows and as the length the fillers are measured against.
void showcontent(runtime::PageContext& ctx, const db::Recordset& rows, long long perPage, const Rights& rights) {
  runtime::guard(ctx, "showcontent", [&] {
    auto& out = ctx.response;
    out.write(kTableTop);
    std::string o = "<tr height=\"21\" bgcolor=\"#E1E1E1\">";
    if (rights.maintain)
      o += "<td align=\"center\" width=\"60\" bgcolor=\"#E1E1E1\" nowrap>&nbsp;<input type=\"checkbox\" name=\"clickall\" "
           "value=\"\" onclick=\"selectall(this.checked)\"><b><font color=\"#ff6000\">全选</font></b></td>";
    o += heading("资料名称", "left") + heading("资料编号", "left") + heading("资料类别", "left") + heading("作者", "left") +
         heading("出版社", "left") + heading("在库状态", "center") + heading("剩余数量", "center") +
         heading("操作", "left") + "</tr>\n";
    out.write(o);
    long long written = 0;
    for (const auto& r : rows) {
      // Stops at a full page even if the recordset holds further rows.
      if (written >= perPage) break;
      out.write(materialRow(r, rights));
      ++written;
    }
    // The 8 matches the eight cells after the tick column, whose blank cell is already part of the
    // row start. A new column needs a heading, a cell in materialRow and a higher number here.
    out.write(runtime::fillerRowsToPage(
        written, perPage,
        std::string(kRow) + (rights.maintain ? "<td align=\"center\" bgcolor=\"#E1E1E1\">&nbsp;&nbsp;</td>" : ""), 8));
    out.write("</table>\n</center></div>\n");
  });
}

std::string barButtons() {
  return "<input type=\"button\" class=\"buttons02\" id=\"Clear\" name=\"Clear\" value=\"添加资料\" "
         "onclick=\"window.location.href='Book_infor.asp?AddOrEdit=add'\">&nbsp;"
         "<input type=\"button\" class=\"buttons02\" id=\"Clear\" name=\"Clear\" value=\"删除选中项\" "
         "onclick=\"clickdelete()\">\n";
}

}  // namespace

// Sends the page in document order: head and scripts, the open searchform, the table, the bar,
// then the closing of searchform with form1. A visit without a search skips the query and the
// table.
void PQBookbooklist::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  // A negative expiry marks the page as already stale, so a return to the list fetches it again.
  ctx.response.setExpires(-1);
  // The save and delete pages can read both values through listAddress and listPage to find the
  // way back. The first carries the folder, the second only the page name, and both must stay
  // within the names kLists accepts.
  ctx.session.set("PQCUrrentURL", "book/Book_List.asp");
  ctx.session.set("CurrentURL", "Book_List.asp");

  auto& out = ctx.response;
  // These scripts belong in the head and so must come before kSearchScript, which closes it.
  out.write(std::string(kListHeadStart) + "<script language=\"javascript\">\n" + std::string(kOpenDocDetailFunction) +
            "</script>\n");
  out.write(selectionScript("Book_listDel.asp", "确实要删除选中项吗？"));
  out.write(runtime::pickerScriptTag(1));
  out.write(kSearchScript);

  // The values fill Rights by position, maintain first and borrow second; reordering the fields
  // would swap the two rights.
  const Rights rights{runtime::haspower(ctx, "CHKBOO01"), runtime::haspower(ctx, "CHKBOO02")};
  const std::string buttons = rights.maintain ? barButtons() : "";
  const search::BarOptions bar{.kinds = kKinds, .pagingLead = buttons, .assets = "../"};
  if (!search::wantsResult(ctx.request)) {
    search::writeBar(ctx, search::BarState::none(), bar);
    // Needed on this path too, because searchform is still open and searchDoc needs form1.
    out.write(kForm1);
    return;
  }
  const search::Criteria terms = search::requestCriteria(ctx.request, kFields, search::NewTerm::OfferedKind, search::Repeat::Kept);
  search::ListQuery q;
  q.columns = "l.BOID, l.BookName, l.BookCode, d.TypeName, l.Author, l.PubName, l.Status, l.Number, l.LendNumber";
  q.from = "Book_List l";
  // A left join keeps materials without a matching type row; an inner join would drop them from
  // the list.
  q.joins = "LEFT JOIN Book_Dictionary d ON d.BOID = l.TypeID";
  q.key = "l.BOID";
  q.where = "l.BOID <> 0";
  // BOID settles the order among materials of one type, so that rows do not shift between pages.
  q.orderBy = "l.TypeID, l.BOID";
  const search::Result r =
      search::run(ctx.db(), q, conditionOf(terms), ctx.request["start"], search::rowsPerPage(ctx));
  // The page size comes from the result's own paging, the same object the bar is built from, so
  // table and bar agree.
  showcontent(ctx, r.rows, r.paging.rowsPerPage, rights);
  search::writeBar(ctx, search::BarState::of(r.paging, terms), bar);
  out.write(kForm1);
}

}  // namespace lumora::library::catalogue
