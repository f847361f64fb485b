// The paged search list: terms carried as data, the condition rebuilt from
// them, paging in the database and the bar a list writes at its foot.
#include "runtime/output/search_bar.h"

#include <gmock/gmock.h>

#include "runtime/frame/page_registry.h"
#include "runtime/frame/startup.h"
#include "testkit/page_test.h"
#include "tests/support/scripted_page.h"

namespace lumora::runtime::output::search {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(SearchTerms, SurviveTheirTextForm) {
  // The values hold the characters the text form itself uses, & = and %, besides quotes, a blank
  // and UTF-8. The pair with an empty name has to survive too, since that is how a no-kind term is
  // carried.
  const Criteria terms = {{"UserName", "a&b=c%d"}, {"", ""}, {"TureName", "张 三\"<'>"},
                          {"sex", "+*,;"}};
  EXPECT_EQ(decodeCriteria(encodeCriteria(terms)), terms);
  EXPECT_EQ(encodeCriteria({}), "");
  EXPECT_TRUE(decodeCriteria("").empty());
  // A mangled text loses what does not read as a pair, never the page.
  EXPECT_EQ(decodeCriteria("junk&UserName=x&&"), (Criteria{{"UserName", "x"}}));
}

TEST(SearchTerms, KeywordMatchesItselfInLike) {
  // The backslash goes before %, _, [ and the backslash itself; "]" needs none, as it means
  // nothing without an open bracket. The result is meant for a LIKE with ESCAPE '\', as
  // conditionOf writes it.
  EXPECT_EQ(escapeLike("50%_off[1]\\"), "50\\%\\_off\\[1]\\\\");
  EXPECT_EQ(escapeLike("张三"), "张三");
}

// The first text is the kind a request may name, the second the column written into the SQL.
// Keeping them apart is what lets a kind be looked up and never copied into a statement: "sex"
// from the request becomes the column "Sex" from here.
constexpr Field kFields[] = {{"UserName", "UserName", Match::Contains},
                             {"TureName", "TureName", Match::StartsWith},
                             {"sex", "Sex", Match::Equals}};

TEST(SearchTerms, ConditionUsesOnlyTheListsColumns) {
  // The clauses follow the order of the terms, not that of kFields. The second kind is not in the
  // table, so the condition passed last takes its place and its value "x" is not used.
  const Condition c = conditionOf(
      {{"UserName", "a%"}, {"Password; DROP", "x"}, {"sex", "男"}, {"TureName", "李"}}, kFields,
      "UserName <> ''");
  EXPECT_EQ(c.sql,
            "(UserName LIKE ? ESCAPE '\\') AND (UserName <> '') AND (Sex = ?) AND "
            "(TureName LIKE ? ESCAPE '\\')");
  // Four terms but three parameters, because the no-kind clause has no placeholder. The assertion
  // ends the test before a shorter list is indexed.
  ASSERT_EQ(c.params.size(), 3u);
  // The outer signs come from Match::Contains, the escaped one from the keyword: "a%" becomes
  // "a\%" and is then wrapped.
  EXPECT_EQ(c.params[0].toText(), "%a\\%%");
  EXPECT_EQ(c.params[1].toText(), "男");
  EXPECT_EQ(c.params[2].toText(), "李%");
  // Without a no-kind condition, an unknown kind restricts nothing.
  EXPECT_EQ(conditionOf({{"", "x"}}, kFields).sql, "");
}

// A list with a condition dialog: the type as sent, the texts trimmed; the
// bar offers the name alone.
constexpr Field kDialogFields[] = {{"TypeID", "TypeID", Match::Equals, Dialog::AsSent, false},
                                   {"name", "Name", Match::Contains, Dialog::Trimmed, true},
                                   {"author", "Author", Match::Contains, Dialog::Trimmed, false}};

// One request and the terms a list should read from it. fields is a view, so it must refer to an
// array that outlives the case, as the two constant tables do.
struct TermsCase {
  const char* name;
  std::span<const Field> fields;
  NewTerm newTerm;
  Repeat repeat;
  Criteria carried;  // written into searchcondation
  std::string query;  // the rest of the request
  Criteria expected;
};

TEST(SearchTerms, RequestTermsFollowTheListsRules) {
  // The rules differ in what the bar's term needs. Always takes it, and a kind the table lacks
  // becomes the empty one; WhenKeyword skips it if the trimmed keyword is empty; OfferedKind takes
  // a kind whose last table flag is true, even with no keyword; None ignores the bar and reads the
  // carried terms without ReSearch. Dialog fields come in table order, so TypeID precedes author
  // though the query has them the other way round, and " 3 " keeps its blanks where "w" loses
  // them.
  const TermsCase cases[] = {
      {"new search: the bar's term alone", kFields, NewTerm::Always, Repeat::Dropped, {{"sex", "男"}},
       "kind=UserName&keyword=+ab+", {{"UserName", "ab"}}},
      {"in the result: carried, then new", kFields, NewTerm::Always, Repeat::Dropped, {{"sex", "男"}},
       "ReSearch=result&kind=UserName&keyword=ab", {{"sex", "男"}, {"UserName", "ab"}}},
      {"unknown kinds become the no-kind term", kFields, NewTerm::Always, Repeat::Dropped, {{"Password", "x"}},
       "ReSearch=result&kind=Password&keyword=y", {{"", "x"}, {"", "y"}}},
      {"paging posts the last term again", kFields, NewTerm::Always, Repeat::Dropped, {{"UserName", "ab"}},
       "ReSearch=result&kind=UserName&keyword=ab", {{"UserName", "ab"}}},
      {"no keyword, no term", kFields, NewTerm::WhenKeyword, Repeat::Dropped, {}, "kind=UserName&keyword=+", {}},
      {"dialog fields in table order, then the offered kind", kDialogFields, NewTerm::OfferedKind, Repeat::Dropped, {},
       "author=+w+&TypeID=+3+&kind=name&keyword=", {{"TypeID", " 3 "}, {"author", "w"}, {"name", ""}}},
      {"blanks alone are sent", kDialogFields, NewTerm::OfferedKind, Repeat::Dropped, {}, "author=+++",
       {{"author", ""}}},
      {"a kind the bar does not offer adds nothing", kDialogFields, NewTerm::OfferedKind, Repeat::Dropped, {},
       "kind=author&keyword=w", {}},
      {"carried kinds the table does not know are left out", kDialogFields, NewTerm::OfferedKind, Repeat::Dropped,
       {{"Password", "x"}, {"name", "n"}}, "ReSearch=result", {{"name", "n"}}},
      {"dialog alone: carried without ReSearch, no bar term", kDialogFields, NewTerm::None, Repeat::Dropped,
       {{"author", "w"}, {"", "x"}}, "kind=name&keyword=n&TypeID=2", {{"author", "w"}, {"TypeID", "2"}}},
      {"a list that keeps a repeated term", kDialogFields, NewTerm::OfferedKind, Repeat::Kept, {{"name", "n"}},
       "ReSearch=result&kind=name&keyword=n", {{"name", "n"}, {"name", "n"}}},
  };
  for (const TermsCase& c : cases) {
    Request::Init init;
    // The carried terms are encoded twice on purpose. encodeCriteria protects the characters
    // inside a pair, and urlEncode makes the whole text one parameter value: "name=n" travels as
    // "name%3Dn". Without the second step an & between two pairs would end the parameter.
    init.rawQuery = c.query + "&searchcondation=" + urlEncode(encodeCriteria(c.carried));
    const Request request(init);
    // The loop is a single test, so the name is added to the message to tell which case failed.
    EXPECT_EQ(requestCriteria(request, c.fields, c.newTerm, c.repeat), c.expected) << c.name;
  }
}

struct PagingCase {
  const char* name;
  // A Value because start arrives in several forms: a number, a text or nothing.
  Value start;
  long long total, perPage;
  long long page, pages, offset;
};

TEST(SearchPaging, BadStartIsBroughtToTheNearestPage) {
  // With 30 rows at 9 a page there are 4 pages, the last with 3 rows, and the offset is (page - 1)
  // * perPage, so page 2 starts at 9. No rows give 0 pages but still page 1, which keeps the
  // offset at 0 and not -9. A page size below one counts as one: 5 rows make 5 pages, and page 3
  // starts at 2. "Huge" exceeds 64 bits and must still end on the last page, not wrap round to the
  // first.
  const PagingCase cases[] = {
      {"NoRows", 3, 0, 9, 1, 0, 0},
      {"ExactlyOnePage", 1, 9, 9, 1, 1, 0},
      {"OneMoreThanAPage", 2, 10, 9, 2, 2, 9},
      {"Empty", "", 30, 9, 1, 4, 0},
      {"Missing", Value(), 30, 9, 1, 4, 0},
      {"NotANumber", "2x", 30, 9, 1, 4, 0},
      {"Zero", "0", 30, 9, 1, 4, 0},
      {"Negative", "-2", 30, 9, 1, 4, 0},
      {"PastTheEnd", "5", 12, 9, 2, 2, 9},
      {"Huge", "99999999999999999999", 12, 9, 2, 2, 9},
      {"Fraction", "1.5", 30, 9, 2, 4, 9},
      {"LeadingZeros", "00", 30, 9, 1, 4, 0},
      {"RowsBelowOne", 3, 5, 0, 3, 5, 2},
      {"RowsNegative", 2, 5, -4, 2, 5, 1},
  };
  for (const PagingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Paging p = Paging::of(c.start, c.total, c.perPage);
    EXPECT_EQ(p.page, c.page);
    EXPECT_EQ(p.pages, c.pages);
    EXPECT_EQ(p.offset(), c.offset);
  }
}

// A list over ZQ_UserInfor that uses the whole interface, as a page does.
class SearchList : public testkit::PageTest {
 protected:
  // The base class is set up first, as the registry, the sign-in and the statement below work on
  // what it provides.
  void SetUp() override {
    PageTest::SetUp();
    testsupport::addScriptedPage(pages_, "QuellinSystemThree.PQlisthost", "/list.asp",
                                 [](PageContext& ctx) {
                                   PQdbconnI_init(ctx);
                                   PQmyconfigI_init(ctx);
                                   listPage(ctx);
                                 });
    // Calls whatever body_ holds at the time of the request, so one registered page serves a
    // different body for each call of run().
    testsupport::addScriptedPage(pages_, "QuellinSystemThree.PQbarhost", "/bar.asp",
                                 [this](PageContext& ctx) { body_(ctx); });
    env_.pages = &pages_;
    signIn("admin");
    // Takes the signed-in user out of state '3', the one the lists ask for, so the rows and page
    // counts are those of the people a test adds.
    exec("UPDATE ZQ_UserInfor SET AccountState = '9' WHERE UserName = 'admin'");
  }

