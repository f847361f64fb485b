// The search form and its results: the conditions, keywords that match
// themselves, the order, and paging that keeps every condition.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "tests/forum/forum_fixture.h"

namespace lumora::forumtest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::PrintTo;

// Three topics with dates and authors picked so that each condition splits them differently. The
// day-limit cases hold only while the test clock stands on 2026-01-05.
class Search : public ForumTest {
 protected:
  void SetUp() override {
    ForumTest::SetUp();
    board_ = board(category("类", 1), "版");
    // 李四 is also the beginning of 李四海, so a part match finds both authors and an exact match only
    // "li". No person is added for "gone", whose topic must be found by account alone.
    person("li", "李四");
    person("lisi", "李四海");
    topic({.board = board_, .user = "li", .subject = "100% sure", .date = "2026-01-05 00:01:00"});
    topic({.board = board_, .user = "lisi", .subject = "a_b [a] it's", .date = "2026-01-04 23:59:00"});
    topic({.board = board_, .user = "gone", .subject = "plain", .date = "2025-06-01 08:00:00"});
    signIn("wang");
  }
  // Posts the form and reads the subjects back from the topic links, in page order. The text is
  // returned as the page wrote it, not decoded, and a page without such links gives an empty
  // vector.
  std::vector<std::string> subjects(const testkit::Fields& f) {
    const std::string body = post("/forum/Search_Result.asp", f).body;
    std::vector<std::string> out;
    const std::string mark = "<a class=\"topic\"";
    for (auto p = body.find(mark); p != std::string::npos; p = body.find(mark, p + 1)) {
      // The text starts after the bracket that closes the opening tag, so attributes after the
      // class are skipped.
      const auto s = body.find('>', p) + 1;
      out.push_back(body.substr(s, body.find("</a>", s) - s));
    }
    return out;
  }
  long long board_ = 0;
};

// One request and the subjects it must show. Both parameterised suites here use it; the name
// becomes part of the test name, so it must be unique within its suite and hold only letters,
// digits or underscores.
struct SearchCase {
  std::string name;
  testkit::Fields fields;
  std::vector<std::string> shown;  // in order
};

class Conditions : public Search, public ::testing::WithParamInterface<SearchCase> {};

// Comparing whole vectors checks the order and the absence of other topics as well as the matches.
TEST_P(Conditions, ListMatchingTopics) { EXPECT_EQ(subjects(GetParam().fields), GetParam().shown); }

// As wildcards, "%" and "_" would list all three topics, and "[a]" as a character set would also
// find "plain". GONE finds "gone", so the account ignores letter case, while only lower-case "yes"
// asks for the exact name. Account li with 海 is empty because both conditions must hold. Ordering
// by fdid downwards would put "plain" first, so the last case shows the fall back to date.
INSTANTIATE_TEST_SUITE_P(
    Forum, Conditions,
    ::testing::Values(
        SearchCase{"NothingListsAllOldestFirst", {}, {"plain", "a_b [a] it's", "100% sure"}},
        SearchCase{"PercentMatchesItself", {{"subject", "%"}}, {"100% sure"}},
        SearchCase{"UnderscoreMatchesItself", {{"subject", "_"}}, {"a_b [a] it's"}},
        SearchCase{"BracketsMatchThemselves", {{"subject", "[a]"}}, {"a_b [a] it's"}},
        SearchCase{"Apostrophe", {{"subject", "it's"}}, {"a_b [a] it's"}},
        SearchCase{"ExactAuthor", {{"Author", "李四"}, {"exactname", "yes"}}, {"100% sure"}},
        SearchCase{"PartAuthor", {{"Author", "李四"}, {"exactname", "no"}}, {"a_b [a] it's", "100% sure"}},
        SearchCase{"CapitalYesIsPart", {{"Author", "李四"}, {"exactname", "Yes"}}, {"a_b [a] it's", "100% sure"}},
        SearchCase{"AccountOfAGoneUser", {{"UserID", "GONE"}}, {"plain"}},
        SearchCase{"AccountAndAuthorBoth", {{"UserID", "li"}, {"Author", "海"}}, {}},
        SearchCase{"OneDayIsToday", {{"fromdays", "1"}}, {"100% sure"}},
        SearchCase{"TwoDaysTakesYesterday", {{"fromdays", "2"}}, {"a_b [a] it's", "100% sure"}},
        SearchCase{"ZeroDaysNone", {{"fromdays", "0"}}, {}},
        SearchCase{"UpperDescIsDescending", {{"order_method", "DESC"}}, {"100% sure", "a_b [a] it's", "plain"}},
        SearchCase{"UnofferedKeyIsDate", {{"order_field", "fdid"}, {"order_method", "desc"}}, {"100% sure", "a_b [a] it's", "plain"}}),
    [](const auto& info) { return info.param.name; });

// A later page holds the rows that follow the earlier ones in the order
// asked, equal values in key order (down when the order is down).
class LaterPages : public Search, public ::testing::WithParamInterface<SearchCase> {
 protected:
  // Adds q0 to q22 without a date of their own, so date order falls back to key order. Even
  // numbers belong to 李四 and odd ones to 李四海, and hits run 0, 1, 2, which gives long runs of equal
  // values across the page break.
  void SetUp() override {
    Search::SetUp();
    for (int i = 0; i < 23; ++i)
      topic({.board = board_, .user = i % 2 ? "lisi" : "li", .subject = "q" + std::to_string(i), .hits = i % 3});
  }
};

