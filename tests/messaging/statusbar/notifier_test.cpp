// The desktop notifier's pages, answered byte for byte: the handshake, the
// counter's lines, and the launch page that hands a one-time token.
#include <gmock/gmock.h>

#include <regex>

#include "runtime/calendar/apply_times.h"
#include "runtime/messages/mail_store.h"
#include "testkit/page_test.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The notifier signs in with each call instead of keeping a session, so hello and counts send
// account and password every time, and most replies are compared whole. The tests build the rows
// behind each topic, then check the counted lines or follow the launch page's token into the
// login. Results depend on the fixed clock, which is moved by hand where time has to pass.
class Notifier : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // Pruning, reminders, the login pause and the token's life are all measured from this moment,
    // so changing it shifts the dates the tests below rely on.
    clock_.set(Date{2026, 1, 5, 8, 3, 9});
  }
  Reply hello(const std::string& user, const std::string& password) {
    return get("/CilentConnection.asp", {{"UserName", user}, {"PassWord", password}});
  }
  Reply counts(const std::string& user, const std::string& password, const std::string& topics) {
    return post("/CilentMonitor.asp", {{"UserName", user}, {"PassWord", password}, {"DisContent", topics}});
  }
  // An active account holding the rights through one position.
  void staff(const std::string& user, const Rights& rights, long long dept = 1) {
    addUser(user, "pw", "1", "", dept);
    // Without rights no position is created and the account's Duty stays as it was.
    if (rights.empty()) return;
    std::string funList;
    // A star closes every code, the last one included: A and B give A*B*.
    for (const auto& r : rights) funList += r + "*";
    exec("INSERT INTO ZQ_DutyPower (DutyName, Department, FunList) VALUES ('p', 1, ?)", {funList});
    // The duty is the new position's key followed by *1. The key must be read straight after the
    // insert above.
    exec("UPDATE ZQ_UserInfor SET Duty = ? WHERE UserName = ?",
         {db().lastInsertId("ZQ_DutyPower").toText() + "*1", user});
  }
};

TEST_F(Notifier, HandshakeAnswersOneWord) {
  // The password mixes a quote, a percent sign and a piece of SQL, so it matches only if it is
  // compared as plain text.
  addUser("li", "pw\"%' OR 1=1");
  addUser("wait", "pw", "0");
  EXPECT_EQ(hello("li", "pw\"%' OR 1=1").body, "OK");
  EXPECT_EQ(post("/CilentConnection.asp", {{"UserName", "li"}, {"PassWord", "pw\"%' OR 1=1"}}).body, "OK");
  EXPECT_EQ(hello("li", "pw").body, "NO");
  EXPECT_EQ(hello("li' OR '1'='1", "x").body, "NO");
  EXPECT_EQ(hello("nobody", "pw").body, "NO");
  EXPECT_EQ(hello("wait", "pw").body, "NO");  // awaiting approval
  EXPECT_EQ(hello("", "").body, "NO");
}

TEST_F(Notifier, HandshakeIsThrottledLikeTheLogin) {
  addUser("li", "pw");
  // The number of tries comes from the settings, so the test follows a change of the limit.
  for (int i = 0; i < env_.settings.loginFailuresBeforeDelay; ++i) EXPECT_EQ(hello("li", "bad").body, "NO");
  EXPECT_EQ(hello("li", "pw").body, "NO");  // paused, even with the right password
  // The clock is moved rather than waited on. One second is enough to end the first pause.
  clock_.advanceSeconds(1);
  EXPECT_EQ(hello("li", "pw").body, "OK");
}

TEST_F(Notifier, CounterRefusesAWrongPasswordWithoutWriting) {
  addUser("li", "pw");
  EXPECT_EQ(counts("li", "bad", "*SHORTMSG*").body, "NO");
  // The password check must come before the online stamp, or a wrong password would still show li
  // as online.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_PersonOnLine").toInt64(), 0);
}

TEST_F(Notifier, CounterStampsAndPrunesEvenWithoutTopics) {
  addUser("li", "pw");
  // 08:01:59 is 70 seconds before the clock, old enough to be pruned. The same call writes li's
  // own row, which is the only one left.
  exec("INSERT INTO ZQ_PersonOnLine (UserName, LineTime) VALUES ('old', ?)", {Date{2026, 1, 5, 8, 1, 59}});
  EXPECT_EQ(counts("li", "pw", "").body, "");
  std::vector<std::string> online;
  for (const auto& row : query("SELECT UserName FROM ZQ_PersonOnLine")) online.push_back(row["UserName"].toText());
  EXPECT_EQ(online, std::vector<std::string>{"li"});
}

