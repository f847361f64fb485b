// The user's book of business cards: one page of the own cards, newest
// first, with the search by name, class, telephone or mobile, anew or
// within the current result.
#include "desk/cards/pages.h"

#include <map>

#include "desk/cards/card_search.h"
#include "desk/templates/desk_list.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/output/search_bar.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_footer.h"

namespace lumora::desk::cards {
namespace {

namespace search = runtime::search;

// Builds the card list page. I_init writes the head, then either the search bar alone or the
// result table followed by the bar, which takes its paging from that result. The form opens at the
// end of kShowConfig and closes in I_init, so the table and the bar lie inside it and post back to
// this page. The kinds offered here must be ones that the card search knows, or the new term is
// dropped.
constexpr search::KindOption kKinds[] = {
    {"Name", "姓名"}, {"CardClass", "类别"}, {"Telphone", "电话"}, {"Mobile", "手机"}};

// The head stays open here: the picker's script tag and kShowConfig follow, and kShowConfig closes
// it.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<title></title>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
<script language="javascript" src="PQQUELLIN.js"></script>
)HTML";

// The class dialog hands nothing back, and the list stays as it is.
constexpr std::string_view kShowConfig = R"HTML(<script language="javascript">
function ShowConfig(url)
{
  pickerOpen(url, {width: 420, height: 390, args: ""}, function (value) { });
}
</script>
</head>
<body bgcolor="#ffffff" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0" link="#003399" vlink="#003399" alink="#003399">
<form id="searchform" name="searchform" method="post" action="AddressListList.asp?action=search">
)HTML";

// The ten headings stand in the order in which showcontent writes its cells. A column added or
// moved has to change in both, along with the colspan and the two counts of 10 in showcontent.
constexpr std::string_view kToolAndHeads = R"HTML(<tr><td colspan="10"><table width="100%" cellpadding="3"><tr>
<td width="120"><b><font color="#ff6000">名片夹管理</font></b></td>
<td align="right" nowrap><input type="button" class="buttons02" id="BtnClear" name="BtnClear" value=" 添 加 " onclick="window.location.href='AddressListInfor.asp?AddOrEdit=add'">
<input type="button" class="buttons02" id="button5" name="button5" value="类别维护" style="font-size: 9pt" onclick="ShowConfig('OA_CardClassTab.asp')">
<input type="button" class="buttons02" id="button5" name="button5" value="导出到 Excel" style="font-size: 9pt" onclick="window.open('Address.asp')"></td>
</tr></table></td></tr>
<tr bgcolor="#E1E1E1" height="21"><td nowrap align="left"><b><font color="#ff6000">姓名</font></b></td><td nowrap align="center"><b><font color="#ff6000">性别</font></b></td><td nowrap align="center"><b><font color="#ff6000">生日</font></b></td><td nowrap align="center"><b><font color="#ff6000">电话</font></b></td><td nowrap align="center"><b><font color="#ff6000">手机</font></b></td><td nowrap align="center"><b><font color="#ff6000">呼机</font></b></td><td nowrap align="center"><b><font color="#ff6000">电子邮件</font></b></td><td nowrap align="left"><b><font color="#ff6000">分类</font></b></td><td nowrap align="center"><b><font color="#ff6000">修改</font></b></td><td nowrap align="center"><b><font color="#ff6000">删除</font></b></td></tr>
)HTML";

// Shows the keyword box or the class list, as the chosen kind needs.
constexpr std::string_view kDoChangeDis = R"HTML(<script language="javascript">
function DoChangeDis()
{
  var f = document.searchform;
  var byClass = f.kind.value == "CardClass";
  f.keyword.style.display = byClass ? "none" : "inline";
  f.CardClass.style.display = byClass ? "inline" : "none";
}
</script>
)HTML";

// The content goes in as markup, so callers escape plain text first and can pass links. The
// leading space entity keeps a cell with no content from being empty.
std::string cell(std::string_view align, const std::string& content) {
  return "<td align=\"" + std::string(align) + "\">&nbsp;" + content + "</td>";
}

// The user's classes for the search by class, hidden until it is chosen.
std::string classList(runtime::PageContext& ctx) {
  // The class sent with the last request is marked again, so the choice survives the round trip.
  const std::string chosen = ctx.request["CardClass"].toText();
  std::string o = "<select name=\"CardClass\" size=\"1\" style=\"display: none\">\n";
  for (const auto& r : ctx.db().query("SELECT OAID, ClassName FROM OA_CardClass WHERE UserName = ?"
                                      " ORDER BY OrderNumber, OAID",
                                      {ctx.session.get("UserName")}))
    o += "<option value=\"" + html::attr(r["OAID"]) + "\"" + (r["OAID"].toText() == chosen ? " selected" : "") +
         ">" + html::text(r["ClassName"]) + "</option>\n";
  return o + "</select>\n";
}

}  // namespace

