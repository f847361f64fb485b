// The catalogue list: its criteria, the search condition it carries, its
// paging, the rights over its columns and buttons, and its cells.
#include <gmock/gmock.h>

#include <array>
#include <map>
#include <optional>

#include "runtime/output/search_bar.h"
#include "runtime/text/html.h"
#include "testkit/cases.h"
#include "tests/library/catalogue/catalogue_fixture.h"

namespace lumora::cataloguetest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using lumora::testkit::PrintTo;
using testkit::Fields;
using testkit::Reply;
namespace search = runtime::search;

// Requests the catalogue list with different criteria, carried conditions, page numbers and
// rights, and searches the returned page for exact markup. shown() gives the end of a material's
// link, so a name counts only as a whole link text and not when it stands in the search bar.
// CatalogueList holds the materials for the search tests, while the paging, rights and cell tests
// make their own rows on the plain fixture. carried() reads the search condition out of a reply,
// so it can be compared term by term.
std::string shown(const std::string& name) { return "')\">" + html::text(name) + "</a>"; }

// The value is encoded the way the page encodes an attribute; the name is put in as it is.
std::string hiddenField(const std::string& name, const std::string& value) {
  return "<input type=\"hidden\" name=\"" + name + "\" value=\"" + html::attr(value) + "\">";
}

// The criteria fixture: twelve materials over three types, the third type
// deleted, a material without author, and a row with key 0.
class CatalogueList : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    signIn("reader");
    // Twelve materials must fit on one page. Without this row the reader gets nine, and matching
    // materials would be missing from the reply.
    rowsPerPage("reader", 20);
    t1 = type("文学", 1);
    t2 = type("科技", 2);
    const long long t3 = type("期刊", 3);
    material({.name = "红楼梦", .type = t1, .author = "曹雪芹", .publisher = "人民文学", .content = "古典 小说", .code = "W-001"});
    material({.name = "三国演义", .type = t1, .author = "罗贯中", .publisher = "人民文学", .status = "2", .code = "W-002"});
    // The NULL author matters to the author search: a contains test on NULL is not true, even for
    // an empty text.
    material({.name = "水浒传", .type = t1, .author = Value::null(), .publisher = "上海古籍", .code = "W-003"});
    material({.name = "算法导论", .type = t2, .author = "Cormen", .publisher = "机械工业", .content = "算法 数据结构", .code = "K-001"});
    material({.name = "50%折扣", .type = t2, .author = "营销", .status = "3", .code = "K-002"});
    // This and the next name differ only where "_" stands, as 50%折扣 and 50x折扣 differ only at "%".
    // A search that left these as wildcards would find both of a pair.
    material({.name = "a_b手册", .type = t2, .author = "技术", .code = "K-003"});
    material({.name = "axb手册", .type = t2, .author = "技术", .code = "K-004"});
    material({.name = "50x折扣", .type = t2, .author = "营销", .code = "K-005"});
    material({.name = "读者", .type = t3, .author = "读者杂志社", .code = "Q-001"});
    material({.name = "知音", .type = t3, .code = "Q-002"});
    material({.name = "西游记", .type = t1, .author = "吴承恩", .code = "W-004"});
    material({.name = "论语", .type = t1, .author = "孔子", .content = "论语 全文", .code = "W-005"});
    // The row has a name and an existing type, so only its key 0 can keep it out of the list.
    exec("INSERT INTO Book_List (BOID, TypeID, BookName) VALUES (0, ?, '零号')", {t1});
    // Deleted after its materials are stored, so 读者 and 知音 keep a TypeID that names no type.
    exec("DELETE FROM Book_Dictionary WHERE BOID = ?", {t3});
  }
  long long t1 = 0, t2 = 0;
};

// The names a search can find; 零号 is left out because it must not be listed.
const std::vector<std::string> kAll = {"红楼梦", "三国演义", "水浒传", "算法导论", "50%折扣", "a_b手册",
                                       "axb手册", "50x折扣", "读者", "知音", "西游记", "论语"};

// The table is built before SetUp() has made the types, so their keys are unknown there and the
// fields carry placeholders.
struct CriteriaCase {
  std::string name;
  Fields fields;  // "{t1}" and "{t2}" stand for the type keys
  std::vector<std::string> listed;  // exactly these materials
};

class CriteriaCases : public CatalogueList, public ::testing::WithParamInterface<CriteriaCase> {};

