// The paged lists of the reader, the class list and the search results:
// the page brought to the nearest one, rows numbered from 1 on each page,
// newest first, and the navigation bar carrying the list's parameters.
#include <gmock/gmock.h>

#include <regex>

#include "testkit/cases.h"
#include "tests/information/reader/reader_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;
using lumora::testkit::PrintTo;

// Seeds one class with one subclass, requests the class list and the search results, and reads row
// numbers and article keys back out of the HTML. The paging cases send the same query to both
// pages and compare both with one computed list. The remaining tests look at the links of the
// navigation bar and at how the class and subclass keys choose what is listed.
class ReaderLists : public readertest::Reader {
 protected:
  void SetUp() override {
    Reader::SetUp();
    cls(1, "一类");
    sub(10, 1, "一子");
  }
  // The keys of the rows on show with their numbers, as "n:key", where a
  // row's number stands right after `before`.
  static std::vector<std::string> rows(const std::string& body, const std::string& before) {
    std::vector<std::string> out;
    // `before` becomes part of the pattern, so a caller must escape regex characters in it. The
    // optional blank after the dot lets one pattern read both pages, and [^>]* keeps the match
    // inside a single tag. A row numbered 1 that links to article 19 yields "1:19".
    const std::regex row(before + R"re((\d+)\. ?<a [^>]*href="javascript:popwin2\('list\.asp\?id=(\d+)'\)")re");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), row); it != std::sregex_iterator(); ++it)
      out.push_back((*it)[1].str() + ":" + (*it)[2].str());
    return out;
  }
};

struct PagingCase {
  std::string name;
  int articles;
  // nullopt leaves the parameter out of the request, while an empty string sends it without a
  // value; both have their own cases.
  std::optional<std::string> page;
  long long shown;  // the page on show; 0 for the empty list
};
class ReaderListPaging : public ReaderLists, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(ReaderListPaging, ShowsTheNearestPageNewestFirstNumberedFromOne) {
  const PagingCase& c = GetParam();
  articles(c.articles);
  testkit::Fields q{{"classid", "1"}};
  if (c.page) q.emplace_back("page", *c.page);
  const Reply index = get("/InforForWeb/index.asp", q);
  const Reply results = get("/InforForWeb/ru_query.asp", q);
  EXPECT_TRUE(index.logLines.empty());
  EXPECT_TRUE(results.logLines.empty());
  // An empty list has neither rows nor a page selector, so the checks further down do not apply.
  if (c.shown == 0) {
    EXPECT_THAT(index.body, HasSubstr("<p align=\"center\">没有或没有找到任何资讯</p>"));
    EXPECT_THAT(results.body, HasSubstr("<p align=\"center\">没有或没有找到任何资讯</p>"));
    EXPECT_THAT(index.body, Not(HasSubstr("name=\"page\"")));
    return;
  }
  std::vector<std::string> expected;
  // Keys run from 1 to the number of articles and the highest comes first, so page p starts at
  // articles - (p - 1) * 9. With 19 articles page 3 starts at 19 - 18 = 1 and holds the single row
  // "1:1"; page 2 starts at 10 and runs down to 2.
  const long long first = c.articles - (c.shown - 1) * 9;
  for (long long key = first, n = 1; key >= 1 && n <= 9; --key, ++n)
    expected.push_back(std::to_string(n) + ":" + std::to_string(key));
  // The class list puts a symbol in a font tag before each number, the results page a line break.
  // The dot in 4.5 is escaped because the text is used as a pattern.
  EXPECT_EQ(rows(index.body, "size=\"4\\.5\">2</font>"), expected);
  EXPECT_EQ(rows(results.body, "\n"), expected);
  const std::string position = "页次：<b><font color=\"red\">" + std::to_string(c.shown) + "</font>/";
  EXPECT_THAT(index.body, HasSubstr(position));
  EXPECT_THAT(results.body, HasSubstr(position));
  EXPECT_THAT(index.body, HasSubstr("<option value=\"" + std::to_string(c.shown) + "\" selected>"));
}

