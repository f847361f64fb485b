// The dispatch desk: the approved vehicle applications whose use has not
// ended, searched through the wizard, each with its vehicle; a vehicle is
// assigned through the picker or withdrawn, and the applicant told by mail.
#include <string>

#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/calendar/apply_times.h"
#include "runtime/frame/startup.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"
#include "vehicles/car_scripts.h"
#include "vehicles/dispatch/dispatch_action.h"
#include "vehicles/dispatch/pages.h"

namespace lumora::vehicles::dispatch {
namespace {

namespace search = runtime::search;

constexpr std::string_view kHead = R"HTML(<html><head>
<title>用车调度</title>
</head>
<script language="JavaScript" src="../pqquellin.js"></script>
<link rel="stylesheet" type="text/css" href="../style.css" title="style">
<script language="JavaScript" src="../type.js"></script>
<link href="../table.css" rel="stylesheet" type="text/css">
<script language="javascript">
function isdelete(url) {
  if (confirm("取消申请会删除申请审批记录\n\n确实要取消申请吗？")) window.location.href = url;
}
var isDelete = isdelete;
</script>
<script language="javascript">
var newWin;
function openWin(url, ApplyID) {
  document.searchform.ApplyID.value = ApplyID;
  newWin = window.open(url, "newWinDis", "directories=no,scrollbars=yes,location=no,resizable=yes,left=150,top=130,menubar=no,width=430,height=320");
  newWin.creator = self;
  newWin.focus();
}
</script>
)HTML";

constexpr std::string_view kDisUser = R"JS(function DisUser(ID) {
  document.searchform.DisPatchCodeNumber.value = "0";
  document.searchform.ApplyID.value = ID;
  document.searchform.submit();
}
)JS";

// The wizard's criteria; the bar carries them, so that paging and the list
// after an action keep them.
constexpr std::string_view kCriteria[] = {"CodeNumber", "ApplyReason", "RouteLine", "SDate", "EDate"};

void sachform(runtime::PageContext& ctx, const std::string& currentUsrID) {
  auto& out = ctx.response;
  auto row = [&](std::string_view label, std::string_view name) {
    out.write("<tr bgcolor=\"#E1E1E1\" height=\"21\"><td align=\"right\" nowrap><b><font color=\"#ff6000\">" +
              std::string(label) + "</font></b></td><td><input type=\"text\" name=\"" + std::string(name) +
              "\" class=\"longtext\"></td></tr>\n");
  };
  out.write("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"3\">\n"
            "<tr><td align=\"center\"><b><font size=\"3\">用车调度信息查询</font></b></td></tr>\n"
            "<tr><td><b>使用该查询向导,查询信息.</b></td></tr>\n"
            "<tr><td><img src=\"../images/arrow1.gif\"> <b>第一步:</b>在下面的其中一项或多项中选择你要查找的内容的关键字.</td></tr>\n"
            "</table>\n<input type=\"hidden\" name=\"Source\" value=\"" + html::attr(ctx.request["Source"]) +
            "\"><input type=\"hidden\" name=\"multi\" value=\"" + html::attr(ctx.request["multi"]) + "\">\n"
            "<table width=\"60%\" border=\"0\" cellspacing=\"1\" cellpadding=\"2\" align=\"center\">\n");
  row("车牌号码", "CodeNumber");
  row("申请理由包含", "ApplyReason");
  row("行车路线包含", "RouteLine");
  row("起始时间大于", "SDate");
  row("结束时间小于", "EDate");
  out.write("</table>\n<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"3\">\n"
            "<tr><td><img src=\"../images/arrow1.gif\"> <b>第二步:</b>选择查询方式.&nbsp;"
            "<input type=\"radio\" name=\"cxfs\" id=\"cxfs\" value=\"模糊查询\" checked>模糊查询&nbsp;"
            "<input type=\"radio\" name=\"cxfs\" id=\"cxfs\" value=\"准确查询\">准确查询</td></tr>\n"
            "<tr><td align=\"center\"><input type=\"hidden\" name=\"CurrentUsrID\" value=\"" + html::attr(currentUsrID) +
            "\"><input type=\"hidden\" name=\"TableType\" value=\"\">"
            "<input type=\"submit\" id=\"submit1\" name=\"submit1\" value=\" 查询 \" class=\"buttons02\"></td></tr>\n"
            "</table>\n");
}

