// The login verification: who signs in, the session keys, the rows written,
// the refusals and the throttling of failed logins.
#include <gmock/gmock.h>

#include <regex>

#include "testkit/page_test.h"
#include "testkit/cases.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using testkit::Fields;
using testkit::Reply;

// Posts logins to loginverify.asp and checks the redirect, the session keys and the rows of
// ZQ_UserInfor and ZQ_System. The fixture creates one account for each account state, and login()
// sends a form from a chosen client address, which is what the throttling counts by. Refusals come
// back as a redirect to a message page, so the expected texts are built once here and compared as
// whole locations. The throttling tests move clock_ by hand, so the order of failures, clock steps
// and sign-ins decides each result.
const std::string kWrongPassword = "对不起,您输入的用户密码不正确,请重新输入!";
const std::string kNonSystem = "对不起,您的账号为非系统账号。";
const std::string kDisabled = "对不起,您的账号被禁用。";
const std::string kNoAccount = "对不起,您输入的用户账号不正确,请重新输入!";

// The text is URL-encoded because it travels as a query parameter; the url parameter names the
// page the message leads back to.
std::string refusal(const std::string& msg) {
  return "MessageBoxURL.asp?msg=" + urlEncode(msg) + "&url=login.asp";
}

// The answer to one who must wait that long; under a minute, no minutes.
std::string waitFor(int minutes) {
  return refusal("对不起,登录尝试过于频繁,请" + std::to_string(minutes) + "分钟后再试!");
}
// This text stands for a wait of less than one minute: 59 s left gives it, while 60 s left gives
// waitFor(1).
const std::string kWaitSoon = refusal("对不起,登录尝试过于频繁,请稍后再试!");

class LoginVerify : public testkit::PageTest {
 protected:
  // State 1 may sign in, 2 is refused as a non-system account, and 0 and 3 are refused as
  // disabled. Only zhang gets duties, a department and a real name, which the sign-in test expects
  // to find in the session. Refusals counts these four rows, so an account added here changes its
  // expected number.
  void SetUp() override {
    PageTest::SetUp();
    addUser("zhang", "Secret_1", "1", "12*3,14*3", 7, "张三");
    addUser("wang", "pw2", "2");
    addUser("li", "pw0", "0");
    addUser("zhao", "pw3", "3");
  }

  Reply login(const std::string& name, const std::string& password, Fields extra = {},
              const std::string& address = "127.0.0.1") {
    // Extra fields follow the name and password, so a test can add tishi, source or token without
    // repeating the form.
    Fields form{{"username", name}, {"password", password}};
    form.insert(form.end(), extra.begin(), extra.end());
    Request::Init init;
    init.method = "POST";
    init.path = "/loginverify.asp";
    init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    init.body = testkit::encodeFields(form);
    init.remoteAddr = address;
    return send(std::move(init));
  }

  // A previous user's keys, as a shared browser would hold them.
  void previousUser() {
    session().set("UserName", "boss");
    // The department is set as a number on purpose. expectSignedOut wants text, so a key left as
    // it was fails on its type as well as on its value.
    session().set("DepartMentID", 9);
    session().set("TureName", "老板");
    session().set("OADuty", "1*9");
    session().set("islongin", "true");
  }

  // Signed out means that the four user keys hold empty text and islongin holds the text "false";
  // the keys are overwritten, not just ignored.
  void expectSignedOut() {
    EXPECT_EQ(session().get("islongin").toText(), "false");
    for (const char* key : {"UserName", "DepartMentID", "TureName", "OADuty"}) {
      SCOPED_TRACE(key);
      EXPECT_TRUE(session().get(key).isText());
      EXPECT_EQ(session().get(key).toText(), "");
    }
  }