  static void listPage(PageContext& ctx) {
    static constexpr KindOption kKinds[] = {
        {"UserName", "用户账号"}, {"TureName", "真实姓名"}, {"sex", "性别"}};
    // The same terms feed the condition and the bar, so what the bar carries to the next request
    // is what this page searched for.
    const Criteria terms = requestCriteria(ctx.request, kFields);
    ListQuery q;
    q.columns = "UserName";
    q.from = "ZQ_UserInfor";
    q.where = "AccountState = ?";
    // The values for the placeholders in where, in their order; those of the terms travel in the
    // Condition and stay apart from these.
    q.params = {"3"};
    q.orderBy = "UserName";
    // start is passed on as the request has it, missing or malformed; bringing it into range is
    // left to the paging.
    const Result r = search::run(ctx.db(), q, conditionOf(terms, kFields, "UserName <> ''"),
                         ctx.request["start"], rowsPerPage(ctx));
    // Rows are written in brackets with nothing between them, and the bar follows at once. A test
    // can therefore look for "[v01]<table" and know that no row comes after it.
    for (const auto& row : r.rows) ctx.response.write("[" + row["UserName"].toText() + "]");
    // The state is built from the paging of the result, not from the posted start, so a start out
    // of range is shown corrected.
    writeBar(ctx, BarState::of(r.paging, terms), BarOptions{kKinds});
  }

