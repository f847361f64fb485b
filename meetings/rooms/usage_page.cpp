// The usage report and the picker's list: rooms in key order, page by
// page, each with the bookings that overlap the period, compared as
// date-times on the bookings' date keys. One bookings query serves the
// page's rooms, one more the names and departments of their applicants.
#include "meetings/rooms/usage_page.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/calendar/apply_times.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/output/search_bar.h"
#include "runtime/people/staff_names.h"
#include "runtime/text/html.h"
#include "runtime/flows/application_states.h"

namespace lumora::meetings::rooms {
namespace {

namespace search = runtime::search;

// Where the two variants differ.
struct Variant {
  // Serves as the target of both forms on the page and, with the folder put in front, as the
  // address kept in the session.
  std::string_view page;          // its own address, without folder
  std::string_view startOnly;     // the period line's end for a start alone
  // Markup written unescaped beside the period line. The functions it calls must be in the page's
  // script: searchDoc is in both variants, SelectUser only where choice is set.
  std::string_view buttons;
  bool choice;                    // the radio column
  std::string_view greyCell;      // attributes of the expand cell, the first bookings cell and the first blank cell
  // The number of columns to the right of the expand cell: 3 for name, address and capacity, 4
  // when the radio column is added. It has to change together with choice.
  int bookingsSpan;
  // Only the opening tag; writeRoom closes the table after the bookings.
  std::string_view bookingsTable;
  std::string_view bookingsHead;  // the header row's background
  std::string_view reasonCell;
  std::string_view approved;      // an approved booking's background
};

// The values are matched to the fields of Variant by position. Several neighbours are all string
// views, so two swapped entries would still compile.
constexpr Variant kReport{
    "MeetingRoom_UseInfo.asp",
    " 开始的会议室使用记录",
    R"HTML(<input type="button" class="buttons02" value=" 查询 " onclick="searchDoc()">)HTML",
    false,
    " bgcolor=\"#E1E1E1\"",
    3,
    R"(<table width="100%" border="1" cellpadding="1" cellspacing="0" bordercolor="#003466" bgcolor="#5e9ec2" style="border-collapse: collapse">)",
    "#f2f8ff",
    "<td>",
    "#C2D4E9"};

// With choice set, the grid gains the radio column, its header cell, a fifth blank cell and the
// SelectUser script, and the bookings span 4 columns.
constexpr Variant kPicker{
    "MeetingRoom_ListShort.asp",
    " 以来会议室使用记录",
    R"HTML(<input type="button" class="buttons02" value="选择" onclick="SelectUser()"> <input type="button" class="buttons02" value="查询" onclick="searchDoc()"> <input type="button" class="buttons02" value="关闭" onclick="parent.close()">)HTML",
    true,
    "",
    4,
    R"(<table width="100%" border="1" cellspacing="0" bordercolorlight="#054B92" bordercolordark="#ffffff">)",
    "Gainsboro",
    "<td nowrap>",
    "#00dcaa"};

// ChangeDis finds a room's hidden row and its folder image by the ids "Status" and "img" plus the
// key, as writeRoom writes them. searchDoc leaves the page alone when the dialog was closed
// without confirming; otherwise it copies the room and both dates into the hidden fields of form1
// and submits that form.
constexpr std::string_view kChangeDis = R"HTML(function ChangeDis(key)
{
  var row = document.getElementById("Status" + key), img = document.getElementById("img" + key);
  if (row.style.display == "none") {
    img.src = "../images/tree_OFolder.gif";
    row.style.display = "";
  } else {
    img.src = "../images/tree_CFolder.gif";
    row.style.display = "none";
  }
}
function searchDoc()
{
  pickerOpen("MeetingRoom_UseCondition.asp", {width: 253, height: 135}, function (r) {
    if (!r || !r.type) return;
    document.form1.MeetingRoom.value = r.MeetingRoom;
    document.form1.SDate.value = r.SDate;
    document.form1.EDate.value = r.EDate;
    document.form1.submit();
  });
}
)HTML";

// Takes the room's name from the element right after the checked radio button, so the hidden
// RADIODis must directly follow its RADIO. That hidden field's name begins with RADIO too, but it
// is never checked and so is passed over. The list runs in a frame, which is why the application
// form is reached through top, and why top is closed at the end.
constexpr std::string_view kSelectUser = R"HTML(function SelectUser()
{
  var f = document.searchform;
  for (var i = 0; i < f.elements.length; i++) {
    var e = f.elements[i];
    if (e.name.substring(0, 5) == "RADIO" && e.checked) {
      var form = (top.creator || top.opener).document.formnewrow;
      form.MeetingRoomID.value = e.value;
      form.MeetingRoomDis.value = f.elements[i + 1].value;
      top.close();
      return true;
    }
  }
  alert("请选择会议室");
}
)HTML";

