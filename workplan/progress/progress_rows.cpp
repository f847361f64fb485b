// The progress rows. Everything a row needs from other tables (names and
// departments, attachments, report man-days, categories) is read for all
// rows at once. A row whose stored dates or man-days cannot be read shows
// the standard error report in its place; the other rows stand.
#include "workplan/progress/progress_rows.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/value/vb.h"
#include "runtime/text/html.h"
#include "runtime/output/sanitizer.h"
#include "workplan/plan_records.h"

namespace lumora::workplan::progress {
namespace {

using Names = std::map<std::string, std::pair<std::string, std::string>, ILess>;  // account → name, department

// Pairs a plan row with its ZQID already read as a number, so that the lookups in RowData, the
// element ids and the links of one row all use the same key.
struct SubPlan {
  long long key;
  db::Row row;
};

// Builds the placeholder list of an IN clause: 3 gives "?, ?, ?". Zero gives empty text, which
// would leave "IN ()" in the statement, so the callers leave the query out when their list is
// empty.
std::string marks(std::size_t n) {
  std::string m;
  for (std::size_t i = 0; i < n; ++i) m += i ? ", ?" : "?";
  return m;
}

// The people of the rows: TureName and department name by account.
Names namesOf(runtime::PageContext& ctx, const std::vector<std::string>& accounts) {
  // Empty accounts are dropped before the placeholders are counted, so marks and params stay equal
  // in number. An account listed twice is passed twice, which does no harm in an IN list, and the
  // map keeps one entry for it.
  Names names;
  std::vector<Value> params;
  for (const std::string& a : accounts)
    if (!a.empty()) params.emplace_back(a);
  if (params.empty()) return names;
  // The left join keeps a person whose department row is missing; with an inner join the name
  // would be lost too.
  for (const auto& row : ctx.db().query(
           "SELECT u.UserName, u.TureName, d.DepartName FROM ZQ_UserInfor u"
           " LEFT JOIN ZQ_Department d ON d.DepartMentID = u.DepartMentID"
           " WHERE u.UserName IN (" + marks(params.size()) + ")",
           params))
    names[row["UserName"].toText()] = {row["TureName"].toText(), row["DepartName"].toText()};
  return names;
}

// An account that no user row matched gives empty text, not the account itself, so its cell in the
// table stays blank.
std::string nameOf(const Names& names, const std::string& account) {
  const auto it = names.find(account);
  return it == names.end() ? std::string() : it->second.first;
}
std::string departmentOf(const Names& names, const std::string& account) {
  const auto it = names.find(account);
  return it == names.end() ? std::string() : it->second.second;
}

// The lookups shared by the rows, filled once by readRowData and only read afterwards. Attachments
// and man-days are keyed by plan key, categories by the text of OAID. A missing key means there is
// nothing to show, so readers use find and test for the end.
struct RowData {
  Names names;
  std::map<long long, std::vector<std::pair<std::string, std::string>>> attachments;  // file, title
  std::map<long long, std::vector<Value>> manDays;
  std::map<std::string, std::string> categories;
};

// Collects the plan keys and the accounts from both lists first, then runs at most four queries
// however many rows there are. A new column that shows a person must add its account here, or
// nameOf finds nothing for it.
RowData readRowData(runtime::PageContext& ctx, const std::vector<SubPlan>& plans,
                    const std::vector<db::Row>& reports) {
  RowData data;
  std::vector<std::string> accounts;
  std::vector<Value> keys;
  for (const SubPlan& p : plans) {
    keys.emplace_back(p.key);
    accounts.push_back(p.row["Sponsor"].toText());
    // UserList holds several accounts in one text, parted by semicolons: "a;b" adds a and b. An
    // empty piece is harmless, as namesOf skips it.
    for (const std::string& a : vb::split(p.row["UserList"].toText(), ";")) accounts.push_back(a);
  }
  for (const db::Row& r : reports) accounts.push_back(r["UserName"].toText());
  data.names = namesOf(ctx, accounts);
  if (!keys.empty()) {
    // Type '1' marks the attachments of plans; the report pages read type '2' from the same table.
    // Without the filter, a report with the same number as a plan would lend it its files. The
    // order by SerialNumber decides the order of the links.
    for (const auto& row : ctx.db().query(
             "SELECT ProID, FileName, FileTitle FROM OA_ProAttachments WHERE type = '1' AND ProID IN (" +
                 marks(keys.size()) + ") ORDER BY ProID, SerialNumber",
             keys))
      data.attachments[row["ProID"].toInt64()].emplace_back(row["FileName"].toText(), row["FileTitle"].toText());
    // The man-days are kept as read and not converted here. The conversion waits for sumManDays,
    // inside the try of the single row, so a value that cannot be read costs one row and not the
    // whole table.
    for (const auto& row : ctx.db().query(
             "SELECT CatNumber, NumberTime FROM OA_WorkPlan_Report WHERE CatNumber IN (" + marks(keys.size()) + ")",
             keys))
      data.manDays[row["CatNumber"].toInt64()].push_back(row["NumberTime"]);
  }
  for (const auto& row : ctx.db().query("SELECT OAID, TypeName FROM OA_Dictionary WHERE ZDType = '4'"))
    data.categories[row["OAID"].toText()] = row["TypeName"].toText();
  return data;
}

// Null and empty values are skipped before the conversion, and zero or negative ones add nothing:
// 1.5, null, -2 and 3 give 4.5.
double sumManDays(const std::vector<Value>& values) {
  double sum = 0;
  for (const Value& v : values) {
    if (v.isNull() || v.isEmpty()) continue;
    const double d = v.toDouble();
    if (d > 0) sum += d;
  }
  return sum;
}

std::string number(double d) { return Value(d).toText(); }

// Opens a table row and leaves it open; whoever writes it must add the cells and the closing tag,
// as kBlankRow does.
constexpr std::string_view kHover =
    "<tr height=23 onmouseover=\"this.style.backgroundColor='#f2f8ff'\" onmouseout=\"this.style.backgroundColor='#ffffff'\">";

// The bar rows: the left label, the blue and the second segment, the right
// label, and under them the marker at the end of the blue segment.
std::string bars(long long a, std::string_view second, const std::string& left, const std::string& right,
                 const std::string& marker) {
  // The two widths add up to 100: an a of 66 gives 66% and 34%. The second table row repeats them,
  // so the right-aligned marker ends where the blue segment ends. The labels and the marker go in
  // as markup, so the callers escape them beforehand.
  const std::string aw = std::to_string(a) + "%", bw = std::to_string(100 - a) + "%";
  return "<tr height=15><td align=right width=70 nowrap>" + left + "&nbsp;</td><td width=" + aw +
         " bgcolor=blue></td><td width=" + bw + " bgcolor=" + std::string(second) +
         "></td><td align=left width=100 nowrap>&nbsp;" + right + "</td></tr>\n<tr><td width=70></td><td width=" + aw +
         " align=right>" + marker + "</td><td width=" + bw + "></td><td width=100></td></tr>\n";
}

// Compares whole day numbers, so the time of day plays no part. The blue segment is the smaller of
// planned and elapsed days, and the whole bar is the larger.
std::string dayBar(const Date& today, const Value& sDate, const Value& eDate) {
  const long long s = sDate.toDate().dayNumber(), e = eDate.toDate().dayNumber(), t = today.dayNumber();
  // Both end days count as planned. For a plan from the 1st to the 10th, seen on the 4th, planned
  // is 10, elapsed 4 and left 6. On the 10th left is 0, which still reads as remaining; the plan
  // is over from the 11th.
  const long long planned = e - s + 1, elapsed = t - s + 1, left = e - t;
  std::string out = "<table border=0 width='98%' cellpadding=0 cellspacing=0>\n<tr><td colspan=4 height=40 align=left nowrap> 计划：" +
                    std::to_string(planned) + "天&nbsp;&nbsp;" +
                    (left >= 0 ? "剩余：" + std::to_string(left) : "超出：" + std::to_string(t - e)) + "&nbsp;天</td></tr>\n";
  const std::string todayText = html::text(plainDate(today));
  // Within the plan the whole bar stands for the planned days: 4 of 10 gives 40% blue and 60%
  // green, with today as the marker. The test for a positive planned keeps zero from becoming the
  // divisor in share.
  if (elapsed <= planned && planned > 0) {
    out += bars(share(elapsed, planned), "green", html::text(sDate), html::text(eDate), todayText);
  } else if (elapsed > planned && elapsed > 0) {
    // Past the end the whole bar stands for the elapsed days, so today moves to the right label
    // and the end date becomes the marker. Ten planned days seen on day 13 give 76% blue and 24%
    // red.
    out += bars(share(planned, elapsed), "red", html::text(sDate), todayText, html::text(eDate));
  }
  return out + "</table>\n";
}

// Draws the same bar as dayBar, in man-days. The actual figure is the sum of the reports filed
// directly on this plan; those of its own sub-plans are not in it, as the heading line says.
std::string manDayBar(const Value& numberTime, double actual) {
  const double planned = numberTime.toDouble();
  const double rest = planned - actual;
  std::string out = "<table border=0 width='98%' cellpadding=0 cellspacing=0>\n<tr><td colspan=4 height=40 align=left nowrap> 计划：" +
                    html::text(numberTime) + "&nbsp;人日&nbsp;&nbsp; " +
                    (rest >= 0 ? "剩余：" + number(rest) : "超出：" + number(actual - planned)) +
                    "&nbsp;人日 &nbsp;&nbsp;(按本级报告统计)</td></tr>\n";
  const std::string plannedText = html::text(numberTime);
  // With 10 planned and 4 reported, the bar is 40% blue and 60% green with 4 as the marker. With 8
  // planned and 10 reported, it is 80% blue and 20% red, and the planned 8 becomes the marker.
  // When both are zero only the heading line is drawn.
  if (actual <= planned && planned > 0)
    out += bars(share(actual, planned), "green", "0", plannedText, number(actual));
  else if (actual > planned && actual > 0)
    out += bars(share(planned, actual), "red", "0", number(actual), plannedText);
  return out + "</table>\n";
}

// Label and source go into the markup unescaped, so they must stay fixed texts, as they are in
// actions.
std::string actionLink(std::string_view label, std::string_view source, long long key) {
  return "<a style='cursor:pointer' onclick=\"ApplyOrCheck('OA_ApplyFrm.asp?source=" + std::string(source) +
         "&ZQID=" + std::to_string(key) + "')\">" + std::string(label) + "</a>";
}

// Chooses the links by the text of IsCheck and by the user's part in the plan. The two parts do
// not exclude each other: in state "0" a sponsor who is also responsible gets both the stop and
// the finish link. A state other than "0" to "3" gives no link.
std::string actions(const Value& isCheck, bool sponsor, bool responsible, long long key) {
  const std::string state = isCheck.toText();
  std::string out;
  if (state == "0") {
    if (sponsor) out += actionLink("【中止计划】", "stop", key);
    if (responsible) out += actionLink("【提交完成申请】", "finish", key);
  } else if (state == "1") {
    if (responsible)
      out += actionLink("【取消完成申请】", "notfinish", key) + " " + actionLink("【修改完成申请】", "finish", key);
    if (sponsor) out += actionLink("【核准】", "check", key);
  } else if (state == "2") {
    if (sponsor) out += actionLink("【取消审核】", "nonecheck", key);
  } else if (state == "3") {
    if (sponsor) out += actionLink("【取消中止】", "start", key);
  }
  return out;
}

// The colours repeat those passed to bars by dayBar and manDayBar: blue, green for what is left,
// red for what is over. A change of colour there has to be made here too.
constexpr std::string_view kLegend =
    "<tr><td colspan=2 align=left height=23><table border=0><tr><td width=100></td><td width=50>图例：</td>"
    "<td width=40 height=10 bgcolor=blue></td><td width=8></td><td>正常</td><td width=20></td>"
    "<td width=40 height=10 bgcolor=green></td><td width=8></td><td>剩余</td><td width=20></td>"
    "<td width=40 height=10 bgcolor=red></td><td width=8></td><td>超出</td></tr></table></td></tr>\n";

// The main row and the hidden detail row of one sub-plan; throws when a
// stored date or man-day value cannot be read.
std::string planRows(runtime::PageContext& ctx, const SubPlan& p, const RowData& data, const std::string& user) {
  const db::Row& r = p.row;
  const std::string k = std::to_string(p.key);
  const std::string sponsorAccount = r["Sponsor"].toText();
  // The account must match exactly. An empty user matches nobody, and isText keeps out a stored
  // value that is no text but would read like the account. The result decides which links actions
  // offers.
  const bool sponsor = !user.empty() && r["Sponsor"].isText() && sponsorAccount == user;
  const bool responsible = isResponsible(r["UserList"].toText(), user);
  // A plan without reports has no entry in the map and counts as zero man-days.
  const auto days = data.manDays.find(p.key);
  const double actual = days == data.manDays.end() ? 0 : sumManDays(days->second);
  // Dates and man-days are converted here, before the markup is put together, and the rows are
  // returned as one text instead of being written piece by piece. A throw therefore leaves no
  // half-written row, and the error report can take the row's place.
  const std::string dayBarHtml = dayBar(ctx.now(), r["SDate"], r["EDate"]);
  const std::string manDayBarHtml = manDayBar(r["NumberTime"], actual);

  std::string category;
  // A blank TypeID or one the dictionary does not hold leaves the label out altogether, with its
  // leading space.
  if (const auto c = data.categories.find(r["TypeID"].toText()); !r["TypeID"].isBlank() && c != data.categories.end())
    category = "&nbsp;" + html::text(c->second);
  std::string out = std::string(kHover) +
      "<td width=20 align=center bgcolor=#E1E1E1 nowrap><img src='../images/Doc_Folder.gif'></td>"
      "<td width=50 align=center nowrap><a href=\"javascript:ChangeDis('" + k + "');\"><img src='images/tree_CFolder.gif'"
      " border=0 alt='展开/隐藏信息' id=img" + k + " name=img" + k + "></a></td>"
      "<td align=left nowrap><a href='OA_Projectlist.asp?CatNumber=" + k + "'>" + html::text(r["Name"]) + "</a>" +
      category + "</td><td align=center nowrap>&nbsp;" + std::string(stateText(r["IsCheck"])) +
      "</td><td align=center nowrap>&nbsp;" + html::text(nameOf(data.names, sponsorAccount)) +
      "</td><td align=center nowrap>&nbsp;" + html::text(departmentOf(data.names, sponsorAccount)) +
      "</td><td align=center nowrap>&nbsp;" + html::text(r["Fdate"]) + "</td></tr>\n";

  // The detail row starts hidden. Its id is Status plus the plan key, the picture's is img plus
  // the key, and ChangeDis is given the key alone, so the three have to keep the same key.
  out += "<tr id=Status" + k + " name=Status" + k + " style='display:none'><td bgcolor=#E1E1E1>&nbsp;</td>"
         "<td colspan=100 bgcolor=#ffffff><table width='100%' border=1 bordercolorlight=#054B92 bordercolordark=ffffff"
         " bgcolor=edf2fc cellpadding=2 cellspacing=0>\n<tr height=23><td colspan=3>操作：" +
         actions(r["IsCheck"], sponsor, responsible, p.key) + "&nbsp;开始日期：" + html::text(r["SDate"]) +
         "&nbsp;结束日期：" + html::text(r["EDate"]) + "&nbsp;";
  if (const auto a = data.attachments.find(p.key); a != data.attachments.end()) {
    out += "附件：";
    // The path is made into script text first and into attribute text second, because the browser
    // undoes them the other way round: it decodes the attribute and then runs the script.
    for (const auto& [file, title] : a->second)
      out += "<a style='cursor:pointer' onclick=\"openWin('" +
             html::attr(std::string_view(js::str("../file/" + file))) + "')\">" + html::text(title) + "</a> ";
  }
  out += "</td></tr>\n<tr height=23><td colspan=3>负责人：";
  const std::string userList = r["UserList"].toText();
  // A responsible account without a user row still leaves its "；", with no name before it.
  if (!userList.empty())
    for (const std::string& a : vb::split(userList, ";")) out += html::text(nameOf(data.names, a)) + "；";
  out += "</td></tr>\n<tr><td colspan=3><table width='100%' border=1 bordercolorlight=#054B92 bordercolordark=ffffff>"
         "<tr><td width=20 align=center>计<br><br>划<br><br>内<br><br>容</td><td>" +
         html::richText(ctx.request, r["Content"].toText()) +
         "</td></tr></table></td></tr>\n<tr><td colspan=3><table width='100%' border=1 bordercolorlight=#054B92"
         " bordercolordark=ffffff>\n<tr><td rowspan=3 width=20 align=center>计<br><br>划<br><br>进<br><br>度</td>"
         "<td width=20>时<br>间</td><td>" + dayBarHtml + "</td></tr>\n<tr><td width=20>工<br>时</td><td>" +
         manDayBarHtml + "</td></tr>\n" + std::string(kLegend) + "</table></td></tr>\n</table></td></tr>\n";
  return out;
}

// Gives the same seven columns as a plan row, with the state cell left blank because a report has
// no state.
std::string reportRow(const db::Row& r, const RowData& data, const std::string& user) {
  const std::string k = r["ZQID"].toText();
  const std::string author = r["UserName"].toText();
  std::string links;
  // Only the author gets the edit and delete links. The subject is encoded as a query value first,
  // so an "&" in a title does not begin a new parameter, and the whole address is then escaped for
  // the attribute.
  if (!user.empty() && r["UserName"].isText() && author == user)
    links = "<a href='OA_ProjectInfor.asp?AddOrEdit=edit&ZQID=" + k +
            "'><img src='../images/L_edit.gif' border=0 title='修改计划'></a><a href='" +
            html::attr("OA_ProjectDelAlert.asp?ZQID=" + k + "&Subject=" + url::param(r["ProSubject"])) +
            "'><img src='../images/L_Delete.gif' border=0 title='删除计划'></a>";
  return std::string(kHover) + "<td width=20 align=center nowrap><img src='../images/Doc_Document.gif'></td>"
         "<td width=50 align=center nowrap>&nbsp;" + links + "</td><td align=left nowrap><a style='cursor:pointer' title='" +
         html::attr(r["ProSubject"]) + "' onclick=\"OpenProDetail('OA_ProDisplay.asp?ZQID=" + k + "')\">" +
         html::text(r["ProSubject"]) + "</a></td><td align=center nowrap>&nbsp;</td><td align=center nowrap>&nbsp;" +
         html::text(nameOf(data.names, author)) + "</td><td align=center nowrap>&nbsp;" +
         html::text(departmentOf(data.names, author)) + "</td><td align=center nowrap>&nbsp;" +
         html::text(r["ProDate"]) + "</td></tr>\n";
}

constexpr std::string_view kBlankRow =
    "<td width=20 bgcolor=#E1E1E1>&nbsp;&nbsp;</td><td width=20>&nbsp;&nbsp;</td><td>&nbsp;&nbsp;</td>"
    "<td>&nbsp;&nbsp;</td><td>&nbsp;&nbsp;</td><td width=100>&nbsp;&nbsp;</td><td width=150>&nbsp;&nbsp;</td></tr>\n";

// The standard error report of the row, in a row of its own.
void writeRowFailure(runtime::PageContext& ctx) {
  // Works only while an exception is being handled, because std::current_exception is null
  // otherwise. The cell spans the seven columns, so the report stands in the table as a row.
  const runtime::FailureInfo f = runtime::describeFailure(std::current_exception());
  ctx.response.write("<tr><td colspan=7>");
  runtime::reportError(ctx, "tsdstructure", f.number, f.description);
  ctx.response.write("</td></tr>\n");
}

}  // namespace

// The detour through text removes the rounding error of the division before the cut. For 29 of 100
// the double product is 28.999999999999996, which a direct cut turns into 28; printed to 15 digits
// it is 29. Callers make sure that y is positive.
long long share(double x, double y) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", x / y * 100);
  return static_cast<long long>(std::trunc(std::strtod(text, nullptr)));
}

