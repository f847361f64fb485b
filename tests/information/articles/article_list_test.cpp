// The article maintenance list: the rights and the rows a user may change,
// the paging of CONVENTIONS, the six condition values from request to
// request, and the multi-delete over the ticked keys.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;
using lumora::testkit::PrintTo;

constexpr const char* kList = "/information/OA_InforList.asp";
constexpr const char* kDelete = "/information/MulInforDel.asp";

// Stores two classes with one subclass each and leaves the articles to the tests. The helpers add
// articles and read hidden fields or repeated fragments out of the returned HTML.
class ArticleList : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO OA_Infor_Class (ClassID, Class, OrderNumber) VALUES (1, '新闻', 1), (2, '通知', 2)");
    exec("INSERT INTO OA_Infor_SubClass (SubClassID, ClassID, SubClass, OrderNumber) VALUES (10, 1, '国内', 1),"
         " (20, 2, '行政', 1)");
  }
  // The class follows from the subclass: 10 belongs to class 1, and another value is stored under
  // class 2. The default day and empty content serve tests that do not search on them.
  void article(long long id, long long sub, const std::string& title, const std::string& owner,
               const Date& day = Date{2024, 3, 5, 0, 0, 0}, const std::string& content = "") {
    exec("INSERT INTO OA_Infor_Article (ArticleID, ClassID, SubClassID, title, content, UserName, UpdateTime)"
         " VALUES (?, ?, ?, ?, ?, ?, ?)",
         {id, sub == 10 ? 1 : 2, sub, title, content, owner, day});
  }
  // Keys run from 1 to n; n of 0 stores nothing.
  void articles(int n) {
    for (int i = 1; i <= n; ++i) article(i, 10, "标题" + std::to_string(i), "x");
  }
  // Cuts the text between the end of the mark and the next quote. It returns the attribute as
  // written, so encoded characters stay encoded. The text "(none)" keeps a missing field apart
  // from one with an empty value.
  static std::string field(const std::string& body, const std::string& name) {
    const std::string mark = "name=\"" + name + "\" value=\"";
    const auto at = body.find(mark);
    if (at == std::string::npos) return "(none)";
    return body.substr(at + mark.size(), body.find('"', at + mark.size()) - at - mark.size());
  }
  // The search moves on by one character, so overlapping matches would count too; the fragments
  // used here cannot overlap themselves.
  static int count(const std::string& body, const std::string& what) {
    int n = 0;
    for (auto at = body.find(what); at != std::string::npos; at = body.find(what, at + 1)) ++n;
    return n;
  }
};