  // Adds prefix01, prefix02 and so on. The two digits make the order by text equal the order by
  // number; from 100 on it would not be, as "u100" sorts before "u11". The real name is 李 followed
  // by the account name, which the TureName searches rely on.
  void addPeople(int n, const std::string& prefix = "u", const std::string& sex = "男") {
    for (int i = 1; i <= n; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%s%02d", prefix.c_str(), i);
      addUser(name, "pw", "3", "", 1, "李" + std::string(name));
      exec("UPDATE ZQ_UserInfor SET Sex = ? WHERE UserName = ?", {sex, std::string(name)});
    }
  }
  // A plain insert, so call it at most once in a test.
  void setRows(int n) {
    exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('admin', ?)", {n});
  }

  // The body may capture locals by reference, as the request is over before this returns. It stays
  // in body_ until the next call, so do not fetch /bar.asp directly in between.
  testkit::Reply run(testsupport::PageBody body) {
    body_ = std::move(body);
    return get("/bar.asp");
  }

  PageRegistry pages_;
  testsupport::PageBody body_;
};

// The attributes in the order the bar writes them. value is compared as it stands in the page, so
// the caller gives it already escaped, with &amp; for &.
std::string field(const std::string& name, const std::string& value) {
  return "name=\"" + name + "\" value=\"" + value + "\"";
}

TEST_F(SearchList, NoRows) {
  const auto r = post("/list.asp", {});
  // No rows still leave start at 1 while the last page is 0, the same pair as the "NoRows" paging
  // case.
  EXPECT_THAT(r.body, HasSubstr(field("lastPg", "0")));
  EXPECT_THAT(r.body, HasSubstr(field("totalRecord", "0")));
  EXPECT_THAT(r.body, HasSubstr(field("start", "1")));
  EXPECT_THAT(r.body, HasSubstr("没有记录"));
  EXPECT_THAT(r.body, Not(HasSubstr("[")));
}

TEST_F(SearchList, ExactlyOnePageAndOneMore) {
  setRows(3);
  addPeople(3);
  auto r = post("/list.asp", {});
  EXPECT_THAT(r.body, HasSubstr("[u01][u02][u03]<table"));
  EXPECT_THAT(r.body, HasSubstr("第 1 / 1 页"));
  // "v" sorts after "u", so the new person is the fourth row and alone on the second page.
  addPeople(1, "v");
  r = post("/list.asp", {{"start", "2"}});
  EXPECT_THAT(r.body, HasSubstr("[v01]<table"));
  EXPECT_THAT(r.body, Not(HasSubstr("[u0")));
  EXPECT_THAT(r.body, HasSubstr("第 2 / 2 页"));
  EXPECT_THAT(r.body, HasSubstr(field("prevPg", "1")));
  // The neighbours are plain page - 1 and page + 1 and are not held to the range: on page 2 of 2
  // the next is 3.
  EXPECT_THAT(r.body, HasSubstr(field("nextPg", "3")));
  // Four rows match and there are two pages, so in spite of its name this field does not carry the
  // number of rows.
  EXPECT_THAT(r.body, HasSubstr(field("totalRecord", "2")));
}

TEST_F(SearchList, BadStartShowsTheNearestPageWithTheSameTerms) {
  setRows(2);
  addPeople(5);
  // "u0" matches all five people, which at two rows a page makes three pages with u05 alone on the
  // last.
  const std::string terms = encodeCriteria({{"UserName", "u0"}});
  for (const char* start : {"9", "abc", "-1", "", "0"}) {
    SCOPED_TRACE(start);
    // Posts what the bar itself would send when paging: the carried term and the same term again
    // as kind and keyword. The last check in the loop shows that it is not added a second time.
    const auto r = post("/list.asp", {{"start", start}, {"ReSearch", "result"},
                                      {"searchcondation", terms}, {"kind", "UserName"},
                                      {"keyword", "u0"}});
    // 9 lies past the end and goes to the last page; the other values go to the first.
    const bool last = std::string(start) == "9";
    EXPECT_THAT(r.body, HasSubstr(last ? "[u05]<table" : "[u01][u02]<table"));
    EXPECT_THAT(r.body, HasSubstr(last ? "第 3 / 3 页" : "第 1 / 3 页"));
    EXPECT_THAT(r.body, HasSubstr(field("searchcondation", "UserName=u0")));
  }
}

TEST_F(SearchList, SearchWithinTheResultAddsTerms) {
  addPeople(3, "ab");
  addPeople(3, "cd", "女");
  // A new search replaces the carried terms.
  auto r = post("/list.asp", {{"ReSearch", "new"}, {"searchcondation", "sex=%E5%A5%B3"},
                              {"kind", "UserName"}, {"keyword", " b0 "}});
  // The carried term asks for 女 and these three are 男, so they could not appear if it still held.
  // The blanks round the keyword are gone from both fields checked next.
  EXPECT_THAT(r.body, HasSubstr("[ab01][ab02][ab03]<table"));
  EXPECT_THAT(r.body, HasSubstr(field("searchcondation", "UserName=b0")));
  EXPECT_THAT(r.body, HasSubstr("class=\"shorttextkey\" value=\"b0\""));
  EXPECT_THAT(r.body, HasSubstr("value=\"new\" checked"));
  // Within the result: the carried term and the new one both hold.
  r = post("/list.asp", {{"ReSearch", "result"}, {"searchcondation", "UserName=b0"},
                         {"kind", "TureName"}, {"keyword", "李ab02"}});
  EXPECT_THAT(r.body, HasSubstr("[ab02]<table"));
  EXPECT_THAT(r.body, Not(HasSubstr("[ab01]")));
  // Two escapes lie on top of each other: %E6%9D%8E is 李 in the text form, and &amp; is the
  // separator of the pairs written for HTML.
  EXPECT_THAT(r.body, HasSubstr(field("searchcondation",
                                      "UserName=b0&amp;TureName=%E6%9D%8Eab02")));
  EXPECT_THAT(r.body, HasSubstr("value=\"result\" checked"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"TureName\" selected>"));
  // An unknown kind in the carried text is the no-kind term, never a column.
  r = post("/list.asp", {{"ReSearch", "result"}, {"searchcondation", "UserPassWord=x&sex=%E5%A5%B3"},
                         {"kind", "sex"}, {"keyword", "女"}});
  // The no-kind condition holds for each of the six people, so sex alone decides and the cd group
  // is left.
  EXPECT_THAT(r.body, HasSubstr("[cd01][cd02][cd03]<table"));
  // The unknown kind is written back with an empty name, so it is not offered to the next request
  // either, and the sex term posted again is not repeated.
  EXPECT_THAT(r.body, HasSubstr(field("searchcondation", "=x&amp;sex=%E5%A5%B3")));
}

TEST_F(SearchList, KeywordPatternCharactersMatchThemselves) {
  // The users form pairs that differ where the pattern character stands. Unescaped, "_" would
  // match any name with a character in it and bring axb and the others along.
  addUser("a_b", "pw", "3");
  addUser("axb", "pw", "3");
  addUser("p%q", "pw", "3");
  addUser("pzq", "pw", "3");
  addUser("r[s]", "pw", "3");
  const struct {
    const char* keyword;
    const char* shown;
  } cases[] = {{"_", "[a_b]<table"}, {"%", "[p%q]<table"}, {"[s", "[r[s]]<table"}};
  // The outer brackets in the expected text are those listPage puts round a row, so "[r[s]]" is
  // the single user r[s].
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    const auto r = post("/list.asp", {{"kind", "UserName"}, {"keyword", c.keyword}});
    EXPECT_THAT(r.body, HasSubstr(c.shown));
    EXPECT_THAT(r.body, HasSubstr("第 1 / 1 页"));
  }
}

