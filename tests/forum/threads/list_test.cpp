// The board list: paging by the page bar, the sort keys the form offers,
// the age limit by days crossed, the moderator line and the remembered
// board.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "tests/forum/forum_fixture.h"

namespace lumora::forumtest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::PrintTo;

// A board moderated by "li" but read by "wang", so the pages are seen by someone who is not its
// moderator.
class BoardList : public ForumTest {
 protected:
  void SetUp() override {
    ForumTest::SetUp();
    person("li", "李四");
    board_ = board(category("类", 1), "工作", "li");
    signIn("wang");
  }
  // Adds T1 to Tn, one second apart, so a higher number is a newer topic and Tn leads the default
  // list. The seconds wrap at 60, so this order holds only up to n = 59.
  void topics(int n) {
    for (int i = 1; i <= n; ++i)
      topic({.board = board_, .subject = "T" + std::to_string(i), .date = "2025-12-01 08:00:" + pad(i % 60)});
  }
  static std::string pad(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
  // Takes the fields by value because it adds the board to them.
  testkit::Reply list(testkit::Fields f) {
    f.push_back({"typeno", std::to_string(board_)});
    return get("/forum/List.asp", f);
  }
  long long board_ = 0;
};

// One page request and the fragments that its answer must and must not contain.
struct PagingCase {
  std::string name;
  int topics;
  std::string currentPage, whatPage;  // "-" leaves it out
  std::string counts;                 // the upper counts line, or the empty box
  std::vector<std::string> links, absent;
};

class Paging : public BoardList, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(Paging, CountsLinksAndRows) {
  const PagingCase& c = GetParam();
  topics(c.topics);
  testkit::Fields f;
  // A dash means the field is not sent, which is a different request from sending it empty.
  if (c.currentPage != "-") f.push_back({"CurrentPage", c.currentPage});
  if (c.whatPage != "-") f.push_back({"WhatPage", c.whatPage});
  const auto r = list(f);
  EXPECT_THAT(r.body, HasSubstr(c.counts));
  for (const auto& l : c.links) EXPECT_THAT(r.body, HasSubstr(l));
  for (const auto& a : c.absent) EXPECT_THAT(r.body, Not(HasSubstr(a)));
}

// The page number box at the top, which is expected only when there is more than one page.
const std::string kGo = "name=\"CurrentPageTop\"";

// Twenty rows a page, newest first: of 21 topics, page two holds only T1, and page two of 45 runs
// from T25 to T6. Brackets around a subject keep T1 from matching T10. Text that is no plain whole
// number counts as page one, as do zero and negatives, while anything past the end becomes the
// last page. The shown number follows CurrentPage, but the rows also depend on WhatPage: with
// First, or without WhatPage, they start at T45 even though the line says page 3 or 2.
INSTANTIATE_TEST_SUITE_P(
    Forum, Paging,
    ::testing::Values(
        PagingCase{"NoTopics", 0, "-", "-", "很抱歉！暂时没有满足条件的论坛主题信息！", {}, {"frmList\" method=\"post\"><input", kGo}},
        PagingCase{"OnePageOfTwenty", 20, "-", "-", "共 20 条&nbsp; 每页20条&nbsp;&nbsp;目前第<font color=\"#ff6000\">1</font>页/共1页", {"T20"}, {kGo, "[<a", "T0<"}},
        PagingCase{"TwentyOneFirstPage", 21, "-", "-", "页/共2页", {kGo, ">下一页</a>]", ">尾页</a>]", "T21", ">T2<"}, {">首页<", ">T1<"}},
        PagingCase{"SecondPageByNext", 21, "2", "Next", "目前第<font color=\"#ff6000\">2</font>页/共2页", {">首页</a>]", ">上一页</a>]", ">T1<"}, {">下一页<", "T21"}},
        PagingCase{"PageZeroIsOne", 45, "0", "Go", "目前第<font color=\"#ff6000\">1</font>页/共3页", {"T45"}, {">首页<"}},
        PagingCase{"NegativeIsOne", 45, "-1", "Go", "目前第<font color=\"#ff6000\">1</font>页/共3页", {"T45"}, {}},
        PagingCase{"FractionIsOne", 45, "2.5", "Go", "目前第<font color=\"#ff6000\">1</font>页/共3页", {"T45"}, {}},
        PagingCase{"LettersAreOne", 45, "abc", "Go", "目前第<font color=\"#ff6000\">1</font>页/共3页", {"T45"}, {}},
        PagingCase{"PastTheEndIsLast", 45, "99", "Go", "目前第<font color=\"#ff6000\">3</font>页/共3页", {">T1<", ">T5<"}, {"T45", ">下一页<"}},
        PagingCase{"PastAnyWidthIsLast", 45, "99999999999999999999999", "Go", "目前第<font color=\"#ff6000\">3</font>页/共3页", {">T1<"}, {"T45"}},
        PagingCase{"LeadingZerosAreTheNumber", 45, "00000000000002", "Go", "目前第<font color=\"#ff6000\">2</font>页/共3页", {">T25<"}, {"T45", ">T5<"}},
        PagingCase{"BlanksAround", 45, " 2 ", "Go", "目前第<font color=\"#ff6000\">2</font>页/共3页", {">T25<"}, {}},
        PagingCase{"PlusIsOne", 45, "+2", "Go", "目前第<font color=\"#ff6000\">1</font>页/共3页", {"T45"}, {}},
        PagingCase{"FirstStartsAtRowOne", 45, "3", "First", "目前第<font color=\"#ff6000\">3</font>页/共3页", {"T45"}, {}},
        PagingCase{"NoWhatPageStartsAtRowOne", 45, "2", "-", "目前第<font color=\"#ff6000\">2</font>页/共3页", {"T45"}, {}}),
    [](const auto& info) { return info.param.name; });

// The links repeat the sort key as it was typed but the direction as it was settled: upper-case
// ASC is not recognised and becomes desc. The limit of 1000 days still takes in the topics of
// December 2025, so all 21 are counted.
TEST_F(BoardList, PageLinksCarryTheSettledSortAndAge) {
  topics(21);
  const auto r = list({{"order_field", "FDHITTIME"}, {"order_method", "ASC"}, {"fromdays", "1000"}});
  EXPECT_THAT(r.body, HasSubstr("List.asp?typeno=" + std::to_string(board_) +
                                "&amp;order_field=FDHITTIME&amp;order_method=desc&amp;fromdays=1000&amp;"
                                "nRecordCount=21&amp;CurrentPage=2&amp;WhatPage=Next"));
  EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"WhatPage\" value=\"Go\">"));
}

