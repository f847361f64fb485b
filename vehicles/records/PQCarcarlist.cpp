// The vehicle register for its keepers: the vehicles page by page in key
// order, narrowed by the condition dialog or the bar's quick search, with
// the card, the form and the multi-delete of the ticked rows.
#include <string>

#include "runtime/access/rights.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_scripts.h"
#include "runtime/text/html.h"
#include "vehicles/car_scripts.h"
#include "vehicles/condition_dialog.h"
#include "vehicles/records/pages.h"
#include "vehicles/vehicle_criteria.h"

namespace lumora::vehicles::records {
namespace {


// Answers with a page of the vehicle list, or with the search bar alone when the request asks for
// no result. I_init tests the right, writes the scripts and opens searchform; the criteria read
// from the request then shape the query, showcontent prints the rows found, and the bar gets the
// same criteria together with the paging. Ticked rows reach the delete page through the form's
// hidden dellist, which clickdelete reads after calling isselected.
constexpr std::string_view kSelectionScript = R"HTML(<script language="javascript">
function clickdelete() {
  isselected();
  var list = document.searchform.dellist.value;
  if (list == "") {
    alert("没有选择删除项");
    return;
  }
  if (confirm("确实要删除选中项吗？")) window.location.href = "Car_listDel.asp?dellist=" + list;
}
</script>
)HTML";

// Closes the head, so the scripts have to be written before it. The form stays open until I_init
// closes it after the bar, which keeps the row boxes and the bar inside it. While dellist is
// empty, clickdelete shows an alert and sends nothing.
constexpr std::string_view kBodyStart = R"HTML(</head>
<body bgcolor="#ffffff" text="#000000" link="#003399" vlink="#003399" alink="#003399" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
<form method="post" action="Car_list.asp?action=search" id="searchform" name="searchform">
<input type="hidden" id="dellist" name="dellist" value="">
)HTML";

// The second table has nine columns and is left open: showcontent adds rows of nine cells and
// closes it.
constexpr std::string_view kGridHead = R"HTML(<table class="ISSUETBL" border="0" width="100%" cellpadding="3" cellspacing="0">
<tr><td colspan="2" bgcolor="#336699" height="23"><img src="../images/arrow1.gif"> <font color="#ffffff">车辆列表</font></td></tr>
<tr><td><font color="#ff6000">车辆查询</font></td><td width="120" align="center"><input type="button" id="btnSearch" name="btnSearch" value="查询" class="buttons02" onclick="javascript:searchDoc();"></td></tr>
</table>
<table bgcolor="#ffffff" border="1" bordercolorlight="#C0C0C0" bordercolordark="#ffffff" width="100%" cellspacing="0">
<tr height="21" bgcolor="#E1E1E1"><td width="60" nowrap>&nbsp;<input type="checkbox" name="clickall" onclick="selectall(this.checked)"><b><font color="#ff6000">全选</font></b></td><td nowrap><b><font color="#ff6000">&nbsp;车牌号码</font></b></td><td nowrap><b><font color="#ff6000">&nbsp;车辆名称</font></b></td><td nowrap><b><font color="#ff6000">&nbsp;车辆类型</font></b></td><td nowrap><b><font color="#ff6000">&nbsp;厂牌型号</font></b></td><td nowrap><b><font color="#ff6000">&nbsp;核定载客</font></b></td><td nowrap><b><font color="#ff6000">&nbsp;发证日期</font></b></td><td nowrap><b><font color="#ff6000">&nbsp;车辆状态</font></b></td><td nowrap><b><font color="#ff6000">&nbsp;操作</font></b></td></tr>
)HTML";

constexpr std::string_view kGreyCell = "<td bgcolor=\"#E1E1E1\" nowrap>";

// The leading space gives the cell of an empty value some content, so that older browsers still
// draw its border.
std::string cell(const Value& v) { return "<td nowrap>&nbsp;" + html::text(v) + "</td>"; }