  // Failures of zhang from the address, each after the wait the one
  // before it started, so that every one is tested.
  void failFrom(const std::string& address, int times) {
    // The clock also moves after the last failure, so the caller continues one second past the
    // longest wait. A caller that wants the moment of the last failure has to turn the clock back
    // by the same amount.
    for (int i = 0; i < times; ++i) {
      EXPECT_EQ(login("zhang", "guess", {}, address).location, refusal(kWrongPassword));
      clock_.advanceSeconds(env_.settings.loginLongestDelaySeconds + 1);
    }
  }
};

TEST_F(LoginVerify, MatchingPasswordSignsInWithTheStoredName) {
  const std::string before = session().sessionId();
  // Name and password are both typed in another letter case than stored. Both match, and the
  // session must get the stored spelling "zhang", not the typed one.
  const Reply r = login("ZHANG", "secret_1", {}, "10.1.2.3");
  EXPECT_EQ(r.location, "main.asp");
  EXPECT_EQ(session().get("UserName").toText(), "zhang");
  EXPECT_EQ(session().get("DepartMentID").toInt32(), 7);
  EXPECT_EQ(session().get("TureName").toText(), "张三");
  EXPECT_EQ(session().get("OADuty").toText(), "12*3,14*3");
  EXPECT_EQ(session().get("islongin").toText(), "true");
  // A successful login gives the session a new id, so the id has to be read before the post to
  // have something to compare with.
  EXPECT_NE(session().sessionId(), before);
  EXPECT_EQ(scalar("SELECT IPAddress FROM ZQ_UserInfor WHERE UserName = 'zhang'").toText(),
            "10.1.2.3");
  EXPECT_TRUE(r.logLines.empty());
}

TEST_F(LoginVerify, AccountNamesAreUniqueWhateverTheLetterCase) {
  EXPECT_ANY_THROW(exec("INSERT INTO ZQ_UserInfor (UserName, AccountState) VALUES ('ZHANG', '1')"));
  addUser("sa", "install-pw");
  EXPECT_ANY_THROW(exec("INSERT INTO ZQ_UserInfor (UserName, AccountState) VALUES ('SA', '1')"));
  EXPECT_EQ(login("SA", "INSTALL-PW").location, "main.asp");
  EXPECT_EQ(session().get("UserName").toText(), "sa");
}

TEST_F(LoginVerify, StoredFormsOfThePassword) {
  // A text that is no hash (a clear password left from elsewhere) never matches.
  exec("INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState) VALUES ('clear', 'abc', '1')");
  // A NULL password is not an empty one: an empty entry fails against NULL but matches the account
  // "empty", which addUser gave an empty password.
  exec("INSERT INTO ZQ_UserInfor (UserName, UserPassWord, AccountState) VALUES ('nopw', NULL, '1')");
  addUser("empty", "");
  EXPECT_EQ(login("clear", "abc").location, refusal(kWrongPassword));
  EXPECT_EQ(login("nopw", "").location, refusal(kWrongPassword));
  EXPECT_EQ(login("empty", "").location, "main.asp");
}

// One refused login: the test's name, the account and password as typed, and the message expected
// in the redirect.
struct RefusalCase {
  std::string name, user, password, msg;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
// Googletest finds this overload through the argument's namespace and prints the short name
// instead of the raw bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusals : public LoginVerify, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, RefuseWithTheReasonAndChangeNothing) {
  const RefusalCase& c = GetParam();
  previousUser();
  // The answer No to the first-use hint is sent along, so FirstLogin still being "1" afterwards
  // shows that a refused login does not end the hint.
  const Reply r = login(c.user, c.password, {{"tishi", "否"}});
  EXPECT_EQ(r.location, refusal(c.msg));
  expectSignedOut();
  // A comparison with NULL is not true in SQL, so accounts whose address is NULL or empty are not
  // counted; a row counts only once an address has been written.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_UserInfor WHERE IPAddress <> ''").toInt32(), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_UserInfor").toInt32(), 4);
  EXPECT_EQ(scalar("SELECT FirstLogin FROM ZQ_System").toText(), "1");
  EXPECT_TRUE(r.logLines.empty());
}

