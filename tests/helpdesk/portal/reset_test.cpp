// The password reset of the portal against a real SMTP server on loopback:
// the mail holds a one-time link and no password; the link's page changes
// nothing until its button posts; a link works once, within its hour, and
// only as it was sent.
#include <gmock/gmock.h>

#include <regex>

#include "runtime/frame/shared_values.h"
#include "tests/helpdesk/portal/portal_fixture.h"
#include "tests/platform/mail/smtp_sink.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using mailtest::SmtpSink;
using testkit::Reply;

const std::string kUnknown =
    "MessageBoxReturn.asp?msg=" + urlEncode("您输入的用户名不存在，请重新输入。");
const std::string kRecentlySent =
    "MessageBoxReturn.asp?msg=" + urlEncode("一小时内已发送过密码重置邮件，请查看您的邮箱或稍后再试。");
const std::string kNotSent =
    "MessageBoxReturn.asp?msg=" + urlEncode("对不起，密码重置邮件没有发出，请稍后再试。");
const std::string kWait = "MessageBoxReturn.asp?msg=" + urlEncode("对不起,登录尝试过于频繁,请稍后再试");
const std::string kSent =
    "MessageBoxURL.asp?msg=" + urlEncode("密码发送到邮箱中。") + "&url=" + urlEncode("../first.htm");
const std::string kGone = "对不起，该链接已经失效，请重新找回密码。";
const std::string kSignedIn =
    "MessageBoxURL.asp?msg=" + urlEncode("登录成功！") + "&url=" + urlEncode("../first.htm");

class PortalReset : public testkit::PortalTest {
 protected:
  static void SetUpTestSuite() { sink_ = SmtpSink::startedForSuite(); }
  static void TearDownTestSuite() { SmtpSink::stopForSuite(sink_); }
  void SetUp() override {
    PortalTest::SetUp();
    env_.settings.smtpHost = "127.0.0.1";
    env_.settings.smtpPort = sink_ ? sink_->port() : 1;
    env_.settings.smtpFrom = "service@lumora.test";
    env_.settings.siteURL = "https://oa.lumora.test/";
    addCustomer("kehu01", "Old_pw1", "1", "  kehu01@lumora.cn ");
    addCustomer("kehu02", "Old_pw2", "0", "kehu02@lumora.cn");
    addCustomer("kehu03", "Old_pw3", "1", "a@b.cn\r\nBcc: x@y.cn");
    if (sink_) sink_->take();
  }
  Reply ask(const std::string& name, const std::string& address = "127.0.0.1",
            std::vector<std::pair<std::string, std::string>> headers = {}) {
    Request::Init init;
    init.headers = std::move(headers);
    init.method = "POST";
    init.path = "/customerhome/systemfile/LosePassAction.asp";
    init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    init.body = testkit::encodeFields({{"username", name}});
    init.remoteAddr = address;
    return send(std::move(init));
  }
  // Whether a request got as far as mailing (sent, or failed at the sender).
  bool mails(const std::string& name, const std::string& address) {
    const Reply r = ask(name, address);
    if (sink_) sink_->take();
    return r.location != kUnknown && r.location != kRecentlySent && r.location != kNotSent && r.location != kWait;
  }
  // The token of the one mail sent since the last call.
  std::string mailedToken() {
    const auto got = sink_->take();
    if (got.size() != 1) return {};
    std::smatch m;
    const std::string raw = got[0].all("part").empty() ? "" : got[0].all("part")[0];
    if (!std::regex_search(raw, m, std::regex("ResetPassword\\.asp\\?token=([A-Za-z0-9]+)"))) return {};
    return m[1];
  }
  bool signsIn(const std::string& account, const std::string& password) {
    newSession();
    return customerLogin(account, password).location->find("url=") != std::string::npos;
  }
  static SmtpSink* sink_;
};
SmtpSink* PortalReset::sink_ = nullptr;

TEST_F(PortalReset, MailHoldsTheLinkAndNoPassword) {
  if (!sink_) GTEST_SKIP() << "python3-aiosmtpd is not installed";
  exec("DELETE FROM Usr_Init");
  exec("INSERT INTO Usr_Init (IncName) VALUES ('蓝光公司')");
  session().set("islongin", "true");
  EXPECT_EQ(ask("KEHU01").location, kSent);
  EXPECT_EQ(session().get("islongin").toText(), "false");
  const auto got = sink_->take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].get("subject"), "客户服务中心登录密码");
  EXPECT_EQ(got[0].get("rcpt"), "kehu01@lumora.cn");
  EXPECT_EQ(got[0].get("mail_from"), "service@lumora.test");
  const std::string body = got[0].all("part").at(0);
  EXPECT_THAT(body, HasSubstr("账号：KEHU01<br>密码：<a href=\"https://oa.lumora.test/customerhome/systemfile/ResetPassword.asp?token="));
  EXPECT_THAT(body, HasSubstr("蓝光公司客户服务中心"));
  EXPECT_THAT(body, HasSubstr("2026年1月5日"));
  EXPECT_THAT(body, Not(HasSubstr("Old_pw1")));
  EXPECT_THAT(scalar("SELECT UserPassWord FROM ZQ_Customer WHERE UserName = 'kehu01'").toText(), Not(HasSubstr("Old")));
}