constexpr std::string_view kCard =
    "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=120,menubar=no,width=430,height=220";

// The bounds are kept as text keys for the comparison with the bookings' date keys, apart from the
// line, which is finished markup for display.
struct Period {
  std::string start, end;  // date keys of the bounds
  std::string line;        // the period line
};

// Escapes its text, since it also receives the dates as the request typed them. The result is
// markup and must not be escaped again.
std::string green(const std::string& text) { return "<font color=green>" + html::text(text) + "</font>"; }

// Writes month and day without leading zeros, as in 2024-3-5. It serves the period line only; the
// query's bounds come from iso().
std::string shortDate(const Date& d) {
  return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}

// A bound the request names; an unreadable one fails as the query would.
std::string boundKey(const std::string& typed) {
  const Value key = runtime::applyTimeKey(typed);
  if (key.isNull()) throw VbError(vberr::kTypeMismatch, "Type mismatch");
  return key.toText();
}

// Turns the two request dates into bounds and a matching line of text. There are four cases: a
// start alone, an end alone, both, or neither. The line shows typed dates as they were typed,
// while the bounds go through boundKey.
Period periodOf(runtime::PageContext& ctx, const Variant& v) {
  const std::string from = ctx.request["SDate"].toText(), to = ctx.request["EDate"].toText();
  // A start alone gets a fixed far end, so in practice only the first bound restricts: with SDate
  // 2024-03-01, the bookings that end after that day's key are found, however late they begin.
  if (!from.empty() && to.empty())
    return {boundKey(from), "9999-12-12 00:00:00", "自 " + green(from) + std::string(v.startOnly)};
  if (from.empty() && !to.empty())
    return {"1900-01-01 00:00:00", boundKey(to), "截止到 " + green(to) + " 的会议室使用记录"};
  // Both one-sided cases have returned by now, so a start that is present means that an end is
  // present too.
  if (!from.empty())
    return {boundKey(from), boundKey(to), "自 " + green(from) + " 至 " + green(to) + " 的会议室使用记录"};
  const Date today = ctx.now();
  // The day is rebuilt without its time, so both default bounds lie on whole days. On 15 May 2024
  // at 14:30 they are 15 April and 15 June.
  const Date before = vb::dateAdd("m", -1, Date{today.year, today.month, today.day});
  const Date after = vb::dateAdd("m", 1, Date{today.year, today.month, today.day});
  return {before.iso(), after.iso(),
          "自 " + green(shortDate(before)) + " 至 " + green(shortDate(after)) + " 的会议室使用记录"};
}

// The bookings of the page's rooms: the rows as read, per room its rows in
// key order, and the applicants' names.
struct Bookings {
  // byRoom holds pointers to the rows in this recordset, so it must not be replaced or changed
  // once byRoom is filled, and the pointers must not be used after it is gone.
  db::Recordset rows;
  std::map<long long, std::vector<const db::Row*>> byRoom;
  runtime::StaffNames names;
};

// The columns of the bookings query, by position: a long report reads them
// a few hundred thousand times.
enum BookingColumn { kKey, kRoom, kUser, kReason, kStart, kEnd, kStage };

