// The new-topic form and its save. The save makes the row its own thread
// by the key its insert returned and counts the topic on the author, all
// in one transaction, so concurrent topics never share a thread number.
#include "forum/threads/pages.h"

#include "forum/forum_frame.h"
#include "forum/posts.h"
#include "platform/value/vb.h"
#include "runtime/text/html.h"

namespace lumora::forum::threads {
namespace {

// Serves both halves of posting: a request with an action goes to save, one without gets the form.
// The form posts back to this page with a hidden action and the board's number, and settleBoard
// runs before either half, so both use the same rule for the board. save settles its input before
// the transaction begins, then writes the topic, its pictures and the author's counter together.
constexpr long long kSubjectWidth = 255;  // the column's width


void save(runtime::PageContext& ctx, const Board& board) {
  auto& db = ctx.db();
  const long long boardNo = requireWhole(Value(board.number));
  // A whole number may still name no board; without this test the topic could be stored where no
  // board list would show it.
  if (db.query("SELECT fdTypeNo FROM OA_forumtype WHERE fdTypeNo = ?", {boardNo}).eof())
    throw VbError(vberr::kTypeMismatch, "指定的论坛不存在");
  const Message m = postedMessage(ctx.request["message"].toText());
  const std::string user = ctx.session["UserName"].toText();
  const runtime::PictureDraft pictures = readPostPictures(ctx, m.text);
  auto tx = db.begin();
  // Parent 0 and level 0 make the row a topic, which is what the lists filter on. The thread is 0
  // only until the key is known: a row that gets key 812 is updated to thread 812 below. A subject
  // over the column's width is cut, not refused.
  db.execute(
      "INSERT INTO OA_ForumDetail (fdparent, fdthread, fdreplylevel, fdhittime, fddate, fdtypeno, UserName,"
      " fdsubject, fdsize, fdface, fdIsEmail, fddetail) VALUES (0, 0, 0, 0, ?, ?, ?, ?, ?, ?, ?, ?)",
      {Value(ctx.now()), boardNo, user, vb::left(ctx.request["subject"].toText(), kSubjectWidth), m.size,
       postedFace(ctx.request["txt_fdface"]), ctx.request["chk_fdIsEmail"].toText() == "yes" ? 1LL : 0LL, m.text});
  // Read straight after the insert, before other statements run on this connection, because the
  // thread number and the pictures both hang on it.
  const Value key = db.lastInsertId("OA_ForumDetail");
  db.execute("UPDATE OA_ForumDetail SET fdthread = ? WHERE fdid = ?", {key, key});
  runtime::listPictures(ctx, key, pictures);
  // The addition is done in the database, so two topics saved at once by one author both count.
  // PQForumuserhot ranks by this figure, and deleting posts does not lower it.
  db.execute("UPDATE ZQ_UserInfor SET fdForumDocCount = fdForumDocCount + 1 WHERE UserName = ?", {user});
  tx.commit();
  // Sent after the commit, so the list can already read the new topic, and reloading the list does
  // not post it again.
  ctx.response.redirect("list.asp?typeno=" + url::param(board.number));
}

}  // namespace

void PQForumpost::I_init(runtime::PageContext& ctx) {
  startUp(ctx);
  const Board board = settleBoard(ctx, Remember::NumberAndName);
  // Any non-empty action saves, not just the "post" that the form sends.
  if (!ctx.request["action"].toText().empty()) save(ctx, board);

  auto& out = ctx.response;
  out.write(head({.title = "BBS论坛-发表新文章", .afterSheets = checkStrScript(SubjectCheck::Yes)}));
  out.write(boardHeading(board.name));
  out.write(navigation("760", "<td></td>"));
  // One part is wrapped in std::string because two plain literals cannot be joined with +.
  out.write(
      "<form name=\"searchform\" method=\"post\" action=\"post.asp\" onsubmit=\"return check_str()\">"
      "<input type=\"hidden\" name=\"action\" value=\"post\">" +
      std::string("<input type=\"hidden\" name=\"typeno\" value=\"") + html::attr(board.number) + "\">\n"
      "<table width=\"680\" bgcolor=\"#000000\" cellspacing=\"1\" cellpadding=\"4\">\n"
      "<tr bgcolor=\"#5d7790\"><td colspan=\"2\"><font color=\"#ffffff\"><b>发表新文章</b></font></td></tr>\n"
      "<tr bgcolor=\"#efefef\"><td nowrap>标题：</td><td><input type=\"text\" name=\"subject\" size=\"60\" "
      "maxlength=\"50\" class=\"custtext\"></td></tr>\n"
      "<tr bgcolor=\"#dedede\"><td nowrap valign=\"top\">表情图标：</td><td>" + facePicker() + "</td></tr>\n"
      "<tr bgcolor=\"#efefef\"><td nowrap valign=\"top\">内容:</td><td><textarea name=\"message\" cols=\"79\" "
      "rows=\"12\" wrap=\"soft\"></textarea></td></tr>\n"
      "<tr bgcolor=\"#dedede\"><td nowrap>选项：</td><td><input type=\"checkbox\" name=\"chk_fdisemail\" "
      "value=\"yes\"><b>短信息通知：</b>当有人回复此文章时就用短信息通知您。</td></tr>\n"
      "</table>\n<p align=\"center\"><input type=\"submit\" name=\"submit1\" value=\"发表文章\" class=\"buttons02\"> "
      "<input type=\"reset\" name=\"reset1\" value=\" 重 置 \" class=\"buttons02\"></p>\n</form>\n");
  out.write(foot());
}

}  // namespace lumora::forum::threads