// Reads the sub-plans and reports first, then the shared lookups for both lists, and only then
// writes. Sub-plans come first, reports after them, blank rows last.
void tsdstructure(runtime::PageContext& ctx, long long plan, long long maxRows) {
  const ViewTokens tokens(ctx);
  const std::string user = ctx.session.get("UserName").toText();
  std::vector<SubPlan> plans;
  for (const auto& row : ctx.db().query(
           "SELECT ZQID, Name, TypeID, IsCheck, Sponsor, Fdate, SDate, EDate, UserList, Content, NumberTime"
           " FROM OA_Work_Plan WHERE ParentID = ? ORDER BY ZQID",
           {plan})) {
    const long long key = row["ZQID"].toInt64();
    // A sub-plan the user may not view is dropped before the lookups and the count, so it leaves
    // neither a row nor a gap.
    if (tokens.mayView(key)) plans.push_back({key, row});
  }
  std::vector<db::Row> reports;
  // The reports depend on the right to the plan itself, which is tested apart from the rights to
  // its sub-plans; a user may see some of one and none of the other.
  if (tokens.mayView(plan))
    for (const auto& row : ctx.db().query(
             "SELECT ZQID, ProSubject, UserName, ProDate FROM OA_WorkPlan_Report WHERE CatNumber = ?"
             " ORDER BY ProDate DESC, ZQID DESC",
             {plan}))
      reports.push_back(row);
  const RowData data = readRowData(ctx, plans, reports);

  long long rows = 0;
  for (const SubPlan& p : plans) {
    // Counted before the try, so a row replaced by its error report still counts when the blank
    // rows are worked out.
    ++rows;
    try {
      ctx.response.write(planRows(ctx, p, data, user));
    } catch (const EndPage&) {
      // EndPage ends the whole page and is no failure of the row. Without this clause the
      // catch-all below would report it as an error and the page would go on.
      throw;
    } catch (...) {
      writeRowFailure(ctx);
    }
  }
  for (const db::Row& r : reports) {
    ++rows;
    ctx.response.write(reportRow(r, data, user));
  }
  // maxRows only governs the padding: when there are more rows than that, all of them are still
  // written and no blank row follows.
  for (long long i = rows; i <= maxRows; ++i) ctx.response.write(std::string(kHover) + std::string(kBlankRow));
}

}  // namespace lumora::workplan::progress