// Works in three steps: one query for all rooms of the page, a grouping by room with a sort by
// booking key, and a lookup of the applicants' names. A room without bookings gets no entry in
// byRoom.
Bookings bookingsOf(runtime::PageContext& ctx, const db::Recordset& rooms, const Period& p) {
  Bookings out;
  // Without rooms the list after IN would be empty, which many databases refuse as a syntax error,
  // so the query is left out.
  if (rooms.eof()) return out;
  std::string in;
  std::vector<Value> params;
  // Builds one placeholder per room and collects the keys in the same order. Three rooms give "?,
  // ?, ?" and, with the two bounds, five parameters.
  for (const auto& room : rooms) {
    in += in.empty() ? "?" : ", ?";
    params.push_back(room["OAID"]);
  }
  // The bounds go in after the room keys and start before end, because the placeholders are filled
  // in the order in which they stand in the SQL.
  params.insert(params.end(), {Value(p.start), Value(p.end)});
  // The selected columns must keep the order of BookingColumn, since rows are read by position. A
  // booking counts when it ends after the period's start and begins before its end: for 1 to 10
  // March, one from 28 February to 2 March is in, while one ending exactly on the start bound is
  // out. A NULL stage needs its own test, as NULL <> x is not true in SQL and would drop the row.
  out.rows = ctx.db().query(
      "SELECT a.OAID, a.MeetingRoomID, a.UserName, a.ApplyReason, a.Sdate, a.Edate, a.WorkStag"
      " FROM OA_MeetingRoom_Apply a"
      " WHERE a.MeetingRoomID IN (" + in + ") AND (a.WorkStag IS NULL OR a.WorkStag <> " + std::to_string(runtime::kRejected) + ")"
      " AND a.EDateKey > ? AND a.SDateKey < ?",
      params);
  // In key order within a room; sorted here on keys read once, so that the
  // room and end-key index serves the query.
  std::map<long long, std::vector<std::pair<long long, const db::Row*>>> byRoom;
  // The loop variable must remain a reference: its address is stored, and a copy would be gone
  // after each turn.
  for (const db::Row& row : out.rows) byRoom[row[kRoom].toInt64()].emplace_back(row[kKey].toInt64(), &row);
  for (auto& [room, rows] : byRoom) {
    // Compares the number read beforehand, so no column is converted again during the sort.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const db::Row*>& sorted = out.byRoom[room];
    sorted.reserve(rows.size());
    for (const auto& [key, row] : rows) sorted.push_back(row);
  }
  // Needs the finished rows, from which it takes the accounts in column kUser.
  out.names = runtime::StaffNames::of(ctx.db(), out.rows, kUser);
  return out;
}

// Appends the row to the caller's string instead of writing it. A blank stage is tested first, so
// it counts as not approved and is never converted to a number. Rejected bookings do not get here,
// because the query leaves them out.
void writeBooking(std::string& out, const Variant& v, const runtime::StaffNames& names, const db::Row& b) {
  const bool approved = !b[kStage].isBlank() && b[kStage].toInt64() == runtime::kApproved;
  const Value& account = b[kUser];
  runtime::appendUseRow(out, {v.approved, v.reasonCell, "\n"},
                        {approved, names.name(account), account, names.department(account), b[kReason], b[kStart],
                         b[kEnd]});
}

// Writes two table rows per room: the visible one, and below it a hidden one with the bookings
// table. Both carry the room's key in their ids, which is how ChangeDis connects them.
void writeRoom(runtime::PageContext& ctx, const Variant& v, const db::Row& room, const Bookings& all) {
  const std::string key = room["OAID"].toText();
  auto& out = ctx.response;
  out.write("<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#f2f8ff'\""
            " onmouseout=\"this.bgColor='#ffffff'\"><td width=\"10\" align=\"center\"" + std::string(v.greyCell) +
            "><a href=\"javascript:ChangeDis('" + key + "');\"><img src=\"../images/tree_CFolder.gif\" id=\"img" + key +
            "\" name=\"img" + key + "\" border=\"0\" alt=\"展开/隐藏会议室使用状况信息\"></a></td>");
  // The radio button and the hidden name must stay next to each other in this order, as SelectUser
  // reads the name from the following element.
  if (v.choice)
    out.write("<td width=\"40\" align=\"center\"><input type=\"radio\" id=\"RADIO\" name=\"RADIO\" value=\"" + key +
              "\"><input type=\"hidden\" name=\"RADIODis\" value=\"" + html::attr(room["Name"]) + "\"></td>");
  out.write("<td nowrap>&nbsp;<span style=\"cursor:pointer; color: blue; text-decoration: none\" onclick=\"" +
            html::attr("window.open('MeetingRoomInforDis.asp?OAID=" + key + "','','" + std::string(kCard) + "')") +
            "\">" + html::text(room["Name"]) + "</span></td><td nowrap>&nbsp;" + html::text(room["Address"]) +
            "</td><td nowrap>&nbsp;" + html::text(room["Contain"]) + "</td></tr>\n");
  // The row starts hidden, in step with the closed folder image above; ChangeDis tests this inline
  // style, so moving it to a style sheet would make the first click do nothing visible. The empty
  // first cell and the spanning cell make up the full width: 1 + 3 columns in the report, 1 + 4 in
  // the picker.
  out.write("<tr id=\"Status" + key + "\" name=\"Status" + key + "\" style=\"display:none\"><td" +
            std::string(v.greyCell) + "></td><td colspan=\"" + std::to_string(v.bookingsSpan) +
            "\" bgcolor=\"#f2f8ff\">" + std::string(v.bookingsTable) + "\n<tr bgcolor=\"" +
            std::string(v.bookingsHead) +
            "\"><td nowrap><font color=\"#ff6000\">申请人</font></td><td nowrap><font color=\"#ff6000\">所在部门</font></td>"
            "<td nowrap><font color=\"#ff6000\">事由</font></td><td nowrap><font color=\"#ff6000\">起始时间</font></td>"
            "<td nowrap><font color=\"#ff6000\">结束时间</font></td><td nowrap><font color=\"#ff6000\">状态</font></td></tr>\n");
  // Uses find because the map is const and a room without bookings has no entry; such a room shows
  // the inner header alone.
  if (const auto it = all.byRoom.find(room["OAID"].toInt64()); it != all.byRoom.end()) {
    // The bookings are gathered in one string and sent with a single write.
    std::string rows;
    for (const db::Row* b : it->second) writeBooking(rows, v, all.names, *b);
    out.write(rows);
  }
  out.write("</table></td></tr>\n");
}