TEST_P(LaterPages, FollowTheOrder) { EXPECT_EQ(subjects(GetParam().fields), GetParam().shown); }

const testkit::Fields kPageTwo = {{"Subject", "q"}, {"CurrentPage", "2"}, {"WhatPage", "Go"}};
// Puts the sort fields of a case ahead of the shared page fields.
testkit::Fields pageTwo(testkit::Fields more) {
  more.insert(more.end(), kPageTwo.begin(), kPageTwo.end());
  return more;
}

// A page holds 20 rows, so 23 matches leave three. AuthorUp: 12 even topics of 李四, then q1 to q15
// of 李四海 fill page one, leaving q17, q19, q21. HitsDown: 7 topics with 2 hits, 8 with 1 and q21 to
// q9 with 0 make 20, leaving q6, q3, q0. NextOfAllTopics has 26 rows: "plain" and q0 to q18 come
// first, and six follow.
INSTANTIATE_TEST_SUITE_P(
    Forum, LaterPages,
    ::testing::Values(SearchCase{"DateUp", pageTwo({}), {"q20", "q21", "q22"}},
                      SearchCase{"DateDown", pageTwo({{"order_method", "desc"}}), {"q2", "q1", "q0"}},
                      SearchCase{"AuthorUp", pageTwo({{"order_field", "turename"}}), {"q17", "q19", "q21"}},
                      SearchCase{"AuthorDown", pageTwo({{"order_field", "turename"}, {"order_method", "desc"}}),
                                 {"q4", "q2", "q0"}},
                      SearchCase{"HitsDown", pageTwo({{"order_field", "fdHitTime"}, {"order_method", "desc"}}),
                                 {"q6", "q3", "q0"}},
                      SearchCase{"NextOfAllTopics", {{"CurrentPage", "2"}, {"WhatPage", "Next"}},
                                 {"q19", "q20", "q21", "q22", "a_b [a] it's", "100% sure"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(Search, AgeThatIsNoNumberIsTheErrorReport) {
  EXPECT_THAT(post("/forum/Search_Result.asp", {{"fromdays", "x"}}).body, HasSubstr(" Error "));
}

TEST_F(Search, PagingKeepsEveryCondition) {
  // The blank, the ampersand, the hash and the Chinese character each need escaping in a link, and
  // the ampersand also in HTML.
  const std::string keyword = "a &#中";
  for (int i = 0; i < 45; ++i) topic({.board = board_, .user = "li", .subject = "x" + keyword + std::to_string(i)});
  const testkit::Fields f = {{"subject", keyword}, {"Author", "李四"}, {"exactname", "yes"}, {"order_method", "desc"}};
  auto r = post("/forum/Search_Result.asp", f);
  EXPECT_THAT(r.body, HasSubstr("共 45 条"));
  // The link carries empty conditions too, and names fddate although the request gave no sort key.
  // Its separators are HTML-encoded because it stands inside an attribute.
  const std::string base = "Search_Result.asp?UserID=&amp;order_field=fddate&amp;order_method=desc&amp;fromdays=&amp;"
                           "Author=%E6%9D%8E%E5%9B%9B&amp;exactname=yes&amp;Subject=a+%26%23%E4%B8%AD&amp;"
                           "nRecordCount=45&amp;CurrentPage=2&amp;WhatPage=Next";
  EXPECT_THAT(r.body, HasSubstr(base));
  EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"Subject\" id=\"Subject\" value=\"a &amp;#中\">"));
  // The Go box posts the hidden fields with the typed page.
  r = post("/forum/Search_Result.asp", {{"Subject", keyword}, {"Author", "李四"}, {"exactname", "yes"},
                                        {"order_field", "fddate"}, {"order_method", "desc"}, {"fromdays", ""},
                                        {"UserID", ""}, {"CurrentPage", "3"}, {"WhatPage", "Go"}});
  EXPECT_THAT(r.body, HasSubstr("共 45 条"));
  EXPECT_THAT(r.body, HasSubstr("目前第<font color=\"#ff6000\">3</font>页/共3页"));
  // Two full pages take 40 of the 45 topics, which leaves 5 on the third.
  EXPECT_EQ(occurrences(r.body, "<a class=\"topic\""), 5);
}

TEST_F(Search, FormNeedsNoLoginAndIgnoresTheAddress) {
  // Drops the login made in SetUp.
  newSession();
  const auto r = get("/forum/search.asp", {{"subject", "pre"}});
  EXPECT_THAT(r.body, HasSubstr("<title>BBS论坛-文章搜索</title>"));
  EXPECT_THAT(r.body, HasSubstr("href=\"style.css\""));
  EXPECT_THAT(r.body, HasSubstr("href=\"table.css\""));
  EXPECT_THAT(r.body, HasSubstr("action=\"search_Result.asp\""));
  // The subject given in the address must not be filled into the form. The next check rules out
  // default.htm, the target of the script that the home page sends without a login.
  EXPECT_THAT(r.body, Not(HasSubstr("pre")));
  EXPECT_THAT(r.body, Not(HasSubstr("default.htm")));
}

}  // namespace
}  // namespace lumora::forumtest
