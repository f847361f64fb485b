// The librarians' three lists (reply, lend, return): their frame values,
// the states each shows, the state filter, the carried states and the
// order of their records over every page size.
#include <gmock/gmock.h>

#include <algorithm>
#include <map>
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

// The two addresses are what the page leaves in the session: folderAddress with the "book/" prefix
// under PQCUrrentURL, pageAddress without it under CurrentURL. The states field is a set of
// one-character Stag values, as "45" for 4 or 5.
struct DeskList {
  std::string name, address, right, folderAddress, pageAddress, title, states;
  std::vector<std::string> options;  // the state choice's options as written; empty for none
  std::vector<std::string> headings;
  // Kept as text because it is joined into the expected script as it stands.
  std::string openWinTop, deletePage, formAction;
  int cells;  // cells of a filler row
};

class DeskLists : public BorrowTest, public ::testing::WithParamInterface<DeskList> {
 protected:
  void SetUp() override {
    BorrowTest::SetUp();
    person("u1", "申请人");
    // One record for each state, so every list has records to show and records to leave out.
    for (const char* s : {"1", "2", "3", "4", "5"}) keys[s] = record("u1", s);
  }
  // A record counts as listed when its checkbox is on the page. The quote right after the key
  // keeps key 1 from matching key 12.
  std::string box(long long key) { return "name=\"check" + std::to_string(key) + "\" value=\"on\""; }
  // Record keys by state. The paging test adds entries such as "5+5", so only the first character
  // is sure to be the state.
  std::map<std::string, long long> keys;
};

TEST_P(DeskLists, FrameValuesAndTheStatesShown) {
  const DeskList& c = GetParam();
  signIn("lib", {c.right});
  const Reply r = get(c.address);
  EXPECT_EQ(session().get("PQCUrrentURL").toText(), c.folderAddress);
  EXPECT_EQ(session().get("CurrentURL").toText(), c.pageAddress);
  // rfind with position 0 can match only at the start, so nothing may come before the script.
  EXPECT_EQ(r.body.rfind("<script language=\"javascript\" id=\"clientEventHandlersJS\">", 0), 0u);
  EXPECT_THAT(r.body, HasSubstr("&nbsp;<img src=\"../images/arrow1.gif\">&nbsp;" + c.title + "</font>"));
  for (const auto& [state, key] : keys) {
    SCOPED_TRACE(state);
    // Compares two truths, so a hidden state that appears fails just as a listed one that is
    // missing.
    EXPECT_EQ(r.body.find(box(key)) != std::string::npos, c.states.find(state) != std::string::npos);
  }
  if (c.options.empty()) {
    // A list with one fixed state offers no choice of state.
    EXPECT_THAT(r.body, Not(HasSubstr("name=\"CurrentStag\"")));
  }
  for (const std::string& o : c.options) EXPECT_THAT(r.body, HasSubstr(o));
  EXPECT_THAT(r.body, HasSubstr("bgcolor=\"#f2f8ff\">&nbsp;<input type=\"checkbox\" name=\"clickall\""));
  for (const std::string& h : c.headings) EXPECT_THAT(r.body, HasSubstr("<b><font color=\"#ff6000\">" + h + "</font></b>"));
  // The first cell alone has a background colour, and the closing row tag follows the last one.
  // Together they fix the number of cells: for 9, one coloured cell and eight plain ones.
  std::string filler = "<td align=\"center\" bgcolor=\"#E1E1E1\">&nbsp;&nbsp;</td>";
  for (int i = 1; i < c.cells; ++i) filler += "<td align=\"center\">&nbsp;&nbsp;</td>";
  EXPECT_THAT(r.body, HasSubstr(filler + "</tr>"));
  EXPECT_THAT(r.body, HasSubstr("left=120,top=" + c.openWinTop + ",menubar=no,width=420,height=400"));
  EXPECT_THAT(r.body, HasSubstr("window.location.href = \"" + c.deletePage + "?dellist=\""));
  EXPECT_THAT(r.body, HasSubstr("action=\"" + c.formAction + "\""));
  EXPECT_THAT(r.body, HasSubstr("function OpenDocDetail(url)"));
}

TEST_P(DeskLists, WithoutTheRightOnlyTheEventScript) {
  const DeskList& c = GetParam();
  // The user holds the right of another desk, which must not open this one: CHKBOO04 for the reply
  // list, CHKBOO03 for the other two.
  signIn("lib", {c.right == "CHKBOO03" ? "CHKBOO04" : "CHKBOO03"});
  session().set("CurrentURL", "before.asp");
  const Reply r = get(c.address);
  EXPECT_THAT(r.body, HasSubstr("function CurrentStag_onchange()"));
  EXPECT_THAT(r.body, Not(HasSubstr("<html>")));
  // A refused request must not change the address that later pages return to.
  EXPECT_EQ(session().get("CurrentURL").toText(), "before.asp");
}