// A sort request and the two subjects in the order they must appear. An empty field or method is
// left out of the request.
struct SortCase {
  std::string name, field, method;
  std::string first, second;  // subjects in the order shown
};

class Sort : public BoardList, public ::testing::WithParamInterface<SortCase> {};

TEST_P(Sort, OrdersByTheOfferedKeysOnly) {
  const SortCase& c = GetParam();
  person("an", "Adam");
  person("zhao", "Zed");
  // Date pulls against both hits and author: the older topic has more hits and the later name. A
  // sort by the wrong key therefore turns the pair around.
  topic({.board = board_, .user = "zhao", .subject = "Older", .date = "2026-01-01 08:00:00", .hits = 9});
  topic({.board = board_, .user = "an", .subject = "Newer", .date = "2026-01-02 08:00:00", .hits = 1});
  testkit::Fields f;
  if (!c.field.empty()) f.push_back({"order_field", c.field});
  if (!c.method.empty()) f.push_back({"order_method", c.method});
  const auto r = list(f);
  const auto a = r.body.find(">" + c.first + "<"), b = r.body.find(">" + c.second + "<");
  // Both subjects must be found before they are compared. npos is the largest value, so a missing
  // second subject would otherwise satisfy the comparison below.
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  EXPECT_LT(a, b);
}

// Only lower-case "asc" sorts upwards here; ASC and a missing method both give newest first. The
// search results behave the other way round, with oldest first as their default. Keys are matched
// without regard to letter case, and one that is not offered falls back to the date.
INSTANTIATE_TEST_SUITE_P(
    Forum, Sort,
    ::testing::Values(SortCase{"DefaultNewestFirst", "", "", "Newer", "Older"},
                      SortCase{"DateAscending", "fdDate", "asc", "Older", "Newer"},
                      SortCase{"LowerCaseKey", "fddate", "asc", "Older", "Newer"},
                      SortCase{"UpperAscIsDescending", "fdDate", "ASC", "Newer", "Older"},
                      SortCase{"HitsDescending", "fdHitTime", "desc", "Older", "Newer"},
                      SortCase{"AuthorAscending", "turename", "asc", "Newer", "Older"},
                      SortCase{"UnofferedKeyIsDate", "fdid", "asc", "Older", "Newer"},
                      SortCase{"InjectedKeyIsDate", "fddate;DROP TABLE x", "", "Newer", "Older"}),
    [](const auto& info) { return info.param.name; });

