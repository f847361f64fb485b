// The logout: only the page's own confirming post signs the session out.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using testkit::Reply;

// Posts to logout.asp and compares the body, the rows of ZQ_PersonOnLine and the session keys. A
// confirmed logout deletes the user's own presence row and then empties the user keys, and its
// page starts with the script kept here, which moves the top window to the login page. The fixture
// puts two users online, so a test can tell a deletion of one row from none or both.
const std::string kLeave =
    "<script language=\"javascript\">\ntop.window.location.href = \"login.asp\";\n</script>\n";

class Logout : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO ZQ_PersonOnLine (UserName) VALUES ('zhang'), ('wang')");
  }
  long long online() { return scalar("SELECT COUNT(*) FROM ZQ_PersonOnLine").toInt64(); }
};

TEST_F(Logout, ConfirmingPostSignsOutAndKeepsOtherKeys) {
  signIn("zhang");
  // CurrentURL is not one of the user keys; it shows that logging out empties chosen keys and does
  // not drop the whole session.
  session().set("CurrentURL", "PeopleList.asp");
  const Reply r = post("/logout.asp", {{"BSure", "确定"}});
  // The script has to come first, but the page with its form is still written after it, as the
  // next check shows.
  EXPECT_THAT(r.body, StartsWith(kLeave));
  EXPECT_THAT(r.body, HasSubstr(R"(<input type="submit" name="BSure" value="确定" class="buttons02">)"));
  EXPECT_EQ(online(), 1);
  EXPECT_TRUE(query("SELECT UserName FROM ZQ_PersonOnLine WHERE UserName = 'zhang'").eof());
  for (const char* key : {"UserName", "DepartMentID", "TureName", "OADuty"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(session().get(key).isText());
    EXPECT_EQ(session().get(key).toText(), "");
  }
  EXPECT_EQ(session().get("islongin").toText(), "false");
  EXPECT_EQ(session().get("CurrentURL").toText(), "PeopleList.asp");
}

TEST_F(Logout, OnlyThePostedButtonConfirms) {
  signIn("zhang");
  // The button is sent in the query string of a GET, posted with a blank inside its value, and put
  // in the query string of a POST. Only the exact value in the posted form counts, so each reply
  // just shows the question again.
  const std::vector<Reply> replies = {get("/logout.asp", {{"BSure", "确定"}}),
                                      post("/logout.asp", {{"BSure", "确 定"}}),
                                      post("/logout.asp", {}, {{"BSure", "确定"}})};
  for (const Reply& r : replies) {
    EXPECT_THAT(r.body, Not(HasSubstr("top.window.location.href")));
    EXPECT_THAT(r.body, HasSubstr("<title>退出</title>"));
    EXPECT_THAT(r.body, HasSubstr(R"(<p align="center"><br>您确定要退出吗?</p>)"));
    EXPECT_THAT(r.body, HasSubstr(R"(<form name="form1" id="form1" method="post" action="logout.asp">)"));
  }
  EXPECT_EQ(online(), 2);
  EXPECT_EQ(session().get("islongin").toText(), "true");
}

TEST_F(Logout, SignedOutSessionGetsTheEntryScriptOnly) {
  const Reply r = post("/logout.asp", {{"BSure", "确定"}});
  // The whole body is compared, line ends and tabs included, so a form written after the script
  // would fail the test.
  EXPECT_EQ(r.body,
            " <script language=javascript>\r\n\t\ttop.location.href =\"default.htm\"\r\n\t</script>\r\n\t");
  EXPECT_EQ(online(), 2);
}

TEST_F(Logout, UserWithoutPresenceRowLogsOut) {
  // li has no row in ZQ_PersonOnLine. A delete that matches nothing is no error, so the logout
  // goes on and clears the session.
  signIn("li");
  EXPECT_THAT(post("/logout.asp", {{"BSure", "确定"}}).body, StartsWith(kLeave));
  EXPECT_EQ(online(), 2);
  EXPECT_EQ(session().get("islongin").toText(), "false");
}

TEST_F(Logout, FailingDeleteKeepsTheSessionSignedIn) {
  signIn("zhang");
  // Without the table the delete fails before the session is changed. Were the keys cleared first,
  // the user would be signed out while the presence row stayed.
  exec("DROP TABLE ZQ_PersonOnLine");
  const Reply r = post("/logout.asp", {{"BSure", "确定"}});
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQlogout.I_init"));
  EXPECT_EQ(session().get("islongin").toText(), "true");
  EXPECT_EQ(session().get("UserName").toText(), "zhang");
}

}  // namespace
}  // namespace lumora
