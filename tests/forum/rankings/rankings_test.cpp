// The cross-board rankings, the hot topics and the top posters: how many
// rows, in which order, ties in key order, and only staff among posters.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "tests/forum/forum_fixture.h"

namespace lumora::forumtest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::PrintTo;

// Two boards and a signed-in user without special rights. The topics are made by each test,
// because the empty rankings are tested as well.
class Rankings : public ForumTest {
 protected:
  void SetUp() override {
    ForumTest::SetUp();
    board_ = board(category("类", 1), "甲版");
    other_ = board(1, "乙版");
    signIn("wang");
  }
  // Topic i has i hits, 30 - i replies and is posted on day i of December.
  void topics(int n) {
    for (int i = 1; i <= n; ++i)
      topic({.board = i % 2 ? board_ : other_, .subject = "T" + std::to_string(i),
             .date = "2025-12-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " 08:00:00", .hits = i,
             .replies = 30 - i});
  }
  long long board_ = 0, other_ = 0;
};

// An address, the number of topics to create and the rows expected from it.
struct RankCase {
  std::string name, address;
  int topics;
  long long rows;
  std::string first, last;  // subjects of the first and the last row shown
};

class Ranked : public Rankings, public ::testing::WithParamInterface<RankCase> {};

TEST_P(Ranked, RowsAndOrder) {
  const RankCase& c = GetParam();
  topics(c.topics);
  // The count of 5 in the query must not change the fixed limit of 25 rows.
  const auto r = get(c.address, {{"count", "5"}});
  EXPECT_EQ(occurrences(r.body, "<a class=\"topic\""), c.rows);
  if (c.rows == 0) {
    EXPECT_THAT(r.body, HasSubstr("很抱歉！暂时没有满足条件的论坛主题信息！"));
    return;
  }
  // The subject is searched with its surrounding brackets, so ">T1<" does not match T10 or T19.
  const auto first = r.body.find(">" + c.first + "<"), last = r.body.find(">" + c.last + "<");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(last, std::string::npos);
  EXPECT_LE(first, last);
}

// With 30 topics the list stops after 25, so the descending ones run from T30 to T6. By replies T1
// leads with 29, and T25 with 5 is the last one shown.
INSTANTIATE_TEST_SUITE_P(
    Forum, Ranked,
    ::testing::Values(RankCase{"NewlyEmpty", "/forum/Show_newly.asp", 0, 0, "", ""},
                      RankCase{"NewlyThree", "/forum/Show_newly.asp", 3, 3, "T3", "T1"},
                      RankCase{"NewlyThirty", "/forum/Show_newly.asp", 30, 25, "T30", "T6"},
                      RankCase{"HitsThirty", "/forum/Show_hot.asp", 30, 25, "T30", "T6"},
                      RankCase{"RepliesThirty", "/forum/Show_pop.asp", 30, 25, "T1", "T25"},
                      RankCase{"HotAllBoards", "/forum/Hot.asp", 30, 25, "T30", "T6"},
                      RankCase{"HotEmpty", "/forum/Hot.asp", 0, 0, "", ""}),
    [](const auto& info) { return info.param.name; });

// The three topics share hits, replies and the default date, so each page meets a full tie and has
// to fall back on the key, lowest first. Hot.asp is asked both with and without a board, since
// each way must keep that order.
TEST_F(Rankings, EqualCountsComeInKeyOrder) {
  for (int i = 1; i <= 3; ++i) topic({.board = board_, .subject = "E" + std::to_string(i), .hits = 4, .replies = 4});
  const std::pair<std::string, testkit::Fields> pages[] = {{"/forum/Show_hot.asp", {}},
                                                           {"/forum/Show_pop.asp", {}},
                                                           {"/forum/Show_newly.asp", {}},
                                                           {"/forum/Hot.asp", {}},
                                                           {"/forum/Hot.asp", {{"typeno", std::to_string(board_)}}}};
  for (const auto& [page, query] : pages) {
    const auto r = get(page, query);
    EXPECT_LT(r.body.find(">E1<"), r.body.find(">E2<")) << page;
    EXPECT_LT(r.body.find(">E2<"), r.body.find(">E3<")) << page;
  }
}

TEST_F(Rankings, FrameOfEachRanking) {
  const auto hot = get("/forum/Show_hot.asp");
  EXPECT_THAT(hot.body, HasSubstr("<b>&nbsp;&nbsp;BBS论坛-点击最多25篇主题</b>"));
  EXPECT_THAT(hot.body, HasSubstr("<title>BBS论坛-点击最多25篇主题</title>"));
  const auto newly = get("/forum/Show_newly.asp");
  EXPECT_THAT(newly.body, HasSubstr("<b>BBS论坛-最近25篇主题</b>"));
  EXPECT_THAT(newly.body, HasSubstr("name=\"form1\" method=\"post\" action=\"search_result.asp\""));
  EXPECT_THAT(get("/forum/Show_pop.asp").body, HasSubstr("<b>BBS论坛-回复最多25篇主题</b>"));
  EXPECT_THAT(get("/forum/Hot.asp").body, Not(HasSubstr("no-cache")));
  EXPECT_THAT(get("/forum/Hot.asp").body, HasSubstr("BBS论坛 &gt; 热门主题"));
}

