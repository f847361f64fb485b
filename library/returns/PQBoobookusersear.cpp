// The employee borrowing query: the lent and returned records of every
// employee, or of the employees and the state chosen in the borrower
// dialog, in the display order of their departments. The chosen accounts
// are parsed and bound, never put into the statement's text.
#include "library/returns/pages.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "library/borrow_records.h"
#include "library/selection_script.h"
#include "platform/value/vb.h"
#include "runtime/access/accounts.h"
#include "runtime/access/rights.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"
#include "runtime/output/list_footer.h"

namespace lumora::library::returns {
namespace {

namespace search = runtime::search;

// More accounts than a staff has are not read.
constexpr std::size_t kMaxAccounts = 10000;

bool isAccountName(std::string_view a) {
  if (a.empty() || a.size() > 50) return false;
  for (const char c : a)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// The dialog's list "'u01','u02'": split at ",", one pair of enclosing
// quotes taken off; items that are no account names are dropped.
std::vector<std::string> chosenAccounts(std::string_view list) {
  std::vector<std::string> accounts;
  for (std::string item : vb::split(list, ",")) {
    if (item.size() >= 2 && item.front() == '\'' && item.back() == '\'') item = item.substr(1, item.size() - 2);
    if (isAccountName(item)) accounts.push_back(item);
    if (accounts.size() == kMaxAccounts) break;
  }
  return accounts;
}

constexpr std::string_view kScripts = R"HTML(<script language="javascript">
function openWinOne(url)
{
  window.open(url, "", "directories=no,location=no,resizable=yes,scrollbars=yes,left=120,top=100,menubar=no,width=420,height=380");
}
function openWin(url)
{
  pickerOpen(url, {width: 465, height: 380}, function (value) {
    if (value == null || value === "") return;
    var parts = String(value).split("$#@&!");
    document.form1.UserName.value = parts[0];
    document.form1.Status.value = parts.length > 2 ? parts[2] : "";
    document.form1.submit();
  });
}
)HTML";

constexpr std::string_view kBody = R"HTML(</script>
</head>
<body link="#003399" aLink="#003399" vLink="#003399" bgColor="#ffffff" text="#000000" leftMargin="0" topMargin="0" MARGINHEIGHT="0" MARGINWIDTH="0">
<form method="post" action="BOOK_UserSearch.asp?action=search" id="searchform" name="searchform">
)HTML";

constexpr std::string_view kTableTop = R"HTML(<div align="center"><center>
<table class="ISSUETBL" border="1" width="100%" cellspacing="0" cellpadding="3" bordercolor="#f2f8ff" style="font-family: 宋体; font-size: 9pt; color: #000099">
<tr><td bgcolor="#336699" height="23"><font color="#FFFFFF">&nbsp;<img src="../images/arrow1.gif">&nbsp;员工借阅信息查询</font></td></tr>
<tr><td><table border="0" width="100%" cellpadding="0" cellspacing="0"><tr><td><font color="#ff6000">资料借阅查询</font></td><td align="center" width="120"><input type="button" id="btnSearch" name="btnSearch" value="查询" class="buttons02" onclick="openWin('Book_SearchTJ.asp')"></td></tr></table></td></tr>
</table>
<table bgcolor="#ffffff" border="1" bordercolorlight="#C0C0C0" bordercolordark="#ffffff" width="100%" cellspacing="0">
<tr height="21" bgcolor="#E1E1E1"><td align="left" nowrap>&nbsp;<b><font color="#ff6000">部门</font></b></td><td align="left" nowrap>&nbsp;<b><font color="#ff6000">员工</font></b></td><td align="left" nowrap>&nbsp;<b><font color="#ff6000">资料名称</font></b></td><td align="left" nowrap>&nbsp;<b><font color="#ff6000">资料编号</font></b></td><td align="center" nowrap>&nbsp;<b><font color="#ff6000">借阅时间</font></b></td><td align="center" nowrap>&nbsp;<b><font color="#ff6000">借阅信息</font></b></td><td align="center" nowrap>&nbsp;<b><font color="#ff6000">是否归还</font></b></td></tr>
)HTML";

constexpr std::string_view kRow =
    "<tr height=\"23\" onmouseover=\"this.style.backgroundColor='#f2f8ff'\" "
    "onmouseout=\"this.style.backgroundColor='#ffffff'\">";

