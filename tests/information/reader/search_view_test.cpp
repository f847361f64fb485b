// The search results, the article view with its counter, the title picture
// and the latest-items fragment.
#include <gmock/gmock.h>

#include "runtime/frame/startup.h"
#include "testkit/cases.h"
#include "tests/information/reader/reader_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;
using lumora::testkit::PrintTo;

// Stores articles with chosen texts, requests the search results, the article view, the picture
// and the latest-items fragment, and checks the HTML or bytes that come back. The search tests
// compare what was typed with what is found, marked and encoded. The article tests work on one
// seeded article and read its counter from the table, which shows whether a request counted as a
// reading.
class Search : public readertest::Reader {
 protected:
  void SetUp() override {
    Reader::SetUp();
    addUser("writer", "pw", "1", "", 1, "作者<名>");
    cls(1, "一类");
    sub(10, 1, "一子");
  }
  Reply search(const testkit::Fields& q) { return get("/InforForWeb/ru_query.asp", q); }
};

struct NormalCase {
  // The keyword is what the visitor types, stored is the article's title, and shown is the exact
  // HTML the page must repeat as the search condition.
  std::string name, keyword, stored, shown;
  bool found;
};
class Normalisation : public Search, public ::testing::WithParamInterface<NormalCase> {};

TEST_P(Normalisation, TheKeywordIsSearchedAndShownAsNormalised) {
  const NormalCase& c = GetParam();
  article({1, 1, 10, c.stored});
  const Reply r = search({{"action", "title"}, {"keyword", c.keyword}});
  // shown is compared as raw HTML, so a keyword turned into &lt;b&gt; must not be encoded a second
  // time.
  EXPECT_THAT(r.body, HasSubstr("查询条件：<font color=\"red\">" + c.shown + "</font>在所有资讯的所有资讯中"));
  // Article 1 is the only one stored, so its link appears exactly when the keyword matched.
  EXPECT_EQ(r.body.find("list.asp?id=1") != std::string::npos, c.found);
}

// A typed blank turns into &nbsp;, so "a b" misses a title with a plain blank and finds one with
// the entity. "50%" against "500" and "a_c" against "abc" would both match if % and _ acted as
// LIKE wildcards, so these cases expect no hit.
INSTANTIATE_TEST_SUITE_P(
    Keywords, Normalisation,
    ::testing::Values(NormalCase{"BlankFindsOnlyItsEntity", "a b", "a b", "a&nbsp;b", false},
                      NormalCase{"BlankMatchesTheEntity", "a b", "a&nbsp;b", "a&nbsp;b", true},
                      NormalCase{"ApostropheBecomesTheQuote", "it's", "it‘s", "it‘s", true},
                      NormalCase{"AnglesBecomeEntities", "<b>", "&lt;b&gt;", "&lt;b&gt;", true},
                      NormalCase{"AlreadyNormalised", "a&nbsp;b", "a&nbsp;b", "a&nbsp;b", true},
                      NormalCase{"PercentMatchesItself", "50%", "500", "50%", false},
                      NormalCase{"UnderscoreMatchesItself", "a_c", "abc", "a_c", false},
                      NormalCase{"BracketMatchesItself", "[a]", "[a]级", "[a]", true}),
    [](const auto& info) { return info.param.name; });

TEST_F(Search, TitlesMarkTheExactKeywordAndEncodeTheRest) {
  article({1, 1, 10, "<i>Hello</i> Hello", 0, Date{2024, 3, 5, 0, 0, 0}, "0", "", "writer", ""});
  article({2, 1, 10, "hello there", 0, Date{2024, 3, 5, 0, 0, 0}, "0", "", "", "网"});
  const Reply r = search({{"action", "title"}, {"keyword", "Hello"}});
  // The title's own tags arrive encoded while the marking font tags stay real markup, and both
  // occurrences are marked. An empty source is shown as 不详.
  EXPECT_THAT(r.body, HasSubstr(">&lt;i&gt;<font color=\"red\">Hello</font>&lt;/i&gt; <font color=\"red\">Hello</font></a>"
                                " 作者：作者&lt;名&gt; 来源： 不详<br>"));
  // Found by the database's letter case, marked only where it matches exactly.
  EXPECT_THAT(r.body, HasSubstr(">hello there</a> 作者：不详 来源： 网<br>"));
}