// Writes the title, the period line with its buttons, the header and then the rooms, and fills the
// page up with blank rows.
void writeGrid(runtime::PageContext& ctx, const Variant& v, const search::Result& rooms) {
  auto& out = ctx.response;
  out.write("<div align=\"center\">\n<table class=\"ISSUETBL\" width=\"100%\" border=\"0\" cellspacing=\"0\""
            " style=\"font-family: 宋体; font-size: 9pt; color: #000099\">\n<tr><td colspan=\"2\" bgcolor=\"#336699\">"
            "<font color=\"#ffffff\">&nbsp;<img src=\"../images/arrow1.gif\">&nbsp;会议室使用状况</font></td></tr>\n");
  // A date that cannot be read throws here, when the title row is already written, and so inside
  // the guarded block of the caller.
  const Period period = periodOf(ctx, v);
  out.write("<tr><td><font color=\"#ff6000\">" + period.line +
            "</font></td><td width=\"120\" align=\"center\" nowrap>" + std::string(v.buttons) + "</td></tr>\n</table>\n");
  out.write("<table width=\"100%\" bgcolor=\"#ffffff\" border=\"1\" bordercolordark=\"#ffffff\" bordercolorlight=\"#C0C0C0\""
            " cellspacing=\"0\">\n<tr bgcolor=\"#E1E1E1\" height=\"21\"><td width=\"10\"></td>" +
            std::string(v.choice ? "<td width=\"40\" bgcolor=\"#f2f8ff\" align=\"center\"><b><font color=\"#ff6000\">选择"
                                   "</font></b></td>"
                                 : "") +
            "<td nowrap><b><font color=\"#ff6000\">&nbsp;名称</font></b></td><td nowrap><b><font color=\"#ff6000\">"
            "&nbsp;地点</font></b></td><td nowrap><b><font color=\"#ff6000\">&nbsp;容纳人数</font></b></td></tr>\n");
  // Done once before the loop and for this page's rooms only, so the number of queries does not
  // grow with the number of rooms.
  const Bookings bookings = bookingsOf(ctx, rooms.rows, period);
  long long written = 0;
  for (const auto& room : rooms.rows) {
    writeRoom(ctx, v, room, bookings);
    ++written;
  }
  // Counts the expand cell, name, address and capacity, and the radio cell in the picker. It must
  // equal the number of header cells written above.
  const int cells = v.choice ? 5 : 4;
  // Continues from the number of rooms written: with 7 rooms and 10 rows per page it adds three
  // blank rows, and with a full page none.
  for (; written < rooms.paging.rowsPerPage; ++written) {
    std::string row = "<tr height=\"23\" bgcolor=\"#ffffff\" onmouseover=\"this.bgColor='#f2f8ff'\""
                      " onmouseout=\"this.bgColor='#ffffff'\"><td align=\"center\"" + std::string(v.greyCell) + "></td>";
    // Starts at 1 because the first cell, which has the variant's own attributes, is already in
    // the row.
    for (int i = 1; i < cells; ++i) row += "<td align=\"center\"></td>";
    out.write(row + "</tr>\n");
  }
  out.write("</table>\n</div>\n");
}

