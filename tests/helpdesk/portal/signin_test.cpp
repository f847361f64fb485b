// The customers' sign-in: who signs in and under which spelling, what a
// failure leaves, the throttle, a session that is staff or customer and
// never both; the portal's boxes and its include pages.
#include <gmock/gmock.h>

#include "tests/helpdesk/portal/portal_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::Reply;

// Posts to the sign-in pages and compares the redirect, the customer held in the session and the
// session id with what each case expects. A test keeps one session across its sign-ins, so their
// order matters: what one leaves is what the next starts from. The box tests at the end need no
// account and read only the HTML that comes back. Redirects are compared whole, so the letter case
// of the page name counts along with the encoded message.
const std::string kWrong = "Messageboxreturn.asp?msg=" + urlEncode("对不起,您的帐号或者密码有误");
const std::string kWait = "Messageboxreturn.asp?msg=" + urlEncode("对不起,登录尝试过于频繁,请稍后再试");
const std::string kSignedIn = "MessageBoxURL.asp?msg=" + urlEncode("登录成功！") + "&url=" + urlEncode("../first.htm");

class PortalSignIn : public testkit::PortalTest {
 protected:
  // The account names are chosen for the cases below. "Bob" has a capital, so a sign-in typed as
  // "bob" shows whether the stored or the typed spelling is kept. "a'b" and its password hold both
  // kinds of quote, and "off" is stored with state "0", which the sign-in is expected not to mind.
  void SetUp() override {
    PortalTest::SetUp();
    addCustomer("Bob", "Secret_1");
    addCustomer("a'b", "p\"w'");
    addCustomer("off", "pw_off", "0");
  }
};

// For a sign-in that fails, customer is the empty string, as no one was signed in before it.
struct SignInCase {
  std::string name, account, password;
  bool signsIn;
  std::string customer;  // CurrentCustomer after it
};
using lumora::testkit::PrintTo;  // a failing case reports its name

class SignInCases : public PortalSignIn, public ::testing::WithParamInterface<SignInCase> {};

// signsIn decides two checks: which box the redirect names, and whether the session id has
// changed. A success must renew the id and a failure must leave it as it was.
TEST_P(SignInCases, MatchesByTheDatabaseComparisonAndKeepsTheStoredSpelling) {
  const SignInCase& c = GetParam();
  // Read before the sign-in, as a success replaces it.
  const std::string before = session().sessionId();
  const Reply r = customerLogin(c.account, c.password);
  EXPECT_EQ(r.location, c.signsIn ? kSignedIn : kWrong);
  EXPECT_EQ(customer(), c.customer);
  EXPECT_EQ(session().sessionId() != before, c.signsIn);
  // Holds for the failures too: a wrong password or a quote in the account is an ordinary answer
  // and leaves no log line.
  EXPECT_TRUE(r.logLines.empty());
}

// The account is matched without its surrounding blanks and without regard to letter case: " bob "
// finds the row and the session then holds "Bob". The password ignores letter case as well, but
// its blanks count: "SECRET_1" signs in and "Secret_1 " does not.
INSTANTIATE_TEST_SUITE_P(Portal, SignInCases, ::testing::Values(
    SignInCase{"StoredSpelling", "bob", "Secret_1", true, "Bob"},
    SignInCase{"BlanksAroundTheAccount", " bob ", "Secret_1", true, "Bob"},
    SignInCase{"PasswordInAnyLetterCase", "Bob", "SECRET_1", true, "Bob"},
    SignInCase{"BlankAfterThePassword", "Bob", "Secret_1 ", false, ""},
    SignInCase{"WrongPassword", "Bob", "Secret_2", false, ""},
    SignInCase{"QuotesAreData", "a'b", "p\"w'", true, "a'b"},
    SignInCase{"QuoteInTheAccountIsNoSql", "Bob' OR '1'='1", "Secret_1", false, ""},
    SignInCase{"EmptyAccount", "", "", false, ""},
    SignInCase{"AnyAccountState", "off", "pw_off", true, "off"}),
    [](const auto& info) { return info.param.name; });

