// The media list: pages of the user's size with filler rows, the search by
// title or address with keywords that match themselves, the category cell,
// and addresses linked only when they may be.
#include <gmock/gmock.h>

#include <algorithm>
#include <string>

#include "testkit/cases.h"
#include "tests/media/library/media_fixture.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using lumora::testkit::PrintTo;

// Seeds entries through the fixture, requests VideoList.asp and judges the answer by its markup
// alone. The paging tests measure a page with count, which steps on one character after each hit,
// so overlapping matches count too. The search tests post a keyword with the action search. A
// search within a result also posts back the condition that the page before wrote into its hidden
// field, so those requests must run in order.
int count(const std::string& body, const std::string& part) {
  int n = 0;
  for (std::size_t at = body.find(part); at != std::string::npos; at = body.find(part, at + 1)) ++n;
  return n;
}

// Opens entry rows and filler rows alike, so its count is the page size.
constexpr std::string_view kRow = "<tr height=\"23\" onmouseover=";
// An empty centred cell; the paging test expects seven of them in each filler row.
constexpr std::string_view kFiller = "<td align=\"center\">&nbsp;&nbsp;</td>";

// perPage and entries are the set-up, start is what the request carries, and shownPage and
// entryRows are what must come back.
struct PageCase {
  std::string name;
  int perPage, entries;
  std::string start;  // "-" : absent
  int shownPage, entryRows;
};

class MediaPaging : public MediaTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(MediaPaging, PageAndFillerRows) {
  const PageCase& c = GetParam();
  signIn("sa");
  // Stored under the name that signed in above, since the size belongs to the user.
  exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('sa', ?)", {c.perPage});
  for (int i = 0; i < c.entries; ++i) entry("片" + std::to_string(i), Value::null(), "r", i);
  Fields q;
  // An empty start is a case of its own, so only "-" leaves the field out.
  if (c.start != "-") q.emplace_back("start", c.start);
  const Reply r = get("/VideoList.asp", q);
  const int rows = std::max(1, c.perPage);  // below 1 is read as 1
  EXPECT_EQ(count(r.body, std::string(kRow)), rows);
  // The edit icon stands once in each entry's row and tells entries from fillers.
  EXPECT_EQ(count(r.body, "<img src=\"images/L_EDIT.GIF\""), c.entryRows);
  // Ten entries at nine a page leave one on page 2, so 8 fillers give 7 * 8 = 56 cells; a full
  // page must give none.
  EXPECT_EQ(count(r.body, std::string(kFiller)), 7 * (rows - c.entryRows));
  EXPECT_THAT(r.body, HasSubstr("name=\"currentPg\" value=\"" + std::to_string(c.shownPage) + "\""));
}