// The wizard's criteria on the applications the desk lists. Typed values
// match themselves; a plate that names no vehicle lists nothing.
search::Condition dispatchCondition(runtime::PageContext& ctx) {
  const Request& rq = ctx.request;
  search::Condition c;
  const std::string today = todaysStart(ctx.now());
  c.add(kListedSql, {Value(today), Value(today)});
  if (const std::string plate = rq["CodeNumber"].toText(); !plate.empty()) {
    const Value car = ctx.db().scalar("SELECT OAID FROM OA_Car WHERE CodeNumber = ? ORDER BY OAID LIMIT 1", {plate});
    if (car.isEmpty())
      c.add("1 = 0");
    else
      c.add("a.CarID = ?", {car});
  }
  const bool fuzzy = rq["cxfs"].toText() == "模糊查询";
  auto contains = [&](std::string_view column, const std::string& value) {
    c.add("a." + std::string(column) + " LIKE ? ESCAPE '\\'", {"%" + search::escapeLike(vb::trim(value)) + "%"});
  };
  for (const char* column : {"ApplyReason", "RouteLine"}) {
    const std::string v = rq[column].toText();
    if (v.empty()) continue;
    if (fuzzy)
      contains(column, v);
    else
      c.add("a." + std::string(column) + " = ?", {vb::trim(v)});
  }
  // The two times match within their typed text in both modes.
  for (const char* column : {"SDate", "EDate"})
    if (const std::string v = rq[column].toText(); !v.empty()) contains(column, v);
  return c;
}

std::string cell(const std::string& markup) { return "<td nowrap>&nbsp;" + markup + "</td>"; }

void showcontent(runtime::PageContext& ctx, const search::Result& r) {
  runtime::guard(ctx, "showcontent", [&] {
    auto& out = ctx.response;
    out.write("<table align=\"center\" bgcolor=\"#ffffff\" border=\"1\" bordercolorlight=\"#C0C0C0\" bordercolordark=\"#ffffff\""
              " width=\"100%\" cellspacing=\"0\">\n<tr><td colspan=\"7\" bgcolor=\"#336699\" height=\"23\"><img src=\"../images/arrow1.gif\">"
              " <font color=\"#ffffff\">用车调度信息</font></td></tr>\n<tr height=\"21\" bgcolor=\"#E1E1E1\">");
    for (const char* h : {"申请编号", "申请人", "所在部门", "车牌号码", "开始时间", "结束时间", "操作"})
      out.write("<td nowrap><b><font color=\"#ff6000\">" + std::string(h) + "</font></b></td>");
    out.write("</tr>\n");
    // The delete page lands back on the desk, whichever row it was given.
    if (!r.rows.eof()) ctx.session.set("CurrentURL", "car/Car_DisPatch.asp?action=dosearch&CurrentUsrID=-1&TableType=CAR");
    long long written = 0;
    for (const auto& row : r.rows) {
      if (written == r.paging.rowsPerPage) break;
      const std::string key = row["OAID"].toText();
      const std::string detail = "window.open('../Usr_InfoDetail.asp?id=" + key +
                                 "&CurrentUsrID=-1&TableType=CAR', '', 'resizable=yes,top=0,left=0, width=500, height=545, scrollbars=yes, toolbar=no')";
      const std::string plate =
          row["Plate"].isNull() || row["Plate"].isEmpty()
              ? std::string("<font color=\"red\">待调度</font>")
              : "<a style=\"cursor:pointer\" onclick=\"Javascript:OpenDocDetail('car_Display.asp?OAID=" + row["CarID"].toText() +
                    "')\">" + html::text(row["Plate"]) + "</a>";
      out.write(std::string(kGridRow) +
                cell("<a style=\"cursor:pointer; color:#0000ff; text-decoration:none\" onclick=\"" + html::attr(detail) + "\">SQ:" +
                     key + "</a>") +
                cell(html::text(row["TureName"])) + cell(html::text(row["DepartName"])) + cell(plate) +
                cell(html::text(runtime::applyTimeShown(row["SDate"].toText()))) +
                cell(html::text(runtime::applyTimeShown(row["EDate"].toText()))) +
                "<td width=\"230\" nowrap><input type=\"button\" id=\"button2\" name=\"button2\" value=\" 派车 \" class=\"buttons02\""
                " onclick=\"javascript:openWin('Car_ListShortMain.asp','" + key + "'); \">"
                "<input type=\"button\" id=\"button2\" name=\"button2\" value=\"收回车辆\" class=\"buttons02\""
                " onclick=\"javascript:DisUser('" + key + "');\">"
                "<input type=\"button\" id=\"button2\" name=\"button2\" value=\"删除申请\" class=\"buttons02\""
                " onclick=\"isDelete('../Usr_RowDelete.asp?id=" + key + "&amp;CurrentUsrID=-1&amp;TableType=CAR')\"></td></tr>\n");
      ++written;
    }
    for (long long i = written; i < r.paging.rowsPerPage; ++i) {
      std::string blank(kGridRow);
      for (int c = 0; c < 7; ++c) blank += "<td>&nbsp;</td>";
      out.write(blank + "</tr>\n");
    }
    out.write("</table>\n");
  });
}