TEST_F(Notifier, CounterLinesInTheirOrderWithTheirUnits) {
  staff("li", {"CHKODC01", "CHKHRS04", "CHKHRS02", "CHKCAR03", "CHKQAA04", "CHKBOO02"}, 2);
  // One new account is in li's department 2 and one in department 3, and both also ask for a
  // password. The expected lines count one of each, so only the shared department is covered.
  addUser("new2", "x", "0", "", 2);
  addUser("new3", "x", "0", "", 3);
  exec("INSERT INTO ZQ_LosePassword (UserName) VALUES ('new2'), ('new3')");
  exec("INSERT INTO OA_ShortMsg (Sender, Receiver, MsgContent, IsLooked) VALUES ('w', 'li', 'x', '0'), ('w', 'li', 'x', '0')");
  runtime::storeMail(db(), {.status = Value("1"), .to = runtime::RecipientList("*li-0-0-0*")});
  // The document is at stage 1 and li is on the user list of stage 1, which makes it one pending
  // item.
  exec("INSERT INTO OD_Sequence (ODNumber, WorkStag, UserList) VALUES ('N1', 1, 'li')");
  exec("INSERT INTO OD_Manage (ODNumber, CurrentStag) VALUES ('N1', 1)");
  exec("INSERT INTO QA_Sequence (QANumber, WorkStag, UserList) VALUES ('Q1', 1, 'wang*li')");
  exec("INSERT INTO QA_PointHandler (PointID, Account) VALUES (1, 'wang'), (1, 'li')");
  exec("INSERT INTO QA_Manage (QANumber, CurrentStag) VALUES ('Q1', 1)");
  // The first event starts at 08:13 with a notice of 10 minutes, so it is due at 08:03, just
  // before the clock. The second has no notice, started at 08:00 and runs until 09:00, so it
  // counts too.
  exec("INSERT INTO ZQ_Calendar (UserName, Year, Month, Day, Hour, Minute, EYear, EMonth, EDay, EHour, EMinute,"
       " AwareTime, AwareUnit) VALUES ('li', 2026, 1, 5, 8, 13, 2026, 1, 5, 9, 0, 10, 'n'),"
       " ('li', 2026, 1, 5, 8, 0, 2026, 1, 5, 9, 0, NULL, NULL)");
  exec("INSERT INTO OA_Car_Apply (WorkStag, CarID, SDate) VALUES (9998, 0, '2026-1-5 7:00')");
  // Has to follow the insert above, which goes straight to the table and leaves the keys unset.
  runtime::rebuildApplyTimeKeys(db());  // the keys the record save writes beside the text
  exec("INSERT INTO Book_List (BookName) VALUES ('书')");
  const Value book = db().lastInsertId("Book_List");
  // A record whose material has gone is not counted.
  exec("INSERT INTO Book_BorrowInfor (BookID, Stag, SUser) VALUES (?, '3', 'li'), (?, '3', 'li')",
       {book, book.toInt64() + 1});
  const std::string all = "*SHORTMSG*EMAIL*CHECK*GONGWEN*DATE*NEWUSER*PASSWORD*CAR*SERVICE*BOOK*";
  // Compared as a whole, so line order, units and the \r\n after the last line are fixed. The last
  // three lines carry no unit.
  EXPECT_EQ(counts("li", "pw", all).body,
            "新短信息：2条\r\n"
            "未读邮件：1条\r\n"
            "待办公文：1件\r\n"
            "事件提醒：2条\r\n"
            "注册申请：1人\r\n"
            "密码提醒：1人\r\n"
            "用车调度：1\r\n"
            "客户服务请求：1\r\n"
            "资料借阅批准：1\r\n");
  // Keywords are case-sensitive and need their stars.
  EXPECT_EQ(counts("li", "pw", "*shortmsg*SHORTMSG").body, "");
}

