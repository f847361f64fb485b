// The vehicle picker of the dispatch desk: the register nine vehicles a
// page, narrowed by the condition dialog; the chosen vehicle's key goes into
// the desk's form, which assigns it, and the picker's window closes.
#include <string>

#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"
#include "vehicles/car_scripts.h"
#include "vehicles/condition_dialog.h"
#include "vehicles/dispatch/pages.h"
#include "vehicles/vehicle_criteria.h"

namespace lumora::vehicles::dispatch {
namespace {

// The desk's form, reached through the window that opened the picker: its
// `creator`, or the opener when the window was opened another way.
constexpr std::string_view kPickScript = R"JS(function dispatchForm() {
  var w = null;
  try { w = top.creator || top.opener; } catch (e) { w = null; }
  try { return w && w.document && w.document.searchform ? w.document.searchform : null; } catch (e) { return null; }
}
function SelectUser() {
  var f = document.searchform;
  for (var i = 0; i < f.elements.length; i++) {
    var e = f.elements[i];
    if (e.name.indexOf("RADIO") != 0 || !e.checked) continue;
    var target = dispatchForm();
    if (!target) return;
    target.DisPatchCodeNumber.value = e.value;
    target.submit();
    parent.close();
    return;
  }
  alert("请选择车辆");
}
function DisUser() {
  var target = dispatchForm();
  if (!target) return;
  target.DisPatchCodeNumber.value = "0";
  target.submit();
  parent.close();
}
)JS";

constexpr std::string_view kBodyStart = R"HTML(</head>
<body bgcolor="#ffffff" link="#003399" vlink="#003399" alink="#003399" leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
<form method="post" action="Car_ListShort.asp?action=search" id="searchform" name="searchform">
)HTML";

constexpr std::string_view kGridHead = R"HTML(<table class="ISSUETBL" border="0" width="100%" cellpadding="3" cellspacing="0">
<tr><td><font color="#ff6000">车辆查询</font></td><td align="right" nowrap><input type="button" id="button4" name="button4" value=" 选择 " class="buttons02" onclick="javascript:SelectUser()"> <input type="button" id="button4" name="button4" value=" 关闭 " class="buttons02" onclick="javascript:parent.close();"> <input type="button" id="btnSearch" name="btnSearch" value=" 查询 " class="buttons02" onclick="javascript:searchDoc();"></td></tr>
</table>
<table bgcolor="#ffffff" border="1" bordercolorlight="#C0C0C0" bordercolordark="#ffffff" width="100%" cellspacing="0">
<tr height="21" bgcolor="#E1E1E1"><td width="60" align="center" nowrap><b><font color="#ff6000">选择</font></b></td><td nowrap><b><font color="#ff6000">车牌号码</font></b></td><td nowrap><b><font color="#ff6000">车辆名称</font></b></td><td nowrap><b><font color="#ff6000">车辆类型</font></b></td><td nowrap><b><font color="#ff6000">核定载客</font></b></td></tr>
)HTML";

constexpr long long kPageSize = 9;

void showcontent(runtime::PageContext& ctx, const search::Result& r) {
  runtime::guard(ctx, "showcontent", [&] {
    auto& out = ctx.response;
    out.write(kGridHead);
    long long written = 0;
    for (const auto& row : r.rows) {
      if (written == kPageSize) break;
      const std::string key = row["OAID"].toText();
      out.write(std::string(kGridRow) + "<td align=\"center\"><input type=\"radio\" id=\"RADIO\" name=\"RADIO\" value=\"" + key +
                "\"></td><td nowrap>&nbsp;<a style=\"cursor:pointer\" onclick=\"Javascript:OpenDocDetail('car_Display.asp?OAID=" + key +
                "')\">" + html::text(row["CodeNumber"]) + "</a></td><td nowrap>&nbsp;" + html::text(row["CarName"]) +
                "</td><td nowrap>&nbsp;" + html::text(row["TypeNameOfType"]) + "</td><td nowrap>&nbsp;" +
                html::text(row["AllowMen"]) + "</td></tr>\n");
      ++written;
    }
    for (long long i = written; i < kPageSize; ++i) {
      std::string blank(kGridRow);
      for (int c = 0; c < 5; ++c) blank += "<td align=\"center\">&nbsp;&nbsp;</td>";
      out.write(blank + "</tr>\n");
    }
    out.write("</table>\n");
  });
}

// The bar pages within the dialog's result: it carries the condition and
// asks for it back.
search::BarOptions barOptions() {
  search::BarOptions o;
  o.controls = search::BarControls::PagingOnly;
  o.pagingLead = "<input type=\"hidden\" name=\"research\" value=\"result\">\n";
  o.assets = "../";
  return o;
}

}  // namespace

void PQCarcarlistshort::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  auto& out = ctx.response;
  out.setExpires(-1);
  ctx.session.set("PQCUrrentURL", "car/Car_ListShort.asp");
  ctx.session.set("CurrentURL", "Car_ListShort.asp");

  out.write("<html>\n<head>\n<title></title>\n<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n"
            "<script language=\"javascript\" src=\"../PQQUELLIN.js\"></script>\n");
  out.write(kOpenWinScript);
  out.write("<script language=\"javascript\">\n" + std::string(kOpenDocDetailFunction) + std::string(kPickScript) + "</script>\n");
  out.write(runtime::pickerScriptTag(1));
  out.write(searchDocScript("car_SearchCondition.asp", 290, 180, kVehicleConditionFields));
  out.write(kBodyStart);
  if (search::wantsResult(ctx.request)) {
    const search::Criteria terms = search::requestCriteria(ctx.request, kVehicleFields, search::NewTerm::OfferedKind,
                                                                  search::Repeat::Kept);
    const search::Result r = search::run(ctx.db(), vehicleQuery("c.OAID, c.CodeNumber, c.CarName, c.AllowMen"),
                                         vehicleCondition(terms), ctx.request["start"], kPageSize);
    showcontent(ctx, r);
    search::writeBar(ctx, search::BarState::of(r.paging, terms), barOptions());
  } else {
    search::writeBar(ctx, search::BarState::none(), barOptions());
  }
  out.write("</form>\n" + conditionForm("Car_ListShort.asp", kVehicleConditionFields) + "</body>\n</html>\n");
}

}  // namespace lumora::vehicles::dispatch
