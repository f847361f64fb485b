// The forum home: totals over every post, boards under their categories
// with counts, newest topic and moderator, all shown encoded.
#include <gmock/gmock.h>

#include "tests/forum/forum_fixture.h"

namespace lumora::forumtest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class Home : public ForumTest {
 protected:
  void SetUp() override {
    ForumTest::SetUp();
    person("li", "李四");
    const long long a = category("甲类", 1), b = category("乙类", 1);
    work_ = board(a, "工作", "li", "工作说明");
    empty_ = board(b, "空版", "gone");
    orphan_ = board(99, "孤版");
    old_ = topic({.board = work_, .subject = "旧主题", .date = "2026-01-01 09:00:00"});
    newest_ = topic({.board = work_, .subject = "新主题", .date = "2026-01-03 09:00:00"});
    reply(old_, {.board = work_, .date = "2026-01-04 12:00:00"});
    topic({.board = orphan_, .user = "nobody"});
    signIn("wang");
  }
  long long work_ = 0, empty_ = 0, orphan_ = 0, old_ = 0, newest_ = 0;
};

TEST_F(Home, TotalsCountEveryBoardTheOrphanIncluded) {
  const auto r = get("/forum/LunTan.asp");
  EXPECT_THAT(r.body, HasSubstr("主题总数：<b>3</b>"));
  EXPECT_THAT(r.body, HasSubstr("文章总数：<b>4</b>"));
  EXPECT_THAT(r.body, Not(HasSubstr("孤版")));
  EXPECT_THAT(r.body, HasSubstr("<title>BBS论坛</title>"));
  EXPECT_THAT(r.body, HasSubstr("[论坛功能区]"));
}

// The totals count every post: one of no board, and one of no level
// (a post, not a topic), as well.
TEST_F(Home, TotalsCountPostsOfNoBoardAndNoLevel) {
  exec("INSERT INTO OA_ForumDetail (fdparent, fdthread, fdreplylevel, fdTypeNo, UserName, fdsubject)"
       " VALUES (0, 0, 0, NULL, 'li', 'x')");
  exec("INSERT INTO OA_ForumDetail (fdparent, fdthread, fdreplylevel, fdTypeNo, UserName, fdsubject)"
       " VALUES (0, 0, NULL, ?, 'li', 'y')", {work_});
  const auto r = get("/forum/LunTan.asp");
  EXPECT_THAT(r.body, HasSubstr("主题总数：<b>4</b>"));
  EXPECT_THAT(r.body, HasSubstr("文章总数：<b>6</b>"));
}

TEST_F(Home, BoardRowsShowCountsNewestTopicAndModerator) {
  const auto r = get("/forum/LunTan.asp");
  const std::string work = "List.asp?TypeNo=" + std::to_string(work_) + "&amp;fdforumname=%E5%B7%A5%E4%BD%9C";
  EXPECT_THAT(r.body, HasSubstr(work));
  EXPECT_THAT(r.body, HasSubstr("工作</a></b><br>工作说明</td><td bgcolor=\"#dedede\" align=\"center\">3</td>"
                                "<td bgcolor=\"#efefef\" align=\"center\">2</td>"));
  // The later reply in the older thread does not make it the newest topic.
  EXPECT_THAT(r.body, HasSubstr("<a href=\"Read.asp?thread=" + std::to_string(newest_) +
                                "\">2026-1-3 9:00:00</a><br> 作者：李四</td><td bgcolor=\"#efefef\" "
                                "align=\"center\">李四</td>"));
  // A board without posts, whose moderator's account has gone.
  EXPECT_THAT(r.body, HasSubstr("空版</a></b><br></td><td bgcolor=\"#dedede\" align=\"center\">0</td><td "
                                "bgcolor=\"#efefef\" align=\"center\">0</td><td bgcolor=\"#dedede\" "
                                "align=\"center\"></td><td bgcolor=\"#efefef\" align=\"center\"></td>"));
  // Categories of equal order come by their keys.
  EXPECT_LT(r.body.find("甲类"), r.body.find("乙类"));
}

TEST_F(Home, StoredTextIsShownEncoded) {
  const long long c = category("<script>x</script>", 3);
  board(c, "<img src=x onerror=alert(1)>", Value::null(), "\"'&javascript:");
  const auto r = get("/forum/LunTan.asp");
  EXPECT_THAT(r.body, Not(HasSubstr("<script>x")));
  EXPECT_THAT(r.body, Not(HasSubstr("<img src=x")));
  EXPECT_THAT(r.body, HasSubstr("&lt;script&gt;x&lt;/script&gt;"));
  EXPECT_THAT(r.body, HasSubstr("&quot;'&amp;javascript:"));
}

TEST_F(Home, WithoutLoginOnlyTheEntryScript) {
  newSession();
  const auto r = get("/forum/LunTan.asp");
  EXPECT_THAT(r.body, HasSubstr("top.location.href =\"default.htm\""));
  EXPECT_THAT(r.body, Not(HasSubstr("BBS论坛")));
}

}  // namespace
}  // namespace lumora::forumtest