TEST_F(SearchList, KeyedPagesMatchTheWholeOrderFromEitherEnd) {
  for (int i = 0; i < 11; ++i) {
    // The departments are made to tie and to be missing: k0, k4 and k8 have none, and the rest
    // share 0, 1 and 2. Page borders then fall between rows that differ by name alone, where a
    // page cut by the first order column would lose or repeat rows.
    addUser("k" + std::to_string(i), "pw", "3", "", 1);
    if (i % 4 == 0) exec("UPDATE ZQ_UserInfor SET DepartMentID = NULL WHERE UserName = ?", {"k" + std::to_string(i)});
    else exec("UPDATE ZQ_UserInfor SET DepartMentID = ? WHERE UserName = ?", {i % 3, "k" + std::to_string(i)});
  }
  const std::string order = "u.DepartMentID, u.UserName DESC";
  std::vector<std::string> whole;
  // The expected order comes from the database itself, in one unpaged query with the same ORDER
  // BY, so the test assumes nothing about where NULL sorts.
  for (const auto& row : query("SELECT u.UserName FROM ZQ_UserInfor u WHERE u.AccountState = '3' ORDER BY " + order))
    whole.push_back(row["UserName"].toText());
  // An empty list would make the comparisons below hold for empty pages.
  ASSERT_EQ(whole.size(), 11u);
  // Eleven rows at three a page: pages of 3, 3, 3 and 2.
  for (int page = 1; page <= 4; ++page) {
    SCOPED_TRACE(page);
    const auto r = run([&](PageContext& ctx) {
      PQdbconnI_init(ctx);
      ListQuery q;
      q.columns = "u.UserName, d.DepartName";
      q.from = "ZQ_UserInfor u";
      // A left join, since users without a department have no partner row and must still be
      // listed.
      q.joins = "LEFT JOIN ZQ_Department d ON d.DepartMentID = u.DepartMentID";
      q.key = "u.UserName";
      q.where = "u.AccountState = ?";
      q.params = {"3"};
      q.orderBy = order;
      for (const auto& row : search::run(ctx.db(), q, {}, page, 3).rows)
        ctx.response.write(row["UserName"].toText() + ",");
    });
    std::string expected;
    // Page 4 starts at index 9 and ends with the list at 10, before the page would be full.
    for (std::size_t i = (page - 1) * 3; i < whole.size() && i < static_cast<std::size_t>(page) * 3; ++i)
      expected += whole[i] + ",";
    EXPECT_EQ(r.body, expected);
  }
}