TEST_P(DeskLists, FilterAndCarriedStatesNarrowTheFixedStates) {
  const DeskList& c = GetParam();
  signIn("lib", {c.right});
  // An empty Stag filters nothing. A state outside the list's own shows no records, so 5 on the
  // reply list gives an empty list and does not widen it; "x" matches nothing either.
  for (const std::string stag : {"", "1", "2", "3", "5", "x"}) {
    SCOPED_TRACE("Stag " + stag);
    const Reply r = get(c.address, {{"Stag", stag}});
    for (const auto& [state, key] : keys) {
      const bool shown = c.states.find(state) != std::string::npos && (stag.empty() || stag == state);
      EXPECT_EQ(r.body.find(box(key)) != std::string::npos, shown) << state;
    }
    // The value sent is carried on in the form, encoded, even when no record matches it.
    EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"Stag\" value=\"" + html::attr(stag) + "\">"));
  }
  // Carried states and Stag must both hold, so carried 1 with Stag 2 shows nothing. "1*2" shows
  // nothing as well, while "1*9" leaves the list's fixed states unnarrowed. The shownStates are
  // still cut down to those of the list: the last case shows state 3 on the reply and lend lists
  // and nothing on the return list.
  const struct {
    std::string carried, stag;
    std::string shownStates;
  } carried[] = {{"1", "", "1"}, {"1", "2", ""}, {"1*2", "", ""}, {"1*9", "", "12345"}, {"", "3", "3"}};
  for (const auto& k : carried) {
    SCOPED_TRACE("carried " + k.carried + " Stag " + k.stag);
    const Reply r = post(c.address, {{"research", "result"}, {"searchcondation", k.carried}, {"Stag", k.stag}},
                         {{"action", "search"}});
    for (const auto& [state, key] : keys) {
      const bool shown = c.states.find(state) != std::string::npos && k.shownStates.find(state) != std::string::npos;
      EXPECT_EQ(r.body.find(box(key)) != std::string::npos, shown) << state;
    }
  }
  // An action that is present but empty behaves like "dosearch" and not like a missing one, which
  // shows the records in the tests above.
  for (const char* action : {"dosearch", ""}) {
    SCOPED_TRACE(action);
    const Reply r = get(c.address, {{"action", action}});
    EXPECT_THAT(r.body, Not(HasSubstr(c.title)));
    EXPECT_THAT(r.body, HasSubstr("没有记录"));
  }
}

// Every page size runs through the list's records newest first, each once:
// the states mixed, a record of another state between them, and one whose
// material has gone left out.
TEST_P(DeskLists, EveryPageSizeListsTheRecordsNewestFirst) {
  const DeskList& c = GetParam();
  // The size of the map is added to make each entry's key unique: with five entries present, the
  // first new one is "5+5". Without it a repeated state would overwrite the earlier record's key
  // and drop it from the expected list.
  for (const char* s : {"5", "3", "1", "4", "2", "3", "5", "1"}) keys[std::string(s) + "+" + std::to_string(keys.size())] = record("u1", s);
  const long long gone = material("旧", 1, 0);
  // States 3 and 4 together give each of the three lists one record without its material. Neither
  // key goes into the map, so showing one breaks the comparison.
  record("u1", "3", gone);
  record("u1", "4", gone);
  exec("DELETE FROM Book_List WHERE BOID = ?", {gone});
  std::vector<long long> expected;
  for (const auto& [state, key] : keys)
    if (c.states.find(state.substr(0, 1)) != std::string::npos) expected.push_back(key);
  // Sorting through reverse iterators gives descending order, the highest key standing for the
  // newest record.
  std::sort(expected.rbegin(), expected.rend());
  signIn("lib", {c.right});
  const std::string link = "openWin('Book_BorrowInfor.asp?BOID=";
  for (const int perPage : {1, 2, 3, 4, 7, 20}) {
    SCOPED_TRACE(perPage);
    // Removes the row of the previous size, so that the user has one setting at a time.
    exec("DELETE FROM SA_SysPersonal WHERE UserName = 'lib'");
    exec("INSERT INTO SA_SysPersonal (UserName, MaxRowPerPage) VALUES ('lib', ?)", {perPage});
    std::vector<long long> seen;
    // Twenty is only a guard against a loop without end. The longest run is the reply list with 8
    // records at one per page, which takes 8 pages.
    for (int page = 1; page <= 20; ++page) {
      const Reply r = get(c.address, {{"start", std::to_string(page)}});
      for (std::size_t at = r.body.find(link); at != std::string::npos; at = r.body.find(link, at + 1))
        seen.push_back(std::stoll(r.body.substr(at + link.size())));
      // The page line with the same number twice marks the last page: 8 records at three per page
      // end at "第 3 / 3 页".
      if (r.body.find("第 " + std::to_string(page) + " / " + std::to_string(page) + " 页") != std::string::npos) break;
    }
    // Comparing the whole sequence catches a record that is skipped, repeated at a page break or
    // out of order.
    EXPECT_EQ(seen, expected);
  }
}

