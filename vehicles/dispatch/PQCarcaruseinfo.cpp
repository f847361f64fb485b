// The usage report: the vehicles of the register page by page, each with a
// panel of its use in a period (the applications dispatched to it that are
// approved or still in approval), read for the whole page in one query,
// with one more for the applicants' names.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/calendar/apply_times.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/helpers.h"
#include "runtime/frame/startup.h"
#include "runtime/people/staff_names.h"
#include "runtime/text/html.h"
#include "vehicles/car_scripts.h"
#include "vehicles/condition_dialog.h"
#include "vehicles/dispatch/pages.h"
#include "vehicles/vehicle_criteria.h"
#include "runtime/flows/application_states.h"

namespace lumora::vehicles::dispatch {
namespace {

// The usage condition's fields, in the order of form1.
constexpr std::string_view kUseConditionFields[] = {"CodeNumber", "CarName", "SDate", "EDate", "CarType"};

constexpr std::string_view kScripts = R"HTML(<script language="javascript" id="clientEventHandlersJS">
function ChangeDis(ZQID) {
  var panel = document.getElementById("Status" + ZQID), img = document.getElementById("img" + ZQID);
  if (panel.style.display == "none") {
    img.src = "../images/tree_OFolder.gif";
    panel.style.display = "";
  } else {
    img.src = "../images/tree_CFolder.gif";
    panel.style.display = "none";
  }
}
</script>
)HTML";

constexpr std::string_view kBodyStart = R"HTML(</head>
<body aLink="#003399" link="#003399" vLink="#003399" bgColor="#ffffff" text="#000000" leftMargin="0" topMargin="0" MARGINHEIGHT="0" MARGINWIDTH="0">
<form method="post" action="Car_UseInfo.asp?action=search" id="searchform" name="searchform">
)HTML";

// The report period: its bounds as date keys and the text that names it.
struct Period {
  std::string from, to;  // "yyyy-MM-dd HH:mm:ss", strict bounds
  std::string text;      // ready markup
};

// A bound from the request: the date it names, or the page's failure.
Date requestDate(const std::string& text) {
  if (!vb::isDate(Value(text))) throw VbError(vberr::kTypeMismatch, "Type mismatch");
  return *Date::parse(text);
}

Period reportPeriod(runtime::PageContext& ctx) {
  const std::string start = ctx.request["SDate"].toText(), end = ctx.request["EDate"].toText();
  auto green = [](const std::string& t) { return "<font color=green>" + html::text(t) + "</font>"; };
  if (!start.empty() && end.empty())
    return {requestDate(start).iso(), Date{9999, 12, 12}.iso(), "自 " + green(start) + " 开始的用车记录"};
  if (start.empty() && !end.empty())
    return {Date{1900, 1, 1}.iso(), requestDate(end).iso(), "截止到 " + green(end) + " 的用车记录"};
  if (!start.empty())
    return {requestDate(start).iso(), requestDate(end).iso(),
            "自 " + green(start) + " 至 " + green(end) + " 的用车记录"};
  const Date now = ctx.now(), today{now.year, now.month, now.day};
  const Date from = vb::dateAdd("m", -1, today), to = vb::dateAdd("m", 1, today);
  return {from.iso(), to.iso(),
          "自 " + green(vb::formatDateYMD(from)) + " 至 " + green(vb::formatDateYMD(to)) + " 的用车记录"};
}

// The use records of the page's vehicles: the rows as read, per vehicle
// its rows in key order, and the applicants' names.
struct UseRecords {
  db::Recordset rows;
  std::map<long long, std::vector<const db::Row*>> byCar;
  runtime::StaffNames names;
};

// The columns of the records query, by position: a long report reads them
// a few hundred thousand times.
enum UseColumn { kKey, kCar, kUser, kReason, kStart, kEnd, kStage };