TEST_F(Search, AnExcerptCutInsideATagComesOutWellFormedAndWithoutScript) {
  // The keyword stands in the text, as an attribute name and inside an attribute value, so marking
  // by plain text replacement would break the img tag. Only the two occurrences in the text may be
  // marked.
  const std::string content = "<p>src 看 src</p><img src=x onerror=alert(1) title=\"src\">后面的文字很长很长很长很长很长很长很长";
  article({1, 1, 10, "t", 0, Date{2024, 3, 5, 0, 0, 0}, "0", content});
  const Reply r = search({{"action", "content"}, {"keyword", "src"}});
  const std::string excerpt = between(r.body, "<blockquote>", "......[");
  // This check also guards the two negative ones after it: between() returns an empty string when
  // the block is absent, and they would pass on that.
  EXPECT_THAT(excerpt, HasSubstr("<font color=\"red\">src</font> 看 <font color=\"red\">src</font>"));
  EXPECT_THAT(excerpt, Not(HasSubstr("onerror")));
  EXPECT_THAT(excerpt, Not(HasSubstr("<img src=<font")));
  EXPECT_THAT(r.body, HasSubstr("......[2024-3-5]<br></blockquote>"));
}

TEST_F(Search, ThePublicFolderShowsNamesAndDoesNotSearchByAccount) {
  article({1, 1, 10, "甲文", 0, Date{2024, 3, 5, 0, 0, 0}, "0", "", "writer"});
  article({2, 1, 10, "乙文", 0, Date{2024, 3, 5, 0, 0, 0}, "0", "", "boss"});
  // In the public folder the account is no search condition, so the article by boss is listed too;
  // the staff page, asked the same, must leave it out.
  const Reply open = search({{"action", "UserName"}, {"keyword", "writer"}});
  EXPECT_THAT(open.body, HasSubstr(">乙文</a>"));
  EXPECT_THAT(open.body, HasSubstr(">甲文</a>&nbsp;&nbsp; 作者： 作者&lt;名&gt; &nbsp;&nbsp;来源： 不详"));
  EXPECT_THAT(open.body, Not(HasSubstr(" writer ")));
  signIn("clerk");
  const Reply staff = get("/information/ru_query.asp", {{"action", "UserName"}, {"keyword", "writer"}});
  EXPECT_THAT(staff.body, Not(HasSubstr(">乙文</a>")));
  EXPECT_THAT(staff.body, HasSubstr(">甲文</a>&nbsp;&nbsp; 作者： writer &nbsp;&nbsp;来源："));
}

TEST_F(Search, AnEmptyKeywordListsTheScopeAndABadOrUnknownKeyIsReportedFirst) {
  article({1, 1, 10, "甲"});
  article({2, 1, 10, "乙"});
  const Reply all = search({{"keyword", ""}});
  EXPECT_THAT(all.body, HasSubstr(">甲</a>"));
  EXPECT_THAT(all.body, HasSubstr(">乙</a>"));
  EXPECT_THAT(search({{"classid", "1"}}).body, HasSubstr("在一类的所有资讯中"));
  // A well-formed key that does not exist, such as class 9, is reported just like one that is not
  // a number.
  for (const testkit::Fields& q : {testkit::Fields{{"classid", "9"}}, testkit::Fields{{"SubClassID", "x"}},
                                   testkit::Fields{{"SubClassID", "99"}}}) {
    const Reply r = search(q);
    EXPECT_EQ(r.body.rfind(" Error ", 0), 0u) << q.front().first << "=" << q.front().second;
    EXPECT_THAT(r.body, HasSubstr(" Routine : PQInfruquery.I_init"));
  }
}