// A list cut from its keys read whole gives what the paged query gives:
// the same rows in the same order, the same count and page, whichever page
// is asked for, in both directions, with terms, and for an empty result;
// so does a restriction given as alternatives whose rows overlap.
TEST_F(SearchList, KeysReadWholeGiveThePagesThePagedQueryGives) {
  // Parent 1 goes to 部门1, 4, 7 and 10, and the name of 部门10 also ends in 0, so that row meets both
  // halves of the restriction used below.
  for (int i = 1; i <= 10; ++i)
    exec("INSERT INTO ZQ_Department (DepartName, ParentID, OrderNumber) VALUES (?, ?, ?)",
         {"部门" + std::to_string(i), i % 3, i});
  struct Case {
    const char* name;
    const char* orderBy;
    Condition terms;
  };
  Condition some;
  some.add("DepartName <> ?", {"部门4"});
  Condition none;
  none.add("DepartName = ?", {"没有"});
  const Case cases[] = {{"ascending", "DepartMentID", {}},
                        {"descending", "DepartMentID DESC", {}},
                        {"with terms", "DepartMentID DESC", some},
                        {"empty", "DepartMentID", none}};
  for (const Case& c : cases) {
    for (const char* page : {"", "1", "2", "3", "4", "9", "x"}) {
      SCOPED_TRACE(std::string(c.name) + " page " + page);
      // The restriction as one OR, or as alternatives that name one row
      // (部门10) twice.
      const auto list = [&](bool inMemory, bool alternatives = false) {
        // The result is handed out through this string, not through the page's reply, so it holds
        // just the numbers and names to be compared.
        std::string out;
        run([&](PageContext& ctx) {
          PQdbconnI_init(ctx);
          ListQuery q;
          q.columns = "DepartMentID, DepartName";
          q.from = "ZQ_Department";
          q.key = "DepartMentID";
          // Both branches ask for the same rows. As alternatives, a row found by each of them has
          // to count once, or the total and the page borders shift.
          if (alternatives) {
            q.anyOf.resize(2);
            q.anyOf[0].add("ParentID = ?", {1});
            q.anyOf[1].add("DepartName LIKE ?", {"%0"});
          } else {
            // An OR without brackets of its own. If the terms were joined to it as it stands, AND
            // would bind tighter and 部门4 would come back through ParentID = 1.
            q.where = "ParentID = ? OR DepartName LIKE ?";
            q.params = {1, "%0"};
          }
          q.orderBy = c.orderBy;
          q.keysInMemory = inMemory;
          const Result r = search::run(ctx.db(), q, c.terms, Value(std::string(page)), 3);
          // Page, pages and total stand before the names, so a wrong count fails even where the
          // rows shown agree.
          out = std::to_string(r.paging.page) + "/" + std::to_string(r.paging.pages) + "/" +
                std::to_string(r.paging.total) + ":";
          for (const auto& row : r.rows) out += row["DepartName"].toText() + ",";
        });
        return out;
      };
      // The query paged by the database with one OR is the measure; the next three lines change
      // where the keys are cut, how the restriction is given, or both.
      const std::string paged = list(false);
      EXPECT_EQ(list(true), paged);
      EXPECT_EQ(list(true, true), paged);
      EXPECT_EQ(list(false, true), paged);
      // Guards against agreement on nothing: four empty lists would be equal too.
      if (std::string(c.name) != "empty") EXPECT_THAT(paged, HasSubstr("部门"));
    }
  }
}