std::string cell(const std::string& content, std::string_view align = "left") {
  return "<td align=\"" + std::string(align) + "\" nowrap>&nbsp;" + content + "</td>";
}

std::string queryRow(const db::Row& r) {
  const std::string key = std::to_string(r["BOID"].toInt64()), book = std::to_string(r["BookID"].toInt64());
  return std::string(kRow) + cell(html::text(r["DepartmentName"])) +
         cell(html::text(r["Truename"]) + "【" + html::text(r["UserName"]) + "】") +
         cell("<a style=\"cursor:pointer\" onclick=\"OpenDocDetail('Book_Display.asp?BOID=" + book + "')\">" +
              html::text(r["BookName"]) + "</a>") +
         cell(html::text(r["BookCode"])) + cell(html::text(r["JDate"])) +
         cell("<a style=\"cursor:pointer\" onclick=\"openWinOne('Book_BorrowInfor.asp?BOID=" + key +
              "')\">&nbsp;查看&nbsp;</a>") +
         cell(std::string(stateName(StateNames::Query, r["Stag"].toText())), "center") + "</tr>\n";
}

void showcontent(runtime::PageContext& ctx, const std::vector<db::Recordset>& parts, long long perPage) {
  runtime::guard(ctx, "showcontent", [&] {
    ctx.response.write(kTableTop);
    long long written = 0;
    for (const db::Recordset& rows : parts)
      for (const auto& r : rows) {
        if (written >= perPage) break;
        ctx.response.write(queryRow(r));
        ++written;
      }
    ctx.response.write(runtime::fillerRowsToPage(written, perPage, kRow, 7));
    ctx.response.write("</table>\n</center></div>\n");
  });
}

void footer(runtime::PageContext& ctx, const search::BarState& state, const Value& users, const Value& status) {
  const std::string fields = "<input type=\"hidden\" name=\"UserName\" value=\"" + html::attr(users) + "\">\n"
                             "<input type=\"hidden\" name=\"Status\" value=\"" + html::attr(status) + "\">\n";
  search::writeBar(ctx, state, {.controls = search::BarControls::PagingOnly, .assets = "../", .trailingFields = fields});
}

constexpr std::string_view kForm1 = R"HTML(</form>
<form method="post" action="BOOK_UserSearch.asp" id="form1" name="form1">
<input type="hidden" name="UserName" value="">
<input type="hidden" name="Status" value="">
</form>
</body>
</html>
)HTML";

// The records the query lists, in the display order of their departments,
// then by account and key.
constexpr std::string_view kRecords =
    "SELECT d.DepartName AS DepartmentName, u.UserName, u.TureName AS Truename, l.BookName, l.BookCode, b.Stag,"
    " b.BOID, l.BOID AS BookID, b.JDate"
    " FROM Book_BorrowInfor b INNER JOIN ZQ_UserInfor u ON u.UserName = b.SUser"
    " INNER JOIN ZQ_Department d ON d.DepartMentID = u.DepartMentID"
    " INNER JOIN Book_List l ON l.BOID = b.BookID"
    " WHERE b.Stag IN ('4', '5')";

// One account of the result and how many of its records the result holds.
struct Borrower {
  Value account;
  long long records = 0;
};

// The result's accounts in the list's order. The records are counted per
// account before the accounts are joined, so the whole result is neither
// joined row by row nor sorted; only the page's records are read in full.
std::vector<Borrower> borrowersOf(db::Connection& db, const search::Condition& recordTerms,
                                  const search::Condition& accountTerms) {
  std::vector<Value> params = recordTerms.params;
  params.insert(params.end(), accountTerms.params.begin(), accountTerms.params.end());
  std::vector<Borrower> borrowers;
  for (const auto& r : db.query(
           "SELECT u.UserName, g.Records"
           " FROM (SELECT b.SUser, COUNT(*) AS Records"
           " FROM Book_BorrowInfor b INNER JOIN Book_List l ON l.BOID = b.BookID"
           " WHERE b.Stag IN ('4', '5')" + (recordTerms.sql.empty() ? "" : " AND " + recordTerms.sql) +
           " GROUP BY b.SUser) g"
           " INNER JOIN ZQ_UserInfor u ON u.UserName = g.SUser"
           " INNER JOIN ZQ_Department d ON d.DepartMentID = u.DepartMentID" +
           (accountTerms.sql.empty() ? "" : " WHERE " + accountTerms.sql) +
           " ORDER BY d.OrderNumber, d.DepartMentID, u.UserName",
           params))
    borrowers.push_back({r["UserName"], r["Records"].toInt64()});
  return borrowers;
}

