// The ten staff members who started the most topics. Departed and
// disabled accounts are left out: the list shows office telephones.
#include "forum/rankings/pages.h"

#include "forum/forum_frame.h"
#include "forum/posts.h"
#include "runtime/access/accounts.h"
#include "runtime/text/html.h"

namespace lumora::forum::rankings {
namespace {

// Ranks accounts by the stored fdForumDocCount, the counter raised with each saved topic, and does
// not count posts itself. One query supplies the rows, which are built into a single string and
// written at once. A column is spread over the query, the headCell calls and row, so all three
// change together. headCell puts its text and extra attributes in unescaped and is meant for
// literals.
std::string headCell(std::string_view text, std::string_view extra = "") {
  return "<td align=\"center\"" + std::string(extra) + "><font face=\"tahoma,verdana,\" color=\"#ffffff\"><b>" +
         std::string(text) + "</b></font></td>";
}

// Values go through html::text as content and html::attr inside attributes. An account in a query
// string is encoded by url::param first and html::attr second, because the browser undoes them in
// the opposite order. The &nbsp; after the links keeps a cell from being empty when the name or
// telephone is.
std::string row(long long rank, const db::Row& r) {
  const Value& name = r["turename"];
  const Value& account = r["UserName"];
  return "<tr><td align=\"center\" valign=\"top\" bgcolor=\"#dedede\">" + std::to_string(rank) +
         "</td><td valign=\"top\" bgcolor=\"#efefef\"><a href=\"" + html::attr(shortMessageHref(name, account)) + "\" title=\"给“" +
         html::attr(name) + "”发送消息\">" + html::text(name) + "</a>&nbsp;</td><td bgcolor=\"#efefef\"><a "
         "href=\"../PeopleInforDis.asp?UserName=" + html::attr(url::param(account)) + "\" title=\"给“" +
         html::attr(name) + "”发邮件\">" + html::text(r["Telphone"]) + "</a>&nbsp;</td><td align=\"center\" "
         "valign=\"top\" bgcolor=\"#dedede\"><a href=\"search_result.asp?UserID=" + html::attr(url::param(account)) +
         "\"><img src=\"images/find.gif\" width=\"14\" height=\"14\" border=\"0\" alt=\"查找更多 " + html::attr(name) +
         " 发表的文章\"></a></td><td align=\"center\" valign=\"top\" bgcolor=\"#efefef\">" +
         html::text(r["fdForumDocCount"]) + "</td></tr>\n";
}

}  // namespace

void PQForumuserhot::I_init(runtime::PageContext& ctx) {
  startUp(ctx);
  auto& out = ctx.response;
  out.write(head({.title = "BBS论坛-发表文章前10名", .afterSheets = std::string(kSmallWindowScript)}));
  out.write(heading("BBS论坛-发表文章前10名", Blanks::None));
  out.write(navigation("97%", "<td></td><td>" + searchBox() + "</td>"));
  out.write("<table width=\"97%\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\">" + functionBar() + "</table>\n");
  // The > 0 test also drops accounts whose count is null, so fewer than ten rows is normal. Equal
  // counts are settled by UserName.
  const auto rows = ctx.db().query(
      "SELECT UserName, TureName AS turename, Telphone, fdForumDocCount FROM ZQ_UserInfor"
      " WHERE fdForumDocCount > 0 AND " + runtime::standingSql(runtime::Standing::Staff) +
      " ORDER BY fdForumDocCount DESC, UserName LIMIT 10");
  if (rows.eof()) {
    out.write(emptyBox(kNoUsers));
  } else {
    std::string s = "<table width=\"760\" border=\"0\" cellpadding=\"3\" cellspacing=\"1\"><tr bgcolor=\"#5d7790\">" +
                    headCell("名次") + headCell("姓名") + headCell("办公电话") + headCell("文章", " valign=\"top\"") +
                    headCell("发文数", " nowrap") + "</tr>\n";
    long long rank = 0;
    // The rank is the position, not a shared place: two users with 7 topics each at the top get 1
    // and 2.
    for (const db::Row& r : rows) s += row(++rank, r);
    out.write(s + "</table>\n");
  }
  out.write(foot());
}

}  // namespace lumora::forum::rankings