// A day limit and whether yesterday's and today's topics pass it. The very old topic needs no
// flag, since only the case without a limit shows it.
struct AgeCase {
  std::string name, days;
  bool yesterday, today;
};

class Age : public BoardList, public ::testing::WithParamInterface<AgeCase> {};

TEST_P(Age, KeepsTopicsByDaysCrossed) {
  const AgeCase& c = GetParam();
  // Yesterday and Today are two minutes apart but on either side of midnight. Counting by 24-hour
  // spans would keep both with a limit of 1; counting by days crossed drops the first. Ancient
  // lies 1100 days before 2026-01-05, so the limit of 1000 excludes it too.
  topic({.board = board_, .subject = "Yesterday", .date = "2026-01-04 23:59:00"});
  topic({.board = board_, .subject = "Today", .date = "2026-01-05 00:01:00"});
  topic({.board = board_, .subject = "Ancient", .date = "2023-01-01 00:01:00"});
  // The empty case sends no fromdays field at all.
  const auto r = list(c.days.empty() ? testkit::Fields{} : testkit::Fields{{"fromdays", c.days}});
  EXPECT_EQ(r.body.find(">Yesterday<") != std::string::npos, c.yesterday);
  EXPECT_EQ(r.body.find(">Today<") != std::string::npos, c.today);
  EXPECT_EQ(r.body.find(">Ancient<") != std::string::npos, c.days.empty());
}

INSTANTIATE_TEST_SUITE_P(Forum, Age,
                         ::testing::Values(AgeCase{"OneIsToday", "1", false, true},
                                           AgeCase{"TwoTakesYesterday", "2", true, true},
                                           AgeCase{"ThousandDays", "1000", true, true},
                                           AgeCase{"EmptyIsNoLimit", "", true, true}),
                         [](const auto& info) { return info.param.name; });

// The report must replace the list, so the topic must not be shown beside it.
TEST_F(BoardList, AgeThatIsNoNumberIsTheErrorReport) {
  topics(1);
  const auto r = list({{"fromdays", "1 OR 1=1"}});
  EXPECT_THAT(r.body, HasSubstr(" Error "));
  EXPECT_THAT(r.body, Not(HasSubstr(">T1<")));
}

// The line shows the moderator's name, while the mailbox link carries the account.
TEST_F(BoardList, ModeratorLineAndMissingModerators) {
  auto r = list({});
  EXPECT_THAT(r.body, HasSubstr(" 本版版主：李四 |<a href=\"../PeopleInforDis.asp?UserName=li\">版主信箱</a>　"));
  // Three ways to have no moderator: none was set, the account has no user record, or the board
  // itself does not exist. All must show the same notice and no mailbox link.
  const long long none = board(1, "无版主"), gone = board(1, "旧版主", "gone");
  for (const long long b : {none, gone, 9999LL}) {
    r = get("/forum/List.asp", {{"typeno", std::to_string(b)}});
    EXPECT_THAT(r.body, HasSubstr("<font color=\"red\">暂缺</font>")) << b;
    EXPECT_THAT(r.body, Not(HasSubstr("版主信箱"))) << b;
  }
}

// The second request names no board, so the number, the name and the topic it shows can only come
// from what the first request left in the session.
TEST_F(BoardList, RemembersTheBoardAndItsName) {
  topics(1);
  get("/forum/List.asp", {{"TypeNo", std::to_string(board_)}, {"fdforumname", "工作"}});
  const auto r = get("/forum/List.asp");
  EXPECT_THAT(r.body, HasSubstr("【工作】论坛"));
  EXPECT_THAT(r.body, HasSubstr(">T1<"));
  EXPECT_THAT(r.body, HasSubstr("Post.asp?TypeNo=" + std::to_string(board_)));
}