void searchform(runtime::PageContext& ctx, const search::Paging& paging, const std::string& currentUsrID) {
  runtime::guard(ctx, "searchform", [&] {
    const Request& rq = ctx.request;
    std::string o = "<table width=\"100%\" height=\"20\" border=\"0\" cellspacing=\"0\">\n<tr><td></td></tr>\n"
                    "<tr><td class=\"FLDHDR\" align=\"center\" nowrap>\n";
    auto hidden = [&](std::string_view name, const std::string& value) {
      o += "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + html::attr(value) + "\">\n";
    };
    const std::string page = std::to_string(paging.page), pages = std::to_string(paging.pages);
    hidden("totalRecord", pages);
    hidden("TableType", "");
    hidden("Source", rq["Source"].toText());
    hidden("multi", rq["multi"].toText());
    hidden("start", page);
    hidden("currentPg", page);
    hidden("lastPg", pages);
    hidden("prevPg", std::to_string(paging.page - 1));
    hidden("nextPg", std::to_string(paging.page + 1));
    for (const char* name : {"keyword", "ssfw", "cxfs", "xslx"}) hidden(name, rq[name].toText());
    hidden("CurrentUsrID", currentUsrID);
    for (const char* name : {"mapsearch", "pzdmc", "pvalue", "ResultSearch"}) hidden(name, rq[name].toText());
    for (const std::string_view name : kCriteria) hidden(name, rq[name].toText());
    o += "<input type=\"hidden\" name=\"foundRec\">\n<input type=\"hidden\" name=\"btnAction\">\n";
    if (!rq["ResultSearch"].toText().empty()) {
      const bool exclude = rq["ReSearch"].toText() == "del";
      o += std::string("<br><input type=\"radio\" id=\"ReSearch\" name=\"ReSearch\" value=\"del\"") + (exclude ? " checked" : "") +
           "><font color=\"red\">在结果中排除</font><input type=\"radio\" id=\"ReSearch\" name=\"ReSearch\" value=\"result\"" +
           (exclude ? "" : " checked") + "><font color=\"red\">在结果中查找</font> 中查找<input type=\"text\" name=\"pcORcz\" size=\"10\" value=\"" +
           html::attr(vb::trim(rq["pcORcz"].toText())) +
           "\"><a href=\"#\" onclick=\"return validateQuickSearchPCZC(searchform)\"><img src=\"../images/b_go.gif\" id=\"txtsearchfor\""
           " width=\"39\" height=\"20\" border=\"0\" alt=\"查询\"></a>\n";
    }
    search::BarOptions bar;
    bar.assets = "../";
    o += "<p><input type=\"button\" id=\"button1\" name=\"button1\" value=\"查询\" class=\"buttons02\""
         " onclick=\"window.location.href='Car_Dispatch.asp'\">&nbsp;\n" +
         search::pagingLinks(search::BarState::of(paging, {}), bar) + "</p>\n</td></tr>\n</table>\n";
    ctx.response.write(o);
  });
}

}  // namespace

void PQCarcardispatch::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKCAR03")) runtime::endPage();
  const std::string currentUsrID = ctx.request["CurrentUsrID"].toText();
  ctx.session.set("CurrentSearchCust", currentUsrID);
  ctx.session.set("CurrentURL", "Car_Dispatch.asp?action=dosearch&CurrentUsrID=" + url::param(currentUsrID));

  auto& out = ctx.response;
  out.write(kHead);
  out.write("<script language=\"javascript\">\n" + std::string(kOpenDocDetailFunction) + std::string(kDisUser) + "</script>\n");
  out.write("<body topmargin=\"0\" leftmargin=\"0\">\n<form method=\"post\" action=\"Car_DisPatch.asp?action=dosearch\""
            " id=\"searchform\" name=\"searchform\">\n<input type=\"hidden\" name=\"DisPatchCodeNumber\" value=\"\">"
            "<input type=\"hidden\" name=\"ApplyID\" value=\"\">\n");
  if (ctx.request["action"].toText() != "dosearch") {
    sachform(ctx, currentUsrID);
  } else {
    switch (runDispatch(ctx)) {
      case DispatchOutcome::NoApplicant:
        out.write("对不起，申请人信息为空");
        runtime::endPage();
      case DispatchOutcome::Refused:
        out.write("<script language=\"javascript\">alert(\"该申请不在调度列表中或车辆不存在，操作未执行！\");</script>\n");
        break;
      case DispatchOutcome::None:
      case DispatchOutcome::Done:
        break;
    }
    search::ListQuery q;
    q.columns = "a.OAID, a.UserName, a.CarID, a.SDate, a.EDate, u.TureName, d.DepartName, c.CodeNumber AS Plate";
    q.from = "OA_Car_Apply a";
    q.joins = "LEFT JOIN ZQ_UserInfor u ON u.UserName = a.UserName LEFT JOIN ZQ_Department d ON d.DepartMentID = u.DepartMentID"
              " LEFT JOIN OA_Car c ON c.OAID = a.CarID";
    q.key = "a.OAID";
    q.orderBy = "a.SDateKey, a.OAID";
    const search::Result r =
        search::run(ctx.db(), q, dispatchCondition(ctx), ctx.request["start"], search::rowsPerPage(ctx));
    showcontent(ctx, r);
    searchform(ctx, r.paging, currentUsrID);
  }
  out.write("</form>\n</body></html>\n");
}

}  // namespace lumora::vehicles::dispatch
