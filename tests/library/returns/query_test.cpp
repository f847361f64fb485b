// The employee borrowing query: which records it lists, the chosen
// accounts parsed and bound, the state, the department order across pages,
// the full order of records over every page size, and the footer carrying
// the selection.
#include <gmock/gmock.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/text/html.h"
#include "testkit/cases.h"
#include "tests/library/borrow_fixture.h"

namespace lumora::borrowtest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using lumora::testkit::PrintTo;
using testkit::Fields;
using testkit::Reply;

// The closing quote and bracket are part of the text searched for, so key 1 does not match the
// link of key 12.
std::string viewLink(long long key) { return "openWinOne('Book_BorrowInfor.asp?BOID=" + std::to_string(key) + "')"; }

// Gives u01 and u02 a record in each state, and adds three special ones: a departed employee's,
// one whose owner has no department row, and one whose material is gone. Of these 13 records the
// query lists five: the "4" and "5" of u01 and u02, and the departed one.
class Query : public BorrowTest {
 protected:
  void SetUp() override {
    BorrowTest::SetUp();
    person("u01", "一号");
    person("u02", "二号");
    person("u03", "离职");
    exec("UPDATE ZQ_UserInfor SET AccountState = '3' WHERE UserName = 'u03'");
    person("nodept", "无部门");
    // No department with this number is expected to exist, so the owner's department cannot be
    // found and the record must stay out of the list.
    exec("UPDATE ZQ_UserInfor SET DepartMentID = 999 WHERE UserName = 'nodept'");
    for (const char* s : {"1", "2", "3", "4", "5"}) {
      one[s] = record("u01", s);
      two[s] = record("u02", s);
    }
    departed = record("u03", "5");
    homeless = record("nodept", "4");
    const long long orphanBook = material("孤", 1, 0);
    // The record is made while its material still exists; deleting the material afterwards leaves
    // a record that points at nothing.
    orphan = record("u01", "4", orphanBook);
    exec("DELETE FROM Book_List WHERE BOID = ?", {orphanBook});
    signIn("q", {"CHKBOO06"});
    // Fifty rows keep all listed records on one page, so tests that look for a link need not turn
    // pages.
    rowsPerPage(50);
  }
  // Inserts and does not update, so a test that wants another page size must first delete the row
  // SetUp made for q.
  void rowsPerPage(int n) { exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('q', ?)", {n}); }
  Reply run(const Fields& f) { return post("/book/BOOK_UserSearch.asp", f, {{"action", "search"}}); }
  std::map<std::string, long long> one, two;
  long long departed = 0, homeless = 0, orphan = 0;
};

// A plain get without an action already lists everything. The departed employee's record stays
// visible, while those without a department or material are left out.
TEST_F(Query, ListsLentAndReturnedRecordsWithTheirPeopleAndMaterial) {
  const Reply r = get("/book/BOOK_UserSearch.asp");
  for (const char* s : {"1", "2", "3"}) {
    EXPECT_THAT(r.body, Not(HasSubstr(viewLink(one[s]))));
  }
  for (const char* s : {"4", "5"}) {
    EXPECT_THAT(r.body, HasSubstr(viewLink(one[s])));
    EXPECT_THAT(r.body, HasSubstr(viewLink(two[s])));
  }
  EXPECT_THAT(r.body, HasSubstr(viewLink(departed)));
  EXPECT_THAT(r.body, Not(HasSubstr(viewLink(homeless))));
  EXPECT_THAT(r.body, Not(HasSubstr(viewLink(orphan))));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;一号部</td><td align=\"left\" nowrap>&nbsp;一号【u01】</td>"));
  EXPECT_THAT(r.body, HasSubstr("OpenDocDetail('Book_Display.asp?BOID=" + std::to_string(book) + "')\">书&lt;b&gt;</a>"));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;2026-1-4 11:00:00</td>"));
  EXPECT_THAT(r.body, HasSubstr("<td align=\"center\" nowrap>&nbsp;已还</td>"));
  EXPECT_THAT(r.body, HasSubstr("<td align=\"center\" nowrap>&nbsp;未还</td>"));
  // The query stores its own address under the session key from which the saves take their return
  // target.
  EXPECT_EQ(session().get("PQCUrrentURL").toText(), "book/BOOK_UserSearch.asp");
}

struct SelectionCase {
  std::string name, users, status;
  std::vector<std::string> shown;  // "u01:4" and the like
};

class SelectionCases : public Query, public ::testing::WithParamInterface<SelectionCase> {};

