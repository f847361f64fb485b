// The customer mass mail against a real SMTP server on loopback: the
// recipients of the posted list (plain addresses only), the account of the
// signed-in user alone, the subject and file names encoded in the MIME, the
// files of this post only; and the form with the user's own accounts.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "config/quellin.h"
#include "platform/sys/registry.h"
#include "tests/helpdesk/helpdesk_fixture.h"
#include "tests/platform/mail/smtp_sink.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using mailtest::SmtpSink;
using testkit::Fields;
using testkit::Reply;

// Shares one SMTP server among the tests of the suite. The pointer is null when the server could
// not start; tests that must deliver mail then skip, and the others still run.
class MassMail : public testkit::HelpDeskTest {
 protected:
  static void SetUpTestSuite() { sink_ = SmtpSink::startedForSuite(); }
  static void TearDownTestSuite() { SmtpSink::stopForSuite(sink_); }
  void SetUp() override {
    HelpDeskTest::SetUp();
    signIn("writer");
    env_.settings.mailAllowPrivateHosts = true;  // the test server is on loopback
    // Without a server the accounts are still created, with port 25 as a filler, because the form
    // and the refusal tests need the rows but no connection.
    mine_ = account("writer", sink_ ? sink_->port() : 25);
    theirs_ = account("other", sink_ ? sink_->port() : 25);
    // take() hands over the received messages and empties the store, so each test counts only its
    // own mail.
    if (sink_) sink_->take();
  }
  long long account(const std::string& owner, int port) {
    // The password is stored protected under the machine key file of this test's registry root,
    // since the page has to recover it with the same key to log in.
    const std::string password = sys::Protector(env_.settings.registryRoot / config::kMachineKeyFile).protect("s3cret;pw");
    exec("INSERT INTO SA_Email (Username, DisName, EmailAddress, SenderName, EUsername, EPassword, SMTPIP, SMTPPort)"
         " VALUES (?, ?, 'desk@lumora.test', '客服中心', 'oa', ?, '127.0.0.1', ?)",
         {owner, "帐号" + owner, password, std::to_string(port)});
    return scalar("SELECT MAX(OAID) FROM SA_Email").toInt64();
  }
  // The order of the fields matters: AnotherUsersAccountIsNoAccount replaces SendID by its index,
  // 2.
  Fields form(const std::string& to, long long account, const std::string& subject = "服务通知") {
    return {{"EmailTo", to}, {"EmailSubject", subject}, {"SendID", std::to_string(account)},
            {"ContentPicture", ""}, {"EmailContent", "<p>您好</p>"}};
  }
  static std::string box(std::string_view msg) {
    return testkit::box("../MessageBoxURL.asp", msg, "HelpDesk/QA_EmailSend.asp");
  }
  static SmtpSink* sink_;
  long long mine_ = 0, theirs_ = 0;
};
SmtpSink* MassMail::sink_ = nullptr;

