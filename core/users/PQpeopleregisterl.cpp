// The queue of account applications (state "0") of the administrator's
// department, a page at a time, each with its review form and its delete.
#include "core/users/pages.h"

#include "core/users/people_list.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::core::users {
namespace {

namespace search = runtime::search;

constexpr std::string_view kHead =
    "<html><head><title></title>\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\">\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"table.css\">\n"
    "<script language=\"javascript\" src=\"type.js\"></script>\n"
    "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\n"
    "</head>\n"
    "<body leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">\n"
    "<form name=\"searchform\" id=\"searchform\" method=\"post\" action=\"PeopleRegisterList.asp?action=search\">\n";

// Sex is matched whole here, unlike the other people lists.
constexpr search::Field kFields[] = {{"UserName", "u.UserName", search::Match::Contains},
                                     {"TureName", "u.TureName", search::Match::Contains},
                                     {"sex", "u.Sex", search::Match::Equals}};

std::string plainAccount(const Value& account) { return html::text(account); }

std::string operations(const db::Row& row) {
  const Value& account = row["UserName"];
  return "<td align=\"center\"><a href=\"PeopleRegisterInfor.asp?AddOrEdit=edit&UserName=" +
         html::attr(url::param(account)) +
         "\"><img src=\"images/key.GIF\" border=\"0\" alt=\"开通账户\"></a></td>"
         "<td align=\"center\"><a href=\"DelPeopleRegister.asp?UserName=" +
         html::attr(url::param(account) + "&TureName=" + url::param(row["TureName"])) +
         "\"><img src=\"images/L_delete.GIF\" border=\"0\" alt=\"删除\"></a></td>";
}

}  // namespace

void PQpeopleregisterl::I_init(runtime::PageContext& ctx) {
  listStartups(ctx);
  if (!runtime::haspower(ctx, "CHKHRS01") && !runtime::haspower(ctx, "CHKHRS02"))
    runtime::endPage();

  ctx.response.write(kHead);
  // An administrator without a department in the session sees no application.
  writePeopleList(ctx, applicantScope(ctx), {"0"}, kFields,
                  {"用户申请账号列表", {"开通", "删除"}, " align=\"center\"", plainAccount, operations},
                  {kPeopleKinds});
  ctx.response.write("</form>\n</body></html>\n");
}

}  // namespace lumora::core::users