// Start 5 of two pages falls back to the last one, while zero, nothing, letters and a negative
// number give the first. ThreeRows puts 10 entries on 4 pages with one left on the last; in
// RowsBelowOne a size of 0 counts as 1, so page 2 shows one entry of three.
INSTANTIATE_TEST_SUITE_P(
    Media, MediaPaging,
    ::testing::Values(PageCase{"NoEntry", 9, 0, "-", 1, 0}, PageCase{"Full", 9, 9, "-", 1, 9},
                      PageCase{"SecondPage", 9, 10, "2", 2, 1}, PageCase{"PastTheEnd", 9, 10, "5", 2, 1},
                      PageCase{"ZeroIsFirst", 9, 19, "0", 1, 9}, PageCase{"EmptyIsFirst", 9, 19, "", 1, 9},
                      PageCase{"Letters", 9, 19, "abc", 1, 9}, PageCase{"Negative", 9, 19, "-1", 1, 9},
                      PageCase{"ThreeRows", 3, 10, "4", 4, 1}, PageCase{"RowsBelowOne", 0, 3, "2", 2, 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(MediaTest, ListNeedsTheRight) {
  signIn("u1");
  EXPECT_EQ(get("/VideoList.asp").body, "");
}

// The entry with order 2 goes in first, so plain insertion order would fail; the two that share
// order 1 fall back to their keys.
TEST_F(MediaTest, ListOrdersByOrderThenKey) {
  signIn("sa");
  entry("二", Value::null(), "r", 2);
  entry("一甲", Value::null(), "r", 1);
  entry("一乙", Value::null(), "r", 1);
  const std::string body = get("/VideoList.asp").body;
  EXPECT_LT(body.find("一甲"), body.find("一乙"));
  EXPECT_LT(body.find("一乙"), body.find("&nbsp;二<"));
}

// An empty hidden skips the second check of the test.
struct SearchCase {
  std::string name, kind, keyword;
  std::string shown, hidden;
};

class MediaSearch : public MediaTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(MediaSearch, KeywordsMatchThemselves) {
  const SearchCase& c = GetParam();
  signIn("sa");
  // Read as wildcards, "_" would also find axb and "%" every address that is not NULL; the quote
  // in the second address would end an SQL literal it was pasted into.
  entry("a_b", Value::null(), "r", 1, "http://h/x%y");
  entry("axb", Value::null(), "r", 2, "http://h/o'k");
  entry("无址", Value::null(), "r", 3, "");
  // The entry helper takes the address as a string, so NULL has to be set afterwards.
  exec("UPDATE ZQ_Video SET FromURL = NULL WHERE VideoName = '无址'");
  const Reply r = post("/VideoList.asp", {{"kind", c.kind}, {"keyword", c.keyword}, {"ReSearch", "new"}},
                       {{"action", "search"}});
  EXPECT_THAT(r.body, HasSubstr(c.shown));
  if (!c.hidden.empty()) EXPECT_THAT(r.body, Not(HasSubstr(c.hidden)));
}

// An empty keyword still filters out the entry whose address is NULL. A kind that names neither
// column filters nothing, even with a keyword no entry holds.
INSTANTIATE_TEST_SUITE_P(
    Media, MediaSearch,
    ::testing::Values(SearchCase{"TrimmedTitle", "VideoName", " axb ", "&nbsp;axb<", "&nbsp;a_b<"},
                      SearchCase{"Underscore", "VideoName", "_", "&nbsp;a_b<", "&nbsp;axb<"},
                      SearchCase{"Percent", "FromURL", "%", "&nbsp;a_b<", "&nbsp;axb<"},
                      SearchCase{"Quote", "FromURL", "'", "&nbsp;axb<", "&nbsp;a_b<"},
                      SearchCase{"NullAddressNotMatched", "FromURL", "", "&nbsp;axb<", "无址"},
                      SearchCase{"OtherKindAll", "x", "zzz", "无址", ""}),
    [](const auto& info) { return info.param.name; });

// "a" leaves ab and ac, then "c" within that leaves ac. bc holds the second term only, so its
// absence shows that the first still applies.
TEST_F(MediaTest, ResultSearchKeepsTheCarriedTerm) {
  signIn("sa");
  entry("ab", Value::null(), "r", 1, "http://h/1");
  entry("ac", Value::null(), "r", 2, "http://h/2");
  entry("bc", Value::null(), "r", 3, "http://h/3");
  const Reply first = post("/VideoList.asp", {{"kind", "VideoName"}, {"keyword", "a"}}, {{"action", "search"}});
  // 30 is the length of the text searched for, so this is the first character of the value.
  const std::size_t at = first.body.find("name=\"searchcondation\" value=\"") + 30;
  const std::string carried = first.body.substr(at, first.body.find('"', at) - at);
  const Reply narrowed = post("/VideoList.asp", {{"kind", "VideoName"}, {"keyword", "c"}, {"ReSearch", "result"},
                                                  {"searchcondation", carried}},
                              {{"action", "search"}});
  EXPECT_THAT(narrowed.body, HasSubstr("&nbsp;ac<"));
  EXPECT_THAT(narrowed.body, Not(HasSubstr("&nbsp;ab<")));
  EXPECT_THAT(narrowed.body, Not(HasSubstr("&nbsp;bc<")));
}

// The bar posts its last search again with each page: the narrowed result
// pages on, and the repeated term is carried once.
TEST_F(MediaTest, ResultSearchWhilePagingCarriesEachTermOnce) {
  signIn("sa");
  // Twelve entries match both terms, enough for a second page; ab matches the first term only.
  for (int i = 0; i < 12; ++i) entry("ac" + std::to_string(i), Value::null(), "r", i);
  entry("ab", Value::null(), "r", 20);
  const Reply first = post("/VideoList.asp", {{"kind", "VideoName"}, {"keyword", "a"}}, {{"action", "search"}});
  // The hidden field as the browser posts it back (the page writes "&" as "&amp;").
  auto carriedOf = [](const std::string& body) {
    const std::size_t at = body.find("name=\"searchcondation\" value=\"") + 30;
    std::string value = body.substr(at, body.find('"', at) - at);
    // Looking on from behind the restored "&" decodes once: "&amp;amp;" becomes "&amp;" and not
    // "&".
    for (std::size_t amp = value.find("&amp;"); amp != std::string::npos; amp = value.find("&amp;", amp + 1))
      value.replace(amp, 5, "&");
    return value;
  };
  const Fields narrowing = {{"kind", "VideoName"}, {"keyword", "c"}, {"ReSearch", "result"},
                            {"searchcondation", carriedOf(first.body)}};
  const Reply narrowed = post("/VideoList.asp", narrowing, {{"action", "search"}});
  // The condition carried here already holds "c", and the keyword sends it again.
  Fields paging = {{"kind", "VideoName"}, {"keyword", "c"}, {"ReSearch", "result"},
                   {"searchcondation", carriedOf(narrowed.body)}, {"start", "2"}};
  const Reply second = post("/VideoList.asp", paging, {{"action", "search"}});
  EXPECT_THAT(second.body, HasSubstr("name=\"currentPg\" value=\"2\""));
  // Nine of the 12 stand on page 1 and 3 are left; with ab let in again there would be 4.
  EXPECT_EQ(count(second.body, "<img src=\"images/L_EDIT.GIF\""), 3);
  EXPECT_THAT(second.body, Not(HasSubstr("&nbsp;ab<")));
  EXPECT_EQ(carriedOf(second.body), carriedOf(narrowed.body));
}

// Each entry pairs a category state with a kind of address: a media category, one of another type,
// a key that is gone, and NULL. The name is shown whatever the category's type.
TEST_F(MediaTest, CategoryCellAndAddressLinks) {
  signIn("sa");
  const long long media = category("电影", 1);
  const long long car = category("轿车", 1, "1");
  entry("有类", media, "m", 1, "http://h/a.webm");
  entry("他类", car, "r", 2, "javascript:alert(1)");
  entry("孤儿", 999, "r", 3, "file/a.webm");
  entry("无类", Value::null(), "r", 4, "mms://h/a");
  const std::string body = get("/VideoList.asp").body;
  EXPECT_THAT(body, HasSubstr("&nbsp;电影</td><td nowrap align=\"left\">&nbsp;<img src=\"images/win.gif\">"));
  EXPECT_THAT(body, HasSubstr("&nbsp;轿车</td>"));
  EXPECT_THAT(body, HasSubstr("<a href=\"http://h/a.webm\">http://h/a.webm</a>"));
  // An address that gets no link is still shown as plain text.
  EXPECT_THAT(body, HasSubstr("<td align=\"left\">&nbsp;javascript:alert(1)</td>"));
  EXPECT_THAT(body, HasSubstr("<a href=\"file/a.webm\">file/a.webm</a>"));
  EXPECT_THAT(body, HasSubstr("<td align=\"left\">&nbsp;mms://h/a</td>"));
  EXPECT_THAT(body, Not(HasSubstr("href=\"javascript:")));
}

TEST_F(MediaTest, OtherActionShowsTheBarAlone) {
  signIn("sa");
  entry("片", Value::null(), "r", 1);
  const Reply r = get("/VideoList.asp", {{"action", "x"}});
  EXPECT_THAT(r.body, Not(HasSubstr("在线播放多媒体文件管理")));
  EXPECT_THAT(r.body, HasSubstr("没有记录"));
}

}  // namespace
}  // namespace lumora::testkit