// Account and password are right here, so the action alone keeps the customer out. Anything but
// the exact "login" gets the form back, with no redirect and no message.
TEST_F(PortalSignIn, OnlyTheExactActionChecks) {
  for (const std::string action : {"Login", "LOGIN", ""}) {
    SCOPED_TRACE(action);
    const Reply r = customerLogin("Bob", "Secret_1", action);
    EXPECT_FALSE(r.location.has_value());
    EXPECT_EQ(customer(), "");
    EXPECT_THAT(r.body, HasSubstr("<form name=\"login\" method=\"POST\" action=\"login.asp\" "
                                  "onsubmit=\"return ValidateForm(this)\">"));
    EXPECT_THAT(r.body, HasSubstr("<script language=\"javascript\" src=\"../../PQQUELLIN.js\"></script>"));
    EXPECT_THAT(r.body, HasSubstr("src=\"../images/login.gif\" alt=\"登陆\""));
  }
}

TEST_F(PortalSignIn, FailureAfterASuccessKeepsTheEarlierCustomer) {
  ASSERT_EQ(customerLogin("Bob", "Secret_1").location, kSignedIn);
  // Taken after the first sign-in, which renewed the id; the failed one must not renew it again.
  const std::string id = session().sessionId();
  EXPECT_EQ(customerLogin("a'b", "wrong").location, kWrong);
  EXPECT_EQ(customer(), "Bob");
  EXPECT_EQ(session().sessionId(), id);
}

