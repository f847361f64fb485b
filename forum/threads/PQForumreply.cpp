// The reply form of a thread and its save. The save takes the board, the
// subject and the notice's receiver from the thread's topic row, never
// from the form, and writes the reply, the topic's count and the notice in
// one transaction.
#include "forum/threads/pages.h"

#include "forum/forum_frame.h"
#include "forum/posts.h"
#include "platform/value/vb.h"
#include "runtime/access/accounts.h"
#include "runtime/frame/helpers.h"
#include "runtime/messages/short_message.h"
#include "runtime/output/sanitizer.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::forum::threads {
namespace {

namespace shortmsg = runtime::shortmsg;

constexpr std::string_view kNoThread = "参数错误！指定的文章不存在！";


// The thread's topic (its earliest post) with its author's account row.
std::optional<db::Row> topicOf(db::Connection& db, long long thread) {
  const auto rows = db.query(
      "SELECT d.fdtypeno, d.fdsubject, d.fdIsEmail, u.UserName, u.TureName AS turename, u.AccountState"
      " FROM OA_ForumDetail d LEFT JOIN ZQ_UserInfor u ON u.UserName = d.UserName"
      " WHERE d.fdthread = ? ORDER BY d.fddate, d.fdid LIMIT 1",
      {thread});
  if (rows.eof()) return std::nullopt;
  return rows.row();
}

bool asksNotice(const Value& flag) {
  if (flag.isNull() || flag.isEmpty()) return false;
  const auto n = whole::read(flag, whole::kSigned32);
  return n ? *n != 0 : !vb::trim(flag.toText()).empty();
}

// The notice text: the forum's header line, then the subject, the reply and
// the replier, each line ended by LF CR as the notice always was.
std::string noticeText(const Date& when, std::string_view replier, const Value& author, const Value& subject,
                       std::string_view reply) {
  const std::string header = shortmsg::header(shortmsg::Header::ForumReply, when, replier, author.toText());
  const std::string body = "   您在论坛中发表的文章“" + html::text(subject) + " ”获得如下回复：\n\r" + html::text(reply) +
                           "\n\r回复者姓名：" + html::text(replier) + "\n\r";
  return shortmsg::content(header, body);
}

void save(runtime::PageContext& ctx, long long thread) {
  auto& db = ctx.db();
  const auto topic = topicOf(db, thread);
  if (!topic) {
    ctx.response.write(kNoThread);
    runtime::endPage();
  }
  const Message m = postedMessage(ctx.request["message"].toText());
  const std::string user = ctx.session["UserName"].toText();
  const Value board = (*topic)["fdtypeno"];
  const long long face = postedFace(ctx.request["txt_fdface"]);
  const runtime::PictureDraft pictures = readPostPictures(ctx, m.text);
  auto tx = db.begin();
  db.execute(
      "INSERT INTO OA_ForumDetail (fdreplylevel, fdhittime, fddate, fdparent, fdthread, fdtypeno, UserName,"
      " fdsubject, fdsize, fdface, fddetail) VALUES (1, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {Value(ctx.now()), thread, thread, board, user, (*topic)["fdsubject"], m.size, face, m.text});
  runtime::listPictures(ctx, db.lastInsertId("OA_ForumDetail"), pictures);
  db.execute("UPDATE OA_ForumDetail SET fdReplyCount = fdReplyCount + 1 WHERE fdReplyLevel = 0 AND fdthread = ?",
             {thread});
  const Value& receiver = (*topic)["UserName"];
  if (asksNotice((*topic)["fdIsEmail"]) && !receiver.isNull() &&
      runtime::hasStanding((*topic)["AccountState"], runtime::Standing::Staff)) {
    const Date when = ctx.now();
    shortmsg::store(db, {user, receiver.toText(),
                         noticeText(when, ctx.session["TureName"].toText(), (*topic)["turename"],
                                    (*topic)["fdsubject"], m.text),
                         vb::formatStampShort(when, vb::Colon::Ascii)});
  }
  tx.commit();
  ctx.response.redirect("list.asp?typeno=" + url::param(board));
}

}  // namespace

void PQForumreply::I_init(runtime::PageContext& ctx) {
  startUp(ctx);
  settleBoard(ctx, Remember::NumberOnly);
  const long long thread = requireWhole(ctx.request["thread"]);
  if (!ctx.request["action"].toText().empty()) save(ctx, thread);

  auto& db = ctx.db();
  auto& out = ctx.response;
  std::vector<db::Row> posts;
  for (const db::Row& r : db.query(
           "SELECT d.fdsubject, d.fdIsEmail, d.fddetail, d.fddate, u.UserName, u.TureName AS turename"
           " FROM OA_ForumDetail d LEFT JOIN ZQ_UserInfor u ON u.UserName = d.UserName"
           " WHERE d.fdthread = ? ORDER BY d.fddate, d.fdid",
           {thread}))
    posts.push_back(r);
  if (posts.empty()) {
    out.write(kNoThread);
    runtime::endPage();
  }
  const db::Row& topic = posts.front();
  const std::string typeno = ctx.request["typeno"].toText();

  out.write(head({.title = "BBS论坛-回复文章", .afterSheets = checkStrScript(SubjectCheck::No)}));
  out.write(heading("BBS论坛"));
  out.write(navigation("90%", "<td><a href=\"LunTan.asp\"><img src=\"images/bbtitle.gif\" width=\"250\" "
                              "height=\"1\" border=\"0\"></a></td>"));
  out.write("<table width=\"90%\"><tr><td><b>回复主题： <a href=\"read.asp?thread=" + std::to_string(thread) + "\">" +
            html::text(topic["fdsubject"]) + "</a></b></td></tr></table>\n");
  out.write("<form name=\"searchform\" method=\"post\" action=\"Reply.asp\" onsubmit=\"return check_str()\">\n" +
            std::string("<input type=\"hidden\" name=\"action\" value=\"post\">") +
            "<input type=\"hidden\" name=\"typeno\" value=\"" + html::attr(typeno) + "\">" +
            "<input type=\"hidden\" name=\"thread\" value=\"" + html::attr(ctx.request["thread"]) + "\">" +
            "<input type=\"hidden\" name=\"UserName\" value=\"" + html::attr(topic["UserName"]) + "\">" +
            "<input type=\"hidden\" name=\"turename\" value=\"" + html::attr(topic["turename"]) + "\">" +
            "<input type=\"hidden\" name=\"subject\" value=\"" + html::attr(topic["fdsubject"]) + "\">" +
            "<input type=\"hidden\" name=\"fdIsEmail\" value=\"" + (asksNotice(topic["fdIsEmail"]) ? "Yes" : "No") +
            "\">\n<table width=\"90%\" bgcolor=\"#000000\" cellspacing=\"1\" cellpadding=\"4\">\n"
            "<tr bgcolor=\"#5d7790\"><td colspan=\"2\"><font color=\"#ffffff\"><b>回复文章</b></font></td></tr>\n"
            "<tr bgcolor=\"#dedede\"><td valign=\"top\" width=\"56\"><b>表情图标：</b></td><td width=\"600\">" +
            facePicker() +
            "</td></tr>\n<tr bgcolor=\"#efefef\"><td valign=\"top\" nowrap><b>回复内容：</b></td><td><textarea "
            "name=\"message\" cols=\"74\" rows=\"12\" wrap=\"soft\"></textarea></td></tr>\n</table>\n"
            "<p align=\"center\"><input type=\"submit\" name=\"submit1\" value=\"发表文章\"> <input type=\"reset\" "
            "name=\"reset1\" value=\" 重 置 \"></p>\n</form>\n");
  out.write("<table width=\"90%\" bgcolor=\"#000000\" cellspacing=\"1\" cellpadding=\"4\">\n<tr bgcolor=\"#5d7790\">"
            "<td colspan=\"2\" align=\"center\"><font color=\"#ffffff\"><b>回顾文章（新文章在前）</b></font></td></tr>\n");
  for (auto it = posts.rbegin(); it != posts.rend(); ++it)
    out.write("<tr bgcolor=\"#dedede\"><td valign=\"top\" nowrap>" + html::text((*it)["turename"]) + "</td><td>" +
              html::richText(ctx.request, runtime::getlongtext(ctx, (*it)["fddetail"]).toText()) + "</td></tr>\n");
  out.write("</table>\n");
  out.write(foot());
}

}  // namespace lumora::forum::threads
