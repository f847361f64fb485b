// The return form: the right, the key, the states the return list shows,
// its seven panels and its fields.
#include <gmock/gmock.h>

#include "tests/library/borrow_fixture.h"

namespace lumora::borrowtest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

TEST_F(BorrowTest, ReturnFormOpensLentAndReturnedRecords) {
  signIn("lib", {"CHKBOO05"});
  // Of the five states, 4 and 5 open the form; 1 to 3 give an empty body rather than an error
  // text.
  for (const char* state : {"1", "2", "3", "4", "5"}) {
    SCOPED_TRACE(state);
    const Reply r = get("/book/Book_Return.asp", {{"BOID", std::to_string(record("u1", state))}});
    const std::string s(state);
    // This compares text, not numbers. It holds because each state is a single digit; a state "10"
    // would sort below "4".
    if (s >= "4") {
      EXPECT_THAT(r.body, HasSubstr("action=\"BOOK_ReturnDo.asp\" onsubmit=\"return check()\""));
    } else {
      EXPECT_EQ(r.body, "");
    }
  }
  // A key that is no number, an empty key and a key with no record all end in the same empty body.
  for (const char* key : {"abc", "", "9999"}) EXPECT_EQ(get("/book/Book_Return.asp", {{"BOID", key}}).body, "");
  // A lent record opened the form above, so the empty body here comes from the changed right
  // alone.
  signIn("lib", {"CHKBOO04"});
  EXPECT_EQ(get("/book/Book_Return.asp", {{"BOID", std::to_string(record("u1", "4"))}}).body, "");
}

TEST_F(BorrowTest, ReturnFormShowsTheHistoryButNotTheReturn) {
  person("u1", "申请人");
  person("rep", "回复人");
  person("lend", "借出人");
  signIn("lib", {"CHKBOO05"});
  const long long key = record("u1", "5", 0, "lend");
  exec("UPDATE Book_BorrowInfor SET HUser = 'rep' WHERE BOID = ?", {key});
  const Reply r = get("/book/Book_Return.asp", {{"BOID", std::to_string(key)}});
  for (const char* id : {"inforFoundation", "applyUser", "ApplyInfo", "replyUser", "replyInfo", "lendUser", "lendInfo"})
    EXPECT_THAT(r.body, HasSubstr(std::string("id=\"") + id + "\" style=\"display:none;\""));
  // The record is in state 5, already returned, yet the form must not show a return panel or its
  // label.
  EXPECT_THAT(r.body, Not(HasSubstr("returnInfo")));
  EXPECT_THAT(r.body, Not(HasSubstr("归还说明：")));
  EXPECT_THAT(r.body, HasSubstr("用户姓名：</font>回复人"));
  EXPECT_THAT(r.body, HasSubstr("用户姓名：</font>借出人"));
  // One substring spans all three options, so their order and line breaks are checked too.
  EXPECT_THAT(r.body, HasSubstr("<option value=\"1\">完好</option>\n<option value=\"2\">损坏</option>\n"
                                "<option value=\"3\">丢失</option>"));
  EXPECT_THAT(r.body, HasSubstr("name=\"GNumber\" id=\"GNumber\" class=\"longtext\" maxlength=\"6\" value=\"\""));
  EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"OPR\" id=\"OPR\" class=\"longtext\" value=\"\">"));
}

}  // namespace
}  // namespace lumora::borrowtest
