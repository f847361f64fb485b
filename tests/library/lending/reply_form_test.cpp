// The reply form: the right, the key, the states the reply list shows, its
// three panels and the note that starts with the application as stored.
#include <gmock/gmock.h>

#include "tests/library/borrow_fixture.h"

namespace lumora::borrowtest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// The form opens for "1" to "3", the same states from which the reply is saved, so an answered
// record can be answered again until it is lent. The states are single digits, so comparing them
// as strings gives their numeric order.
TEST_F(BorrowTest, ReplyFormOpensTheReplyListsRecords) {
  signIn("lib", {"CHKBOO03"});
  for (const char* state : {"1", "2", "3", "4", "5"}) {
    SCOPED_TRACE(state);
    const Reply r = get("/book/Book_Reply.asp", {{"BOID", std::to_string(record("u1", state))}});
    const std::string s(state);
    EXPECT_EQ(r.body.find("资料借阅回复") != std::string::npos, s <= "3");
    if (s > "3") {
      EXPECT_EQ(r.body, "");
    }
  }
  // Text, an empty key and a number without a record all get the same empty body.
  for (const char* key : {"abc", "", "9999"}) EXPECT_EQ(get("/book/Book_Reply.asp", {{"BOID", key}}).body, "");
  // A record in "1" opens with CHKBOO03, so the empty body here comes from the right alone.
  signIn("lib", {"CHKBOO04"});
  EXPECT_EQ(get("/book/Book_Reply.asp", {{"BOID", std::to_string(record("u1", "1"))}}).body, "");
}

TEST_F(BorrowTest, ReplyFormShowsThreePanelsAndTheAnswerButtons) {
  signIn("lib", {"CHKBOO03"});
  const long long key = record("u1", "1");
  exec("UPDATE Book_BorrowInfor SET SContent = ? WHERE BOID = ?", {"一\r\n<二>", key});
  const Reply r = get("/book/Book_Reply.asp", {{"BOID", std::to_string(key)}});
  for (const char* id : {"inforFoundation", "applyUser", "ApplyInfo"})
    EXPECT_THAT(r.body, HasSubstr(std::string("id=\"") + id + "\" style=\"display:none;\""));
  EXPECT_THAT(r.body, Not(HasSubstr("replyUser")));
  EXPECT_THAT(r.body, HasSubstr("cols=\"108\">一\r\n&lt;二&gt;</textarea>"));
  // OPR starts empty, a value the save answers with nothing, so "3" or "2" has to be filled in
  // before the form is sent.
  EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"OPR\" id=\"OPR\" class=\"longtext\" value=\"\">"));
  EXPECT_THAT(r.body, HasSubstr("action=\"BOOK_ReplyDo.asp\">"));
  // The values passed to check are the states the save stores: "3" for agreed, "2" for refused.
  EXPECT_THAT(r.body, HasSubstr("value=\"同意\" class=\"buttons02\" onclick=\"check('3')\""));
  EXPECT_THAT(r.body, HasSubstr("value=\"不同意\" class=\"buttons02\" onclick=\"check('2')\""));
}

}  // namespace
}  // namespace lumora::borrowtest