TEST_P(CriteriaCases, ListExactlyTheMatchingMaterials) {
  const CriteriaCase& c = GetParam();
  Fields fields;
  // Each pair is copied, so the placeholder can be replaced without touching the shared parameter.
  for (auto [k, v] : c.fields) {
    if (v == "{t1}") v = std::to_string(t1);
    if (v == "{t2}") v = std::to_string(t2);
    fields.emplace_back(k, v);
  }
  const Reply r = post("/book/Book_List.asp", fields);
  for (const std::string& m : kAll) {
    const bool listed = std::find(c.listed.begin(), c.listed.end(), m) != c.listed.end();
    // Compared both ways: a listed material that is absent fails, and so does an unlisted one that
    // appears.
    EXPECT_EQ(r.body.find(shown(m)) != std::string::npos, listed) << m;
  }
  EXPECT_THAT(r.body, Not(HasSubstr("零号")));
}

// Criteria narrow each other. In Combined, t1 leaves five materials, the publisher two of them and
// status 1 only 红楼梦. A chosen kind with an empty keyword still adds its term, which drops 水浒传 for
// its NULL author, so eleven of twelve remain. Kind names match in their exact letter case, and an
// unknown kind adds no term instead of failing.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, CriteriaCases,
    ::testing::Values(
        CriteriaCase{"NoCriteriaListsEveryMaterialButKeyZero", {}, kAll},
        CriteriaCase{"TypeEquals", {{"TypeID", "{t1}"}}, {"红楼梦", "三国演义", "水浒传", "西游记", "论语"}},
        CriteriaCase{"StatusEquals", {{"Status", "2"}}, {"三国演义"}},
        CriteriaCase{"NameContains", {{"bookname", "传"}}, {"水浒传"}},
        CriteriaCase{"PublisherContains", {{"PubName", "人民"}}, {"红楼梦", "三国演义"}},
        CriteriaCase{"ContentContains", {{"Content", "算法"}}, {"算法导论"}},
        CriteriaCase{"CodeContains", {{"bookCode", "Q-"}}, {"读者", "知音"}},
        CriteriaCase{"AuthorContains", {{"Author", "技术"}}, {"a_b手册", "axb手册"}},
        CriteriaCase{"Combined", {{"TypeID", "{t1}"}, {"PubName", "人民"}, {"Status", "1"}}, {"红楼梦"}},
        CriteriaCase{"TextCriteriaAreTrimmed", {{"bookname", " 游 "}}, {"西游记"}},
        CriteriaCase{"BlanksMatchEveryNamedMaterial", {{"bookname", "  "}}, kAll},
        CriteriaCase{"KindBookname", {{"kind", "bookname"}, {"keyword", " 红楼 "}}, {"红楼梦"}},
        CriteriaCase{"KindAuthor", {{"kind", "Author"}, {"keyword", "孔"}}, {"论语"}},
        CriteriaCase{"KindAuthorEmptyLeavesOutNoAuthor", {{"kind", "Author"}, {"keyword", ""}},
                     {"红楼梦", "三国演义", "算法导论", "50%折扣", "a_b手册", "axb手册", "50x折扣", "读者", "知音",
                      "西游记", "论语"}},
        CriteriaCase{"KindInOtherLetterCaseAddsNothing", {{"kind", "author"}, {"keyword", "孔"}}, kAll},
        CriteriaCase{"KeywordWithoutKindAddsNothing", {{"keyword", "孔"}}, kAll},
        CriteriaCase{"PercentMatchesItself", {{"bookname", "50%"}}, {"50%折扣"}},
        CriteriaCase{"UnderscoreMatchesItself", {{"bookname", "a_b"}}, {"a_b手册"}},
        CriteriaCase{"MaterialOfADeletedTypeIsFound", {{"bookname", "读者"}}, {"读者"}},
        CriteriaCase{"TypeAndAuthorTogether", {{"TypeID", "{t2}"}, {"Author", "营销"}},
                     {"50%折扣", "50x折扣"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(CatalogueList, MaterialOfADeletedTypeShowsAnEmptyType) {
  const Reply r = get("/book/Book_List.asp", {{"bookCode", "Q-001"}});
  // The type cell right after the code holds nothing but the blank, and the row itself is still
  // listed.
  EXPECT_THAT(r.body, HasSubstr(">&nbsp;Q-001</td><td align=\"left\" nowrap>&nbsp;</td>"));
}

TEST_F(CatalogueList, TypeThatIsNotAWholeNumberGetsTheReportAfterTheFormOpens) {
  for (const char* typeId : {"x", "1.5", "1 OR 1=1"}) {
    SCOPED_TRACE(typeId);
    const Reply r = post("/book/Book_List.asp", {{"TypeID", typeId}});
    // The report follows directly on the hidden dellist field, so the page is already partly
    // written when the type is rejected.
    EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" id=\"dellist\" name=\"dellist\" value=\"\">\n Error "));
    EXPECT_THAT(r.body, HasSubstr(" Routine : PQBookbooklist.I_init"));
    EXPECT_THAT(r.body, Not(HasSubstr("name=\"form1\"")));
    // Both addresses are in the session despite the error, so they are stored before the type is
    // read.
    EXPECT_EQ(session().get("PQCUrrentURL").toText(), "book/Book_List.asp");
    EXPECT_EQ(session().get("CurrentURL").toText(), "Book_List.asp");
  }
}

// The search condition the bar writes back, for a post of the bar.
std::string carried(const Reply& r) {
  const std::string mark = "name=\"searchcondation\" value=\"";
  const std::size_t at = r.body.find(mark);
  if (at == std::string::npos) return "<none>";
  // The first quote after the mark ends the value, because a quote inside it is written as &quot;.
  const std::size_t end = r.body.find('"', at + mark.size());
  std::string v = r.body.substr(at + mark.size(), end - at - mark.size());
  for (const auto& [entity, c] : std::map<std::string, std::string>{{"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"},
                                                                     {"&gt;", ">"}, {"&amp;", "&"}})
    for (std::size_t p = v.find(entity); p != std::string::npos; p = v.find(entity, p + 1)) v.replace(p, entity.size(), c);
  return v;
}

// With research=result the new term goes behind the carried ones. The same bookname term then
// stands twice, and the repeat must be kept, not merged.
TEST_F(CatalogueList, SearchWithinTheResultKeepsTheOrderAndADuplicate) {
  const search::Criteria first = {{"TypeID", std::to_string(t2)}, {"bookname", "手册"}};
  const Reply r = post("/book/Book_List.asp", {{"research", "result"},
                                                             {"searchcondation", search::encodeCriteria(first)},
                                                             {"kind", "bookname"},
                                                             {"keyword", "手册"}}, {{"action", "search"}});
  EXPECT_EQ(search::decodeCriteria(carried(r)),
            (search::Criteria{{"TypeID", std::to_string(t2)}, {"bookname", "手册"}, {"bookname", "手册"}}));
  EXPECT_THAT(r.body, HasSubstr(shown("a_b手册")));
  EXPECT_THAT(r.body, Not(HasSubstr(shown("红楼梦"))));
}

TEST_F(CatalogueList, NewSearchDropsTheCarriedTerms) {
  const std::string kept = search::encodeCriteria({{"bookname", "手册"}});
  // Only the exact word "result" keeps the carried terms; "Result" and an empty value start afresh
  // like "new".
  for (const char* research : {"new", "Result", ""}) {
    SCOPED_TRACE(research);
    const Reply r = post("/book/Book_List.asp",
                         {{"research", research}, {"searchcondation", kept}, {"kind", "Author"}, {"keyword", "孔"}},
                         {{"action", "search"}});
    EXPECT_EQ(search::decodeCriteria(carried(r)), (search::Criteria{{"Author", "孔"}}));
    EXPECT_THAT(r.body, HasSubstr(shown("论语")));
  }
}

TEST_F(CatalogueList, CarriedConditionComesBackByteForByte) {
  // The value mixes quotes, "%", "&" and a non-ASCII character, and " 1 " has outer blanks, so any
  // loss in encoding, decoding or trimming would show.
  const search::Criteria terms = {{"bookname", "中\"%*'<&"}, {"Status", " 1 "}};
  const Reply r = post("/book/Book_List.asp", {{"research", "result"}, {"searchcondation", search::encodeCriteria(terms)}},
                       {{"action", "search"}});
  // No kind is sent, so no term is added and the encoded text must come back unchanged.
  EXPECT_EQ(carried(r), search::encodeCriteria(terms));
  EXPECT_THAT(r.body, HasSubstr("没有记录"));
}

TEST_F(CatalogueList, CarriedTextThatIsNotACatalogueConditionGivesNoTerms) {
  std::string sixty;
  // Builds sixty empty bookname terms joined by "&", with none in front of the first.
  for (int i = 0; i < 60; ++i) sixty += (i ? "&" : "") + std::string("bookname=");
  struct Case {
    std::string name, text;
    // Terms left after decoding. Unknown names are dropped, and of the sixty terms fifty are kept.
    std::size_t terms;
  } cases[] = {{"UnknownKind", "Password=1&DROP=x", 0}, {"Garbage", "%%%junk;--", 0}, {"SixtyTerms", sixty, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply r = post("/book/Book_List.asp", {{"research", "result"}, {"searchcondation", c.text}}, {{"action", "search"}});
    EXPECT_THAT(r.body, Not(HasSubstr(" Error ")));
    EXPECT_EQ(search::decodeCriteria(carried(r)).size(), c.terms);
    // Dropped terms and empty name terms exclude no named material, so the list is still full.
    EXPECT_THAT(r.body, HasSubstr(shown("红楼梦")));
  }
}

TEST_F(CatalogueList, FormOfTheDialogStartsANewSearchOnPageOne) {
  // The dialog sends all of its fields. Only the filled one becomes a term, so the empty Author
  // does not shut out materials without an author.
  const Reply r = post("/book/Book_List.asp", {{"TypeID", ""}, {"Status", ""}, {"bookname", "论"}, {"Author", ""},
                                               {"Content", ""}, {"PubName", ""}, {"bookCode", ""}});
  EXPECT_EQ(search::decodeCriteria(carried(r)), (search::Criteria{{"bookname", "论"}}));
  EXPECT_THAT(r.body, HasSubstr(hiddenField("start", "1")));
}

// An action that is sent but is not exactly "search" skips the list, even when empty. A request
// without the field does list, as the other tests show.
TEST_F(CatalogueList, OtherActionWritesTheBarAlone) {
  for (const char* action : {"", "x", "Search"}) {
    SCOPED_TRACE(action);
    const Reply r = get("/book/Book_List.asp", {{"action", action}});
    EXPECT_THAT(r.body, Not(HasSubstr("资料列表")));
    EXPECT_THAT(r.body, Not(HasSubstr("OpenDocDetail('")));
    // No page has been worked out here: start and current stay empty, and the neighbours are
    // counted from 0, giving -1 and 1.
    EXPECT_THAT(r.body, HasSubstr(hiddenField("start", "") + "\n" + hiddenField("currentPg", "") + "\n" +
                                  hiddenField("lastPg", "0") + "\n" + hiddenField("prevPg", "-1") + "\n" +
                                  hiddenField("nextPg", "1")));
    EXPECT_THAT(r.body, HasSubstr("没有记录"));
    EXPECT_THAT(r.body, HasSubstr("name=\"form1\""));
    EXPECT_EQ(session().get("CurrentURL").toText(), "Book_List.asp");
  }
}

TEST_F(CatalogueList, SignedOutVisitorGetsTheEntryScriptAlone) {
  // SetUp() has signed the reader in, so a new session is needed to become a visitor.
  newSession();
  const Reply r = get("/book/Book_List.asp");
  EXPECT_THAT(r.body, HasSubstr("default.htm"));
  EXPECT_THAT(r.body, Not(HasSubstr("searchform")));
}

// Paging: nine rows a page over 0, 9, 10 and 19 materials.
struct PagingCase {
  std::string name;
  int materials;
  // nullopt leaves the start field out, which differs from sending it empty.
  std::optional<std::string> start;
  long long page, pages;
};

class PagingCases : public CatalogueTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(PagingCases, ShowTheNearestPageWithFillers) {
  const PagingCase& c = GetParam();
  // No rows per page are stored for this user, so the page size is the default of nine.
  signIn("reader");
  const long long t = type("类", 1);
  // Counting from 100 gives names of equal length, so none is the beginning of another, and their
  // order matches their keys.
  for (int i = 0; i < c.materials; ++i) material({.name = "m" + std::to_string(100 + i), .type = t});
  Fields fields;
  if (c.start) fields.emplace_back("start", *c.start);
  const Reply r = post("/book/Book_List.asp", fields, {{"action", "search"}});
  // Nineteen materials on page 3 leave 19 - 2 * 9 = 1 row; page 2 is full with nine.
  const long long onPage = c.materials == 0 ? 0 : std::min<long long>(9, c.materials - (c.page - 1) * 9);
  EXPECT_EQ(occurrences(r.body, "OpenDocDetail('Book_Display.asp?BOID="), onPage);
  // Short pages are filled up to nine rows of eight blank cells. One material on page 3 leaves 8 *
  // 8 = 64 of them.
  EXPECT_EQ(occurrences(r.body, "<td align=\"center\">&nbsp;&nbsp;</td>"), (9 - onPage) * 8);
  if (onPage > 0) {
    // The first material of the page: page 3 starts at 100 + 2 * 9, which is m118. This catches a
    // page that has the right number of rows but the wrong offset.
    EXPECT_THAT(r.body, HasSubstr(shown("m" + std::to_string(100 + (c.page - 1) * 9))));
  }
  const std::string p = std::to_string(c.page), n = std::to_string(c.pages);
  // The neighbours are not held within the range: on page 1 of 1 they are 0 and 2. The totalRecord
  // field carries the number of pages, not of materials.
  EXPECT_THAT(r.body, HasSubstr(hiddenField("start", p) + "\n" + hiddenField("currentPg", p) + "\n" +
                                hiddenField("lastPg", n) + "\n" + hiddenField("prevPg", std::to_string(c.page - 1)) +
                                "\n" + hiddenField("nextPg", std::to_string(c.page + 1)) + "\n" +
                                hiddenField("totalRecord", n)));
  // With no materials the page number is still 1 but there are 0 pages, and the text says that
  // there are no records.
  EXPECT_THAT(r.body, HasSubstr(c.pages > 0 ? "第 " + p + " / " + n + " 页" : std::string("没有记录")));
  EXPECT_THAT(r.body, Not(HasSubstr(" Error ")));
}

// Crosses four numbers of materials with eight start values, 32 cases in all. A start that is
// zero, empty or text shows page 1, and one past the end shows the last page: "99" over 19
// materials gives page 3.
std::vector<PagingCase> pagingCases() {
  const std::pair<std::string, std::optional<std::string>> starts[] = {
      {"Absent", std::nullopt}, {"Zero", "0"}, {"Empty", ""}, {"Text", "x"},
      {"Two", "2"},             {"Three", "3"}, {"Far", "99"}, {"TwoAndAHalf", "2.5"}};
  // The page each start shows, per number of materials, in the order above.
  const std::pair<int, std::array<long long, 8>> pages[] = {
      {0, {1, 1, 1, 1, 1, 1, 1, 1}}, {9, {1, 1, 1, 1, 1, 1, 1, 1}},
      {10, {1, 1, 1, 1, 2, 2, 2, 2}}, {19, {1, 1, 1, 1, 2, 3, 3, 2}}};
  std::vector<PagingCase> cases;
  for (const auto& [materials, shownPages] : pages)
    for (std::size_t i = 0; i < 8; ++i)
      cases.push_back({std::to_string(materials) + "Materials" + starts[i].first, materials, starts[i].second,
                       shownPages[i], (materials + 8) / 9});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, PagingCases, ::testing::ValuesIn(pagingCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(CatalogueTest, StoredZeroRowsPerPageReadsAsOne) {
  signIn("reader");
  // With 0 read as one row a page, three materials make three pages and page 2 holds only m1.
  rowsPerPage("reader", 0);
  const long long t = type("类", 1);
  for (int i = 0; i < 3; ++i) material({.name = "m" + std::to_string(i), .type = t});
  const Reply r = get("/book/Book_List.asp", {{"start", "2"}});
  EXPECT_EQ(occurrences(r.body, "OpenDocDetail('Book_Display.asp?BOID="), 1);
  EXPECT_THAT(r.body, HasSubstr(shown("m1")));
  EXPECT_THAT(r.body, HasSubstr("第 2 / 3 页"));
}

// The user is part of the case because "sa" gets both abilities without holding any right.
struct RightsCase {
  std::string name, user;
  testkit::Rights rights;
  bool maintain, borrow;
};

class RightsCases : public CatalogueTest, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(RightsCases, DecideTheSelectionEditBorrowAndButtons) {
  const RightsCase& c = GetParam();
  signIn(c.user, c.rights);
  const long long key = material({.name = "书", .type = type("类", 1)});
  const std::string k = std::to_string(key);
  const Reply r = get("/book/Book_List.asp");
  EXPECT_EQ(r.body.find("name=\"clickall\"") != std::string::npos, c.maintain);
  EXPECT_EQ(r.body.find("<input type=\"checkbox\" value=\"on\" id=\"check" + k + "\" name=\"check" + k +
                        "\" onclick=\"changechecked(this)\">") != std::string::npos,
            c.maintain);
  // One material on a page of nine leaves eight filler rows, each with one grey cell in the
  // selection column. Without the right that column is gone, and so are its fillers.
  EXPECT_EQ(occurrences(r.body, "<td align=\"center\" bgcolor=\"#E1E1E1\">&nbsp;&nbsp;</td>"), c.maintain ? 8 : 0);
  EXPECT_EQ(r.body.find("<a href=\"Book_Infor.asp?AddOrEdit=edit&amp;BOID=" + k + "\">") != std::string::npos,
            c.maintain);
  EXPECT_EQ(r.body.find("<a href=\"Book_Borrow.asp?Source=Apply&amp;AddOrEdit=add&amp;BookID=" + k + "\">借阅</a>") !=
                std::string::npos,
            c.borrow);
  // The Clear button is written twice on the page, so both copies must come and go with the right.
  EXPECT_EQ(occurrences(r.body, "id=\"Clear\" name=\"Clear\""), c.maintain ? 2 : 0);
  EXPECT_EQ(r.body.find("value=\"添加资料\" onclick=\"window.location.href='Book_infor.asp?AddOrEdit=add'\"") !=
                std::string::npos,
            c.maintain);
}

// CHKBOO01 opens selection, editing and adding, and CHKBOO02 the borrow link. Neither brings the
// other with it.
INSTANTIATE_TEST_SUITE_P(Catalogue, RightsCases,
                         ::testing::Values(RightsCase{"None", "u1", {}, false, false},
                                           RightsCase{"Maintain", "u1", {"CHKBOO01"}, true, false},
                                           RightsCase{"Borrow", "u1", {"CHKBOO02"}, false, true},
                                           RightsCase{"Both", "u1", {"CHKBOO01", "CHKBOO02"}, true, true},
                                           RightsCase{"Sa", "sa", {}, true, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(CatalogueTest, CellsShowStatusRemainingCopiesAndTextAsText) {
  signIn("reader");
  const long long t = type("类<i>", 1);
  struct Case {
    std::string name;
    Value status, number, lent;
    std::string statusText, remaining;
  } cases[] = {{"可用书", "1", 5, 2, "可用", "3"},      {"停用书", "2", 2, 3, "停用", "-1"},
               {"丢失书", "3", 5, Value::null(), "丢失", ""}, {"空状态", "", Value::null(), 1, "丢失", ""},
               {"无状态", Value::null(), 1, 1, "丢失", "0"}};
  for (const Case& c : cases) material({.name = c.name, .type = t, .status = c.status, .number = c.number, .lent = c.lent});
  // With this one there are six materials, which still fit on the default page of nine.
  material({.name = "<b>&", .type = t, .author = "\"作者\"", .publisher = "<社>"});
  const Reply r = get("/book/Book_List.asp");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cells from the name to the remaining copies are matched as one text, so their order and
    // alignment are checked along with the values.
    EXPECT_THAT(r.body, HasSubstr(shown(c.name) + "</td><td align=\"left\" nowrap>&nbsp;C</td><td align=\"left\" nowrap>"
                                  "&nbsp;类&lt;i&gt;</td><td align=\"left\" nowrap>&nbsp;作者</td><td align=\"left\" "
                                  "nowrap>&nbsp;出版社</td><td align=\"center\" nowrap>&nbsp;" + c.statusText +
                                  "</td><td align=\"center\" nowrap>&nbsp;" + c.remaining + "</td>"));
  }
  EXPECT_THAT(r.body, HasSubstr(shown("<b>&") + "</td>"));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;&quot;作者&quot;</td><td align=\"left\" nowrap>&nbsp;&lt;社&gt;</td>"));
  // The raw name must not appear anywhere on the page, not just be missing from its own cell.
  EXPECT_THAT(r.body, Not(HasSubstr("<b>&<")));
}

TEST_F(CatalogueTest, ListOrdersByTypeThenKey) {
  signIn("reader");
  const long long late = type("后", 1), early = type("先", 2);
  // 乙 is stored before 甲 but its type has the higher order number, so 甲 must come first; 乙 and 丙
  // share a type and follow their keys.
  material({.name = "乙", .type = early});
  material({.name = "甲", .type = late});
  material({.name = "丙", .type = early});
  const Reply r = get("/book/Book_List.asp");
  EXPECT_LT(r.body.find(shown("甲")), r.body.find(shown("乙")));
  EXPECT_LT(r.body.find(shown("乙")), r.body.find(shown("丙")));
}

}  // namespace
}  // namespace lumora::cataloguetest