TEST_F(SearchList, BarWithoutAResult) {
  const auto r = run([](PageContext& ctx) {
    static constexpr KindOption kKinds[] = {{"EmailSubject", "主题"}};
    // The options after the kinds set the order of the two radio buttons, the form's name in the
    // scripts and the text before the kind list.
    writeBar(ctx, BarState::none(), BarOptions{kKinds, RadioOrder::ResultFirst, "searchform", " 在"});
  });
  EXPECT_THAT(r.body, HasSubstr(field("start", "") + ">\n<input type=\"hidden\" " +
                                field("currentPg", "")));
  // With no page the neighbours are -1 and 1, as if the current page were 0, while start and
  // currentPg stay empty.
  EXPECT_THAT(r.body, HasSubstr(field("prevPg", "-1")));
  EXPECT_THAT(r.body, HasSubstr(field("nextPg", "1")));
  EXPECT_THAT(r.body, HasSubstr(field("searchcondation", "")));
  EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"foundRec\">"));
  EXPECT_THAT(r.body, HasSubstr("没有记录"));
  // find returns the largest value when the text is missing, so a bar without the "result" button
  // fails here as well.
  EXPECT_LT(r.body.find("value=\"result\""), r.body.find("value=\"new\""));
  EXPECT_THAT(r.body, HasSubstr(" 在<select name=\"kind\""));
  EXPECT_THAT(r.body, HasSubstr("return gotoLast(searchform)"));
}

}  // namespace
}  // namespace lumora::runtime::output::search