TEST_F(PortalReset, UnknownAndInactiveAccountsGetOneBox) {
  for (const std::string name : {"", "nobody", "kehu02"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ask(name).location, kUnknown);
  }
  // The name is read from the posted form only.
  EXPECT_EQ(get("/customerhome/systemfile/LosePassAction.asp", {{"username", "kehu01"}}).location, kUnknown);
  if (sink_) EXPECT_TRUE(sink_->take().empty());
}

TEST_F(PortalReset, AddressWithALineBreakNeverReachesTheSender) {
  const Reply r = ask("kehu03");
  EXPECT_FALSE(r.location.has_value());
  EXPECT_THAT(r.body, HasSubstr("Routine : PQSyslosepassacti.I_init"));
  if (sink_) EXPECT_TRUE(sink_->take().empty());
}

TEST_F(PortalReset, FailedSendIsReportedWithoutTheBox) {
  env_.settings.smtpPort = 1;  // nothing listens there
  const Reply r = ask("kehu01");
  EXPECT_FALSE(r.location.has_value());
  EXPECT_THAT(r.body, HasSubstr("Routine : PQSyslosepassacti.cdonts"));
}

TEST_F(PortalReset, LinkWorksOnceWithinTheHour) {
  if (!sink_) GTEST_SKIP() << "python3-aiosmtpd is not installed";
  ASSERT_EQ(ask("kehu01").location, kSent);
  const std::string token = mailedToken();
  ASSERT_FALSE(token.empty());
  const std::string page = "/customerhome/systemfile/ResetPassword.asp";

  // Opening the link, as a scanner would, changes nothing.
  const Reply opened = get(page, {{"token", token}});
  EXPECT_THAT(opened.body, HasSubstr("<input type=\"hidden\" name=\"token\" value=\"" + token + "\">"));
  EXPECT_TRUE(signsIn("kehu01", "Old_pw1"));
  // An altered token does nothing.
  std::string altered = token;
  altered[0] = altered[0] == 'a' ? 'b' : 'a';
  EXPECT_THAT(post(page, {{"token", altered}}).body, HasSubstr(kGone));
  EXPECT_TRUE(signsIn("kehu01", "Old_pw1"));

  const Reply set = post(page, {{"token", token}});
  std::smatch m;
  ASSERT_TRUE(std::regex_search(set.body, m, std::regex("您的新密码：([A-Za-z0-9]{8})<")));
  const std::string fresh = m[1];
  EXPECT_THAT(post(page, {{"token", token}}).body, HasSubstr(kGone));
  EXPECT_TRUE(signsIn("kehu01", fresh));
  EXPECT_FALSE(signsIn("kehu01", "Old_pw1"));
  EXPECT_THAT(log_.errors(), Not(testing::Contains(HasSubstr(fresh))));

  // A second link, used after its hour, is gone.
  ASSERT_EQ(ask("kehu01").location, kSent);
  const std::string late = mailedToken();
  clock_.advanceSeconds(3601);
  EXPECT_THAT(get(page, {{"token", late}}).body, HasSubstr(kGone));
  EXPECT_THAT(post(page, {{"token", late}}).body, HasSubstr(kGone));
  EXPECT_TRUE(signsIn("kehu01", fresh));
}

// A request past its hour's mails is refused before it reaches the sender.
TEST_F(PortalReset, AnAccountGetsThreeMailsAnHourAndAnAddressSendsTen) {
  if (!sink_) GTEST_SKIP() << "python3-aiosmtpd is not installed";
  EXPECT_TRUE(mails("kehu01", "10.0.0.1"));
  EXPECT_TRUE(mails("kehu01", "10.0.0.2"));
  EXPECT_TRUE(mails("KEHU01", "10.0.0.3"));
  EXPECT_FALSE(mails("kehu01", "10.0.0.4")) << "the account's fourth";
  clock_.advanceSeconds(3600);
  EXPECT_TRUE(mails("kehu01", "10.0.0.4")) << "an hour later";

  for (int i = 1; i <= 11; ++i) addCustomer("many" + std::to_string(i), "Pw_1", "1", "m@lumora.cn");
  for (int i = 1; i <= 10; ++i) EXPECT_TRUE(mails("many" + std::to_string(i), "10.0.0.9")) << i;
  EXPECT_FALSE(mails("many11", "10.0.0.9")) << "the address's eleventh";
  EXPECT_TRUE(mails("many11", "10.0.0.8"));
}