// One article with 3 readings, a script and an event attribute in its content, and two
// attachments. Each test starts from this state, so expected counts are 3 plus the readings the
// test itself makes.
class ArticleView : public readertest::Reader {
 protected:
  void SetUp() override {
    Reader::SetUp();
    addUser("writer", "pw", "1", "", 1, "作者");
    cls(1, "一类");
    sub(10, 1, "一子");
    article({1, 1, 10, "标<题>", 3, Date{2024, 3, 5, 0, 0, 0}, "1", "<p onmouseover=\"x()\">正文</p><script>y()</script>",
             "writer", "本<部>"});
    // Serial number 5 is inserted before 2, so the page must sort by SerialNumber. The labels
    // count 1 and 2 regardless of the serial numbers.
    exec("INSERT INTO OA_Infor_Attachments (InforID, SerialNumber, FileName, FileTitle) VALUES"
         " (1, 5, '1-ZX-5.doc', '后<一>'), (1, 2, '1-ZX-2.doc', '前一')");
  }
  long long hits() { return scalar("SELECT hits FROM OA_Infor_Article WHERE ArticleID = 1").toInt64(); }
};

TEST_F(ArticleView, EveryReadingCountsAndTheViewShowsTheCountWithIt) {
  get("/InforForWeb/list.asp", {{"id", "1"}});
  // The count starts at 3 and two requests bring it to 5. The second page must already print 5, so
  // the reading is counted before the number is shown.
  const Reply second = get("/InforForWeb/list.asp", {{"id", "1"}});
  EXPECT_EQ(hits(), 5);
  EXPECT_THAT(second.body, HasSubstr("阅读人次：5</p>"));
  EXPECT_THAT(second.body, HasSubstr("<title>标&lt;题&gt;</title>"));
  EXPECT_THAT(second.body, HasSubstr("时间：2024-3-5&nbsp;&nbsp;作者：作者<br>\n<img src=\"showImg.asp?ArticleID=1\">"));
  EXPECT_THAT(second.body, HasSubstr("正文"));
  EXPECT_THAT(second.body, Not(HasSubstr("y()")));
  EXPECT_THAT(second.body, Not(HasSubstr("onmouseover=\"x()\"")));
  EXPECT_THAT(second.body, HasSubstr("来源：本&lt;部&gt;"));
  const auto first = second.body.find("附件1：<a style=\"cursor:pointer\" onclick=\"openWin(&#39;../file/1-ZX-2.doc&#39;)\">前一</a>");
  const auto next = second.body.find("附件2：<a style=\"cursor:pointer\" onclick=\"openWin(&#39;../file/1-ZX-5.doc&#39;)\">后&lt;一&gt;</a>");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(next, std::string::npos);
  EXPECT_LT(first, next);
}

TEST_F(ArticleView, AnUnknownOrBadKeyCountsNothing) {
  const Reply unknown = get("/InforForWeb/list.asp", {{"id", "99"}});
  EXPECT_THAT(unknown.body, HasSubstr("<title></title>"));
  // The output has to stop at this message; nothing may follow it, not even closing tags.
  EXPECT_TRUE(unknown.body.ends_with("<tr>没有找到相关资讯。"));
  for (const char* id : {"", "x", "1 OR 1=1"}) {
    SCOPED_TRACE(id);
    const Reply bad = get("/InforForWeb/list.asp", {{"id", id}});
    EXPECT_EQ(bad.body.rfind(" Error Type mismatch LINE0 Routine : PQInflist.I_init", 0), 0u);
  }
  EXPECT_EQ(hits(), 3);
  // Without a login the staff page sends only the entry script, and the count checked next must
  // still be 3.
  EXPECT_EQ(get("/information/list.asp", {{"id", "1"}}).body, std::string(runtime::kEntryPageScript));
  EXPECT_EQ(hits(), 3);
}

TEST_F(ArticleView, AnArticleWithoutItsClassIsShownWithoutWindowTitle) {
  exec("DELETE FROM OA_Infor_Class");
  const Reply r = get("/InforForWeb/list.asp", {{"id", "1"}});
  EXPECT_THAT(r.body, HasSubstr("<title></title>"));
  // The missing class costs only the window title; the reading still counts, 3 + 1 = 4.
  EXPECT_THAT(r.body, HasSubstr("阅读人次：4"));
}

