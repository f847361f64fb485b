// The frame of the lists of borrow records.
#include "library/borrow_list.h"

#include "library/borrow_records.h"
#include "library/key_list.h"
#include "library/return_address.h"
#include "library/selection_script.h"
#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"
#include "runtime/output/list_footer.h"

namespace lumora::library {
namespace {

namespace search = runtime::search;

// Writes a whole list page of borrow records and carries out the deletion of its ticked rows.
// writeBorrowList runs the start-ups, tests the right, writes the head, and then either only the
// footer or a query, its table and the footer. The state filter and the carried states travel
// through the footer's hidden fields and come back with the next request. deleteBorrowRecords
// handles the keys posted in dellist and returns to the list. The cell functions at the end build
// the row markup for the list pages.
constexpr std::string_view kRowStart =
    "<tr height=\"23\" width=\"100%\" onmouseover=\"this.bgColor='#f2f8ff';\" onmouseout=\"this.bgColor='#ffffff';\">";

// "Stag IN (?, ...)" over the states, with their values appended to `params`.
std::string statesSql(std::span<const std::string_view> states, std::vector<Value>& params) {
  // One placeholder is written for each state and its value appended in the same order: "4" and
  // "5" give "Stag IN (?, ?)". The caller's params must already hold the values of all
  // placeholders that stand earlier in the statement. No states would give an empty IN list, so
  // both callers test for that first.
  std::string marks;
  for (const std::string_view s : states) {
    marks += marks.empty() ? "?" : ", ?";
    params.emplace_back(s);
  }
  return "Stag IN (" + marks + ")";
}

// The carried state list travels as the states joined by "*".
std::string joinStates(const search::Criteria& terms) {
  // States "1" and "3" become "1*3", the form that carriedStates splits again.
  std::string s;
  for (const search::Criterion& t : terms) s += (s.empty() ? "" : "*") + t.keyword;
  return s;
}

// The carried states of a search within the result: each item a state, or
// none at all.
search::Criteria carriedStates(const Request& rq) {
  // Without a search within the result the carried text is ignored and the search starts afresh.
  search::Criteria terms;
  const std::string kept = rq["searchcondation"].toText();
  if (rq["research"].toText() != "result" || kept.empty()) return terms;
  for (const std::string& item : vb::split(kept, "*")) {
    // One unknown item discards the whole list, not just that item, so a garbled value never
    // narrows the search by half of its states.
    if (!isBorrowState(item)) return {};
    terms.push_back({"Stag", item});
  }
  return terms;
}

// Opens searchform, which writeBorrowList closes after the footer, so the ticks, the state choice
// and the paging fields all lie in one form.
void writeHead(runtime::PageContext& ctx, const BorrowList& list) {
  std::string o = std::string(kListHeadStart) +
                  "<script language=\"javascript\">\nfunction openWin(url)\n{\n  window.open(url, \"\", "
                  "\"directories=no,location=no,resizable=yes,scrollbars=yes,left=120,top=" +
                  std::string(list.openWinTop) + ",menubar=no,width=420,height=400\");\n}\n";
  if (list.detailScript) o += kOpenDocDetailFunction;
  o += "</script>\n";
  // The script gets the address of the delete page; the keys reach it through the hidden field
  // dellist written below.
  o += selectionScript(list.deletePage, "确实要删除选中项吗?");
  o += "</head>\n<body aLink=\"#003399\" link=\"#003399\" vLink=\"#003399\" bgColor=\"#ffffff\" text=\"#000000\" "
       "leftMargin=\"0\" topMargin=\"0\" MARGINHEIGHT=\"0\" MARGINWIDTH=\"0\">\n"
       "<form name=\"searchform\" id=\"searchform\" method=\"post\" action=\"" + std::string(list.formAction) +
       "\">\n<input type=\"hidden\" name=\"dellist\" id=\"dellist\" value=\"\">\n";
  ctx.response.write(o);
}

std::string filterCell(const BorrowList& list, const std::string& filter) {
  // A list without filter options still fills its cell, so the heading keeps its two columns.
  if (list.filter.empty()) return "&nbsp;";
  std::string o = "过滤条件：<select size=\"1\" id=\"CurrentStag\" name=\"CurrentStag\" "
                  "onchange=\"return CurrentStag_onchange()\">\n";
  // An option with an empty value is never marked as selected; without a filter the browser shows
  // the first option by itself.
  for (const StateOption& s : list.filter)
    o += "<option value=\"" + std::string(s.value) + "\"" + (!s.value.empty() && s.value == filter ? " selected" : "") +
         ">" + std::string(s.text) + "</option>\n";
  return o + "</select>";
}

void showcontent(runtime::PageContext& ctx, const BorrowList& list, const db::Recordset& rows, long long perPage,
                 const std::string& filter) {
  runtime::guard(ctx, "showcontent", [&] {
    std::string o =
        "<div align=\"center\"><center>\n<table class=\"ISSUETBL\" border=\"1\" width=\"100%\" cellspacing=\"0\" "
        "cellpadding=\"3\" bordercolor=\"#f2f8ff\" style=\"font-family: 宋体; font-size: 9pt; color: #000099\">\n"
        "<tr><td colspan=\"100\" bgcolor=\"#336699\" height=\"23\"><table border=\"0\" width=\"100%\" cellspacing=\"0\" "
        "cellpadding=\"3\"><tr><td><font color=\"#FFFFFF\">&nbsp;<img src=\"../images/arrow1.gif\">&nbsp;" +
        std::string(list.title) + "</font></td></tr></table></td></tr>\n"
        "<tr><td colspan=\"100\"><table border=\"0\" width=\"100%\" cellspacing=\"0\" cellpadding=\"3\"><tr><td>"
        "<font color=\"#ff6000\">" + std::string(list.subheading) + "</font></td><td width=\"200\" align=\"center\" "
        "nowrap>" + filterCell(list, filter) + "</td></tr></table></td></tr>\n</table>\n"
        "<table bgcolor=\"#ffffff\" border=\"1\" bordercolordark=\"#ffffff\" bordercolorlight=\"#C0C0C0\" "
        "width=\"100%\" cellspacing=\"0\">\n<tr height=\"21\" bgcolor=\"#E1E1E1\"><td align=\"center\" width=\"60\" nowrap" +
        (list.clickallColour.empty() ? std::string() : " bgcolor=\"" + std::string(list.clickallColour) + "\"") +
        ">&nbsp;<input type=\"checkbox\" name=\"clickall\" value=\"\" onclick=\"selectall(this.checked)\">"
        "<b><font color=\"#ff6000\">全选</font></b></td>";
    // These headings follow the tick column written above. list.columns must therefore describe
    // the cells of list.row without the tick cell, in the same order.
    for (const ListColumn& c : list.columns)
      o += "<td align=\"" + std::string(c.align) + "\" nowrap>&nbsp;<b><font color=\"#ff6000\">" +
           std::string(c.heading) + "</font></b></td>";
    ctx.response.write(o + "</tr>\n");
    long long written = 0;
    for (const auto& r : rows) {
      // Stops at the page size even if the result holds more rows, so the count handed to the
      // filler never exceeds perPage.
      if (written >= perPage) break;
      ctx.response.write(std::string(kRowStart) + list.row(r) + "</tr>\n");
      ++written;
    }
    // The filler needs the number of rows written to bring a short page to its full height. The
    // row start passed here already contains the grey tick cell, so the column count leaves that
    // cell out.
    ctx.response.write(runtime::fillerRowsToPage(
        written, perPage, std::string(kRowStart) + "<td align=\"center\" bgcolor=\"#E1E1E1\">&nbsp;&nbsp;</td>",
        static_cast<int>(list.columns.size())));
    ctx.response.write("</table>\n</center></div>\n");
  });
}

void footer(runtime::PageContext& ctx, const search::BarState& state, const std::string& filter) {
  // The filter comes from the request, so it is attribute-encoded before it goes back into the
  // page. Posting it as Stag keeps the chosen state when the reader turns the page.
  const std::string stag = "<input type=\"hidden\" name=\"Stag\" value=\"" + html::attr(filter) + "\">\n";
  constexpr std::string_view kDelete =
      "<input type=\"button\" class=\"buttons02\" id=\"Clear\" name=\"Clear\" value=\"删除选中项\" "
      "onclick=\"clickdelete()\">\n";
  // joinStates is handed over as the encoder so that the bar carries the terms in the form
  // carriedStates reads; the two must stay inverse to each other.
  search::writeBar(ctx, state,
                   {.controls = search::BarControls::PagingOnly, .pagingLead = kDelete, .encode = joinStates,
                    .assets = "../", .leadingFields = stag});
}

}  // namespace

void writeBorrowList(runtime::PageContext& ctx, const BorrowList& list) {
  // The state choice's script stands ahead of the page; a visitor without a
  // session gets the session check's entry script alone.
  runtime::PQdbconnI_init(ctx);
  ctx.response.write("<script language=\"javascript\" id=\"clientEventHandlersJS\">\nfunction CurrentStag_onchange()\n{\n"
                     "  window.location.href = \"" + std::string(list.self) +
                     "?Stag=\" + document.searchform.CurrentStag.value;\n}\n</script>\n");
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  // The test stands after the start-ups and before the list's head and any query, so a user
  // without the right gets no list markup and no records.
  if (!runtime::haspower(ctx, list.right)) runtime::endPage();
  ctx.response.setExpires(-1);
  ctx.session.set("PQCUrrentURL", list.folderAddress);
  ctx.session.set("CurrentURL", list.pageAddress);
  writeHead(ctx, list);
  const Request& rq = ctx.request;
  const std::string filter = rq["Stag"].toText();
  // A request that asks for no result gets the head and an empty bar, and no query runs.
  if (!search::wantsResult(rq)) {
    footer(ctx, search::BarState::none(), filter);
    ctx.response.write("</form>\n</body></html>\n");
    return;
  }
  // The carried states come first and the chosen one is added after them: "1*3" with Stag "2"
  // gives the terms 1, 3 and 2. The same terms go to the footer below, so the next search within
  // the result starts from all three.
  search::Criteria terms = carriedStates(rq);
  if (!filter.empty()) terms.push_back({"Stag", filter});
  search::Condition condition;
  // The states are bound as parameters and never become part of the SQL text.
  for (const search::Criterion& t : terms) condition.add("b.Stag = ?", {t.keyword});

  search::ListQuery q;
  q.columns = "b.BOID, b.BookID, l.BookName, b.SUser, b.SDate, b.HUser, b.HDate, b.Stag,"
              " su.TureName AS SName, sd.DepartName AS SDepart, hu.TureName AS HName";
  // The inner join leaves out a record whose book is no longer in Book_List.
  q.from = "Book_BorrowInfor b INNER JOIN Book_List l ON l.BOID = b.BookID";
  // ZQ_UserInfor is joined twice, as su for the applicant and as hu for the handler. The left
  // joins keep a record whose account or department is missing; its name columns are then null.
  q.joins = "LEFT JOIN ZQ_UserInfor su ON su.UserName = b.SUser"
            " LEFT JOIN ZQ_Department sd ON sd.DepartMentID = su.DepartMentID"
            " LEFT JOIN ZQ_UserInfor hu ON hu.UserName = b.HUser";
  q.key = "b.BOID";
  // BOID is the key as well as the order, so no two rows tie and a record has one definite place
  // among the pages.
  q.orderBy = "b.BOID DESC";
  // Own records take precedence: such a list shows the user's records in every state, and
  // list.states is not looked at.
  if (list.ownRecords) {
    q.where = "b.SUser = ?";
    q.params.push_back(ctx.session.get("UserName").toText());
  } else if (list.states.size() == 1) {
    // With a single state the condition stays a plain IN, and statesSql appends its value to
    // q.params.
    q.where = "b." + statesSql(list.states, q.params);
  } else if (!list.states.empty()) {
    // Several states would send the engine through the state index, sorting
    // every record they hold; as a CASE the states only filter, and the
    // pages are read in key order, stopping at the page on show. Written as
    // "<> 0", which a planner takes to hold for most rows, so that it walks
    // the key order there too.
    q.where = "(CASE WHEN b." + statesSql(list.states, q.params) + " THEN 1 ELSE 0 END) <> 0";
  }
  const search::Result r = search::run(ctx.db(), q, condition, rq["start"], search::rowsPerPage(ctx));
  // The page size comes from the result's paging, so the table and the bar work with the same
  // number.
  showcontent(ctx, list, r.rows, r.paging.rowsPerPage, filter);
  footer(ctx, search::BarState::of(r.paging, terms), filter);
  ctx.response.write("</form>\n</body></html>\n");
}

// Repeats the start-ups and the right test of the list, because this page is requested by its own
// address. An empty key list ends the page without touching a record.
void deleteBorrowRecords(runtime::PageContext& ctx, const BorrowDelete& d) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, d.right)) runtime::endPage();
  const std::string list = ctx.request["dellist"].toText();
  if (list.empty()) runtime::endPage();
  std::string condition;
  std::vector<Value> fixed;
  // Unlike in the list, the owner and the states apply together here. They become part of each
  // DELETE, so a posted key of another user's record, or of a record that has since changed state,
  // matches no row and is passed over without a message.
  if (d.ownRecords) {
    condition += " AND SUser = ?";
    fixed.push_back(ctx.session.get("UserName").toText());
  }
  if (!d.states.empty()) condition += " AND " + statesSql(d.states, fixed);
  {
    // All keys share one transaction, so an error at a later key keeps the commit from being
    // reached. The block ends the transaction's scope before the redirect is sent.
    auto tx = ctx.db().begin();
    for (const long long key : keysOf(list)) {
      // The order of the values follows the placeholders: the key, the account if own records are
      // required, then the states. For key 7 in state "1" the statement ends in "BOID = ? AND
      // SUser = ? AND Stag IN (?)" with 7, the account and "1".
      std::vector<Value> params{key};
      params.insert(params.end(), fixed.begin(), fixed.end());
      ctx.db().execute("DELETE FROM Book_BorrowInfor WHERE BOID = ?" + condition, params);
    }
    tx.commit();
  }
  ctx.response.redirect(listPage(ctx, d.ownList));
  runtime::endPage();
}