// The table is collected in one string and written in a single step at the end, so an exception on
// the way leaves no half-written table in the page.
void PQaddresslistlist::showcontent(runtime::PageContext& ctx, const search::Result& result) {
  std::string o = templates::listTableTop("我的名片夹", 10);
  o += kToolAndHeads;
  // The class names for all rows are read once before the loop, which spares a query for each
  // card.
  const std::map<long long, std::string> names = classNames(ctx.db(), result.rows);
  long long written = 0;
  for (const auto& r : result.rows) {
    const std::string key = r["ZQID"].toText();
    o += templates::kHoverRow;
    o += cell("left", html::text(r["Name"]));
    for (const char* col : {"Sex", "Birthday", "Telphone", "Mobile", "BP"}) o += cell("center", html::text(r[col]));
    // The address is used twice, escaped once for the attribute and once for the visible text.
    o += cell("center", "<a href=\"mailto:" + html::attr(r["Email"]) + "\">" + html::text(r["Email"]) + "</a>");
    o += cell("left", html::text(classNameOf(names, r["CardClass"])));
    o += cell("center", "<a href=\"AddressListInfor.asp?AddOrEdit=edit&ZQID=" + key +
                            "\"><img src=\"images/L_EDIT.GIF\" border=\"0\" alt=\"修改当前行记录\"></a>");
    // The name passes through two encodings: first for the query string, then for the HTML
    // attribute around it. Turned round, the escapes for HTML would become part of the name.
    o += cell("center", "<a href=\"DelAddressList.asp?ZQID=" + key + "&Name=" + html::attr(url::param(r["Name"])) +
                            "\"><img src=\"images/L_delete.GIF\" border=\"0\" alt=\"删除\"></a>");
    o += "</tr>\n";
    ++written;
  }
  // written counts the card rows put out, which the filler needs to set against the page size. On
  // an empty result it is 0.
  o += runtime::fillerRowsToPage(written, result.paging.rowsPerPage, templates::kHoverRow, 10);
  o += templates::kListTableEnd;
  ctx.response.write(o);
}

void PQaddresslistlist::searchform(runtime::PageContext& ctx, const search::BarState& state) {
  // Held in a named variable so that the text lives until barHtml has run, even if the bar options
  // only refer to it.
  const std::string classes = classList(ctx);
  search::BarOptions bar;
  bar.kinds = kKinds;
  bar.inText = " 在";
  // Ties the kind list to DoChangeDis, which swaps the keyword box and the class list in the
  // browser.
  bar.kindAttributes = " onchange=\"DoChangeDis()\"";
  bar.afterKeyword = classes;
  // The carried terms written here are read back by decodeCardTerms in cardCriteria, so the two
  // formats must change together.
  bar.encode = encodeCardTerms;
  ctx.response.write(search::barHtml(ctx.request, state, bar));
}

// The set-up calls come first, ahead of the database and session use below. The fixed parts of the
// page are then written in the order in which their tags nest.
void PQaddresslistlist::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  auto& out = ctx.response;
  out.write(kHead);
  out.write(runtime::pickerScriptTag());
  out.write(kShowConfig);
  // When no result is wanted, no cards are read and the bar appears without paging or terms.
  if (!search::wantsResult(ctx.request)) {
    runtime::guard(ctx, "searchform", [&] { searchform(ctx, search::BarState::none()); });
  } else {
    const search::Criteria terms = cardCriteria(ctx.request);
    search::ListQuery q;
    q.columns = "ZQID, UserName, Name, Sex, Birthday, Telphone, Mobile, BP, Email, CardClass";
    q.from = "ZQ_AddressList";
    q.key = "ZQID";
    // The owner's condition is set here for every search, and the terms are handed over
    // separately, so a search with no terms still carries it.
    q.where = "UserName = ?";
    q.params = {ctx.session.get("UserName")};
    // The key is unique, so the order has no ties and a card keeps one clear place among the
    // pages.
    q.orderBy = "ZQID DESC";
    const search::Result r = search::run(ctx.db(), q, cardCondition(terms), ctx.request["start"],
                                         search::rowsPerPage(ctx));
    // The query has to run before both parts: the table shows its rows and the bar needs its
    // paging. The bar is written second and so stands below the table.
    runtime::guard(ctx, "showcontent", [&] { showcontent(ctx, r); });
    runtime::guard(ctx, "searchform", [&] { searchform(ctx, search::BarState::of(r.paging, terms)); });
  }
  out.write("</form>\n</body>\n</html>\n");
  // This only defines the function; nothing calls it until the user changes the kind.
  out.write(kDoChangeDis);
}

}  // namespace lumora::desk::cards