// Far beyond the 13 characters that the form's name field accepts, since a post does not have to
// come from that form.
const std::string kLong(5000, 'a');

// The account's state is judged before its password: wang and zhao get the same refusal for a
// right and a wrong password. Unknown, empty and over-long names share one message. Names and
// passwords with SQL in them must be treated as plain values and end in the ordinary refusals.
INSTANTIATE_TEST_SUITE_P(
    Login, Refusals,
    ::testing::Values(
        RefusalCase{"WrongPassword", "zhang", "secret_2", kWrongPassword},
        RefusalCase{"EmptyPassword", "zhang", "", kWrongPassword},
        RefusalCase{"OverLongPassword", "zhang", kLong, kWrongPassword},
        // The database ignores trailing blanks, the lower-cased test does not.
        RefusalCase{"TrailingBlank", "zhang ", "Secret_1", kWrongPassword},
        RefusalCase{"NonSystemRightPassword", "wang", "pw2", kNonSystem},
        RefusalCase{"NonSystemWrongPassword", "WANG", "x", kNonSystem},
        RefusalCase{"ApplicantRightPassword", "li", "pw0", kDisabled},
        RefusalCase{"DepartedRightPassword", "zhao", "pw3", kDisabled},
        RefusalCase{"DepartedWrongPassword", "zhao", "x", kDisabled},
        RefusalCase{"UnknownAccount", "nobody", "x", kNoAccount},
        RefusalCase{"EmptyAccount", "", "", kNoAccount},
        RefusalCase{"OverLongAccount", kLong, "x", kNoAccount},
        RefusalCase{"SqlInName", "' OR '1'='1", "x", kNoAccount},
        RefusalCase{"SqlCommentInName", "zhang'--", "x", kNoAccount},
        RefusalCase{"SqlInPassword", "zhang", "' OR '1'='1", kWrongPassword},
        RefusalCase{"MarkupInName", "<script>alert(1)</script>", "\"><b>", kNoAccount}),
    [](const auto& info) { return info.param.name; });

// The three logins all succeed, so only the answer differs: Yes and no answer at all keep the
// hint, and No ends it. No has to come last, because it changes the row that the earlier checks
// read.
TEST_F(LoginVerify, FirstUseHintEndsOnlyWithASuccessfulNo) {
  login("zhang", "Secret_1", {{"tishi", "是"}});
  EXPECT_EQ(scalar("SELECT FirstLogin FROM ZQ_System").toText(), "1");
  login("zhang", "Secret_1");
  EXPECT_EQ(scalar("SELECT FirstLogin FROM ZQ_System").toText(), "1");
  login("zhang", "Secret_1", {{"tishi", "否"}});
  EXPECT_EQ(scalar("SELECT FirstLogin FROM ZQ_System").toText(), "0");
}

// The notifier's launch page tests the password and posts its one-time
// token; the post without one is refused without a test.
TEST_F(LoginVerify, NotifierGetsTheMainWindowScript) {
  // The password is right, but a post marked MONITOR without a token is still answered as a wrong
  // password.
  EXPECT_EQ(login("zhang", "Secret_1", {{"source", "MONITOR"}}).location, refusal(kWrongPassword));
  const std::string launch = get("/ClientLogin.asp", {{"UserName", "zhang"}, {"PassWord", "Secret_1"}}).body;
  std::smatch token;
  ASSERT_TRUE(std::regex_search(launch, token, std::regex("name=\"token\" value=\"([A-Za-z0-9]{32})\"")));
  // The password is left empty here, so the token alone must carry the sign-in. The answer is a
  // script in the body instead of a redirect, hence no location.
  const Reply r = login("zhang", "", {{"source", "MONITOR"}, {"token", token[1].str()}});
  EXPECT_FALSE(r.location);
  EXPECT_THAT(r.body, HasSubstr(R"(var w = window.open("main.asp", "_QuellinFullScreen", "scrollbars");)"));
  EXPECT_THAT(r.body, HasSubstr("w.resizeTo(screen.availWidth, screen.availHeight);"));
  EXPECT_THAT(r.body, HasSubstr(R"(window.location.href = "main.asp";)"));
  EXPECT_EQ(session().get("islongin").toText(), "true");
  // The source is compared with its letter case: "monitor" is an ordinary login, judged by its
  // password and redirected.
  EXPECT_EQ(login("zhang", "Secret_1", {{"source", "monitor"}}).location, "main.asp");
}

