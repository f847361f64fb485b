// One thread: the topic and its replies in posting order, each with its
// author's links; counts a hit on the topic. The moderator of the board
// and "sa" get a delete form on every post.
#include "forum/threads/pages.h"

#include "forum/forum_frame.h"
#include "forum/posts.h"
#include "runtime/frame/helpers.h"
#include "runtime/output/sanitizer.h"
#include "runtime/text/html.h"

namespace lumora::forum::threads {
namespace {

std::string buttons(const db::Row& first) {
  const std::string board = html::attr(url::param(first["fdtypeno"]));
  return newTopicButton("typeno", first["fdtypeno"].toText()) + "<a href=\"Reply.asp?typeno=" + board +
         "&amp;thread=" + html::attr(url::param(first["fdthread"])) +
         "\"><img src=\"Images/reply.gif\" border=\"0\" title=\"回复文章\" alt=\"回复文章\"></a>";
}

std::string neighbours(db::Connection& db, long long thread) {
  std::string s;
  const Value before = db.scalar("SELECT MAX(fdthread) FROM OA_ForumDetail WHERE fdthread < ?", {thread});
  const Value after = db.scalar("SELECT MIN(fdthread) FROM OA_ForumDetail WHERE fdthread > ?", {thread});
  if (!before.isNull() && !before.isEmpty())
    s += "<a href=\"read.asp?thread=" + html::attr(url::param(before)) + "\">&lt;上一篇文章</a> ";
  if (!after.isNull() && !after.isEmpty())
    s += "<a href=\"read.asp?thread=" + html::attr(url::param(after)) + "\">下一篇文章&gt;</a>";
  return s;
}

std::string authorLinks(const db::Row& r) {
  const Value& name = r["turename"];
  const Value& account = r["UserName"];
  return "<a href=\"" + html::attr(shortMessageHref(name, account)) + "\"><img src=\"Images/profile.gif\" border=\"0\" title=\"给“" +
         html::attr(name) + "”发送消息\"></a> <a href=\"../PeopleInforDis.asp?UserName=" +
         html::attr(url::param(account)) + "\"><img src=\"Images/email.gif\" border=\"0\" title=\"给 " +
         html::attr(name) + " 发送Email\"></a> <a href=\"Search_Result.asp?UserID=" + html::attr(url::param(account)) +
         "\"><img src=\"Images/find.gif\" border=\"0\" title=\"搜索 " + html::attr(name) + " 发表的所有文章\"></a>";
}

std::string deleteForm(const db::Row& r, bool topic) {
  std::string s = "<form name=\"frmDelete\" id=\"frmDelete\" method=\"post\" action=\"delete.asp\">"
                  "<input type=\"hidden\" name=\"typeno\" value=\"" + html::attr(r["fdtypeno"]) +
                  "\"><input type=\"hidden\" name=\"id\" value=\"" + html::attr(r["fdid"]) + "\">";
  if (topic)
    s += "<input type=\"hidden\" name=\"txt_deletechild\" value=\"Yes\"><input type=\"submit\" name=\"submit2\" "
         "id=\"submit2\" class=\"buttons02\" value=\"删除该主题\"> 注意：删除该主题文章时，将同时删除该主题的所有回复文章";
  else
    s += "<input type=\"submit\" name=\"submit2\" id=\"submit2\" class=\"buttons02\" value=\" 删除该回复文章 \">";
  return s + "</form>";
}

}  // namespace

void PQForumread::I_init(runtime::PageContext& ctx) {
  startUp(ctx);
  auto& db = ctx.db();
  auto& out = ctx.response;
  const long long thread = requireWhole(ctx.request["thread"]);
  std::vector<db::Row> posts;
  for (const db::Row& r : db.query(
           "SELECT d.fdid, d.fdtypeno, d.fdthread, d.fdreplylevel, d.UserName, d.fddate, d.fdsubject, d.fdface,"
           " d.fddetail, d.fdIsSign, u.TureName AS turename, u.fdForumDocCount"
           " FROM OA_ForumDetail d LEFT JOIN ZQ_UserInfor u ON u.UserName = d.UserName"
           " WHERE d.fdthread = ? ORDER BY d.fddate, d.fdid",
           {thread}))
    posts.push_back(r);
  if (posts.empty()) {
    out.write("参数错误！指定的文章不存在！");
    runtime::endPage();
  }
  const db::Row& first = posts.front();
  const auto board = db.query("SELECT fdforumname, fdbanzhu FROM OA_forumtype WHERE fdTypeNo = ?", {first["fdtypeno"]});
  if (!board.eof()) ctx.session.set("fdforumname", board["fdforumname"]);
  db.execute("UPDATE OA_ForumDetail SET fdhittime = fdhittime + 1 WHERE fdreplylevel = 0 AND fdthread = ?", {thread});
  const bool deletes = mayDelete(ctx, board.eof() ? Value() : board["fdbanzhu"]);

  out.write(head({.title = "BBS论坛-文章阅读", .beforeSheets = std::string(kSmallWindowScript)}));
  out.write("<font color=\"red\" size=\"3\">【" + html::text(ctx.session["fdforumname"]) + "】论坛</font>\n");
  out.write("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\"><tr><td align=\"left\" "
            "valign=\"top\">" + buttons(first) + "</td>" + navigationLinks() + "</tr></table>\n");
  out.write("<table width=\"100%\" border=\"0\"><tr><td width=\"100%\"></td><td align=\"right\" nowrap>" +
            neighbours(db, thread) + "</td></tr></table>\n");
  out.write("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\" bordercolor=\"#5d7790\">\n"
            "<tr bgcolor=\"#5d7790\"><td nowrap><font color=\"#ffffff\"><b>作者</b></font></td><td><font "
            "color=\"#ffffff\"><b>主题：" + html::text(first["fdsubject"]) + "</b></font></td></tr>\n");
  for (std::size_t i = 0; i < posts.size(); ++i) {
    const db::Row& r = posts[i];
    const bool topic = i == 0;
    std::string row = "<tr bgcolor=\"" + std::string(topic ? "#dedede" : "#efefef") + "\"><td nowrap valign=\"top\">" +
                      faceIcon(r["fdface"]) + " 作者：" + html::text(r["turename"]) + "<br><br>文章总数: " +
                      html::text(r["fdForumDocCount"]) + "</td><td valign=\"top\">发表于 <img "
                      "src=\"Images/posticon.gif\"> " + html::text(shownDate(r["fddate"])) + " " + authorLinks(r) +
                      "<hr size=\"1\">" + html::richText(ctx.request, runtime::getlongtext(ctx, r["fddetail"]).toText());
    if (deletes) row += deleteForm(r, topic);
    out.write(row + "</td></tr>\n");
  }
  out.write("</table>\n");
  out.write("<table width=\"100%\" border=\"0\"><tr><td nowrap>" + neighbours(db, thread) +
            "</td><td align=\"center\" width=\"100%\">" + buttons(first) + "</td></tr></table>\n");
  out.write(foot());
}

}  // namespace lumora::forum::threads