// The records of the page on show. An account the page shows in part (the
// first and the last) is read alone, in key order from its offset, which
// an index serves (within one account the list's order is the key order);
// the accounts it shows whole are read together.
std::vector<db::Recordset> pageRecords(db::Connection& db, const std::vector<Borrower>& borrowers,
                                       const search::Paging& paging, const search::Condition& recordTerms) {
  const std::string records = std::string(kRecords) + (recordTerms.sql.empty() ? "" : " AND " + recordTerms.sql);
  const long long first = paging.offset(), end = first + paging.rowsPerPage;
  std::vector<db::Recordset> parts;
  std::vector<Value> whole;
  const auto readWhole = [&] {
    if (whole.empty()) return;
    std::vector<Value> params = recordTerms.params;
    params.insert(params.end(), whole.begin(), whole.end());
    parts.push_back(db.query(records + " AND " + runtime::accountInSql("u.UserName", whole.size()) +
                                 " ORDER BY d.OrderNumber, d.DepartMentID, u.UserName, b.BOID",
                             params));
    whole.clear();
  };
  long long before = 0;
  for (const Borrower& who : borrowers) {
    const long long from = std::max(first - before, 0LL), to = std::min(end - before, who.records);
    before += who.records;
    if (to <= 0) break;
    if (from >= who.records) continue;
    if (from == 0 && to == who.records) {
      whole.push_back(who.account);
      continue;
    }
    readWhole();
    // The keys alone are counted off, from the index, without joining each
    // skipped record to its account and department.
    std::vector<Value> params = recordTerms.params;
    params.insert(params.end(), {who.account, Value(to - from), Value(from)});
    parts.push_back(db.query(std::string(kRecords) +
                                 " AND b.BOID IN (SELECT b.BOID"
                                 " FROM Book_BorrowInfor b INNER JOIN Book_List l ON l.BOID = b.BookID"
                                 " WHERE b.Stag IN ('4', '5')" +
                                 (recordTerms.sql.empty() ? "" : " AND " + recordTerms.sql) +
                                 " AND b.SUser = ? ORDER BY b.BOID LIMIT ? OFFSET ?) ORDER BY b.BOID",
                             params));
  }
  readWhole();
  return parts;
}

}  // namespace

void PQBoobookusersear::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKBOO06")) runtime::endPage();
  ctx.response.setExpires(-1);
  ctx.session.set("PQCUrrentURL", "book/BOOK_UserSearch.asp");
  auto& out = ctx.response;
  out.write(std::string(kListHeadStart) + std::string(kScripts));
  out.write(std::string(kOpenDocDetailFunction) + "</script>\n" + runtime::pickerScriptTag(1));
  out.write(kBody);
  const Request& rq = ctx.request;
  const Value users = rq["UserName"], status = rq["Status"];
  if (!search::wantsResult(rq)) {
    footer(ctx, search::BarState::none(), users, status);
    out.write(kForm1);
    return;
  }
  // Only the two states the query lists; any other lists nothing.
  const std::string state = status.toText();
  search::Condition recordTerms, accountTerms;
  if (!state.empty()) recordTerms.add(state == "4" || state == "5" ? "b.Stag = ?" : "1 = 0",
                                      state == "4" || state == "5" ? std::vector<Value>{state} : std::vector<Value>{});
  if (!users.isBlank()) {
    const std::vector<std::string> accounts = chosenAccounts(users.toText());
    accountTerms.add(runtime::accountInSql("u.UserName", accounts.size()),
                     std::vector<Value>(accounts.begin(), accounts.end()));
  }
  const std::vector<Borrower> borrowers = borrowersOf(ctx.db(), recordTerms, accountTerms);
  long long total = 0;
  for (const Borrower& who : borrowers) total += who.records;
  const search::Paging paging = search::Paging::of(rq["start"], total, search::rowsPerPage(ctx));
  showcontent(ctx, pageRecords(ctx.db(), borrowers, paging, recordTerms), paging.rowsPerPage);
  footer(ctx, search::BarState::of(paging, {}), users, status);
  out.write(kForm1);
}

}  // namespace lumora::library::returns
