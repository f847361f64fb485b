// The librarians' deletes: each removes only records its list shows, all
// in one transaction, and returns to the list.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "tests/library/refusing_trigger.h"
#include "tests/library/borrow_fixture.h"

namespace lumora::borrowtest {
namespace {

using ::testing::HasSubstr;
using lumora::testkit::PrintTo;
using testkit::Reply;

// The states field is a set of one-character Stag values searched with find, so "123" means 1, 2
// or 3. The list field is the address the page returns to.
struct DeskDelete {
  std::string name, page, right, list, states;
};

class DeskDeletes : public BorrowTest, public ::testing::WithParamInterface<DeskDelete> {
 protected:
  // Records 12, 15 and 31 in the state given.
  void records(const std::string& state) {
    // The keys are fixed, so the table is emptied first; a second call would otherwise insert the
    // same BOIDs again.
    exec("DELETE FROM Book_BorrowInfor");
    for (int key : {12, 15, 31})
      exec("INSERT INTO Book_BorrowInfor (BOID, BookID, Stag, SUser, JNumber) VALUES (?, ?, ?, 'u1', 1)",
           {key, book, state});
  }
  // Each key ends with a comma, the last one too, which lets the expected texts be put together
  // key by key.
  std::string keys() {
    std::string s;
    for (const auto& r : query("SELECT BOID FROM Book_BorrowInfor ORDER BY BOID")) s += r["BOID"].toText() + ",";
    return s;
  }
};

TEST_P(DeskDeletes, RemoveOnlyTheListsRecords) {
  const DeskDelete& c = GetParam();
  signIn("lib", {c.right});
  const struct {
    // Empty items and text are skipped while the rest of the list is still deleted. "12.5" removes
    // nothing: it is not cut down to 12.
    std::string dellist, gone;
  } lists[] = {{"12*15*31", "12,15,31,"}, {"12**15*", "12,15,"}, {"12*abc*15", "12,15,"}, {"12.5", ""}};
  for (const char* state : {"1", "2", "3", "4", "5"}) {
    for (const auto& l : lists) {
      SCOPED_TRACE(std::string(state) + " " + l.dellist);
      records(state);
      // No list page is opened in this test, so the address to return to is put in the session by
      // hand.
      session().set("CurrentURL", c.list);
      const Reply r = get(c.page, {{"dellist", l.dellist}});
      EXPECT_EQ(r.location, c.list);
      const bool listed = c.states.find(state) != std::string::npos;
      std::string left;
      // A record stays when the page does not list its state or the list does not name it. For
      // Reply with "12**15*", state 3 leaves "31," and state 4 leaves all three.
      for (const char* k : {"12", "15", "31"})
        if (!listed || l.gone.find(std::string(k) + ",") == std::string::npos) left += std::string(k) + ",";
      EXPECT_EQ(keys(), left);
      // Deleting a record must not touch the material's count of loans, whatever state the record
      // had.
      EXPECT_EQ(lent(book), 0);
    }
  }
  records("5");
  EXPECT_EQ(get(c.page, {{"dellist", ""}}).body, "");
  EXPECT_EQ(keys(), "12,15,31,");
}

TEST_P(DeskDeletes, FailingItemLeavesEveryRecord) {
  const DeskDelete& c = GetParam();
  signIn("lib", {c.right});
  // Takes a state the page may delete, such as 3 out of "123", so that only the trigger can stop
  // the delete.
  records(std::string(1, c.states.back()));
  // The refused record is the middle one of the list, so 12 comes before the failure and must be
  // there again afterwards.
  for (const std::string& sql : librarytest::refusingTrigger(db().engine(), "Book_BorrowInfor", "DELETE", "OLD.BOID = 15"))
    exec(sql);
  const Reply r = get(c.page, {{"dellist", "12*15*31"}});
  EXPECT_FALSE(r.location);
  EXPECT_THAT(r.body, HasSubstr(" Error "));
  EXPECT_EQ(keys(), "12,15,31,");
}

TEST_P(DeskDeletes, WithoutTheRightNothingGoes) {
  const DeskDelete& c = GetParam();
  // This right belongs to none of the three pages, so one sign-in serves every parameter.
  signIn("lib", {"CHKBOO02"});
  records(std::string(1, c.states.back()));
  EXPECT_EQ(get(c.page, {{"dellist", "12*15*31"}}).body, "");
  EXPECT_EQ(keys(), "12,15,31,");
}

// State 3 can be deleted from both the reply and the lend list, and state 4 from none of the
// three.
INSTANTIATE_TEST_SUITE_P(
    Desks, DeskDeletes,
    ::testing::Values(DeskDelete{"Reply", "/book/Book_ReplyDel.asp", "CHKBOO03", "Book_ReplyList.asp", "123"},
                      DeskDelete{"Lend", "/book/BOOK_LendDel.asp", "CHKBOO04", "Book_LendList.asp", "3"},
                      DeskDelete{"Return", "/book/BOOK_ReturnDel.asp", "CHKBOO05", "BOOK_ReturnList.asp", "5"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::borrowtest