// Checks all four pairs of account and state, so a record listed by mistake fails as surely as one
// left out. The departed employee's record is not looked at here.
TEST_P(SelectionCases, ListTheChosenAccountsAndState) {
  const SelectionCase& c = GetParam();
  const Reply r = run({{"UserName", c.users}, {"Status", c.status}});
  // Without this, a selection that broke the statement would also list nothing and pass as an
  // empty result.
  EXPECT_THAT(r.body, Not(HasSubstr(" Error ")));
  for (const auto& [who, keys] : {std::pair{"u01", &one}, {"u02", &two}})
    for (const char* s : {"4", "5"}) {
      const bool shown = std::find(c.shown.begin(), c.shown.end(), std::string(who) + ":" + s) != c.shown.end();
      EXPECT_EQ(r.body.find(viewLink(keys->at(s))) != std::string::npos, shown) << who << " " << s;
    }
  // The footer must repeat the selection, encoded for an attribute, or turning the page would lose
  // it. The quotes in 'u01' are the reason html::attr is applied to the expected text.
  EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"UserName\" value=\"" + html::attr(c.users) + "\">\n"
                                "<input type=\"hidden\" name=\"Status\" value=\"" + html::attr(c.status) + "\">"));
}

// Accounts may come quoted or bare and in another letter case. The injection text must be taken as
// an unknown account; joined into the statement, its OR could list everyone. State "3" lists
// nothing although both accounts have such a record.
INSTANTIATE_TEST_SUITE_P(
    Desks, SelectionCases,
    ::testing::Values(SelectionCase{"Everyone", "", "", {"u01:4", "u01:5", "u02:4", "u02:5"}},
                      SelectionCase{"OneQuoted", "'u01'", "", {"u01:4", "u01:5"}},
                      SelectionCase{"TwoQuoted", "'u01','u02'", "", {"u01:4", "u01:5", "u02:4", "u02:5"}},
                      SelectionCase{"Unquoted", "u01", "", {"u01:4", "u01:5"}},
                      SelectionCase{"OtherLetterCase", "'U02'", "", {"u02:4", "u02:5"}},
                      SelectionCase{"InjectionListsNothing", "'x') OR 1=1 --", "", {}},
                      SelectionCase{"Lent", "", "4", {"u01:4", "u02:4"}},
                      SelectionCase{"Returned", "'u02'", "5", {"u02:5"}},
                      SelectionCase{"OtherStateListsNothing", "", "3", {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(Query, PagesFollowTheDepartmentOrderWithoutRepeats) {
  // Giving all departments the same order number makes them tie. Without a further sort key, a
  // record could then appear on two pages while another is skipped.
  exec("UPDATE ZQ_Department SET OrderNumber = 1");
  exec("DELETE FROM SA_SysPersonal WHERE UserName = 'q'");
  rowsPerPage(2);
  std::vector<std::string> seen;
  // Five listed records at two a page fill three pages as 2, 2 and 1.
  for (int page = 1; page <= 3; ++page) {
    const Reply r = run({{"start", std::to_string(page)}});
    for (std::size_t at = r.body.find("openWinOne('Book_BorrowInfor.asp?BOID="); at != std::string::npos;
         at = r.body.find("openWinOne('Book_BorrowInfor.asp?BOID=", at + 1))
      seen.push_back(r.body.substr(at, r.body.find("')", at) - at));
  }
  EXPECT_EQ(seen.size(), 5u);
  // A set drops duplicates, so equal sizes mean that no link came up twice.
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), seen.size());
}

// Records of accounts sharing departments, over every page size (pages
// that begin or end inside an account's records among them): the pages
// run through the departments' display order (ties by department), the
// accounts in name order (a record under another letter case of the
// account among its own) and the keys, each record once.
class QueryOrder : public Query {
 protected:
  void SetUp() override {
    Query::SetUp();
    // Drops the records of the base fixture, so that the result consists of the ones made below
    // and can be given by index.
    exec("DELETE FROM Book_BorrowInfor");
    // The department shown last is made first, so order by key and display order disagree. The
    // other two share order 1 and are told apart only by their key.
    const long long late = department(2), first = department(1), second = department(1);
    staff("b1", late);
    staff("c2", first);
    staff("a2", first);
    staff("z3", second);
    // Owners and states are mixed so that the order of making is not the order expected. Index 3
    // belongs to A2, which must sort among a2's records, and index 5 is in state "1" and never
    // appears.
    for (const auto& [owner, state] : std::vector<std::pair<std::string, std::string>>{
             {"a2", "4"}, {"z3", "5"}, {"c2", "4"}, {"A2", "5"}, {"b1", "4"}, {"a2", "1"}, {"a2", "5"},
             {"c2", "5"}, {"z3", "4"}, {"a2", "4"}, {"a2", "5"}})
      keys.push_back(record(owner, state));
    const long long gone = material("旧", 1, 0);
    // This record is kept out of keys because it must not be listed; if the paging counted it,
    // pages would shift or come up short.
    record("c2", "4", gone);
    exec("DELETE FROM Book_List WHERE BOID = ?", {gone});
  }
  long long department(int order) {
    exec("INSERT INTO ZQ_Department (DepartName, ParentID, OrderNumber) VALUES ('部', 0, ?)", {order});
    return db().lastInsertId("ZQ_Department").toInt64();
  }
  void staff(const std::string& account, long long dept) {
    exec("INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState, DepartMentID, TureName)"
         " VALUES (?, 'x', '1', ?, ?)",
         {account, dept, account});
  }
  // The records every page of the result shows, page after page.
  std::vector<long long> walk(const Fields& selection, int perPage) {
    exec("DELETE FROM SA_SysPersonal WHERE UserName = 'q'");
    rowsPerPage(perPage);
    std::vector<long long> seen;
    const std::string link = "openWinOne('Book_BorrowInfor.asp?BOID=";
    // Ten pages are just enough for the ten listed records at one a page, and they end the loop if
    // the last page is never recognised. More listed records need a higher limit.
    for (int page = 1; page <= 10; ++page) {
      Fields f = selection;
      f.emplace_back("start", std::to_string(page));
      const Reply r = run(f);
      // stoll reads the digits of the key and stops at the quote after them.
      for (std::size_t at = r.body.find(link); at != std::string::npos; at = r.body.find(link, at + 1))
        seen.push_back(std::stoll(r.body.substr(at + link.size())));
      // The footer shows the current and the last page; when they are equal the walk is done, as
      // with "第 3 / 3 页" for five records at two a page.
      if (r.body.find("第 " + std::to_string(page) + " / " + std::to_string(page) + " 页") != std::string::npos) break;
    }
    return seen;
  }
  std::vector<long long> keys;  // in the order made
};

struct OrderCase {
  std::string name, users, status;
  std::vector<int> order;  // the records, by the index of their making
};

class QueryOrderCases : public QueryOrder, public ::testing::WithParamInterface<OrderCase> {};

// Every page size must give the same sequence. At three a page, Everyone splits into 0 3 6, then 9
// 10 2, then 7 1 8, then 4, so a2's five records run across a page break; at 20 they all fit on
// one page.
TEST_P(QueryOrderCases, EveryPageSizeListsTheSameRecordsInOrder) {
  const OrderCase& c = GetParam();
  std::vector<long long> expected;
  for (const int i : c.order) expected.push_back(keys[i]);
  for (const int perPage : {1, 2, 3, 4, 5, 8, 20}) {
    SCOPED_TRACE(perPage);
    EXPECT_EQ(walk({{"UserName", c.users}, {"Status", c.status}}, perPage), expected);
  }
}

// Everyone reads as a2 with 0 3 6 9 10, c2 with 2 7, z3 with 1 8, and b1 last with 4 because its
// department comes last. ChosenAccounts names z3 first, yet a2's records still lead: the selection
// filters and does not order.
INSTANTIATE_TEST_SUITE_P(Desks, QueryOrderCases,
                         ::testing::Values(OrderCase{"Everyone", "", "", {0, 3, 6, 9, 10, 2, 7, 1, 8, 4}},
                                           OrderCase{"Returned", "", "5", {3, 6, 10, 7, 1}},
                                           OrderCase{"ChosenAccounts", "'z3','A2'", "", {0, 3, 6, 9, 10, 1, 8}},
                                           OrderCase{"ChosenAndLent", "'c2','b1'", "4", {2, 4}}),
                         [](const auto& info) { return info.param.name; });

// Chooses 3001 accounts, more than some databases accept as parameters of one statement. Only u02
// exists, and it stands last, so a list cut short would lose it.
TEST_F(Query, ThousandsOfChosenAccountsAreBound) {
  std::string users;
  for (int i = 0; i < 3000; ++i) users += (i ? "," : "") + std::string("'x") + std::to_string(i) + "'";
  users += ",'u02'";
  const Reply r = run({{"UserName", users}});
  EXPECT_THAT(r.body, Not(HasSubstr(" Error ")));
  EXPECT_THAT(r.body, HasSubstr(viewLink(two["4"])));
  EXPECT_THAT(r.body, Not(HasSubstr(viewLink(one["4"]))));
}

// The footer says there are no records although the fixture has some to list, so an unknown action
// must not run the query.
TEST_F(Query, OtherActionWritesTheFooterAlone) {
  const Reply r = get("/book/BOOK_UserSearch.asp", {{"action", "x"}});
  EXPECT_THAT(r.body, Not(HasSubstr("员工借阅信息查询")));
  EXPECT_THAT(r.body, HasSubstr("没有记录"));
  EXPECT_THAT(r.body, HasSubstr("name=\"form1\""));
}

TEST_F(Query, NeedsItsRight) {
  // CHKBOO05 is the right for returning material; it does not open the query, which SetUp reaches
  // with CHKBOO06.
  signIn("q", {"CHKBOO05"});
  EXPECT_EQ(get("/book/BOOK_UserSearch.asp").body, "");
}

}  // namespace
}  // namespace lumora::borrowtest
