// The staff in the discussion room: the staff directory's search over
// login and non-login staff, a page at a time, with only those written whom
// the room stamped in the current clock minute. The first visit searches
// the staff who have a presence row.
#include "messaging/presence/pages.h"

#include "runtime/access/accounts.h"
#include "runtime/text/html.h"
#include "runtime/people/presence.h"
#include "runtime/output/search_bar.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::presence {
namespace {

namespace search = runtime::search;

constexpr search::Field kFields[] = {{"UserName", "u.UserName", search::Match::Contains},
                                     {"TureName", "u.TureName", search::Match::Contains},
                                     {"sex", "u.sex", search::Match::Equals}};
constexpr search::KindOption kKinds[] = {{"UserName", "用户账号"}, {"TureName", "真实姓名"}, {"sex", "性别"}};
// The no-kind term: the account has a presence row.
constexpr std::string_view kPresent =
    "EXISTS (SELECT 1 FROM ZQ_PersonOnLine o WHERE o.UserName = u.UserName)";

constexpr std::string_view kCell = "<td align=\"center\" nowrap>&nbsp;";

std::string row(const db::Row& r) {
  return "<tr height=\"23\" onmouseover=\"this.style.backgroundColor='#f2f8ff'\""
         " onmouseout=\"this.style.backgroundColor='#ffffff'\">" +
         std::string(kCell) + "<a href=\"PeopleInforDis.asp?UserName=" + html::attr(url::param(r["UserName"])) +
         "\">" + html::text(r["UserName"]) + "</a></td><td>&nbsp;" + html::text(r["DepartName"]) + "</td>" +
         std::string(kCell) + html::text(r["TureName"]) + "</td>" + std::string(kCell) + html::text(r["sex"]) +
         "</td>" + std::string(kCell) + html::text(r["Telphone"]) + "</td>" + std::string(kCell) +
         "<a href=\"mailto:" + html::attr(r["Email"]) + "\">" + html::text(r["Email"]) + "</a></td></tr>\r\n";
}

// The result table: the page's present users, then empty rows up to the page size.
void showcontent(runtime::PageContext& ctx, const search::Result& result) {
  runtime::guard(ctx, "showcontent", [&] {
    std::string out =
        "<table width=\"100%\" bgcolor=\"#FFFFFF\" border=\"1\" bordercolordark=\"#FFFFFF\""
        " bordercolorlight=\"#C0C0C0\" cellspacing=\"0\">\r\n"
        "<tr bgcolor=\"#336699\" height=\"23\"><td colspan=\"6\"><img src=\"images/arrow1.gif\">"
        "<font color=\"#FFFFFF\">正在讨论室中用户信息</font></td></tr>\r\n<tr bgcolor=\"#E1E1E1\" height=\"21\">";
    for (const char* head : {"用户账号", "部门", "真实姓名", "性别", "电话", "电子邮件"})
      out += "<td align=\"center\"><b><font color=\"#ff6000\">" + std::string(head) + "</font></b></td>";
    out += "</tr>\r\n";
    const Date now = ctx.now();
    long long written = 0;
    for (const auto& r : result.rows) {
      const Value& stamp = r["MeetingTime"];
      if (stamp.isNull() || stamp.isBlank() || !runtime::presence::isSameMinute(stamp.toDate(), now)) continue;
      out += row(r);
      ++written;
    }
    for (; written < result.paging.rowsPerPage; ++written) {
      out += "<tr height=\"23\">";
      for (int c = 0; c < 6; ++c) out += "<td>&nbsp;</td>";
      out += "</tr>\r\n";
    }
    out += "</table>\r\n";
    ctx.response.write(out);
  });
}

}  // namespace

void PQinmeetingpeople::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQmyconfigI_init(ctx);
  auto& out = ctx.response;
  out.write("<html><head><title></title>\r\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
            "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\r\n"
            "<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\r\n"
            "<script language=\"JavaScript\" src=\"type.js\"></script>\r\n"
            "<script language=\"JavaScript\" src=\"PQQUELLIN.js\"></script>\r\n</head>\r\n"
            "<body bgcolor=\"#FFFFFF\" text=\"#000000\" link=\"#003399\" leftmargin=\"0\" topmargin=\"0\""
            " marginwidth=\"0\" marginheight=\"0\">\r\n"
            "<form id=\"searchform\" name=\"searchform\" method=\"post\""
            " action=\"InMeetingPeopleList.asp?action=search\">\r\n");
  const search::BarOptions bar{kKinds};
  const Value action = ctx.request["action"];
  if (!(action.isEmpty() || action.toText() == "search")) {
    search::writeBar(ctx, search::BarState::none(), bar);
    out.write("</form>\r\n</body>\r\n</html>\r\n");
    return;
  }
  const search::Criteria terms = search::requestCriteria(ctx.request, kFields);
  const search::Condition condition = search::conditionOf(terms, kFields, kPresent);
  search::ListQuery q;
  q.columns = "u.UserName, u.TureName, u.sex, u.Telphone, u.Email, d.DepartName, o.MeetingTime";
  q.from = "ZQ_UserInfor u";
  q.joins =
      "LEFT JOIN ZQ_Department d ON d.DepartMentID = u.DepartMentID"
      " LEFT JOIN ZQ_PersonOnLine o ON o.UserName = u.UserName";
  q.key = "u.UserName";
  q.where = runtime::standingSql(runtime::Standing::Staff, "u.AccountState");
  q.orderBy = "u.DepartMentID, u.UserName";
  const search::Result result =
      search::run(ctx.db(), q, condition, ctx.request["start"], search::rowsPerPage(ctx));
  showcontent(ctx, result);
  search::writeBar(ctx, search::BarState::of(result.paging, terms), bar);
  out.write("</form>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::messaging::presence