UseRecords useRecords(runtime::PageContext& ctx, const std::vector<long long>& cars, const Period& period) {
  UseRecords out;
  if (cars.empty()) return out;
  std::vector<Value> params(cars.begin(), cars.end());
  params.emplace_back(period.from);
  params.emplace_back(period.to);
  // A refused application is never listed; the use overlaps the period,
  // strictly at both ends. Each vehicle's rows are put in key order here:
  // asked of the database, that order would make SQLite read every
  // application of the vehicles instead of those ending after the period's
  // start.
  out.rows = ctx.db().query(
      "SELECT a.OAID, a.CarID, a.UserName, a.ApplyReason, a.SDate, a.EDate, a.WorkStag"
      " FROM OA_Car_Apply a"
      " WHERE a.CarID IN (" + db::placeholders(cars.size()) + ") AND (a.WorkStag <> " + std::to_string(runtime::kRejected) + " OR a.WorkStag IS NULL)"
      " AND a.EDateKey > ? AND a.SDateKey < ?",
      params);
  for (const db::Row& r : out.rows) out.byCar[r[kCar].toInt64()].push_back(&r);
  for (auto& [car, rows] : out.byCar)
    std::sort(rows.begin(), rows.end(),
              [](const db::Row* a, const db::Row* b) { return (*a)[kKey].toInt64() < (*b)[kKey].toInt64(); });
  out.names = runtime::StaffNames::of(ctx.db(), out.rows, kUser);
  return out;
}

void writeUseRow(std::string& out, const runtime::StaffNames& names, const db::Row& r) {
  const bool approved = !r[kStage].isNull() && r[kStage].toInt64() == runtime::kApproved;
  const Value& account = r[kUser];
  runtime::appendUseRow(out, {"#C2D4E9", "<td width=\"100%\">", "\r\n"},
                        {approved, names.name(account), account, names.department(account), r[kReason], r[kStart],
                         r[kEnd]});
}

void showcontent(runtime::PageContext& ctx, const search::Result& r, const Period& period) {
  runtime::guard(ctx, "showcontent", [&] {
    auto& out = ctx.response;
    out.write("<div align=\"center\"><center>\r\n<table border=\"1\" width=\"100%\" cellspacing=\"0\" cellpadding=\"3\""
              " style=\"font-family: 宋体; font-size: 9pt; color: #000099\" bordercolor=\"#f2f8ff\" class=\"ISSUETBL\">\r\n"
              "<tr><td colspan=\"2\" height=\"23\" bgcolor=\"#336699\">&nbsp;<img src=\"../images/arrow1.gif\">&nbsp;"
              "<font color=\"#ffffff\">用车状况</font></td></tr>\r\n<tr><td><font color=\"#ff6000\">" + period.text +
              "</font></td><td width=\"120\" align=\"center\"><input type=\"button\" id=\"btnSearch\" name=\"btnSearch\" value=\"查询\""
              " class=\"buttons02\" onclick=\"searchDoc()\"></td></tr>\r\n</table>\r\n"
              "<table bgcolor=\"#ffffff\" border=\"1\" bordercolordark=\"#ffffff\" bordercolorlight=\"#C0C0C0\" width=\"100%\""
              " cellspacing=\"0\">\r\n<tr height=\"21\" bgcolor=\"#E1E1E1\"><td width=\"10\" nowrap>&nbsp;</td>");
    for (const char* h : {"车牌号码", "车辆名称", "车辆类型", "核定载客"})
      out.write("<td align=\"left\" nowrap><b><font color=\"#ff6000\">" + std::string(h) + "</font></b></td>");
    out.write("<td align=\"center\" nowrap><b><font color=\"#ff6000\">车辆状态</font></b></td></tr>\r\n");

    std::vector<long long> cars;
    for (const auto& row : r.rows)
      if (static_cast<long long>(cars.size()) < r.paging.rowsPerPage) cars.push_back(row["OAID"].toInt64());
    const auto uses = useRecords(ctx, cars, period);
    long long written = 0;
    for (const auto& row : r.rows) {
      if (written == r.paging.rowsPerPage) break;
      const long long car = row["OAID"].toInt64();
      const std::string key = std::to_string(car);
      out.write(std::string(kGridRow) + "<td width=\"10\" align=\"center\" nowrap><a href=\"javascript:ChangeDis('" + key +
                "')\"><img id=\"img" + key + "\" name=\"img" + key + "\" border=\"0\" src=\"../images/tree_CFolder.gif\""
                " alt=\"展开/隐藏车辆使用状况信息\"></a></td><td align=\"left\" nowrap>&nbsp;<a style=\"cursor:pointer\""
                " onclick=\"OpenDocDetail('car_Display.asp?OAID=" + key + "')\">" + html::text(row["CodeNumber"]) +
                "</a></td><td align=\"left\" nowrap>&nbsp;" + html::text(row["CarName"]) + "</td><td align=\"left\" nowrap>&nbsp;" +
                html::text(row["TypeNameOfType"]) + "</td><td align=\"left\" nowrap>&nbsp;" + html::text(row["AllowMen"]) +
                "</td><td align=\"left\" nowrap>&nbsp;" + html::text(row["TypeNameOfStatus"]) + "</td></tr>\r\n");
      out.write("<tr id=\"Status" + key + "\" name=\"Status" + key + "\" style=\"display: none\"><td>&nbsp;</td>"
                "<td colspan=\"5\" bgcolor=\"#f2f8ff\"><table style=\"border-collapse: collapse\" bordercolor=\"#003466\""
                " cellspacing=\"0\" cellpadding=\"1\" width=\"100%\" align=\"center\" bgcolor=\"#5e9ec2\" border=\"1\">\r\n"
                "<tr height=\"20\" bgcolor=\"Gainsboro\">");
      for (const char* h : {"申请人", "所在部门", "事由", "起始时间", "结束时间", "状态"})
        out.write("<td nowrap>&nbsp;<font color=\"#ff6000\">" + std::string(h) + "</font></td>");
      out.write("</tr>\r\n");
      if (const auto it = uses.byCar.find(car); it != uses.byCar.end()) {
        std::string rows;
        for (const db::Row* use : it->second) writeUseRow(rows, uses.names, *use);
        out.write(rows);
      }
      out.write("</table></td></tr>\r\n");
      ++written;
    }
    for (long long i = written; i < r.paging.rowsPerPage; ++i) {
      std::string blank = std::string(kGridRow) + "<td align=\"center\">&nbsp;</td>";
      for (int c = 0; c < 5; ++c) blank += "<td align=\"center\">&nbsp;&nbsp;</td>";
      out.write(blank + "</tr>\r\n");
    }
    out.write("</table>\r\n</center></div>\r\n");
  });
}

