// The applicant's own list: only the user's records with a material, the
// state filter and the carried states, paging, and the rows' boxes and links.
#include <gmock/gmock.h>

#include <array>
#include <optional>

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

// Reads the applicant's list page as HTML and checks which records appear, with which controls,
// and what the footer carries on to the next request. A row is recognised by its checkbox name,
// built by box(), and a footer field by the exact markup from hidden(). The tests store records in
// chosen states first, then fetch the page by list() or by a posted search, so a row's presence or
// absence shows the effect of the filters. The paging cases are computed from a small table of
// record counts and requested pages.
std::string hidden(const std::string& name, const std::string& value) {
  return "<input type=\"hidden\" name=\"" + name + "\" value=\"" + html::attr(value) + "\">";
}

// The closing quote keeps key 1 from matching the box of key 12.
std::string box(long long key) { return "name=\"check" + std::to_string(key) + "\""; }

class OwnList : public BorrowTest {
 protected:
  void SetUp() override {
    BorrowTest::SetUp();
    signIn("u1", {"CHKBOO02"});
  }
  Reply list(const Fields& query = {}) { return get("/book/Book_BorrowList.asp", query); }
};

TEST_F(OwnList, ListsOnlyTheUsersRecordsWithAMaterial) {
  std::map<std::string, long long> keys;
  // The records belong to "U1" while "u1" is signed in, so owners must match without regard to
  // letter case.
  for (const char* s : {"1", "2", "3", "4", "5"}) keys[s] = record("U1", s);
  const long long foreign = record("u2", "1");
  const long long orphanBook = material("孤", 1, 0);
  const long long orphan = record("u1", "1", orphanBook);
  // The material is deleted after its record was made, which leaves a record of u1 whose BookID
  // leads nowhere.
  exec("DELETE FROM Book_List WHERE BOID = ?", {orphanBook});
  const Reply r = list();
  for (const auto& [state, key] : keys) EXPECT_THAT(r.body, HasSubstr(box(key)));
  EXPECT_THAT(r.body, Not(HasSubstr(box(foreign))));
  EXPECT_THAT(r.body, Not(HasSubstr(box(orphan))));
  // Newest first.
  EXPECT_LT(r.body.find(box(keys["5"])), r.body.find(box(keys["1"])));
  // The list leaves its address in two forms. The save page's tests read the one with the folder
  // from PQCUrrentURL, the withdrawal's tests the bare one from CurrentURL.
  EXPECT_EQ(session().get("PQCUrrentURL").toText(), "book/Book_BorrowList.asp");
  EXPECT_EQ(session().get("CurrentURL").toText(), "Book_BorrowList.asp");
}

TEST_F(OwnList, StateFilterListsItsStateAndTravelsInTheFooter) {
  std::map<std::string, long long> keys;
  for (const char* s : {"1", "2", "3", "4", "5"}) keys[s] = record("u1", s);
  // "" filters nothing and shows the five records. "x" is no state, so it matches no record, but
  // it still travels in the footer as it was sent.
  for (const std::string stag : {"", "1", "2", "3", "4", "5", "x"}) {
    SCOPED_TRACE(stag);
    const Reply r = list({{"Stag", stag}});
    for (const auto& [state, key] : keys) {
      EXPECT_EQ(r.body.find(box(key)) != std::string::npos, stag.empty() || stag == state);
    }
    EXPECT_THAT(r.body, HasSubstr(hidden("Stag", stag) + "\n" + hidden("start", "1")));
    if (stag == "3") {
      EXPECT_THAT(r.body, HasSubstr("<option value=\"3\" selected>已回复同意借阅</option>"));
    }
    if (stag.empty() || stag == "x") {
      EXPECT_THAT(r.body, Not(HasSubstr(" selected>")));
    }
  }
}

