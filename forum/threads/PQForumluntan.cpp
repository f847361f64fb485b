// The forum home: the totals, then every board under its category with
// its post and topic counts, newest topic and moderator. The totals and
// the counts of all boards come from one grouped query and the newest
// topics from one more, whatever the number of boards.
#include "forum/threads/pages.h"

#include <algorithm>
#include <map>
#include <vector>

#include "forum/forum_frame.h"
#include "forum/posts.h"
#include "runtime/text/html.h"

namespace lumora::forum::threads {
namespace {

struct Counts {
  long long posts = 0, topics = 0;
};

struct Newest {
  Value thread, date, name;
};

std::string boardRow(const db::Row& b, const Counts& c, const Newest* n) {
  std::string s = "<tr><td bgcolor=\"#efefef\" width=\"3%\"><img src=\"Images/on.gif\" width=\"31\" height=\"32\"></td>";
  s += "<td bgcolor=\"#efefef\"><b><a class=\"topic\" href=\"" +
       html::attr("List.asp?TypeNo=" + url::param(b["fdTypeNo"]) + "&fdforumname=" + url::param(b["fdforumname"])) +
       "\">" + html::text(b["fdforumname"]) + "</a></b><br>" + html::text(b["fdforumdescribe"]) + "</td>";
  s += "<td bgcolor=\"#dedede\" align=\"center\">" + std::to_string(c.posts) + "</td>";
  s += "<td bgcolor=\"#efefef\" align=\"center\">" + std::to_string(c.topics) + "</td>";
  s += "<td bgcolor=\"#dedede\" align=\"center\">";
  if (n)
    s += "<a href=\"Read.asp?thread=" + html::attr(url::param(n->thread)) + "\">" + html::text(shownDate(n->date)) +
         "</a><br> 作者：" + html::text(n->name);
  s += "</td><td bgcolor=\"#efefef\" align=\"center\">" + html::text(b["turename"]) + "</td></tr>\n";
  return s;
}

}  // namespace

void PQForumluntan::I_init(runtime::PageContext& ctx) {
  startUp(ctx);
  auto& out = ctx.response;
  auto& db = ctx.db();
  out.write(head({.title = "BBS论坛"}));
  out.write(heading("BBS论坛"));
  out.write(navigation("97%", "<td></td>"));
  out.write("<table width=\"97%\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\">" + functionBar() + "</table>\n");

  // The totals and every board's counts come from one pass over the
  // board index: a topic is a post of level 0, and posts of no board count
  // in the totals alone.
  std::map<long long, Counts> counts;
  Counts total;
  for (const db::Row& r : db.query(
           "SELECT fdTypeNo, fdreplylevel, COUNT(*) AS posts FROM OA_ForumDetail GROUP BY fdTypeNo, fdreplylevel")) {
    const long long n = r["posts"].toInt64();
    const bool topic = !r["fdreplylevel"].isNull() && r["fdreplylevel"].toInt64() == 0;
    total.posts += n;
    if (topic) total.topics += n;
    if (r["fdTypeNo"].isNull()) continue;
    Counts& c = counts[r["fdTypeNo"].toInt64()];
    c.posts += n;
    if (topic) c.topics += n;
  }
  out.write("<table width=\"97%\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\"><tr><td>" + searchBox() +
            "</td><td align=\"left\">主题总数：<b>" + std::to_string(total.topics) +
            "</b></td><td align=\"right\">文章总数：<b>" + std::to_string(total.posts) + "</b></td></tr></table>\n");

  // Each board's newest topic: its key from the board's index (one seek a
  // board, in one statement), then those rows alone with their authors.
  std::map<long long, Newest> newest;
  std::vector<Value> keys;
  for (const db::Row& r : db.query(
           "SELECT (SELECT d.fdid FROM OA_ForumDetail d WHERE d.fdTypeNo = b.fdTypeNo AND d.fdreplylevel = 0"
           " ORDER BY d.fddate DESC, d.fdid DESC LIMIT 1) AS newest FROM OA_forumtype b"))
    if (!r["newest"].isNull() && !r["newest"].isEmpty()) keys.push_back(r["newest"]);
  for (std::size_t at = 0; at < keys.size(); at += 500) {
    const std::vector<Value> part(keys.begin() + at, keys.begin() + std::min(keys.size(), at + 500));
    std::string marks;
    for (std::size_t i = 0; i < part.size(); ++i) marks += i ? ", ?" : "?";
    for (const db::Row& r : db.query(
             "SELECT d.fdTypeNo, d.fdthread, d.fddate, u.TureName AS turename FROM OA_ForumDetail d"
             " LEFT JOIN ZQ_UserInfor u ON u.UserName = d.UserName WHERE d.fdid IN (" + marks + ")",
             part))
      newest[r["fdTypeNo"].toInt64()] = {r["fdthread"], r["fddate"], r["turename"]};
  }

  out.write("<table width=\"97%\" bgcolor=\"#000000\" cellspacing=\"0\" cellpadding=\"0\"><tr><td>"
            "<table width=\"100%\" cellspacing=\"1\" cellpadding=\"4\">\n"
            "<tr bgcolor=\"#5d7790\"><td width=\"10%\"></td><td><font color=\"#ffffff\"><b>论坛</b></font></td>"
            "<td align=\"center\"><font color=\"#ffffff\"><b>文章数</b></font></td>"
            "<td align=\"center\"><font color=\"#ffffff\"><b>主题数</b></font></td>"
            "<td align=\"center\"><font color=\"#ffffff\"><b>最新发表</b></font></td>"
            "<td align=\"center\"><font color=\"#ffffff\"><b>版主</b></font></td></tr>\n");
  const auto boards = db.query(
      "SELECT b.fdTypeNo, b.ParentID, b.fdforumname, b.fdforumdescribe, u.TureName AS turename"
      " FROM OA_forumtype b LEFT JOIN ZQ_UserInfor u ON u.UserName = b.fdbanzhu ORDER BY b.fdTypeNo");
  for (const db::Row& c :
       db.query("SELECT ClassID, class AS Class FROM OA_ForumTypeParent ORDER BY OrderNumber, ClassID")) {
    out.write("<tr id=\"cat\" bgcolor=\"#cfd9ff\"><td colspan=\"6\"><b><img src=\"images/red_forum.gif\">&nbsp;" +
              html::text(c["Class"]) + "</b></td></tr>\n");
    for (const db::Row& b : boards) {
      if (b["ParentID"].isNull() || b["ParentID"].toText() != c["ClassID"].toText()) continue;
      const long long no = b["fdTypeNo"].toInt64();
      const auto n = newest.find(no);
      out.write(boardRow(b, counts[no], n == newest.end() ? nullptr : &n->second));
    }
  }
  out.write("</table></td></tr></table>\n");
  out.write(foot());
}

}  // namespace lumora::forum::threads