// The key is part of the box's id and name, so record 42 has check42. Both branches close the
// quote of the value attribute themselves; a box that cannot be selected has an empty value and is
// disabled.
std::string tickCell(const db::Row& row, bool selectable) {
  const std::string key = std::to_string(row["BOID"].toInt64());
  return "<td align=\"center\" bgcolor=\"#E1E1E1\" nowrap><input type=\"checkbox\" id=\"check" + key + "\" name=\"check" +
         key + "\" value=\"" + (selectable ? "on\"" : "\" disabled") + " onclick=\"changechecked(this)\"></td>";
}

std::string textCell(const Value& v, std::string_view align) {
  return "<td align=\"" + std::string(align) + "\" nowrap>&nbsp;" + html::text(v) + "</td>";
}

// The account decides, not the name: a record without an account gets an empty cell, while an
// account without a user row still shows in its brackets after an empty name.
std::string personCell(const Value& name, const Value& account) {
  if (account.isBlank()) return "<td align=\"left\" nowrap>&nbsp;</td>";
  return "<td align=\"left\" nowrap>&nbsp;" + html::text(name) + "【" + html::text(account) + "】</td>";
}

std::string popupIcon(const db::Row& row) {
  return "<img src=\"../images/info.GIF\" border=\"0\" style=\"cursor:pointer\" alt=\"显示借阅信息\" "
         "onclick=\"openWin('Book_BorrowInfor.asp?BOID=" + std::to_string(row["BOID"].toInt64()) + "')\">";
}

}  // namespace lumora::library

namespace lumora::library {

// Returns nine cells: the tick cell and eight more. A list that uses this row needs eight columns
// in the order book, applicant, application date, department, handler, handling date, state and
// actions.
std::string deskRow(const db::Row& r, StateNames names, std::string_view actionState, std::string_view actionPage,
                    std::string_view actionText) {
  const std::string stag = r["Stag"].toText();
  std::string actions = popupIcon(r);
  // The link to the desk's form appears only in the one state that the desk acts on; in other
  // states the row offers just the popup icon.
  if (stag == actionState)
    actions += "<a href=\"" + std::string(actionPage) + "?BOID=" + std::to_string(r["BOID"].toInt64()) + "\">" +
               std::string(actionText) + "</a>";
  return tickCell(r, true) + textCell(r["BookName"]) + personCell(r["SName"], r["SUser"]) + textCell(r["SDate"]) +
         textCell(r["SDepart"]) + personCell(r["HName"], r["HUser"]) + textCell(r["HDate"]) +
         textCell(Value(stateName(names, stag)), "center") + "<td align=\"left\" nowrap>" + actions + "</td>";
}

}  // namespace lumora::library
