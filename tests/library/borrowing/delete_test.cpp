// The withdrawal: only the user's own waiting applications go, all in one
// transaction, and the browser returns to the list.
#include <gmock/gmock.h>

#include <optional>

#include "testkit/cases.h"
#include "tests/library/refusing_trigger.h"
#include "tests/library/borrow_fixture.h"

namespace lumora::borrowtest {
namespace {

using ::testing::HasSubstr;
using lumora::testkit::PrintTo;
using testkit::Reply;

// Each test sends a dellist to the withdrawal page and compares the keys left in Book_BorrowInfor
// with the answer's redirect or body. The four records planted before each test differ in owner
// and state: 12 and 15 are u1's waiting ones, 20 is u1's in state 2 and 30 belongs to u2. Since
// keys() returns the survivors as one string, one comparison catches both a record wrongly kept
// and one wrongly removed. The table of cases varies the list itself, while the single tests vary
// a refusing database, the address kept in the session and the user's right.
class Withdrawal : public BorrowTest {
 protected:
  void SetUp() override {
    BorrowTest::SetUp();
    signIn("u1", {"CHKBOO02"});
    for (const auto& [key, owner, state] : {std::tuple{12, "u1", "1"}, {15, "u1", "1"}, {20, "u1", "2"},
                                            {30, "u2", "1"}})
      exec("INSERT INTO Book_BorrowInfor (BOID, BookID, Stag, SUser) VALUES (?, ?, ?, ?)", {key, book, state, owner});
    session().set("CurrentURL", "Book_BorrowList.asp");
  }
  // ORDER BY makes the text comparable, and each key is followed by a comma, so the untouched
  // table reads "12,15,20,30,".
  std::string keys() {
    std::string s;
    for (const auto& r : query("SELECT BOID FROM Book_BorrowInfor ORDER BY BOID")) s += r["BOID"].toText() + ",";
    return s;
  }
};

struct DellistCase {
  std::string name;
  // nullopt leaves the parameter out of the request, while "" sends it empty; both end without a
  // redirect.
  std::optional<std::string> dellist;
  std::string left;
  bool redirected;
};

class DellistCases : public Withdrawal, public ::testing::WithParamInterface<DellistCase> {};

TEST_P(DellistCases, WithdrawOnlyOwnWaitingApplications) {
  const DellistCase& c = GetParam();
  const Reply r = c.dellist ? get("/book/Book_BorrowDel.asp", {{"dellist", *c.dellist}}) : get("/book/Book_BorrowDel.asp");
  EXPECT_EQ(keys(), c.left);
  if (c.redirected) {
    EXPECT_EQ(r.location, "Book_BorrowList.asp");
  } else {
    EXPECT_EQ(r.body, "");
    EXPECT_FALSE(r.location);
  }
}

// The star separates items. "12**15*" has empty items in the middle and at the end, which are
// passed over, so 12 and 15 still go. "12.5" is not cut down to 12. A key the user may not
// withdraw still gives the redirect, with nothing removed.
INSTANTIATE_TEST_SUITE_P(Borrowing, DellistCases,
                         ::testing::Values(DellistCase{"OwnWaiting", "12", "15,20,30,", true},
                                           DellistCase{"OwnRefused", "20", "12,15,20,30,", true},
                                           DellistCase{"OthersWaiting", "30", "12,15,20,30,", true},
                                           DellistCase{"EmptyItems", "12**15*", "20,30,", true},
                                           DellistCase{"TextItem", "12*abc", "15,20,30,", true},
                                           DellistCase{"Fraction", "12.5", "12,15,20,30,", true},
                                           DellistCase{"Empty", "", "12,15,20,30,", false},
                                           DellistCase{"Absent", std::nullopt, "12,15,20,30,", false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Withdrawal, FailingItemLeavesEveryApplication) {
  // The trigger refuses 15 alone, and 12 stands before it in the list. Finding 12 still in the
  // table shows that its deletion was undone when the next one failed.
  for (const std::string& sql : librarytest::refusingTrigger(db().engine(), "Book_BorrowInfor", "DELETE", "OLD.BOID = 15"))
    exec(sql);
  const Reply r = get("/book/Book_BorrowDel.asp", {{"dellist", "12*15"}});
  EXPECT_FALSE(r.location);
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQBoobookborrowde.I_init"));
  EXPECT_EQ(keys(), "12,15,20,30,");
}

TEST_F(Withdrawal, ReturnsToTheLibrarysListOrTheOwnList) {
  const std::pair<Value, std::string> cases[] = {{"Book_List.asp", "Book_List.asp"},
                                                 {"", "Book_BorrowList.asp"},
                                                 {"OA_WorkLogList.asp", "Book_BorrowList.asp"},
                                                 {"http://x/", "Book_BorrowList.asp"}};
  for (const auto& [kept, target] : cases) {
    SCOPED_TRACE(kept.toText());
    session().set("CurrentURL", kept);
    // Key 99 names no record, so the four rounds differ just in the kept address.
    EXPECT_EQ(get("/book/Book_BorrowDel.asp", {{"dellist", "99"}}).location, target);
  }
}

TEST_F(Withdrawal, WithoutTheRightNothingGoes) {
  signIn("u1", {"CHKBOO03"});
  EXPECT_EQ(get("/book/Book_BorrowDel.asp", {{"dellist", "12*15"}}).body, "");
  EXPECT_EQ(keys(), "12,15,20,30,");
}

}  // namespace
}  // namespace lumora::borrowtest
