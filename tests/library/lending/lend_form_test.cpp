// The lending form: the right, the key, only agreed records, the first five
// panels, and the note that starts with the application text as stored.
#include <gmock/gmock.h>

#include "tests/library/borrow_fixture.h"

namespace lumora::borrowtest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Signs in with the lending right before each test, so a test meets the key and state checks
// first; the test for a missing right signs in again with another one.
class LendForm : public BorrowTest {
 protected:
  void SetUp() override {
    BorrowTest::SetUp();
    signIn("lib", {"CHKBOO04"});
  }
  Reply open(const std::string& key) { return get("/book/Book_Lend.asp", {{"BOID", key}}); }
};

// Each state gets its own record. Only "3" shows the form title; the others get an empty body,
// matching the one state from which the save lends.
TEST_F(LendForm, OpensOnlyAgreedRecords) {
  for (const char* state : {"1", "2", "3", "4", "5"}) {
    SCOPED_TRACE(state);
    const Reply r = open(std::to_string(record("u1", state)));
    if (std::string(state) == "3") {
      EXPECT_THAT(r.body, HasSubstr("&nbsp;资料借阅</font>"));
    } else {
      EXPECT_EQ(r.body, "");
    }
  }
}

TEST_F(LendForm, KeysAndRightThatAnswerNothing) {
  // This key belonged to a real agreed record until the row was deleted, so the empty answer comes
  // from the missing row and not from the key's form or state.
  const long long gone = record("u1", "3");
  exec("DELETE FROM Book_BorrowInfor WHERE BOID = ?", {gone});
  for (const std::string& key : {std::string("abc"), std::string(), std::to_string(gone)}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(open(key).body, "");
  }
  // A record that would open with CHKBOO04, so the empty answer can only come from the right.
  const long long agreed = record("u1", "3");
  signIn("lib", {"CHKBOO03"});
  EXPECT_EQ(open(std::to_string(agreed)).body, "");
}

TEST_F(LendForm, ShowsFivePanelsAndTheApplicationTextAsStored) {
  const long long key = record("u1", "3");
  // The text holds a line break and angle brackets: the break must reach the textarea unchanged
  // while the brackets arrive as entities.
  exec("UPDATE Book_BorrowInfor SET SContent = ? WHERE BOID = ?", {"一\r\n<二>", key});
  const Reply r = open(std::to_string(key));
  for (const char* id : {"inforFoundation", "applyUser", "ApplyInfo", "replyUser", "replyInfo"})
    EXPECT_THAT(r.body, HasSubstr(std::string("id=\"") + id + "\" style=\"display:none;\""));
  EXPECT_THAT(r.body, Not(HasSubstr("lendUser")));
  EXPECT_THAT(r.body, HasSubstr("<a href=\"#\" onclick="));
  EXPECT_THAT(r.body, HasSubstr("cols=\"108\">一\r\n&lt;二&gt;</textarea>"));
  // BOOK_LendDo.asp takes the record from the BOID field, so the form has to carry the key it was
  // opened with.
  EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"BOID\" id=\"BOID\" class=\"longtext\" value=\"" +
                                std::to_string(key) + "\">"));
  EXPECT_THAT(r.body, HasSubstr("name=\"JNumber\" id=\"JNumber\" class=\"longtext\" maxlength=\"6\" value=\"\""));
  EXPECT_THAT(r.body, HasSubstr("action=\"BOOK_LendDo.asp\" onsubmit=\"return check()\""));
}

}  // namespace
}  // namespace lumora::borrowtest