// The spelling of the addresses matters, as the comparisons are case-sensitive: the reply page is
// opened as Book_ReplyList.asp, but its form posts to BOOK_ReplyList.asp. The cells value equals
// the number of headings, so a new column means changing both.
INSTANTIATE_TEST_SUITE_P(
    Desks, DeskLists,
    ::testing::Values(
        DeskList{"Reply", "/book/Book_ReplyList.asp", "CHKBOO03", "book/Book_ReplyList.asp", "Book_ReplyList.asp",
                 "资料借阅申请回复列表", "123",
                 {"<option value=\"\">全部</option>", "<option value=\"1\">未回复</option>",
                  "<option value=\"2\">已回复且不同意</option>", "<option value=\"3\">回复且同意</option>"},
                 {"全选", "资料名称", "申请人", "申请日期", "所属部门", "回复人", "回复日期", "状态", "操作"},
                 "100", "Book_ReplyDel.asp", "BOOK_ReplyList.asp?action=search", 9},
        DeskList{"Lend", "/book/Book_LendList.asp", "CHKBOO04", "book/Book_LendList.asp", "Book_LendList.asp",
                 "已同意资料借阅申请列表", "3", {},
                 {"全选", "资料名称", "申请人", "申请日期", "所属部门", "操作"},
                 "1000", "BOOK_LendDel.asp", "BOOK_LendList.asp?action=search", 6},
        DeskList{"Return", "/book/BOOK_ReturnList.asp", "CHKBOO05", "book/BOOK_ReturnList.asp",
                 "BOOK_ReturnList.asp", "资料归还清点入库", "45",
                 {"<option value=\"\">全部</option>", "<option value=\"4\">未归还</option>",
                  "<option value=\"5\">已归还</option>"},
                 {"全选", "资料名称", "申请人", "申请日期", "所属部门", "回复人", "回复日期", "状态", "操作"},
                 "100", "BOOK_ReturnDel.asp", "BOOK_ReturnList.asp?action=search", 9}),
    [](const auto& info) { return info.param.name; });

// Uses the plain fixture because DeskLists already creates u1 under another name, and one test
// here visits all three lists.
TEST_F(BorrowTest, DeskRowsShowNamesDepartmentsStatesAndActions) {
  person("u1", "申请<人>");
  person("lib", "馆员");
  const long long waiting = record("u1", "1"), agreed = record("u1", "3"), lent = record("u1", "4"),
                  back = record("u1", "5");
  // This applicant has no person entry, so the row shows the login with no name before it and an
  // empty department cell.
  const long long stranger = record("nobody", "1");
  signIn("lib", {"CHKBOO03", "CHKBOO04", "CHKBOO05"});
  const Reply reply = get("/book/Book_ReplyList.asp");
  EXPECT_THAT(reply.body, HasSubstr("&nbsp;申请&lt;人&gt;【u1】</td>"));
  EXPECT_THAT(reply.body, HasSubstr("&nbsp;申请&lt;人&gt;部</td>"));
  EXPECT_THAT(reply.body, HasSubstr("&nbsp;【nobody】</td><td align=\"left\" nowrap>&nbsp;2026-1-2 9:00:00</td>"
                                    "<td align=\"left\" nowrap>&nbsp;</td>"));
  EXPECT_THAT(reply.body, HasSubstr("<a href=\"Book_Reply.asp?BOID=" + std::to_string(waiting) + "\">回复</a>"));
  // Only a waiting record offers the reply link. The quote after the key keeps a longer key with
  // the same start from matching.
  EXPECT_THAT(reply.body, Not(HasSubstr("Book_Reply.asp?BOID=" + std::to_string(agreed) + "\"")));
  EXPECT_THAT(reply.body, HasSubstr("<td align=\"center\" nowrap>&nbsp;回复且同意</td>"));
  EXPECT_THAT(reply.body, HasSubstr("&nbsp;馆员【lib】</td>"));
  EXPECT_THAT(reply.body, HasSubstr("Book_Reply.asp?BOID=" + std::to_string(stranger)));
  const Reply lend = get("/book/Book_LendList.asp");
  EXPECT_THAT(lend.body, HasSubstr("<a href=\"Book_Lend.asp?BOID=" + std::to_string(agreed) + "\">借出</a>"));
  const Reply ret = get("/book/BOOK_ReturnList.asp");
  EXPECT_THAT(ret.body, HasSubstr("<a href=\"Book_Return.asp?BOID=" + std::to_string(lent) + "\">归还</a>"));
  // A record that is already back stays in the list with its state but has no return link, unlike
  // the lent one above.
  EXPECT_THAT(ret.body, Not(HasSubstr("Book_Return.asp?BOID=" + std::to_string(back) + "\"")));
  EXPECT_THAT(ret.body, HasSubstr("<td align=\"center\" nowrap>&nbsp;已归还</td>"));
}

}  // namespace
}  // namespace lumora::borrowtest