TEST_F(OwnList, CarriedStatesApplyOnlyWithinTheResult) {
  const long long waiting = record("u1", "1"), agreed = record("u1", "3");
  // carried is the star-separated list of states from earlier searches, and stag is the state
  // chosen now. They narrow the result together: a carried 1 with a chosen 3 asks for a record in
  // both states, finds none, and carries "1*3" onward. One item that is no state, as in "1*9",
  // drops the whole list, so both records show and nothing is carried. Without research set to
  // "result" the carried states are ignored and cleared.
  struct Case {
    std::string name, research, carried, stag;
    bool waitingShown, agreedShown;
    std::string carriedAfter;
  } cases[] = {{"CarriedAlone", "result", "1", "", true, false, "1"},
               {"CarriedAndOther", "result", "1", "3", false, false, "1*3"},
               {"CarriedWithoutResearch", "", "1", "", true, true, ""},
               {"ItemThatIsNoState", "result", "1*9", "", true, true, ""},
               {"TwoStates", "result", "1*3", "", false, false, "1*3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply r = post("/book/Book_BorrowList.asp",
                         {{"research", c.research}, {"searchcondation", c.carried}, {"Stag", c.stag}},
                         {{"action", "search"}});
    EXPECT_EQ(r.body.find(box(waiting)) != std::string::npos, c.waitingShown);
    EXPECT_EQ(r.body.find(box(agreed)) != std::string::npos, c.agreedShown);
    EXPECT_THAT(r.body, HasSubstr(hidden("searchcondation", c.carriedAfter)));
  }
}

TEST_F(OwnList, OtherActionWritesTheFooterAlone) {
  record("u1", "1");
  // An action that is sent but empty counts as another action too; list() without any action shows
  // the full list.
  for (const char* action : {"dosearch", ""}) {
    SCOPED_TRACE(action);
    const Reply r = list({{"action", action}});
    EXPECT_THAT(r.body, Not(HasSubstr("资料借阅申请列表")));
    // One record is stored, yet the footer reports none, since this path does not list the rows.
    EXPECT_THAT(r.body, HasSubstr("没有记录"));
    EXPECT_THAT(r.body, HasSubstr(hidden("prevPg", "-1")));
    EXPECT_THAT(r.body, HasSubstr("value=\"删除选中项\""));
  }
}

TEST_F(OwnList, RowsOfferTheirActionsByState) {
  person("lib", "馆员");
  std::map<std::string, long long> keys;
  for (const char* s : {"1", "2", "3", "4", "5"}) keys[s] = record("u1", s);
  const long long unknown = record("u1", "1", 0, "gone");
  // State 9 and the account "gone" have no match in the tables. The replier's cell then shows the
  // account in its brackets with no name before it.
  exec("UPDATE Book_BorrowInfor SET HUser = 'gone', Stag = '9' WHERE BOID = ?", {unknown});
  const Reply r = list();
  for (const auto& [state, key] : keys) {
    SCOPED_TRACE(state);
    const std::string k = std::to_string(key);
    // In state 1 the box has value "on" and can be ticked. In the other states it reads value=""
    // disabled, so a record past waiting cannot be chosen for withdrawal.
    const std::string tick = "<input type=\"checkbox\" id=\"check" + k + "\" name=\"check" + k + "\" value=\"" +
                             (state == "1" ? "on\"" : "\" disabled") + " onclick=\"changechecked(this)\">";
    EXPECT_THAT(r.body, HasSubstr(tick));
    // The key is matched together with the edit picture, so the link must belong to this very row.
    // Comparing with state == "1" also demands that the other rows have none.
    EXPECT_EQ(r.body.find("&amp;BOID=" + k + "\"><img src=\"../images/L_EDIT.GIF\"") != std::string::npos, state == "1");
    EXPECT_THAT(r.body, HasSubstr("onclick=\"openWin('Book_BorrowInfor.asp?BOID=" + k + "')\""));
  }
  EXPECT_THAT(r.body, HasSubstr("&nbsp;馆员【lib】</td>"));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;【gone】</td>"));
  EXPECT_THAT(r.body, HasSubstr("<td align=\"left\" nowrap>&nbsp;已回复同意借阅</td>"));
  EXPECT_THAT(r.body, HasSubstr("&nbsp;书&lt;b&gt;</td>"));
  // A record without a reply: the replier and reply date cells are blank.
  EXPECT_THAT(r.body, HasSubstr("2026-1-2 9:00:00</td><td align=\"left\" nowrap>&nbsp;</td><td align=\"left\" "
                                "nowrap>&nbsp;</td><td align=\"left\" nowrap>&nbsp;申请未回复</td>"));
  // The ampersands are expected as &amp; because the address stands inside an HTML attribute.
  EXPECT_THAT(r.body, HasSubstr("Book_Borrow.asp?Source=Apply&amp;AddOrEdit=edit&amp;BookID=" + std::to_string(book) +
                                "&amp;BOID=" + std::to_string(keys["1"])));
}