// The carried condition names the chosen room; the page never reads it back.
std::string roomCondition(const search::Criteria& terms) { return search::encodeCriteria(terms); }

}  // namespace

// Runs the start-up calls, tests the right for the report, and writes the head. The grid and its
// paging bar follow inside searchform, and form1 comes last to take the dialog's choice.
void writeUsagePage(runtime::PageContext& ctx, UsageVariant variant) {
  const Variant& v = variant == UsageVariant::Report ? kReport : kPicker;
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  // The picker serves every staff member's room application; only the
  // report needs the usage right.
  if (variant == UsageVariant::Report && !runtime::haspower(ctx, "CHKHYS02")) runtime::endPage();
  ctx.response.setExpires(-1);
  // The same page is stored under two names, once with its folder and once without, so both must
  // be set together.
  ctx.session.set("PQCUrrentURL", "MeetingRoom/" + std::string(v.page));
  ctx.session.set("CurrentURL", std::string(v.page));
  auto& out = ctx.response;
  // SelectUser is added only for the variant with radio buttons. The script for pickerOpen is
  // loaded through pickerScriptTag ahead of the inline functions that call it.
  out.write("<html>\n<head>\n<title>会议室使用情况</title>\n<meta http-equiv=\"Content-Type\" content=\"text/html;"
            " charset=utf-8\">\n<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n"
            "<script language=\"javascript\" src=\"../PQQUELLIN.js\"></script>\n" +
            runtime::pickerScriptTag(1) + "\n<script language=\"javascript\">\n" + std::string(kChangeDis) +
            (v.choice ? std::string(kSelectUser) : std::string()) + "</script>\n</head>\n"
            "<body bgcolor=\"#ffffff\" text=\"#000000\" link=\"#003399\" alink=\"#003399\" vlink=\"#003399\""
            " leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">\n"
            "<form id=\"searchform\" name=\"searchform\" method=\"post\" action=\"" + std::string(v.page) +
            "?action=search\">\n");
  search::BarOptions bar;
  bar.controls = search::BarControls::PagingOnly;
  bar.assets = "../";
  bar.encode = roomCondition;
  // Without a request for results only the bar is drawn, and neither rooms nor bookings are
  // queried.
  if (!search::wantsResult(ctx.request)) {
    search::writeBar(ctx, search::BarState::none(), bar);
  } else {
    search::ListQuery q;
    q.columns = "OAID, Name, Address, Contain";
    q.from = "OA_MeetingRoom_Infor";
    q.key = "OAID";
    // Keeps a room with key 0 out of the grid. It also gives the WHERE clause a first condition,
    // to which the room's one can be joined with AND.
    q.where = "OAID <> 0";
    q.orderBy = "OAID";
    search::Criteria terms;
    const Value chosen = ctx.request["MeetingRoom"];
    // A blank value, which the dialog sends for all rooms, leaves the list unrestricted.
    if (!chosen.isBlank()) {
      // A value that is no whole number stops here, before the query; the number is then passed as
      // a parameter. For room 7 the condition reads "OAID <> 0 AND OAID = ?" with 7 as its value.
      const long long room = runtime::wholeNumber(chosen);
      q.where += " AND OAID = ?";
      q.params = {room};
      // This entry goes to the paging bar only; the rows are restricted by q.where and q.params.
      terms.push_back({"MeetingRoom", std::to_string(room)});
    }
    const search::Result r = search::run(ctx.db(), q, {}, ctx.request["start"], search::rowsPerPage(ctx));
    // Only the drawing of the grid is guarded. The list query ran before, so r is complete when
    // the bar below takes its paging from it.
    runtime::guard(ctx, "showcontent", [&] { writeGrid(ctx, v, r); });
    search::writeBar(ctx, search::BarState::of(r.paging, terms), bar);
  }
  // HTML forms cannot be nested, so searchform is closed before form1 opens. The three hidden
  // fields stay empty until searchDoc fills them, and their names are those that periodOf and the
  // room condition read from the request.
  out.write("</form>\n<form name=\"form1\" method=\"post\" action=\"" + std::string(v.page) +
            "\">\n<input type=\"hidden\" name=\"MeetingRoom\" value=\"\">\n<input type=\"hidden\" name=\"SDate\""
            " value=\"\">\n<input type=\"hidden\" name=\"EDate\" value=\"\">\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::meetings::rooms