// A stranger's requests leave the owner told where the mail went, and a
// request that one quota refuses takes nothing from the other; one whom
// the address's quota refuses with no mail of his own this hour is told
// that none went.
TEST_F(PortalReset, PastTheQuotaTheOwnerIsToldAMailWentOutAndNothingCounts) {
  if (!sink_) GTEST_SKIP() << "python3-aiosmtpd is not installed";
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(mails("kehu01", "10.0.0.66"));
  EXPECT_EQ(ask("kehu01", "10.0.0.1").location, kRecentlySent);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ask("kehu01", "10.0.0.66").location, kRecentlySent);
  // The stranger's address spent three of its ten on mails that went out.
  for (int i = 1; i <= 8; ++i) addCustomer("many" + std::to_string(i), "Pw_1", "1", "m@lumora.cn");
  for (int i = 1; i <= 7; ++i) EXPECT_TRUE(mails("many" + std::to_string(i), "10.0.0.66")) << i;
  EXPECT_EQ(ask("many8", "10.0.0.66").location, kNotSent) << "no mail went to many8";
  EXPECT_EQ(ask("kehu01", "10.0.0.66").location, kRecentlySent);
  EXPECT_EQ(ask("nobody", "10.0.0.66").location, kUnknown) << "an unknown name is told so still";
  if (sink_) sink_->take();
}

// Unknown names count as the portal sign-in's do: past the address's limit
// one is told to wait as the sign-in tells it and mails nobody; a real
// customer's request there is judged by his own bounds and mails, a
// sign-in from there waits for none of them, and other addresses mail on.
TEST_F(PortalReset, UnknownNamesPauseOnlyUnknownNames) {
  env_.settings.loginAddressFailuresBeforeDelay = 3;
  const std::string key = "LoginFailures.customer.unknown 10.6.6.6";
  const auto counted = [&] {
    const std::optional<std::string> v =
        db().engine() == "sqlite" ? env_.sharedValues.get(key) : runtime::DatabaseSharedValues(db()).get(key);
    return v ? std::atoll(v->c_str()) : 0LL;
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ask("nobody" + std::to_string(i), "10.6.6.6").location, kUnknown);
  for (int i = 3; i < 5; ++i) EXPECT_EQ(ask("nobody" + std::to_string(i), "10.6.6.6").location, kWait);
  EXPECT_EQ(counted(), 3) << "the rest waited";
  EXPECT_TRUE(mails("kehu01", "10.6.6.6")) << "a customer's request is not paused by them";
  EXPECT_EQ(ask("kehu02", "10.6.6.6").location, kWait) << "an account that may not ask is no one's";
  newSession();
  EXPECT_EQ(customerLogin("kehu01", "Old_pw1", "login", "10.6.6.6").location, kSignedIn);
  EXPECT_TRUE(mails("kehu01", "10.6.6.7"));
  clock_.advanceSeconds(1);
  EXPECT_EQ(ask("nobody9", "10.6.6.6").location, kUnknown) << "the pause over";
  EXPECT_EQ(counted(), 4);
}

// A mail that did not go keeps its place in the address's hour but not in
// the account's: after the sender refused, the page says so, never that a
// mail went, until one has; the failed send is reported as before.
TEST_F(PortalReset, AFailedSendTakesNoneOfTheAccountsMails) {
  if (!sink_) GTEST_SKIP() << "python3-aiosmtpd is not installed";
  sink_->refuse(true);
  for (int i = 0; i < 4; ++i) {
    const Reply r = ask("kehu01", "10.0.0.1");
    EXPECT_FALSE(r.location.has_value()) << i;
    EXPECT_THAT(r.body, HasSubstr("Routine : PQSyslosepassacti.cdonts")) << i;
  }
  EXPECT_TRUE(sink_->take().empty());
  sink_->refuse(false);
  ASSERT_EQ(ask("kehu01", "10.0.0.1").location, kSent) << "the account's three are all there";
  EXPECT_FALSE(mailedToken().empty());
  for (int i = 0; i < 2; ++i) EXPECT_EQ(ask("kehu01", "10.0.0.2").location, kSent);
  sink_->take();
  EXPECT_EQ(ask("kehu01", "10.0.0.2").location, kRecentlySent) << "three went within the hour";

  // The address's ten: four failed, one went; five more fail, then the
  // address refuses, telling each what went to him.
  for (int i = 1; i <= 6; ++i) addCustomer("many" + std::to_string(i), "Pw_1", "1", "m@lumora.cn");
  sink_->refuse(true);
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(ask("many" + std::to_string(i), "10.0.0.1").location.has_value()) << i;
  EXPECT_EQ(ask("many6", "10.0.0.1").location, kNotSent);
  EXPECT_EQ(ask("many1", "10.0.0.1").location, kNotSent) << "its send failed";
  EXPECT_EQ(ask("kehu01", "10.0.0.1").location, kRecentlySent);
  sink_->refuse(false);
  EXPECT_EQ(ask("many1", "10.0.0.3").location, kSent) << "from elsewhere, its mail goes";
  clock_.advanceSeconds(3600);
  EXPECT_EQ(ask("many6", "10.0.0.1").location, kSent) << "an hour later";
  sink_->take();
}