// start is what the request asks for, and nullopt leaves it out. page is the page that should be
// shown instead, and pages the total.
struct PagingCase {
  std::string name;
  int records;
  std::optional<std::string> start;
  long long page, pages;
};

class PagingCases : public OwnList, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(PagingCases, ShowTheNearestPageWithFillers) {
  const PagingCase& c = GetParam();
  for (int i = 0; i < c.records; ++i) record("u1", "1");
  Fields f;
  if (c.start) f.emplace_back("start", *c.start);
  const Reply r = post("/book/Book_BorrowList.asp", f, {{"action", "search"}});
  // A page holds nine rows. With 19 records, page 2 has min(9, 19 - 9) = 9 rows and page 3 has
  // min(9, 19 - 18) = 1.
  const long long onPage = c.records == 0 ? 0 : std::min<long long>(9, c.records - (c.page - 1) * 9);
  EXPECT_EQ(occurrences(r.body, "onclick=\"changechecked(this)\""), onPage);
  // Filler rows bring the table up to nine, so page 3 of 19 records has one row and eight fillers.
  EXPECT_EQ(occurrences(r.body, "<td align=\"center\" bgcolor=\"#E1E1E1\">&nbsp;&nbsp;</td>"), 9 - onPage);
  const std::string p = std::to_string(c.page), n = std::to_string(c.pages);
  // The footer carries the page shown, not the one requested: start "99" with 19 records comes
  // back as 3. Otherwise the next request would count on from a page that does not exist.
  EXPECT_THAT(r.body, HasSubstr(hidden("start", p) + "\n" + hidden("currentPg", p) + "\n" + hidden("lastPg", n)));
  EXPECT_THAT(r.body, HasSubstr(c.pages > 0 ? "第 " + p + " / " + n + " 页" : std::string("没有记录")));
  EXPECT_THAT(r.body, Not(HasSubstr(" Error ")));
}

std::vector<PagingCase> pagingCases() {
  const std::pair<std::string, std::optional<std::string>> starts[] = {
      {"Absent", std::nullopt}, {"Zero", "0"}, {"Empty", ""}, {"Text", "x"}, {"Two", "2"}, {"Far", "99"}};
  // The six numbers of a row follow the order of starts, so the two tables must be changed
  // together. For 10 records, "2" and "99" both give page 2, while a missing, zero, empty or text
  // start gives page 1.
  const std::pair<int, std::array<long long, 6>> pages[] = {
      {0, {1, 1, 1, 1, 1, 1}}, {9, {1, 1, 1, 1, 1, 1}}, {10, {1, 1, 1, 1, 2, 2}}, {19, {1, 1, 1, 1, 2, 3}}};
  std::vector<PagingCase> cases;
  for (const auto& [records, shown] : pages)
    for (std::size_t i = 0; i < 6; ++i)
      cases.push_back({std::to_string(records) + "Records" + starts[i].first, records, starts[i].second, shown[i],
                       (records + 8) / 9});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Borrowing, PagingCases, ::testing::ValuesIn(pagingCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(OwnList, WithoutTheRightOnlyTheEventScriptIsWritten) {
  signIn("u1", {"CHKBOO01"});
  // A known address is put in first, so the last check can show that the refused page did not
  // replace it.
  session().set("CurrentURL", "before.asp");
  const Reply r = list();
  EXPECT_THAT(r.body, HasSubstr("function CurrentStag_onchange()"));
  EXPECT_THAT(r.body, Not(HasSubstr("<html>")));
  EXPECT_EQ(session().get("CurrentURL").toText(), "before.asp");
}

}  // namespace
}  // namespace lumora::borrowtest