constexpr search::KindOption kKinds[] = {{"CodeNumber", "车牌号码"}, {"CarName", "车辆名称"}};

search::BarOptions barOptions() {
  search::BarOptions o;
  o.kinds = kKinds;
  o.assets = "../";
  return o;
}

}  // namespace

void PQCarcaruseinfo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKCAR02")) runtime::endPage();
  auto& out = ctx.response;
  out.setExpires(-1);
  ctx.session.set("PQCUrrentURL", "car/Car_UseInfo.asp");
  ctx.session.set("CurrentURL", "Car_UseInfo.asp");
  out.write("<html>\n<head>\n<title></title>\n<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\" title=\"style\">\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"../PQQUELLIN.js\"></script>\n");
  out.write(kOpenWinScript);
  out.write("<script language=\"javascript\">\n" + std::string(kOpenDocDetailFunction) + "</script>\n");
  out.write(runtime::pickerScriptTag(1));
  out.write(kScripts);
  // Wide enough for the date fields and their hints, which the dialog shows unwrapped.
  out.write(searchDocScript("car_UseCondition.asp", 352, 200, kUseConditionFields));
  out.write(kBodyStart);
  // An empty action lists too, as the menu's link and the dialog's post do.
  const std::string action = ctx.request["action"].toText();
  if (action.empty() || action == "search") {
    const search::Criteria terms = search::requestCriteria(ctx.request, kVehicleFields, search::NewTerm::OfferedKind,
                                                                  search::Repeat::Kept);
    const Period period = reportPeriod(ctx);
    const search::Result r = search::run(ctx.db(), vehicleQuery("c.OAID, c.CodeNumber, c.CarName, c.AllowMen"),
                                         vehicleCondition(terms), ctx.request["start"], search::rowsPerPage(ctx));
    showcontent(ctx, r, period);
    search::writeBar(ctx, search::BarState::of(r.paging, terms), barOptions());
  } else {
    search::writeBar(ctx, search::BarState::none(), barOptions());
  }
  out.write("</form>\n" + conditionForm("Car_UseInfo.asp", kUseConditionFields) + "</body>\n</html>\n");
}

}  // namespace lumora::vehicles::dispatch
