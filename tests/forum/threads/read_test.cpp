// The thread page: posts in order with their author links, the hit
// counter, the neighbours, and the delete forms of moderator and "sa".
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "tests/forum/forum_fixture.h"

namespace lumora::forumtest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::PrintTo;

// Drives the thread page through the ForumTest request helpers and checks the returned HTML and
// the hit counts left in the table. SetUp seeds two boards, one topic and three replies; the tests
// sign a user in, fetch a thread and search the body for exact fragments. DeleteForms reuses the
// same seed, so its expected numbers rest on one topic plus three replies and change if the seed
// does.
class Thread : public ForumTest {
 protected:
  void SetUp() override {
    ForumTest::SetUp();
    person("li", "李四");
    person("mod", "版主");
    // The board stores "Mod" while the Moderator case signs in as "mod", so the match has to
    // ignore letter case.
    board_ = board(category("类", 1), "工作", "Mod");
    other_ = board(1, "别版", "other");
    // The CRLF and the double space are there for the page test, which expects both to be
    // converted.
    thread_ = topic({.board = board_, .subject = "讨论", .face = 7, .detail = "两行\r\n文字  间隔"});
    // The replies are dated 11:00, 12:00 and 13:00, so creation order and date order agree.
    for (int i = 1; i <= 3; ++i)
      reply(thread_, {.board = board_, .date = "2026-01-04 1" + std::to_string(i) + ":00:00", .detail = "回复" + std::to_string(i)});
  }
  // Sends TypeNo 77 along with the thread, while the expectations use board_; a page that took its
  // board from the request would fail the button checks.
  testkit::Reply read(long long t) { return get("/forum/Read.asp", {{"thread", std::to_string(t)}, {"TypeNo", "77"}}); }
  long long board_ = 0, other_ = 0, thread_ = 0;
};

TEST_F(Thread, ShowsTopicThenRepliesInOrder) {
  signIn("wang");
  const auto r = read(thread_);
  EXPECT_EQ(occurrences(r.body, "<tr bgcolor=\"#dedede\">"), 1);
  EXPECT_EQ(occurrences(r.body, "<tr bgcolor=\"#efefef\">"), 3);
  // find gives npos, the largest size_t, for missing text, so it is the row count above that shows
  // all three replies are there.
  EXPECT_LT(r.body.find("回复1"), r.body.find("回复3"));
  EXPECT_THAT(r.body, HasSubstr("主题：讨论"));
  // The CRLF comes out as a break tag plus a bare newline, and both spaces become U+00A0.
  EXPECT_THAT(r.body, HasSubstr("两行<br>\n文字\u00a0\u00a0间隔"));
  EXPECT_THAT(r.body, HasSubstr("<img src=\"images/icon7.gif\">&nbsp; 作者：李四<br><br>文章总数: 0"));
  EXPECT_THAT(r.body, HasSubstr("【工作】论坛"));
  // The buttons take the board from the thread, not from the request.
  EXPECT_THAT(r.body, HasSubstr("Reply.asp?typeno=" + std::to_string(board_) + "&amp;thread=" + std::to_string(thread_)));
  EXPECT_THAT(r.body, HasSubstr("Post.asp?typeno=" + std::to_string(board_)));
  EXPECT_EQ(session()["fdforumname"].toText(), "工作");
}

TEST_F(Thread, EveryReadingCountsOnTheTopicOnly) {
  signIn("wang");
  read(thread_);
  read(thread_);
  EXPECT_EQ(count("SELECT fdhittime FROM OA_ForumDetail WHERE fdid = ?", {thread_}), 2);
  // The replies are the rows at level 1; their sum stays 0 although both readings displayed them.
  EXPECT_EQ(count("SELECT SUM(fdhittime) FROM OA_ForumDetail WHERE fdreplylevel = 1"), 0);
}

TEST_F(Thread, MissingThreadCountsNothing) {
  signIn("wang");
  EXPECT_EQ(get("/forum/Read.asp", {{"thread", "9999"}}).body, "参数错误！指定的文章不存在！");
  // Text that is not a number gets another answer than 9999, which is well formed but has no row.
  EXPECT_THAT(get("/forum/Read.asp", {{"thread", "1 OR 1=1"}}).body, HasSubstr(" Error "));
}

TEST_F(Thread, NeighboursAcrossBoards) {
  // This topic is created after the three replies and on the other board, so the next link must
  // skip the replies and cross boards.
  const long long after = topic({.board = other_, .subject = "后"});
  signIn("wang");
  auto r = read(thread_);
  EXPECT_THAT(r.body, Not(HasSubstr("上一篇文章")));
  EXPECT_THAT(r.body, HasSubstr("read.asp?thread=" + std::to_string(after) + "\">下一篇文章&gt;"));
  r = read(after);
  EXPECT_THAT(r.body, HasSubstr("read.asp?thread=" + std::to_string(thread_) + "\">&lt;上一篇文章"));
  EXPECT_THAT(r.body, Not(HasSubstr("下一篇文章")));
  EXPECT_THAT(r.body, HasSubstr("【别版】论坛"));
}

struct RightCase {
  std::string name, user;
  bool forms;
};

class DeleteForms : public Thread, public ::testing::WithParamInterface<RightCase> {};

TEST_P(DeleteForms, OnlyModeratorAndSa) {
  signIn(GetParam().user);
  const auto r = read(thread_);
  // Four forms are one for the topic and one for each of the three replies; the txt_deletechild
  // field below appears in just one of them.
  EXPECT_EQ(occurrences(r.body, "name=\"frmDelete\""), GetParam().forms ? 4 : 0);
  EXPECT_EQ(occurrences(r.body, "name=\"txt_deletechild\" value=\"Yes\""), GetParam().forms ? 1 : 0);
}

// The user "other" was given to the second board, so moderating some board is not enough.
INSTANTIATE_TEST_SUITE_P(Forum, DeleteForms,
                         ::testing::Values(RightCase{"Moderator", "mod", true}, RightCase{"Sa", "sa", true},
                                           RightCase{"OtherModerator", "other", false},
                                           RightCase{"Reader", "wang", false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Thread, HostileContentIsInert) {
  // Both the user name and the display name carry quotes, because the author link puts both inside
  // a script string within an attribute.
  person("o'neil\"x", "<b>O'Neil\"</b>");
  const long long t = topic({.board = board_, .user = "o'neil\"x", .subject = "<script>s</script>",
                             .detail = "<img src=x onerror=alert(1)><a href=\"javascript:alert(2)\">l</a>"});
  signIn("wang");
  const auto r = read(t);
  EXPECT_THAT(r.body, Not(HasSubstr("<script>s")));
  EXPECT_THAT(r.body, Not(HasSubstr("onerror")));
  EXPECT_THAT(r.body, Not(HasSubstr("javascript:alert")));
  EXPECT_THAT(r.body, Not(HasSubstr("<b>O'Neil")));
  // The name stays inside its script string: encoded for the address,
  // escaped for the string, then for the attribute.
  EXPECT_THAT(r.body, HasSubstr("href=\"javascript:OpenSmallWindows(&#39;../ShortMsg.asp?TrueName=%3Cb%3EO%27Neil%22%3C%2Fb%3E\\x26UserName=o%27neil%22x&#39;);\""));
}

}  // namespace
}  // namespace lumora::forumtest