// Everyone who may open the list sees both articles; the rights decide just which rows get a tick
// box and an edit link. The owner is stored as "Author" and signs in as "author", so ownership
// must ignore letter case.
TEST_F(ArticleList, RightsDecideTheAnswerAndTheRowsThatCanBeChanged) {
  article(1, 10, "我的", "Author");
  article(2, 10, "别人的", "other");
  struct Case {
    const char* name;
    std::string user;
    testkit::Rights rights;
    bool opens, ownRow, otherRow;
  };
  const Case cases[] = {
      {"no right", "author", {"CHKIFM01"}, false, false, false},
      {"own right, owner in another letter case", "author", {"CHKIFM03"}, true, true, false},
      {"all right", "clerk", {"CHKIFM02"}, true, true, true},
      {"sa", "sa", {}, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signIn(c.user, c.rights);
    const Reply r = get(kList);
    if (!c.opens) {
      EXPECT_EQ(r.body, "");
      continue;
    }
    EXPECT_THAT(r.body, HasSubstr(">我的</a>"));
    EXPECT_THAT(r.body, HasSubstr(">别人的</a>"));
    // The tick box and the edit link are checked against the same flag, since a row must offer
    // both or neither.
    EXPECT_EQ(r.body.find("name=\"check1\"") != std::string::npos, c.ownRow);
    EXPECT_EQ(r.body.find("OA_Infor.asp?AddOrEdit=edit&amp;ArticleID=1\"") != std::string::npos, c.ownRow);
    EXPECT_EQ(r.body.find("name=\"check2\"") != std::string::npos, c.otherRow);
    EXPECT_EQ(r.body.find("OA_Infor.asp?AddOrEdit=edit&amp;ArticleID=2\"") != std::string::npos, c.otherRow);
  }
  // A fresh session has no signed-in user and gets the same empty answer as a user without the
  // right.
  newSession();
  EXPECT_EQ(get(kList).body, "");
}

struct PageCase {
  std::string name;
  int articles;
  // No value means the field is not sent at all, which is a different case from sending it empty.
  std::optional<std::string> start;
  // Kept as text because they are compared with the values of the hidden fields; footer is a
  // fragment of the page's visible text.
  std::string page, pages, prev, next, footer;
  int rows;  // article rows on show
};
class ArticleListPaging : public ArticleList, public ::testing::WithParamInterface<PageCase> {};

// With 9 rows to a page, 25 articles make 3 pages and the last holds 25 - 18 = 7. A request for
// page 99 is brought back to 3, yet the neighbours are plain arithmetic and not held to the range:
// prev is 2 and next is 4.
TEST_P(ArticleListPaging, BringsTheRequestedPageToTheNearestOne) {
  const PageCase& c = GetParam();
  signIn("sa");
  articles(c.articles);
  testkit::Fields q;
  if (c.start) q.emplace_back("start", *c.start);
  const Reply r = post(kList, q);
  EXPECT_EQ(field(r.body, "start"), c.page);
  EXPECT_EQ(field(r.body, "currentPg"), c.page);
  EXPECT_EQ(field(r.body, "lastPg"), c.pages);
  // Despite its name this field carries the number of pages: 25 articles give 3 here.
  EXPECT_EQ(field(r.body, "totalRecord"), c.pages);
  EXPECT_EQ(field(r.body, "prevPg"), c.prev);
  EXPECT_EQ(field(r.body, "nextPg"), c.next);
  EXPECT_THAT(r.body, HasSubstr(c.footer));
  // Counting tick boxes counts articles only because sa is signed in and may change every row.
  EXPECT_EQ(count(r.body, "onclick=\"changechecked(this)\""), c.rows);
  // Every page shows rows-per-page body rows.
  EXPECT_EQ(count(r.body, "onmouseout=\"this.style.backgroundColor='#ffffff'\""), 9);
  // A start value that is empty, text or out of range is ordinary input and must leave nothing in
  // the log.
  EXPECT_TRUE(r.logLines.empty());
}

// An empty list is page 1 of 0, with 0 and 2 as its neighbours. Zero, empty and text starts lead
// to page 1, and a start past the end leads to the last page.
INSTANTIATE_TEST_SUITE_P(
    Paging, ArticleListPaging,
    ::testing::Values(
        PageCase{"NoneAbsent", 0, std::nullopt, "1", "0", "0", "2", "没有记录", 0},
        PageCase{"NoneThree", 0, "3", "1", "0", "0", "2", "没有记录", 0},
        PageCase{"NineAbsent", 9, std::nullopt, "1", "1", "0", "2", "第1/1页", 9},
        PageCase{"NineZero", 9, "0", "1", "1", "0", "2", "第1/1页", 9},
        PageCase{"NinePastTheEnd", 9, "3", "1", "1", "0", "2", "第1/1页", 9},
        PageCase{"TenThree", 10, "3", "2", "2", "1", "3", "第2/2页", 1},
        PageCase{"TenEmpty", 10, "", "1", "2", "0", "2", "第1/2页", 9},
        PageCase{"TenText", 10, "x", "1", "2", "0", "2", "第1/2页", 9},
        PageCase{"TwentyFiveThree", 25, "3", "3", "3", "2", "4", "第3/3页", 7},
        PageCase{"TwentyFiveFarPast", 25, "99", "3", "3", "2", "4", "第3/3页", 7}),
    [](const auto& info) { return info.param.name; });

TEST_F(ArticleList, TheConditionValuesNarrowTheListAndTravelToTheNextPage) {
  signIn("sa");
  // The three titles differ around "50%": read as wildcards, 50%_ would also match articles 2 and
  // 3. Articles 1 and 3 share the content 甲 and are told apart by class.
  article(1, 10, "50%_折扣", "x", Date{2024, 3, 5, 0, 0, 0}, "<p>甲</p>");
  article(2, 10, "500 折扣", "x", Date{2024, 3, 6, 0, 0, 0}, "<p>乙</p>");
  article(3, 20, "50% 通知", "x", Date{2024, 3, 4, 0, 0, 0}, "<p>甲</p>");
  struct Case {
    const char* name;
    testkit::Fields form;
    std::vector<std::string> shown, hidden;
  };
  const Case cases[] = {
      {"a keyword matches itself", {{"Title", " 50%_ "}}, {">50%_折扣<"}, {">500 折扣<", ">50% 通知<"}},
      {"class and content", {{"ClassID", "1"}, {"Content", "甲"}}, {">50%_折扣<"}, {">500 折扣<", ">50% 通知<"}},
      {"subclass", {{"SubClassID", "20"}}, {">50% 通知<"}, {">50%_折扣<"}},
      {"the end day included", {{"StartDate", "2024-3-5"}, {"EndDate", "2024-03-05"}}, {">50%_折扣<"},
       {">500 折扣<", ">50% 通知<"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply r = post(kList, c.form);
    for (const auto& s : c.shown) EXPECT_THAT(r.body, HasSubstr(s));
    for (const auto& h : c.hidden) EXPECT_THAT(r.body, Not(HasSubstr(h)));
    // The condition has to come back in the hidden fields, because the next page is asked for with
    // them.
    for (const auto& [k, v] : c.form) EXPECT_EQ(field(r.body, k), v) << k;
  }
  // A condition that cannot be read as a date or a number ends in the error report; it is not
  // silently left out.
  for (const char* bad : {"StartDate", "ClassID"}) {
    SCOPED_TRACE(bad);
    EXPECT_THAT(post(kList, {{bad, "不是"}}).body, HasSubstr(" Routine : PQInfoainforlist.I_init"));
  }
}

// The first request checks that the search value is encoded where it travels. The second drops the
// condition so that the article itself is listed and its title can be checked both in the
// attribute and in the link text.
TEST_F(ArticleList, TitlesAreEncodedAndTheSearchTravelsOnlyAsSixValues) {
  signIn("sa");
  article(1, 10, "<b>粗</b>", "x");
  const Reply r = get(kList, {{"Title", "\"><x>"}});
  EXPECT_THAT(r.body, Not(HasSubstr("<b>粗</b>")));
  EXPECT_THAT(r.body, Not(HasSubstr("searchcondation")));
  EXPECT_THAT(r.body, HasSubstr("name=\"Title\" value=\"&quot;&gt;&lt;x&gt;\""));
  const Reply all = get(kList);
  EXPECT_THAT(all.body, HasSubstr("title=\"&lt;b&gt;粗&lt;/b&gt;\">&lt;b&gt;粗&lt;/b&gt;</a>"));
}

// Adds articles 5 and 7 of "me" and 8 of "other", each with one attachment row and a real file, so
// that a delete can be checked in both tables and on disk.
class MultiDelete : public ArticleList {
 protected:
  void SetUp() override {
    ArticleList::SetUp();
    for (long long id : {5, 7, 8}) {
      article(id, 10, "t" + std::to_string(id), id == 8 ? "other" : "me");
      const std::string name = std::to_string(id) + "-ZX-1.doc";
      exec("INSERT INTO OA_Infor_Attachments (InforID, SerialNumber, FileName, FileTitle) VALUES (?, 1, ?, 'f')",
           {id, name});
      std::ofstream(uploadDir_ / name) << "x";
    }
  }
  // Gives the remaining keys in order, such as "5,7,8", and an empty text when none remain.
  std::string left() {
    std::string out;
    for (const auto& r : query("SELECT ArticleID FROM OA_Infor_Article ORDER BY ArticleID"))
      out += (out.empty() ? "" : ",") + r[0].toText();
    return out;
  }
  // The message is URL-encoded, while the return address is appended as it stands.
  static std::string box(const std::string& msg) {
    return "../MessageBoxURL.asp?msg=" + urlEncode(msg) + "&url=information/OA_InforList.asp";
  }
};

struct ListCase {
  std::string name, list;
};
class MultiDeleteLists : public MultiDelete, public ::testing::WithParamInterface<ListCase> {};

// The three lists differ only in what stands between 5 and 7, and each must delete exactly those
// two. The one attachment row left is that of article 8, which the list never named.
TEST_P(MultiDeleteLists, DeletesTheListedArticlesWithTheirFiles) {
  signIn("me", {"CHKIFM03"});
  const Reply r = get(kDelete, {{"dellist", GetParam().list}});
  EXPECT_EQ(r.location, box("成功删除选中资讯！"));
  EXPECT_EQ(left(), "8");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_Infor_Attachments").toInt64(), 1);
  EXPECT_FALSE(std::filesystem::exists(uploadDir_ / "5-ZX-1.doc"));
  EXPECT_FALSE(std::filesystem::exists(uploadDir_ / "7-ZX-1.doc"));
  EXPECT_TRUE(std::filesystem::exists(uploadDir_ / "8-ZX-1.doc"));
}

// An empty item, a key without an article and a text are passed over and do not stop the rest of
// the list.
INSTANTIATE_TEST_SUITE_P(Lists, MultiDeleteLists,
                         ::testing::Values(ListCase{"EmptyItem", "5**7"}, ListCase{"KeyThatNamesNone", "5*999*7"},
                                           ListCase{"TextBetween", "5*abc*7"}),
                         [](const auto& info) { return info.param.name; });

// Article 5 may be deleted and comes before the refused 8, yet its row and its file must both
// remain: one refusal leaves the whole list undone. With CHKIFM02 the same article 8 then goes.
TEST_F(MultiDelete, AnArticleTheUserMayNotDeleteStopsTheWholeList) {
  signIn("me", {"CHKIFM03"});
  EXPECT_EQ(get(kDelete, {{"dellist", "5*8*7"}}).location, box("对不起，您没有删除该记录的权限！"));
  EXPECT_EQ(left(), "5,7,8");
  EXPECT_TRUE(std::filesystem::exists(uploadDir_ / "5-ZX-1.doc"));
  signIn("boss", {"CHKIFM02"});
  EXPECT_EQ(get(kDelete, {{"dellist", "8"}}).location, box("成功删除选中资讯！"));
  EXPECT_EQ(left(), "5,7");
}

// Three answers are kept apart: a list that names no article gets a message, an empty list gets an
// empty body, and a user without the right gets no redirect and deletes nothing.
TEST_F(MultiDelete, NothingLeftToDeleteSaysSoAndNoRightOrListAnswersNothing) {
  signIn("me", {"CHKIFM03"});
  EXPECT_EQ(get(kDelete, {{"dellist", "999*abc"}}).location, box("您要删除的记录已经不存在！"));
  EXPECT_EQ(get(kDelete, {{"dellist", ""}}).body, "");
  signIn("nobody", {"CHKIFM01"});
  const Reply refused = get(kDelete, {{"dellist", "5"}});
  EXPECT_FALSE(refused.location.has_value());
  EXPECT_EQ(left(), "5,7,8");
}

}  // namespace
}  // namespace lumora