// Both logins share one session, so the customer's sign-in has to clear the staff keys itself. If
// one stayed behind, the session would count as both.
TEST_F(PortalSignIn, CustomerSignInEndsTheStaffLogin) {
  signIn("clerk", {"CHKQAA02"});
  ASSERT_EQ(customerLogin("Bob", "Secret_1").location, kSignedIn);
  for (const char* key : {"islongin", "UserName", "TureName", "DepartMentID", "OADuty"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(session().get(key).toText(), "");
  }
  // The clerk held the right for this page a moment ago. Without the staff keys the page must
  // point to default.htm and show no table.
  const Reply staff = get("/HelpDesk/QA_ManageList.asp");
  EXPECT_THAT(staff.body, HasSubstr("default.htm"));
  EXPECT_THAT(staff.body, Not(HasSubstr("<table")));
}

// The other direction, in one session again: the staff sign-in has to drop the customer, and a
// customer's page then sends the browser to the customer sign-in.
TEST_F(PortalSignIn, StaffSignInEndsTheCustomer) {
  ASSERT_EQ(customerLogin("Bob", "Secret_1").location, kSignedIn);
  addUser("zhang", "pw_1");
  Request::Init init;
  init.method = "POST";
  init.path = "/loginverify.asp";
  init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  init.body = testkit::encodeFields({{"UserName", "zhang"}, {"password", "pw_1"}});
  ASSERT_EQ(send(std::move(init)).location, "main.asp");
  EXPECT_EQ(customer(), "");
  EXPECT_EQ(get("/HomeNewCustomer.asp", {{"addoreditinfo", "edit"}}).location,
            "messageboxurl.asp?msg=" + urlEncode("对不起，请首先登录系统。") + "&url=customerhome/systemfile/login.asp");
}

TEST_F(PortalSignIn, FailuresPauseTheCustomerFromThereButNotElsewhereNorTheStaff) {
  // With a limit of two, x1 and x2 are still told they are wrong, and from the third attempt on
  // the answer is the wait.
  env_.settings.loginFailuresBeforeDelay = 2;
  EXPECT_EQ(customerLogin("Bob", "x1", "login", "10.0.0.9").location, kWrong);
  EXPECT_EQ(customerLogin("Bob", "x2", "login", "10.0.0.9").location, kWrong);
  // A wait is told to wait, with the right password as with a wrong one.
  EXPECT_EQ(customerLogin("Bob", "Secret_1", "login", "10.0.0.9").location, kWait);
  EXPECT_EQ(customerLogin("Bob", "x3", "login", "10.0.0.9").location, kWait);
  EXPECT_EQ(customer(), "");
  // A name that is no account counts under the address alone: it has no
  // count of its own to wait for.
  EXPECT_EQ(customerLogin("nobody", "x1", "login", "10.0.0.9").location, kWrong);
  EXPECT_EQ(customerLogin("nobody", "x2", "login", "10.0.0.9").location, kWrong);
  // The failures of "nobody" from the same address have not lifted or replaced Bob's own pause.
  EXPECT_EQ(customerLogin("Bob", "Secret_1", "login", "10.0.0.9").location, kWait) << "Bob still waits";
  // The account signs in from another address.
  EXPECT_EQ(customerLogin("Bob", "Secret_1", "login", "10.0.0.8").location, kSignedIn);
  // Staff of the same name and address are counted apart.
  addUser("bob", "pw_1");
  Request::Init init;
  init.method = "POST";
  init.path = "/loginverify.asp";
  init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  init.body = testkit::encodeFields({{"UserName", "bob"}, {"password", "pw_1"}});
  // The address that Bob is paused at. From another one, this sign-in would not show that staff
  // are counted apart.
  init.remoteAddr = "10.0.0.9";
  EXPECT_EQ(send(std::move(init)).location, "main.asp");
  // One second on the test's clock ends the pause; the attempts refused meanwhile have not made it
  // longer than that.
  clock_.advanceSeconds(1);
  EXPECT_EQ(customerLogin("Bob", "Secret_1", "login", "10.0.0.9").location, kSignedIn);
}

// An empty form makes the case a GET, any other a POST that still carries the query. shown and
// button are the expected HTML, already encoded.
struct BoxCase {
  std::string name, page;
  Fields query, form;
  std::string shown, button;
};

class PortalBoxes : public testkit::PortalTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(PortalBoxes, ShowTheTextEncodedAndOpenOnlySiteAddresses) {
  const BoxCase& c = GetParam();
  const Reply r = c.form.empty() ? get(c.page, c.query) : post(c.page, c.form, c.query);
  // The paragraph is matched from its opening to its closing tag, so an empty shown demands an
  // empty message and not merely a missing one.
  EXPECT_THAT(r.body, HasSubstr("<p align=\"center\"><br>" + c.shown + "</p>"));
  EXPECT_THAT(r.body, HasSubstr(c.button));
  EXPECT_THAT(r.body, HasSubstr("<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\" title=\"style\">"));
  EXPECT_THAT(r.body, HasSubstr("<script language=\"javascript\" src=\"../type.js\"></script>"));
}

const std::string kUrlBox = "/customerhome/systemfile/MessageBoxURL.asp";
const std::string kBackBox = "/customerhome/systemfile/messageboxreturn.asp";

// The address lands in a script string inside an HTML attribute, where either quote could end
// something early; a'b".htm therefore comes out as a\x27b\x22.htm. A relative address passes,
// while another scheme or a leading // leaves an empty target. A posted url is used, but a posted
// msg is not.
INSTANTIATE_TEST_SUITE_P(Portal, PortalBoxes, ::testing::Values(
    BoxCase{"HomeAfterTheSend", kUrlBox, {{"msg", "密码发送到邮箱中。"}, {"url", "../first.htm"}}, {},
            "密码发送到邮箱中。", "value=\"确定\" class=\"buttons02\" size=\"3\" onclick=\"window.location.href='../first.htm'\""},
    BoxCase{"MarkupShowsAsText", kBackBox, {{"msg", "<b>a&b</b>"}}, {},
            "&lt;b&gt;a&amp;b&lt;/b&gt;", "value=\"返回\" class=\"buttons02\" size=\"3\" onclick=\"window.history.go(-1)\""},
    BoxCase{"MessageOnlyFromTheQuery", kUrlBox, {}, {{"msg", "表单"}, {"url", "../first.htm"}},
            "", "onclick=\"window.location.href='../first.htm'\""},
    BoxCase{"QuotesStayInTheString", kUrlBox, {{"msg", "x"}, {"url", "a'b\".htm"}}, {},
            "x", "onclick=\"window.location.href='a\\x27b\\x22.htm'\""},
    BoxCase{"OtherSchemesReloadTheBox", kUrlBox, {{"msg", "x"}, {"url", "javascript:alert(1)"}}, {},
            "x", "onclick=\"window.location.href=''\""},
    BoxCase{"NoOtherHost", kUrlBox, {{"msg", "x"}, {"url", "//evil.test/"}}, {},
            "x", "onclick=\"window.location.href=''\""}),
    [](const auto& info) { return info.param.name; });

TEST_F(PortalSignIn, IncludePagesAnswerEmptyWithoutALogin) {
  for (const std::string page : {"/customerhome/systemfile/dbconn.asp", "/customerhome/systemfile/uploadclass.asp"}) {
    SCOPED_TRACE(page);
    // A field, a file and a query value are sent together, so that a page which handled any of
    // them would have something to answer or log.
    const Reply r = postMultipart(page, {{"a", "1"}}, {{"f", "x.txt", "text/plain", "x"}}, {{"q", "1"}});
    EXPECT_EQ(r.body, "");
    EXPECT_FALSE(r.location.has_value());
    EXPECT_TRUE(r.logLines.empty());
  }
}

}  // namespace
}  // namespace lumora