void showcontent(runtime::PageContext& ctx, const search::Result& r) {
  runtime::guard(ctx, "showcontent", [&] {
    auto& out = ctx.response;
    out.write(kGridHead);
    long long written = 0;
    for (const auto& row : r.rows) {
      // Caps the grid at the page size however many rows the result holds; tested before a row is
      // written, so the count cannot pass it.
      if (written == r.paging.rowsPerPage) break;
      // Names the row's checkbox, key 12 giving "check12", and goes into the links to the card and
      // to the form.
      const std::string key = row["OAID"].toText();
      out.write(std::string(kGridRow) + std::string(kGreyCell) + "<input type=\"checkbox\" id=\"check" + key +
                "\" name=\"check" + key + "\" value=\"on\" onclick=\"changechecked(this)\"></td>"
                "<td nowrap>&nbsp;<a style=\"cursor:pointer\" onclick=\"Javascript:OpenDocDetail('car_Display.asp?OAID=" + key +
                "')\">" + html::text(row["CodeNumber"]) + "</a></td>" + cell(row["CarName"]) + cell(row["TypeNameOfType"]) +
                cell(row["TRCode"]) + cell(row["AllowMen"]) + cell(row["FZDate"]) + cell(row["TypeNameOfStatus"]) +
                "<td nowrap>&nbsp;<a href=\"car_Infor.asp?AddOrEdit=edit&OAID=" + key +
                "\"><img src=\"../images/L_EDIT.GIF\" border=\"0\" alt=\"修改当前行记录\" title=\"修改当前行记录\"></a></td></tr>\n");
      ++written;
    }
    // Fills the page with blank rows so the grid keeps its height: with 10 rows a page and 3
    // vehicles, written stands at 3 and 7 blanks follow. A full page gets none.
    for (long long i = written; i < r.paging.rowsPerPage; ++i) {
      std::string blank = std::string(kGridRow) + std::string(kGreyCell) + "&nbsp;&nbsp;</td>";
      // The grey cell is the first column, so counting from 1 to 8 adds the other eight; a column
      // added to the head needs a change here too.
      for (int c = 1; c < 9; ++c) blank += "<td nowrap>&nbsp;&nbsp;</td>";
      out.write(blank + "</tr>\n");
    }
    out.write("</table>\n");
  });
}

constexpr search::KindOption kKinds[] = {{"CodeNumber", "车牌号码"}, {"CarName", "车辆名称"}};

// Plain buttons, so neither posts searchform: one moves to the empty form, the other runs
// clickdelete.
constexpr std::string_view kButtons =
    "<input type=\"button\" value=\"添加车辆\" class=\"buttons02\" id=\"Clear\" name=\"Clear\""
    " onclick=\"javascript: window.location.href = 'car_infor.asp?AddOrEdit=add'\">&nbsp;"
    "<input type=\"button\" value=\"删除选中项\" class=\"buttons02\" id=\"Clear\" name=\"Clear\""
    " onclick=\"javascript:clickdelete(); \">\n";

// Used with and without a result, so the bar offers the same search kinds and buttons either way.
search::BarOptions barOptions() {
  search::BarOptions o;
  o.kinds = kKinds;
  o.pagingLead = kButtons;
  o.assets = "../";
  return o;
}

}  // namespace

void PQCarcarlist::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKCAR01")) runtime::endPage();
  auto& out = ctx.response;
  // Marks the page as already expired, so the browser asks for the list again instead of reusing a
  // cached copy that may predate a save or a delete.
  out.setExpires(-1);
  // Two session entries for this page's address, the first with the car/ folder and the second
  // without it.
  ctx.session.set("PQCUrrentURL", "car/Car_list.asp");
  ctx.session.set("CurrentURL", "Car_list.asp");

  out.write(kCarHead);
  out.write(kOpenWinScript);
  out.write("<script language=\"javascript\">\n" + std::string(kOpenDocDetailFunction) + "</script>\n");
  out.write(kSelectionScript);
  out.write(runtime::kRowTickScript);
  out.write(runtime::pickerScriptTag(1));
  // Only a confirmed condition is searched.
  out.write(searchDocScript("car_SearchCondition.asp", 290, 180, kVehicleConditionFields));
  out.write(kBodyStart);
  if (search::wantsResult(ctx.request)) {
    const search::Criteria terms = search::requestCriteria(ctx.request, kVehicleFields, search::NewTerm::OfferedKind,
                                                                  search::Repeat::Kept);
    // showcontent also reads TypeNameOfType and TypeNameOfStatus, which are not in this column
    // list, so vehicleQuery has to supply them.
    const search::Result r =
        search::run(ctx.db(), vehicleQuery("c.OAID, c.CodeNumber, c.CarName, c.TRCode, c.AllowMen, c.FZDate"),
                    vehicleCondition(terms), ctx.request["start"], search::rowsPerPage(ctx));
    showcontent(ctx, r);
    search::writeBar(ctx, search::BarState::of(r.paging, terms), barOptions());
  } else {
    // No search was asked for, so no vehicle is queried and no grid is printed.
    search::writeBar(ctx, search::BarState::none(), barOptions());
  }
  // The condition form follows the closing tag because HTML forms cannot be nested.
  out.write("</form>\n" + conditionForm("Car_list.asp", kVehicleConditionFields) + "</body>\n</html>\n");
}

}  // namespace lumora::vehicles::records
