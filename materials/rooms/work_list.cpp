// The work lists. The user's room is the lowest key the user keeps; the
// selection of each role is one grouped query, paged in the database.
#include "materials/rooms/work_list.h"

#include "materials/bill_kinds.h"
#include "materials/page_links.h"
#include "runtime/access/accounts.h"
#include "runtime/access/rights.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"

namespace lumora::materials::rooms {
namespace {

// Writes the work list of one role. writeWorkList takes the role's entry from kRoles, looks up the
// user's room, checks access, writes the headings, then counts the bills and reads one page of
// them, with rowLink and red shaping the cells. The entry's where and columns go into both the
// count and the page query, so the two see the same groups. The bound values must follow the order
// of the '?' marks.
constexpr long long kPerPage = 16;

// kRoles is indexed by the numeric value of WorkRole, so its entries must stand in the order of
// that enumeration.
struct Role {
  std::string_view source;   // the request's source that selects the list
  // One column name: the page query puts AS Extra behind it, and red reads the value under that
  // name.
  std::string_view columns;  // the grouped columns besides number, kind and date
  // Two of the selections have an OR at their top level. That works because the text stands alone
  // after WHERE; a condition joined to it with AND would need parentheses around it.
  std::string_view where;    // the selection, with the user's room bound where it has '?'
  // True exactly when where holds its one '?'. A mismatch would shift the values bound to LIMIT
  // and OFFSET.
  bool bindsRoom;
  std::string_view transferLink, transferText, applicationLink;
  // When empty, rowLink adds its own title and source instead.
  std::string_view linkTail;  // the parameters after OrderCode
};

// The rows a role works on; "empty" is Null or the empty text.
const Role kRoles[] = {
    {"wzzk-cw", "StoreRoom",
     "OutOrIn = '3' AND StoreRoom = ? AND destman IS NOT NULL AND destman <> '' AND FinanceMan = ''", true,
     "materialpreparefinance.asp", "查看", "", ""},
    {"wzzk-jl", "MaterialMan", "(OutOrIn = '5' AND StoreRoom IS NULL) OR OutOrIn = '3'", false,
     "materialprepare1finish.asp", "查看", "materialapplylook.asp", "&titlebar=物资申请单&target=&source=wzzk-jl"},
    {"wzzk-kg", "StoreRoom",
     "(StoreRoom = ? AND (MaterialMan IS NULL OR MaterialMan = '') AND OutOrIn = '3') OR OutOrIn = '5'", true,
     "materialprepare2.asp", "调配", "materialapplyfinish.asp", ""},
};

// Keeping a room is enough to get in. Anyone else needs at least one of the rights CHKFIN01 to
// CHKFIN14; the zero is added below ten, so 9 gives CHKFIN09 and 10 gives CHKFIN10.
bool mayOpen(runtime::PageContext& ctx, bool keepsRoom) {
  if (keepsRoom) return true;
  for (int n = 1; n <= 14; ++n) {
    const std::string code = std::string("CHKFIN") + (n < 10 ? "0" : "") + std::to_string(n);
    if (runtime::haspower(ctx, code)) return true;
  }
  return false;
}

std::string rowLink(const Role& role, const BillKind& kind, const std::string& orderCode) {
  const bool transfer = kind.code == kTransfer.code;
  const std::string_view page = transfer ? role.transferLink : role.applicationLink;
  // A role without a page for this kind gets an empty cell. The finance entry has no application
  // page, and its selection lets through transfers alone.
  if (page.empty()) return {};
  const std::string tail = role.linkTail.empty()
                               ? "&titlebar=" + url::param("物资调配单") + "&target=&source=wzsq_finish"
                               : std::string(role.linkTail);
  return "<a href=\"" + html::attr(std::string(page) + "?OrderCode=" + url::param(orderCode) + tail) + "\">" +
         std::string(transfer ? role.transferText : std::string_view("查看")) + "</a>";
}

// Extra means something different for each role: for the keeper it is StoreRoom, so an application
// with a room set turns red; for the manager it is MaterialMan, so a transfer with that column
// filled does. The finance list has no red numbers.
bool red(WorkRole role, const BillKind& kind, const Value& extra) {
  if (role == WorkRole::Keeper) return kind.code == kApplication.code && !extra.isBlank();
  if (role == WorkRole::Manager) return kind.code == kTransfer.code && !extra.isBlank();
  return false;
}

}  // namespace

void writeWorkList(runtime::PageContext& ctx, WorkRole role, std::string_view address) {
  const Role& r = kRoles[static_cast<int>(role)];
  // One row serves three ends: access, the keeper's heading and the bound room. A user who keeps
  // rooms 3 and 8 works with room 3.
  const db::Recordset room = ctx.db().query(
      "SELECT CSID, StoreRoom FROM CS_MaterialRoom WHERE " + runtime::accountIsSql("HandleMan") + " ORDER BY CSID LIMIT 1",
      {ctx.session.get("UserName")});
  if (!mayOpen(ctx, !room.eof())) runtime::endPage();
  auto& out = ctx.response;
  const std::string titlebar = ctx.request["titlebar"].toText();
  if (role == WorkRole::Keeper) {
    out.write("<html>\r\n<head>\r\n<title>物资转库</title>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html;"
              " charset=utf-8\">\r\n<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\" title=\"style\">\r\n"
              "<script language=\"javascript\" src=\"../type.js\"></script>\r\n<link rel=\"stylesheet\" href=\"../table.css\""
              " type=\"text/css\">\r\n</head>\r\n<body bgcolor=\"#ffffff\" text=\"#000000\" alink=\"#003399\" leftmargin=\"0\""
              " topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">\r\n");
  } else {
    out.write("<html>\r\n<head>\r\n<title>" + html::text(titlebar) + "</title>\r\n<meta http-equiv=\"Content-Type\""
              " content=\"text/html; charset=utf-8\">\r\n</head>\r\n<body>\r\n");
  }
  out.setExpires(-1);
  const std::string heading = role == WorkRole::Keeper
                                  ? "物资转库<font color=\"red\">(" + (room.eof() ? std::string() : html::text(room["StoreRoom"])) + ")</font>"
                                  : html::text(titlebar);
  out.write("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"><tr><td align=\"center\" height=\"30\">"
            "<span class=\"header\"><b><font size=\"3\">" + heading + "</font></b></span></td></tr></table>\r\n");
  out.write("<table align=\"center\" width=\"87%\"><tr><td height=\"21\"><div align=\"left\"></div></td></tr></table>\r\n");
  out.write("<table width=\"100%\" align=\"center\" border=\"1\"><tr class=\"TRHeader\">");
  for (const char* h : {"单据编号", "类型", "时间", "操作"})
    out.write("<td align=\"center\" nowrap><b>" + std::string(h) + "</b></td>");
  out.write("</tr>\r\n");
  // Another source names no selection of this list: the table stays empty.
  const bool selected = ctx.request["source"].toText() == r.source;
  std::vector<Value> params;
  // Without a room Null is bound, and StoreRoom = NULL is true for no row. The finance list is
  // then empty, while the keeper's still shows applications, which its OR selects without a room.
  if (r.bindsRoom) params.push_back(room.eof() ? Value::null() : room["CSID"]);
  // The extra column is part of the group, so a bill whose lines differ in it appears once for
  // each value.
  const std::string from = " FROM CS_MaterialVar WHERE " + std::string(r.where) +
                           " GROUP BY OrderCode, OutOrIn, CSDateKey, " + std::string(r.columns);
  auto& db = ctx.db();
  const long long total =
      selected ? db.scalar("SELECT COUNT(*) FROM (SELECT OrderCode" + from + ") t", params).toInt64() : 0;
  const runtime::search::Paging paging = runtime::search::Paging::of(ctx.request["PageNo"], total, kPerPage);
  // These two join the list only after the count has run, as the count has no marks for them. They
  // come last, rows before offset, as LIMIT and OFFSET do in the page query.
  params.emplace_back(paging.rowsPerPage);
  params.emplace_back(paging.offset());
  if (total > 0) {
    for (const db::Row& row : db.query("SELECT OrderCode, OutOrIn, CSDateKey, " + std::string(r.columns) + " AS Extra" +
                                           from + " ORDER BY CSDateKey DESC, OutOrIn, LENGTH(OrderCode), OrderCode"
                                           " LIMIT ? OFFSET ?",
                                       params)) {
      // The selections let through kinds '3' and '5' alone, and kindOfCode must know both for this
      // dereference to hold.
      const BillKind kind = *kindOfCode(row["OutOrIn"].toText());
      const std::string number = row["OrderCode"].toText();
      const std::string shown = html::text(billNumber(kind, number));
      out.write("<tr class=\"TRText\"><td align=\"center\" nowrap>&nbsp;" +
                (red(role, kind, row["Extra"]) ? "<font color=red> " + shown + "</font>" : shown) +
                "&nbsp;</td><td align=\"center\" nowrap>" + std::string(kind.code == kTransfer.code ? "调配单" : kind.listName) +
                "</td><td align=\"center\" nowrap>" + html::text(row["CSDateKey"]) + "</td><td align=\"center\">&nbsp;&nbsp;" +
                rowLink(r, kind, number) + "</td></tr>\r\n");
    }
  }
  out.write("</table>\r\n");
  // The source goes along because a page opened without it would select nothing. The title goes
  // along for the finance and manager lists, whose heading comes from the request; the keeper's
  // heading is fixed text and the room name.
  out.write(pageLinks(paging, [&](long long page) {
    std::string link = std::string(address) + "?PageNo=" + std::to_string(page) + "&source=" + url::param(r.source);
    if (role != WorkRole::Keeper) link += "&titlebar=" + url::param(titlebar);
    return link;
  }, "height=\"21\""));
  out.write("</body>\r\n</html>\r\n");
}

}  // namespace lumora::materials::rooms