// A wait is told to wait, and tests no password.
TEST_F(LoginVerify, FailuresSlowTheirOwnAddressOnlyAndAFreshAddressSignsIn) {
  // The clock stands still during the loop, so the fifth failure starts a wait and the remaining
  // fifteen posts fall into it.
  for (int i = 0; i < 20; ++i) login("zhang", "guess", {}, "10.0.0.1");
  EXPECT_EQ(login("zhang", "Secret_1", {}, "10.0.0.1").location, kWaitSoon);
  expectSignedOut();
  EXPECT_EQ(login("Zhang", "Secret_1", {}, "10.0.0.2").location, "main.asp");
  EXPECT_EQ(session().get("UserName").toText(), "zhang");
}

TEST_F(LoginVerify, FromTheFifthFailureEachAttemptWaitsTwiceAsLong) {
  for (int i = 0; i < 4; ++i) login("zhang", "guess", {}, "10.0.0.1");
  EXPECT_EQ(login("zhang", "Secret_1", {}, "10.0.0.1").location, "main.asp") << "four failures wait for nothing";
  // The sign-in just before has cleared the count, so it takes five new failures, not one, to
  // start a wait.
  for (int i = 0; i < 5; ++i) login("zhang", "guess", {}, "10.0.0.1");
  EXPECT_EQ(login("zhang", "Secret_1", {}, "10.0.0.1").location, kWaitSoon) << "1 s after the fifth";
  clock_.advanceSeconds(1);
  EXPECT_EQ(login("zhang", "guess", {}, "10.0.0.1").location, refusal(kWrongPassword));  // the sixth
  clock_.advanceSeconds(1);
  EXPECT_EQ(login("zhang", "Secret_1", {}, "10.0.0.1").location, kWaitSoon) << "2 s after the sixth";
  clock_.advanceSeconds(1);
  EXPECT_EQ(login("zhang", "Secret_1", {}, "10.0.0.1").location, "main.asp");
  // The sign-in forgets the failures from there.
  EXPECT_EQ(login("zhang", "guess", {}, "10.0.0.1").location, refusal(kWrongPassword));
  EXPECT_EQ(login("zhang", "Secret_1", {}, "10.0.0.1").location, "main.asp");
}

TEST_F(LoginVerify, TheWaitStopsGrowingAtItsLongest) {
  // failFrom moves the clock by 901 s after each failure, which is longer than the 900 s after
  // which a count is halved. With the quiet time raised to a day the count really reaches twenty.
  env_.settings.loginQuietSeconds = 86400;
  // Doubling from 1 s at the fifth failure gives 512 s at the fourteenth and would give 1024 s at
  // the fifteenth. The limit of 900 s therefore holds from there on, and the twentieth failure
  // waits 900 s, told as 15 minutes.
  failFrom("10.0.0.1", 20);
  clock_.advanceSeconds(-901);  // at the twentieth failure: whole minutes, rounded up
  EXPECT_EQ(login("zhang", "Secret_1", {}, "10.0.0.1").location, waitFor(15));
  clock_.advanceSeconds(839);
  EXPECT_EQ(login("zhang", "Secret_1", {}, "10.0.0.1").location, waitFor(2)) << "61 s left";
  clock_.advanceSeconds(1);
  EXPECT_EQ(login("zhang", "Secret_1", {}, "10.0.0.1").location, waitFor(1)) << "60 s left";
  clock_.advanceSeconds(1);
  EXPECT_EQ(login("zhang", "Secret_1", {}, "10.0.0.1").location, kWaitSoon) << "59 s left";
  clock_.advanceSeconds(58);  // 899 s after the twentieth failure
  EXPECT_EQ(login("zhang", "Secret_1", {}, "10.0.0.1").location, kWaitSoon);
  clock_.advanceSeconds(1);
  EXPECT_EQ(login("zhang", "Secret_1", {}, "10.0.0.1").location, "main.asp");
}

