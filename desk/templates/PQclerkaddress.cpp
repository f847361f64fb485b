// The staff directory: every active account (system and non-system) with
// department, telephone and mail, ordered by department, searched by
// account, full name or sex, as a new search or within the result.
#include "desk/templates/pages.h"

#include "desk/templates/desk_list.h"
#include "runtime/access/accounts.h"
#include "runtime/text/html.h"
#include "runtime/output/search_bar.h"
#include "runtime/frame/startup.h"
#include "runtime/output/list_footer.h"

namespace lumora::desk::templates {
namespace {

namespace search = runtime::search;

// Each entry pairs a request name with its column and the way it is compared: account and full
// name match on a part, sex only as a whole. The columns carry the alias u, which has to agree
// with the query's FROM part.
constexpr search::Field kFields[] = {{"UserName", "u.UserName", search::Match::Contains},
                                     {"TureName", "u.TureName", search::Match::Contains},
                                     {"sex", "u.Sex", search::Match::Equals}};
// The names repeat those of kFields, each with the label for the user.
constexpr search::KindOption kKinds[] = {{"UserName", "用户账号"}, {"TureName", "真实姓名"}, {"sex", "性别"}};

// Leaves the form open; the list and the search bar are written inside it, and I_init closes it at
// the end.
constexpr std::string_view kHead =
    "<html><head><title></title>\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\">\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"table.css\">\n"
    "<script language=\"javascript\" src=\"type.js\"></script>\n"
    "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\n"
    "</head>\n"
    "<body bgcolor=\"#ffffff\" text=\"#000000\" link=\"#003399\" leftmargin=\"0\" topmargin=\"0\" "
    "marginwidth=\"0\" marginheight=\"0\">\n"
    "<form name=\"searchform\" id=\"searchform\" method=\"post\" action=\"clerkaddress.asp?action=search\">\n";

// Six headings. The same six stands in the table top, in the filler rows and in the cells of each
// row, so a new column has to be added in all of these places.
constexpr std::string_view kHeads =
    "<tr bgcolor=\"#E1E1E1\" height=\"21\">"
    "<td nowrap><b><font color=\"#ff6000\">部门</font></b></td>"
    "<td nowrap><b><font color=\"#ff6000\">用户账号</font></b></td>"
    "<td nowrap><b><font color=\"#ff6000\">真实姓名</font></b></td>"
    "<td nowrap align=\"center\"><b><font color=\"#ff6000\">性别</font></b></td>"
    "<td nowrap><b><font color=\"#ff6000\">电话</font></b></td>"
    "<td nowrap><b><font color=\"#ff6000\">电子邮件</font></b></td></tr>\n";

void showcontent(runtime::PageContext& ctx, const search::Result& r) {
  // The table is collected in one string and written in the last step, so a failure halfway
  // through the rows leaves no broken table in the response.
  runtime::guard(ctx, "showcontent", [&] {
    std::string o = listTableTop("内部员工通讯录", 6);
    o += kHeads;
    long long written = 0;
    for (const auto& row : r.rows) {
      o += kHoverRow;
      o += "<td nowrap>&nbsp;" + html::text(row["DepartName"]) + "</td>";
      // The account is encoded first as a URL parameter and then for the quoted attribute, the
      // reverse of the order in which the browser undoes them.
      o += "<td nowrap>&nbsp;<a href=\"PeopleInforDis.asp?UserName=" + html::attr(url::param(row["UserName"])) +
           "\">" + html::text(row["UserName"]) + "</a></td>";
      o += "<td nowrap>&nbsp;" + html::text(row["TureName"]) + "</td>";
      o += "<td nowrap align=\"center\">&nbsp;" + html::text(row["Sex"]) + "</td>";
      o += "<td nowrap>&nbsp;" + html::text(row["Telphone"]) + "</td>";
      o += "<td nowrap>&nbsp;<a href=\"mailto:" + html::attr(row["Email"]) + "\">" + html::text(row["Email"]) +
           "</a></td></tr>\n";
      ++written;
    }
    // Receives the rows written and the page size, with the same row opening and column count as
    // the real rows.
    o += runtime::fillerRowsToPage(written, r.paging.rowsPerPage, kHoverRow, 6);
    o += kListTableEnd;
    ctx.response.write(o);
  });
}

}  // namespace

void PQclerkaddress::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.write(kHead);
  const search::BarOptions bar{kKinds};
  // Without a search no query is run, and the page shows the search bar alone.
  if (!search::wantsResult(ctx.request)) {
    search::writeBar(ctx, search::BarState::none(), bar);
  } else {
    // Read once and used twice, for the query's condition and for the state of the bar under the
    // list.
    const search::Criteria terms = search::requestCriteria(ctx.request, kFields);
    search::ListQuery q;
    // showcontent reads the rows by these names, so the two have to change together. The
    // department name comes from a left join and is null for an account without a matching
    // department, which is still listed.
    q.columns = "u.UserName, u.TureName, u.Sex, u.Telphone, u.Email, d.DepartName";
    q.from = "ZQ_UserInfor u";
    // The page's accounts are found on the account index alone; a late
    // page is counted from the end.
    q.joins = "LEFT JOIN ZQ_Department d ON d.DepartMentID = u.DepartMentID";
    q.key = "u.UserName";
    // The state column is given with its alias, in keeping with the other columns of the joined
    // query.
    q.where = runtime::standingSql(runtime::Standing::Staff, "u.AccountState");
    // Many accounts share a department, so the account name settles the order among them. Without
    // it their order would be open, and an account could turn up on two pages or on none.
    q.orderBy = "u.DepartMentID, u.UserName";
    const search::Result r = search::run(ctx.db(), q, search::conditionOf(terms, kFields, "u.UserName <> ''"),
                                         ctx.request["start"], search::rowsPerPage(ctx));
    showcontent(ctx, r);
    // Comes after the list because its state is built from the paging of the result.
    search::writeBar(ctx, search::BarState::of(r.paging, terms), bar);
  }
  ctx.response.write("</form>\n</body></html>\n");
}

}  // namespace lumora::desk::templates