// A ranking across boards leaves TypeNo empty in the link to the topic, and names the board in a
// column of its own instead.
TEST_F(Rankings, RankingsShowTheBoardAndLinkWithoutOne) {
  const long long t = topic({.board = board_, .subject = "S"});
  const auto r = get("/forum/Show_newly.asp");
  EXPECT_THAT(r.body, HasSubstr("Read.asp?TypeNo=&amp;thread=" + std::to_string(t)));
  EXPECT_THAT(r.body, HasSubstr("<b>所在论坛</b>"));
  EXPECT_THAT(r.body, HasSubstr("<font face=\"tahoma,verdana,\">甲版</font>"));
}

// Of six topics the odd ones, T1, T3 and T5, are in board_, hence three rows with T5 first. Only
// with a board chosen does the page offer Post.asp, and its links to topics then carry the board
// key.
TEST_F(Rankings, HotOfOneBoard) {
  topics(6);
  const auto r = get("/forum/Hot.asp", {{"typeno", std::to_string(board_)}});
  EXPECT_EQ(occurrences(r.body, "<a class=\"topic\""), 3);
  EXPECT_THAT(r.body, HasSubstr("Post.asp?TypeNo=" + std::to_string(board_)));
  EXPECT_THAT(r.body, HasSubstr("Read.asp?TypeNo=" + std::to_string(board_) + "&amp;thread="));
  EXPECT_LT(r.body.find(">T5<"), r.body.find(">T1<"));
  EXPECT_THAT(get("/forum/Hot.asp").body, Not(HasSubstr("Post.asp")));
  EXPECT_THAT(get("/forum/Hot.asp", {{"typeno", "1 OR 1=1"}}).body, HasSubstr(" Error "));
}

// Poster i has i documents, so the ten highest are 12 down to 3, and 人2 just misses the list. The
// perpage of 25 must not lengthen it.
TEST_F(Rankings, TopPostersAreStaffWithTopics) {
  for (int i = 1; i <= 12; ++i) {
    const std::string u = "u" + std::to_string(100 + i);
    person(u, "人" + std::to_string(i));
    exec("UPDATE ZQ_UserInfor SET fdForumDocCount = ?, Telphone = ? WHERE UserName = ?", {i, "tel" + std::to_string(i), u});
  }
  person("left", "离职", "3");
  person("off", "停用", "0");
  // With 99 documents these two would lead the list if their state were ignored.
  exec("UPDATE ZQ_UserInfor SET fdForumDocCount = 99 WHERE UserName IN ('left', 'off')");
  const auto r = get("/forum/UserHot.asp", {{"what", "topposters"}, {"perpage", "25"}});
  EXPECT_EQ(occurrences(r.body, "发送消息\">"), 10);
  EXPECT_THAT(r.body, Not(HasSubstr("离职")));
  EXPECT_THAT(r.body, Not(HasSubstr("停用")));
  // The brackets matter: a bare 人2 would be a weaker pattern, while ">人2<" matches that one name
  // and not 人12.
  EXPECT_THAT(r.body, Not(HasSubstr(">人2<")));
  EXPECT_LT(r.body.find(">人12<"), r.body.find(">人3<"));
  EXPECT_THAT(r.body, HasSubstr(">tel12</a>&nbsp;"));
  EXPECT_THAT(r.body, HasSubstr("search_result.asp?UserID=u112"));
  EXPECT_THAT(r.body, HasSubstr("<b>BBS论坛-发表文章前10名</b>"));
}

// Accounts exist, but with a count of zero none of them is ranked, so the page shows its message
// for an empty result.
TEST_F(Rankings, NoTopPostersIsTheUserBox) {
  exec("UPDATE ZQ_UserInfor SET fdForumDocCount = 0");
  EXPECT_THAT(get("/forum/UserHot.asp").body, HasSubstr("很抱歉！暂时没有满足条件的用户信息！"));
}

// The name contains a quote and a bracket that would end the script call early. In the address it
// is percent-encoded, ' as %27 and ) as %29, so it stays inside the string. As visible text only
// its " and < are turned into entities.
TEST_F(Rankings, TopPosterNameStaysInsideItsScriptString) {
  person("q", "a');alert(1)//\"<");
  exec("UPDATE ZQ_UserInfor SET fdForumDocCount = 1 WHERE UserName = 'q'");
  const auto r = get("/forum/UserHot.asp");
  EXPECT_THAT(r.body, HasSubstr("TrueName=a%27%29%3Balert%281%29%2F%2F%22%3C\\x26UserName=q&#39;);\""));
  EXPECT_THAT(r.body, HasSubstr(">a');alert(1)//&quot;&lt;</a>"));
}

}  // namespace
}  // namespace lumora::forumtest