// The counts sit around multiples of nine: 18 articles fill exactly two pages, so a request for
// page 3 falls back to 2, while 19 make a third page. Numbers below 1, an empty value and text all
// lead to page 1.
INSTANTIATE_TEST_SUITE_P(
    Pages, ReaderListPaging,
    ::testing::Values(PagingCase{"NoneAbsent", 0, std::nullopt, 0}, PagingCase{"NoneTwo", 0, "2", 0},
                      PagingCase{"NineAbsent", 9, std::nullopt, 1}, PagingCase{"NineTwo", 9, "2", 1},
                      PagingCase{"TenZero", 10, "0", 1}, PagingCase{"TenMinusOne", 10, "-1", 1},
                      PagingCase{"TenTwo", 10, "2", 2}, PagingCase{"TenFive", 10, "5", 2},
                      PagingCase{"EighteenTwo", 18, "2", 2}, PagingCase{"EighteenThree", 18, "3", 2},
                      PagingCase{"NineteenThree", 19, "3", 3}, PagingCase{"NineteenFive", 19, "5", 3},
                      PagingCase{"NineteenEmpty", 19, "", 1}, PagingCase{"NineteenText", 19, "x", 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(ReaderLists, TheBarCountsAndLinksByItsVariant) {
  articles(19);
  const Reply first = get("/InforForWeb/index.asp", {{"classid", "1"}});
  // Nineteen articles make three pages. On the first page the links to the first and previous page
  // are plain text; on the last page the same holds for next and last.
  EXPECT_THAT(first.body, HasSubstr("<font color=\"red\">全部资讯</font>共19篇&nbsp;首页 上一页&nbsp;"
                                    "<a href=\"index.asp?page=2&amp;classid=1&amp;SubClassID=\">下一页</a> "
                                    "<a href=\"index.asp?page=3&amp;classid=1&amp;SubClassID=\">尾页</a>"));
  EXPECT_THAT(first.body, HasSubstr("<b>9</b>篇资讯/页 转：<select name=\"page\""));
  EXPECT_THAT(first.body, HasSubstr("<form method=\"POST\" action=\"index.asp?classid=1&amp;SubClassID=\">"));
  const Reply last = get("/InforForWeb/index.asp", {{"classid", "1"}, {"page", "3"}});
  EXPECT_THAT(last.body, HasSubstr("19个&nbsp;<a href=\"index.asp?page=1&amp;classid=1&amp;SubClassID=\">首页</a>&nbsp;"
                                   "<a href=\"index.asp?page=2&amp;classid=1&amp;SubClassID=\">上一页</a>&nbsp;下一页 尾页"));
  const Reply search = get("/InforForWeb/ru_query.asp", {{"page", "2"}});
  EXPECT_THAT(search.body, HasSubstr("<p align=\"center\"><font color=\"red\">所有资讯</font>19个&nbsp;"));
  EXPECT_THAT(search.body, HasSubstr("个资讯/页 转到："));
}

TEST_F(ReaderLists, ActionAndKeywordTravelUrlEncodedThroughTheBar) {
  // Ten articles are needed so that a second page, and with it a next link, exists. The stored
  // content has &nbsp; where the typed keyword has a blank, because the search looks for the
  // normalised form.
  for (int i = 1; i <= 10; ++i) article({i, 1, 10, "t", 0, Date{2024, 3, 5, 0, 0, 0}, "0", "a&b#c+d&nbsp;中"});
  const Reply r = get("/InforForWeb/ru_query.asp", {{"action", "content"}, {"keyword", "a&b#c+d 中"}});
  // The keyword's own & must travel as %26, or it would end the parameter early; the & between
  // parameters is written as &amp; because the address stands in an HTML attribute.
  const std::string params = "classid=&amp;SubClassID=&amp;action=content&amp;keyword=a%26b%23c%2Bd%26nbsp%3B%E4%B8%AD";
  EXPECT_THAT(r.body, HasSubstr("<a href=\"ru_query.asp?page=2&amp;" + params + "\">下一页</a>"));
  EXPECT_THAT(r.body, HasSubstr("<form method=\"POST\" action=\"ru_query.asp?" + params + "\">"));
  // The next page searches the same: the carried keyword normalises to itself.
  const Reply next = get("/InforForWeb/ru_query.asp", {{"page", "2"}, {"action", "content"}, {"keyword", "a&b#c+d&nbsp;中"}});
  // Page 2 of ten articles, newest first, holds only the oldest one, key 1, numbered from 1 again.
  EXPECT_THAT(next.body, HasSubstr("1.<a href=\"javascript:popwin2('list.asp?id=1')\""));
}

TEST_F(ReaderLists, TheClassListNamesItsClassAndSubclassesAndReportsABadKey) {
  sub(11, 1, "二子");
  cls(2, "二类");
  article({1, 1, 11, "在二子"});
  // Without a classid the list falls back to class 1, although class 2 exists too.
  const Reply all = get("/InforForWeb/index.asp");
  EXPECT_THAT(all.body, HasSubstr("<title>一类</title>"));
  EXPECT_THAT(all.body, HasSubstr("|&nbsp;&nbsp;一类&gt;&gt;全部资讯</td>"));
  EXPECT_THAT(all.body, HasSubstr("<font color=\"yellow\">全部资讯&gt;&gt; </font>&nbsp;<a href=\"index.asp?classid=1&amp;SubClassID=10\">"));
  EXPECT_THAT(all.body, HasSubstr("<font color=\"yellow\">一类</font>"));
  // The blanks around 11 must not make the key invalid.
  const Reply one = get("/InforForWeb/index.asp", {{"classid", "1"}, {"SubClassID", " 11 "}});
  EXPECT_THAT(one.body, HasSubstr("|&nbsp;&nbsp;一类&gt;&gt;二子</td>"));
  EXPECT_THAT(one.body, HasSubstr("<font color=\"yellow\">二子</font>&nbsp;<a href=\"index.asp?classid=1&amp;SubClassID=10\">"));
  EXPECT_THAT(one.body, Not(HasSubstr("SubClassID=11\"><font color=\"#FFFFFF\">")));
  EXPECT_THAT(one.body, HasSubstr(">在二子</a>"));
  // Subclass 11 has an article but belongs to class 1. Both keys must match, so asking for it
  // under class 2 finds nothing.
  const Reply other = get("/InforForWeb/index.asp", {{"classid", "2"}, {"SubClassID", "11"}});
  EXPECT_THAT(other.body, HasSubstr("没有或没有找到任何资讯"));
  for (const char* bad : {"classid", "SubClassID"}) {
    SCOPED_TRACE(bad);
    const Reply r = get("/InforForWeb/index.asp", {{bad, "1;DROP"}});
    // rfind with position 0 can match only at the very start, so this demands that the error
    // report comes before any other output.
    EXPECT_EQ(r.body.rfind(" Error Type mismatch LINE0 Routine : PQInfindex.I_init", 0), 0u);
  }
}

}  // namespace
}  // namespace lumora