TEST_F(PortalReset, AnotherSitesRequestMailsNothingAndTakesNoMail) {
  const std::string otherSite = "MessageBoxURL.asp?msg=" + urlEncode("对不起,请在本系统的找回密码页面提交!") +
                                "&url=losepassword.asp";
  const std::vector<std::pair<std::string, std::string>> fromElsewhere[] = {
      {{"Sec-Fetch-Site", "cross-site"}},
      {{"Sec-Fetch-Site", "same-site"}, {"Origin", "http://oa.lumora.test:8081"}, {"Host", "oa.lumora.test"}},
      {{"Origin", "null"}},
      {{"Origin", "http://evil.test"}, {"Host", "oa.lumora.test"}},
      {{"Origin", "http://oa.lumora.test:8081"}, {"Host", "oa.lumora.test"}}};
  for (const auto& headers : fromElsewhere) {
    session().set("islongin", "true");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ask("kehu01", "10.0.0.1", headers).location, otherSite);
    EXPECT_EQ(session().get("islongin").toText(), "true") << "nothing changes";
  }
  if (sink_) {
    EXPECT_TRUE(sink_->take().empty());
  }
  EXPECT_TRUE(mails("kehu01", "10.0.0.1"));
  EXPECT_TRUE(mails("kehu01", "10.0.0.1"));
  EXPECT_TRUE(mails("kehu01", "10.0.0.1")) << "the account's three are all there";
  EXPECT_FALSE(mails("kehu01", "10.0.0.2"));
  const Reply same = ask("nobody", "10.0.0.1", {{"Sec-Fetch-Site", "same-origin"}, {"Origin", "http://oa.lumora.test"},
                                                 {"Host", "oa.lumora.test"}});
  EXPECT_EQ(same.location, kUnknown);
}

TEST_F(PortalReset, ANewerLinkVoidsTheOlder) {
  if (!sink_) GTEST_SKIP() << "python3-aiosmtpd is not installed";
  ASSERT_EQ(ask("kehu01").location, kSent);
  const std::string first = mailedToken();
  ASSERT_EQ(ask("kehu01").location, kSent);
  const std::string second = mailedToken();
  const std::string page = "/customerhome/systemfile/ResetPassword.asp";
  EXPECT_THAT(post(page, {{"token", first}}).body, HasSubstr(kGone));
  EXPECT_THAT(post(page, {{"token", second}}).body, HasSubstr("您的新密码："));
}

TEST_F(PortalReset, AResetEndsTheAccountsOtherSessions) {
  if (!sink_) GTEST_SKIP() << "python3-aiosmtpd is not installed";
  const std::string signInFirst =
      "messageboxurl.asp?msg=" + urlEncode("对不起，请首先登录系统。") + "&url=customerhome/systemfile/login.asp";
  ASSERT_EQ(customerLogin("kehu01", "Old_pw1").location, kSignedIn);
  // The signed-in browser's keys, to come back to after another resets.
  const Value account = session().get("CurrentCustomer"), generation = session().get("CurrentCustomerSignIn");
  newSession();
  ASSERT_EQ(ask("kehu01").location, kSent);
  const Reply set = post("/customerhome/systemfile/ResetPassword.asp", {{"token", mailedToken()}});
  std::smatch m;
  ASSERT_TRUE(std::regex_search(set.body, m, std::regex("您的新密码：([A-Za-z0-9]{8})<")));
  const std::string fresh = m[1];
  newSession();
  session().set("CurrentCustomer", account);
  session().set("CurrentCustomerSignIn", generation);
  EXPECT_EQ(get("/HomeNewCustomer.asp", {{"addoreditinfo", "edit"}}).location, signInFirst);
  EXPECT_EQ(customer(), "");
  // A sign-in after the reset holds.
  ASSERT_EQ(customerLogin("kehu01", fresh).location, kSignedIn);
  EXPECT_FALSE(get("/HomeNewCustomer.asp", {{"addoreditinfo", "edit"}}).location.has_value());
}

}  // namespace
}  // namespace lumora