TEST_F(BoardList, BoardThatIsNoNumberIsTheErrorReport) {
  const auto r = get("/forum/List.asp", {{"typeno", "1 OR 1=1"}});
  EXPECT_THAT(r.body, HasSubstr(" Error "));
}

TEST_F(BoardList, TopicRowsShowLastPostAndEncodedText) {
  // A quote in the account and markup in the name and the subject check each place by its own
  // encoding: percent escapes in the link, entities in the text.
  person("bad\"name", "<script>n</script>");
  const long long t = topic({.board = board_, .user = "bad\"name", .subject = "<img src=x onerror=alert(1)>",
                             .date = "2026-01-02 08:00:00", .face = 7, .hits = 5, .replies = 1});
  // The reply is newer than the topic, so the row must show its time and its author as the last
  // post.
  reply(t, {.board = board_, .user = "li", .date = "2026-01-03 10:11:12"});
  const auto r = list({});
  EXPECT_THAT(r.body, Not(HasSubstr("<img src=x")));
  EXPECT_THAT(r.body, Not(HasSubstr("<script>n")));
  EXPECT_THAT(r.body, HasSubstr("&lt;img src=x onerror=alert(1)&gt;</a>"));
  EXPECT_THAT(r.body, HasSubstr("Search_Result.asp?UserID=bad%22name"));
  EXPECT_THAT(r.body, HasSubstr("<img src=\"images/icon7.gif\">&nbsp;"));
  EXPECT_THAT(r.body, HasSubstr("2026-01-03 10:11:12"));
  EXPECT_THAT(r.body, HasSubstr("Read.asp?TypeNo=" + std::to_string(board_) + "&amp;thread=" + std::to_string(t)));
  EXPECT_THAT(r.body, HasSubstr(">李四</a>"));
}

// The last post of a thread is its newest; of two posted in the same
// second, the later one. A thread without replies shows its topic.
TEST_F(BoardList, LastPostIsTheNewestOfItsThread) {
  person("zhao", "赵六");
  person("qian", "钱七");
  const long long busy = topic({.board = board_, .subject = "Busy", .date = "2026-01-02 08:00:00"});
  // The first two replies share a second, so the later one, by zhao, must win. The third is added
  // last but dated earlier, so neither insertion order nor date alone gives the right answer for
  // all three.
  reply(busy, {.board = board_, .user = "qian", .date = "2026-01-05 09:00:00"});
  reply(busy, {.board = board_, .user = "zhao", .date = "2026-01-05 09:00:00"});
  reply(busy, {.board = board_, .user = "li", .date = "2026-01-03 09:00:00"});
  topic({.board = board_, .user = "qian", .subject = "Quiet", .date = "2026-01-01 07:00:00"});
  const std::string body = list({}).body;
  const auto busyRow = body.find(">Busy<"), quietRow = body.find(">Quiet<");
  ASSERT_NE(busyRow, std::string::npos);
  ASSERT_NE(quietRow, std::string::npos);
  // Cuts out the rest of the row from its subject on, so that a name or time in another row cannot
  // satisfy the checks.
  const std::string busyTail = body.substr(busyRow, body.find("</tr>", busyRow) - busyRow);
  EXPECT_THAT(busyTail, HasSubstr("2026-01-05 09:00:00"));
  EXPECT_THAT(busyTail, HasSubstr(">赵六</a>"));
  EXPECT_THAT(busyTail, Not(HasSubstr(">钱七</a>")));
  const std::string quietTail = body.substr(quietRow, body.find("</tr>", quietRow) - quietRow);
  EXPECT_THAT(quietTail, HasSubstr("2026-01-01 07:00:00"));
  EXPECT_THAT(quietTail, HasSubstr(">钱七</a>"));
}

// A category has no page of its own and leads to the home page, while a board's entry carries its
// number and its percent-encoded name.
TEST_F(BoardList, QuickJumpListsCategoriesAndBoards) {
  const auto r = list({});
  EXPECT_THAT(r.body, HasSubstr("<option value=\"luntan.asp\">类</option><option value=\"List.asp?TypeNo=" +
                                std::to_string(board_) + "&amp;fdforumname=%E5%B7%A5%E4%BD%9C\">&nbsp; 工作</option>"));
}

}  // namespace
}  // namespace lumora::forumtest