// The star separates recipients and empty pieces are dropped, so stars at both ends still give one
// address. An entry with a line break is refused whole; its first line is not rescued as an
// address, so no recipient is left and nothing is sent.
TEST_F(MassMail, RecipientsArePlainAddressesOfTheList) {
  if (!sink_) GTEST_SKIP() << "python3-aiosmtpd is not installed";
  struct Case {
    std::string name, to, rcpt;
  } cases[] = {{"TwoAddresses", "a@x.cn*b@y.cn", "a@x.cn,b@y.cn"},
               {"StarsAround", "*a@x.cn*", "a@x.cn"},
               {"LineBreakAddsNothing", "a@x.cn\r\nBcc: z@z", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply r = postMultipart("/HelpDesk/QA_EmailSendDo.asp", form(c.to, mine_), {});
    // Turns anything the page logged into a test failure, so a send that goes wrong shows its
    // reason next to the wrong redirect.
    for (const auto& l : r.logLines) ADD_FAILURE() << l;
    const auto got = sink_->take();
    if (c.rcpt.empty()) {
      EXPECT_EQ(r.location, box("邮件发送失败！"));
      EXPECT_TRUE(got.empty());
      continue;
    }
    EXPECT_EQ(r.location, box("邮件发送成功！"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].get("rcpt"), c.rcpt);
    EXPECT_EQ(got[0].get("login"), "oa");
    EXPECT_EQ(got[0].get("priority"), "3");
  }
  EXPECT_EQ(postMultipart("/HelpDesk/QA_EmailSendDo.asp", form("", mine_), {}).location, box("邮件发送失败！"));
  // Runs after both sent and failed mails, so neither outcome may have put the account password
  // into the error log.
  for (const std::string& line : log_.errors()) EXPECT_THAT(line, Not(HasSubstr("s3cret")));
}

TEST_F(MassMail, SubjectAndFileNamesEncodedAndOnlyThisPostsFiles) {
  if (!sink_) GTEST_SKIP() << "python3-aiosmtpd is not installed";
  // A file a failed send left in the user's folder is not sent again.
  fs::create_directories(uploadDir_ / "writer");
  // Lies directly in the user's folder, where a send that collected the whole folder would pick it
  // up as a third part.
  std::ofstream(uploadDir_ / "writer" / "left.txt") << "old";
  const Reply r = postMultipart("/HelpDesk/QA_EmailSendDo.asp", form("a@x.cn", mine_, "故障处理进度通知"),
                                {{"Attach1", "说明.txt", "text/plain", "内容"}, {"Attach3", "", "", ""}});
  EXPECT_EQ(r.location, box("邮件发送成功！"));
  EXPECT_EQ(session().get("CurrentSource").toText(), "OutEmailSend");
  const auto got = sink_->take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].get("subject"), "故障处理进度通知");
  // The sink reports the subject decoded, so only the raw message can show that it travelled as a
  // Base64 encoded word.
  EXPECT_THAT(got[0].raw, HasSubstr("Subject: =?UTF-8?B?"));
  EXPECT_EQ(got[0].get("from"), "客服中心 <desk@lumora.test>");
  const auto parts = got[0].all("part");
  // The body and 说明.txt make two parts. The empty Attach3 field adds none, and neither does
  // left.txt.
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_THAT(parts[1], HasSubstr("|说明.txt|"));
  // The send's own folder is gone; what was there before stays.
  std::size_t folders = 0;
  for (const auto& e : fs::directory_iterator(uploadDir_ / "writer")) folders += e.is_directory() ? 1 : 0;
  EXPECT_EQ(folders, 0u);
  EXPECT_TRUE(fs::exists(uploadDir_ / "writer" / "left.txt"));
}

TEST_F(MassMail, AnotherUsersAccountIsNoAccount) {
  // A foreign key, an empty one and one that is no number must all get the same answer, so the
  // reply does not tell that the foreign account exists.
  for (const std::string& key : {std::to_string(theirs_), std::string(""), std::string("x")}) {
    SCOPED_TRACE(key);
    Fields f = form("a@x.cn", 0);
    f[2].second = key;
    const Reply r = postMultipart("/HelpDesk/QA_EmailSendDo.asp", f, {});
    ASSERT_TRUE(r.location.has_value());
    // rfind with position 0 can match only at the start, so this tests the prefix. The message
    // after it is URL-encoded and is decoded before the comparison.
    EXPECT_EQ(r.location->rfind("../MessageboxNone.asp?msg=", 0), 0u);
    EXPECT_THAT(urlDecode(*r.location), HasSubstr("对不起,请您首先配置邮件帐号信息"));
    EXPECT_THAT(session().get("yesorno").toText(), HasSubstr("ZQ_EmailOption.asp"));
  }
  // Checked once after the loop, as none of the three posts may reach the server.
  if (sink_) EXPECT_TRUE(sink_->take().empty());
}

TEST_F(MassMail, FormListsTheUsersOwnAccountsWithoutThePictureButton) {
  const Reply r = get("/HelpDesk/QA_EmailSend.asp");
  EXPECT_THAT(r.body, HasSubstr("<option value=\"" + std::to_string(mine_) + "\">帐号writer</option>"));
  EXPECT_THAT(r.body, Not(HasSubstr("帐号other")));
  EXPECT_THAT(r.body, HasSubstr("SelectPeople('searchCustomerFrm.asp?multi=true')"));
  EXPECT_THAT(r.body, HasSubstr("name=\"EmailTo\" id=\"EmailTo\" rows=\"2\" cols=\"48\" readonly"));
  EXPECT_THAT(r.body, Not(HasSubstr("upload.asp")));
  EXPECT_THAT(r.body, HasSubstr("收件人不能为空！"));
  EXPECT_EQ(session().get("MyEditContent").toText(), "");
  // The value of multi is not passed through: 1 becomes multi=true in the frame address, and an
  // empty value selects the single-choice search instead.
  const Reply picker = get("/HelpDesk/searchCustomerFrm.asp", {{"multi", "1"}});
  EXPECT_THAT(picker.body, HasSubstr("src=\"../Usr_searchcust.asp?CurrentUsrID=ZQ_Customer&amp;TableType=C&amp;multi=true\""));
  const Reply single = get("/HelpDesk/searchCustomerFrm.asp", {{"multi", ""}});
  EXPECT_THAT(single.body, HasSubstr("Source=searchCustomerFrm"));
  EXPECT_THAT(single.body, HasSubstr("<title>查找客户</title>"));
}

}  // namespace
}  // namespace lumora