TEST_F(Notifier, CounterChecksModulesAndRights) {
  staff("li", {});
  runtime::storeMail(db(), {.status = Value("1"), .to = runtime::RecipientList("*li-0-0-0*")});
  exec("INSERT INTO Book_List (BookName) VALUES ('书')");
  exec("INSERT INTO Book_BorrowInfor (BookID, Stag, SUser) VALUES (?, '3', 'li')", {db().lastInsertId("Book_List")});
  // Mail needs no right, only its module, so it is counted while the book line is held back.
  EXPECT_EQ(counts("li", "pw", "*EMAIL*BOOK*").body, "未读邮件：1条\r\n");  // no right for books
  // From here on the module list names a single entry that is not mail, and the mail line goes as
  // well.
  exec("INSERT INTO Usr_Init (SysName, SystemModels) VALUES ('x', 'CHKSSS10*')");
  EXPECT_EQ(counts("li", "pw", "*EMAIL*BOOK*").body, "");
}

TEST_F(Notifier, LaunchPagePostsATokenNotThePassword) {
  addUser("li", "s3cret\"<&");
  const Reply r = get("/ClientLogin.asp", {{"UserName", "li"}, {"PassWord", "s3cret\"<&"}});
  // The searched part has no special characters, so the password would be found in encoded form
  // too.
  EXPECT_THAT(r.body, Not(HasSubstr("s3cret")));
  EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"source\" value=\"MONITOR\">\r\n"
                                "<input type=\"hidden\" name=\"username\" value=\"li\">\r\n"));
  EXPECT_THAT(r.body, HasSubstr("<p align=\"center\"><font color=\"gold\" size=\"2\">正在启动系统，请稍后...</font></p>"));
  EXPECT_THAT(r.body, HasSubstr("if (bar < 99) setTimeout"));
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.body, m, std::regex("name=\"token\" value=\"([A-Za-z0-9]{32})\"")));
  // The match points into the reply's text, so the token is copied out before further requests.
  const std::string token = m[1];
  const Reply login = post("/loginverify.asp", {{"source", "MONITOR"}, {"username", "li"}, {"token", token}});
  // This marker appears only after a successful login here, and the other token tests use its
  // absence as the sign of refusal.
  EXPECT_THAT(login.body, HasSubstr("_QuellinFullScreen"));
  EXPECT_EQ(session().get("UserName").toText(), "li");
  // Used once.
  newSession();
  const Reply again = post("/loginverify.asp", {{"source", "MONITOR"}, {"username", "li"}, {"token", token}});
  EXPECT_THAT(again.body, Not(HasSubstr("_QuellinFullScreen")));
}

TEST_F(Notifier, LaunchPageWithAWrongPasswordHandsNoToken) {
  addUser("li", "pw");
  const Reply r = get("/ClientLogin.asp", {{"UserName", "li\"><b>"}, {"PassWord", "bad"}});
  // The form is still written after a refusal, with the given name encoded and the token left
  // empty.
  EXPECT_THAT(r.body, HasSubstr("name=\"username\" value=\"li&quot;&gt;&lt;b&gt;\""));
  EXPECT_THAT(r.body, HasSubstr("name=\"token\" value=\"\""));
}

TEST_F(Notifier, ATokenOfAnotherAccountOrExpiredDoesNotLogIn) {
  addUser("li", "pw");
  addUser("wang", "pw2");
  std::smatch m;
  // Kept in a variable because the match refers into this text.
  const std::string body = get("/ClientLogin.asp", {{"UserName", "wang"}, {"PassWord", "pw2"}}).body;
  ASSERT_TRUE(std::regex_search(body, m, std::regex("name=\"token\" value=\"([A-Za-z0-9]{32})\"")));
  const std::string token = m[1];
  // The token is genuine but was issued to wang, so presenting it under li's name must fail.
  EXPECT_THAT(post("/loginverify.asp", {{"source", "MONITOR"}, {"username", "li"}, {"token", token}}).body,
              Not(HasSubstr("_QuellinFullScreen")));
  // A new token is fetched because the first has already been presented; the next refusal can then
  // only come from its age.
  const std::string body2 = get("/ClientLogin.asp", {{"UserName", "wang"}, {"PassWord", "pw2"}}).body;
  ASSERT_TRUE(std::regex_search(body2, m, std::regex("name=\"token\" value=\"([A-Za-z0-9]{32})\"")));
  // Sixty-one seconds later the token no longer works, even for its own account.
  clock_.advanceSeconds(61);
  EXPECT_THAT(post("/loginverify.asp", {{"source", "MONITOR"}, {"username", "wang"}, {"token", m[1].str()}}).body,
              Not(HasSubstr("_QuellinFullScreen")));
}

}  // namespace
}  // namespace lumora::testkit