TEST_F(ArticleView, ThePictureIsSentAsItsBytesTellUpToTheLimit) {
  // The row names no content type, so the expected one has to follow from the leading bytes of the
  // stored picture.
  const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + "pixels";
  exec("UPDATE OA_Infor_Article SET ImgFile = ? WHERE ArticleID = 1", {Value::bytes(png)});
  const Reply r = get("/InforForWeb/showImg.asp", {{"ArticleID", "1"}});
  EXPECT_EQ(r.contentType, "image/png");
  EXPECT_EQ(r.body, png);
  EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
  // Three leading bytes and the filler make 8000000 bytes in total. The reply must hold the first
  // 7500000 of them, cut off rather than refused.
  const std::string big = "\xFF\xD8\xFF" + std::string(8000000 - 3, 'j');
  exec("UPDATE OA_Infor_Article SET ImgFile = ? WHERE ArticleID = 1", {Value::bytes(big)});
  const Reply cut = get("/InforForWeb/showImg.asp", {{"ArticleID", "1"}});
  EXPECT_EQ(cut.contentType, "image/jpeg");
  EXPECT_EQ(cut.body, big.substr(0, 7500000));
  // Empty or unrecognised bytes give a 404 without a body, whereas an unknown or malformed article
  // key gives the error report.
  for (const char* stored : {"", "not a picture"}) {
    exec("UPDATE OA_Infor_Article SET ImgFile = ? WHERE ArticleID = 1", {Value::bytes(stored)});
    const Reply none = get("/InforForWeb/showImg.asp", {{"ArticleID", "1"}});
    EXPECT_EQ(none.status, 404);
    EXPECT_EQ(none.body, "");
  }
  EXPECT_THAT(get("/InforForWeb/showImg.asp", {{"ArticleID", "99"}}).body, HasSubstr(" Routine : PQInfshowimg.I_init"));
  EXPECT_THAT(get("/InforForWeb/showImg.asp", {{"ArticleID", "x"}}).body, HasSubstr(" Routine : PQInfshowimg.I_init"));
}

TEST_F(ArticleView, TheFragmentListsTheFiftyNewestUnderTheSitePrefix) {
  // With article 1 from SetUp there are 51 candidates, so the oldest drops out of the fifty. Only
  // number 51 is dated January 5, the day expected in red.
  for (int i = 2; i <= 51; ++i) article({i, 1, 10, "新" + std::to_string(i), 0, Date{2026, 1, i == 51 ? 5 : 4, 0, 0, 0}});
  // The highest key belongs to an article without an existing subclass. It must neither appear nor
  // take one of the fifty places.
  article({52, 1, 99, "无子类"});
  const Reply r = get("/InforForWeb/InforIndex.asp");
  EXPECT_THAT(r.body, Not(HasSubstr("<html")));
  EXPECT_THAT(r.body, Not(HasSubstr("<body")));
  EXPECT_THAT(r.body, HasSubstr("popwin2(&#39;/quellin/InforForWeb/list.asp?id=51&#39;)"));
  EXPECT_THAT(r.body, HasSubstr("popwin2(&#39;/quellin/InforForWeb/list.asp?id=2&#39;)"));
  EXPECT_THAT(r.body, Not(HasSubstr("list.asp?id=1&#39;")));
  EXPECT_THAT(r.body, Not(HasSubstr("无子类")));
  EXPECT_EQ(count(r.body, "<font face=\"Wingdings 2\" color=\"#66cc00\">8</font>"), 50);
  EXPECT_THAT(r.body, HasSubstr("<a href=\"/quellin/InforForWeb/default.asp\" target=\"_new\">更多</a>"));
  EXPECT_THAT(r.body, HasSubstr("src=\"/quellin/InforForWeb/images/more.gif\""));
  EXPECT_THAT(r.body, HasSubstr("title=\"新51\">新51</a>&nbsp;&nbsp;<font color=\"red\">1月5日</font>"));
  EXPECT_THAT(r.body, HasSubstr("title=\"新50\">新50</a>&nbsp;&nbsp;<font color=\"#bb202f\">1月4日</font>"));
  // The prefix is changed between two requests, so the page must read the setting anew for each
  // one.
  env_.settings.sitePrefix = "/oa/";
  EXPECT_THAT(get("/InforForWeb/InforIndex.asp").body, HasSubstr("popwin2(&#39;/oa/InforForWeb/list.asp?id=51&#39;)"));
}

}  // namespace
}  // namespace lumora