TEST_F(LoginVerify, ACountHalvesAfterFifteenQuietMinutes) {
  for (int i = 0; i < 5; ++i) login("zhang", "guess", {}, "10.0.0.1");
  clock_.advanceSeconds(900);
  // The count is now three, below the five that start a wait, so the right password is tested at
  // once. Unhalved it would be six, and the next login would have to wait.
  login("zhang", "guess", {}, "10.0.0.1");  // five halved to two, and one more
  EXPECT_EQ(login("zhang", "Secret_1", {}, "10.0.0.1").location, "main.asp");
}

// Every account but those that proved their password there: zhang, who
// signed in there before the fiftieth failure at an account, is judged by
// what happens to such accounts there. Names that are no account's count
// apart: sixty of them pause only further such names.
TEST_F(LoginVerify, AnAddressThatFailsFiftyTimesAtAccountsWaitsForEveryAccountNotProvenThere) {
  addUser("liu", "Secret_4");
  // Each account fails only once, so no single account reaches its own limit and only the
  // address's total grows, to 49.
  for (int i = 0; i < 49; ++i) {
    addUser("a" + std::to_string(i), "Secret_a");
    login("a" + std::to_string(i), "x", {}, "10.9.9.9");
  }
  for (int i = 0; i < 60; ++i) login("ghost" + std::to_string(i), "x", {}, "10.9.9.9");
  EXPECT_EQ(login("ghost", "x", {}, "10.9.9.9").location, kWaitSoon) << "fifty unknown names";
  // This login must come before the fiftieth failure, as it is what proves zhang at this address.
  // It does not clear the address's total either: one more failure, at a49, is enough to make liu
  // wait.
  EXPECT_EQ(login("zhang", "Secret_1", {}, "10.9.9.9").location, "main.asp") << "49 wait for nothing";
  addUser("a49", "Secret_a");
  login("a49", "x", {}, "10.9.9.9");
  EXPECT_EQ(login("liu", "Secret_4", {}, "10.9.9.9").location, kWaitSoon);
  EXPECT_EQ(login("zhang", "Secret_1", {}, "10.9.9.9").location, "main.asp") << "proven there";
  EXPECT_EQ(login("liu", "Secret_4", {}, "10.9.9.8").location, "main.asp");
  // The first wait of an address lasts one second, like the first wait of an account.
  clock_.advanceSeconds(1);
  EXPECT_EQ(login("liu", "Secret_4", {}, "10.9.9.9").location, "main.asp");
}

TEST_F(LoginVerify, NoThrottlingWhenSwitchedOff) {
  // Zero switches a limit off. All three are set to zero, since sixty failures of one account from
  // one address would pass the limits of five and fifty used above.
  env_.settings.loginFailuresBeforeDelay = 0;
  env_.settings.loginAddressFailuresBeforeDelay = 0;
  env_.settings.loginAccountFailuresBeforeDelay = 0;
  for (int i = 0; i < 60; ++i) login("zhang", "guess");
  EXPECT_EQ(login("zhang", "Secret_1").location, "main.asp");
}

TEST_F(LoginVerify, DatabaseFailureReportsAndLeavesTheSessionSignedOut) {
  // The keys of a previous user are in place before the query fails, so the check shows that they
  // are cleared even when no account can be read.
  previousUser();
  exec("DROP TABLE ZQ_UserInfor");
  const Reply r = login("zhang", "Secret_1");
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQloginverify.I_init"));
  expectSignedOut();
}

}  // namespace
}  // namespace lumora
