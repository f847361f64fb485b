// The external-mail send page against a real SMTP server on loopback: the
// account's own server and login, recipients, attachments carried over and
// new, encoded headers that no posted text can add to, and that a send
// that fails, or an account that is not the user's, is never reported as
// sent.
#include <filesystem>

#include "tests/messaging/extsend/send_fixture.h"
#include "testkit/cases.h"

namespace lumora::messaging::extsend {
namespace {

namespace fs = std::filesystem;
using mailtest::Received;

// Posts the compose form to the send page and then compares three things: the redirect, what the
// SMTP sink received, and what remains in the upload folder. The fixture's account points at the
// sink, so taking the sink's mails after each post both reads the result and empties it for the
// next one. Tests that expect success inspect the single mail that arrived, and those that expect
// a refusal require an empty sink and no leftover file. The parameterised suite at the end changes
// one condition per case and runs the same checks on each.
TEST_F(SendMail, ForwardWithCarriedOverAndNewAttachments) {
  const long long mail = addMail("zhou@outside.test", "*writer-0-0-0*", "2", account_);
  addAttachment(mail, 1, "recv1.pdf", "报表");
  addAttachment(mail, 2, "recv2.pdf", "不要");
  // The length is given because the literal holds a zero byte, at which a plain conversion would
  // stop: four characters of "%PDF" and three more bytes make 7.
  const std::string kept = std::string("%PDF\0\x01\xFF", 7);
  writeFile(uploadDir_ / "writer" / std::to_string(mail) / "recv1.pdf", kept);
  writeFile(uploadDir_ / "writer" / std::to_string(mail) / "recv2.pdf", "no");
  // The folder name is not all digits, so leftOver reports it; the mail's own folder, named by its
  // key, is passed over.
  writeFile(uploadDir_ / "writer" / "temp" / "other.txt", "another send's file");
  // Stars separate the addresses and also stand at both ends; the two between them become two
  // recipients.
  Fields f = form("*a@x.test*b@x.test*");
  set(f, "ZQID", std::to_string(mail));
  set(f, "emailcc", "*c@x.test*");
  set(f, "emailbcc", "d@x.test");
  set(f, "EmailSubject", "转发：第一季度销售报表（终稿）请各位审阅并于周五前反馈意见");
  // Only the first attachment has its NowAttach field, so recv2.pdf stays behind although its name
  // is posted.
  f.insert(f.end(), {{"NowAttach1", "1"}, {"FileNowAttach1", "recv1.pdf"}, {"CFileDis1", "报表"},
                     {"FileNowAttach2", "recv2.pdf"}, {"CFileDis2", "不要"}});  // the second box untouched
  // The path of the first upload is cut to its last part, space included. Attach3 and Attach4
  // share a name, and the later one replaces the earlier. Attach5 is a file box left empty and
  // adds nothing.
  const Reply r = postMultipart("/SA_EmailSendDo.asp", f,
                                {{"Attach1", "C:\\文档\\会议 纪要.doc", "", "minutes"},
                                 {"Attach3", "same.txt", "text/plain", "first"},
                                 {"Attach4", "same.txt", "text/plain", "second"},
                                 {"Attach5", "", "", ""}});
  EXPECT_EQ(r.location, resultBox("邮件发送成功！"));
  EXPECT_EQ(session().get("CurrentSource").toText(), "OutEmailSend");

  const auto got = sink_->take();
  ASSERT_EQ(got.size(), 1u);
  const Received& m = got[0];
  EXPECT_EQ(m.get("mail_from"), "me@lumora.test");
  // The envelope lists To, then Cc, then Bcc. The Bcc address is seen here only, since the message
  // itself must carry no such header.
  EXPECT_EQ(m.get("rcpt"), "a@x.test,b@x.test,c@x.test,d@x.test");
  EXPECT_EQ(m.get("login"), "oa");
  EXPECT_EQ(m.get("to"), "a@x.test, b@x.test");
  EXPECT_EQ(m.get("cc"), "c@x.test");
  EXPECT_EQ(m.get("bcc_header"), "no");
  EXPECT_EQ(m.get("priority"), "3");
  EXPECT_EQ(m.get("subject"), "转发：第一季度销售报表（终稿）请各位审阅并于周五前反馈意见");
  EXPECT_EQ(m.get("from"), "孙写 Office <me@lumora.test>");
  EXPECT_THAT(m.raw, HasSubstr("Subject: =?UTF-8?B?"));  // encoded words, never raw bytes
  EXPECT_THAT(m.raw, HasSubstr("From: =?UTF-8?B?"));
  const auto parts = m.all("part");
  // One body, one carried file and two uploads make four: of the four file boxes posted, one is
  // empty and one is replaced.
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0], "text/html||<p>你好</p>");
  // The contents are compared as hex because of the zero byte. Attachments go out as octet-stream,
  // even same.txt, which was posted as text/plain.
  EXPECT_EQ(parts[1], "application/octet-stream|recv1.pdf|" + hex(kept));
  EXPECT_EQ(parts[2], "application/octet-stream|会议 纪要.doc|" + hex("minutes"));
  EXPECT_EQ(parts[3], "application/octet-stream|same.txt|" + hex("second"));  // the later file

  // Its own files are gone; another send's and the fetched mail's stay.
  EXPECT_EQ(leftOver(), std::vector<std::string>{"temp"});
  EXPECT_TRUE(fs::exists(uploadDir_ / "writer" / "temp" / "other.txt"));
  EXPECT_TRUE(fs::exists(uploadDir_ / "writer" / std::to_string(mail) / "recv1.pdf"));
  // The one row is the forwarded mail that this test inserted itself.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_Email").toInt64(), 1);  // nothing stored
  for (const std::string& line : log_.errors()) EXPECT_THAT(line, Not(HasSubstr("s3cret")));
}

// Only a stored attachment of the user's own forwarded mail is carried
// over, under its row's name; an internal mail's lies in the upload folder.
TEST_F(SendMail, CarriedOverFilesAreTheForwardedMailsOwn) {
  const long long mine = addMail("sender", "*writer-0-0-0*", "");
  addAttachment(mine, 1, "inner.doc", "内部");
  writeFile(uploadDir_ / "inner.doc", "inner");
  const long long foreign = addMail("sender", "*other-0-0-0*", "");
  addAttachment(foreign, 1, "secret.doc", "机密");
  writeFile(uploadDir_ / "secret.doc", "secret");
  // This file lies in the same folder as inner.doc but has no attachment row, so being on disk is
  // not enough to be carried.
  writeFile(uploadDir_ / "loose.doc", "loose");
  struct Case {
    std::string name;
    long long mail;
    Fields attach;
    std::vector<std::string> expected;  // attachment names
  };
  // The first two cases carry the file; the other six each break one condition. The second shows
  // that a posted path is reduced to its name before it is compared with the rows, and the fifth
  // that this comparison respects case.
  for (const Case& c : std::vector<Case>{
           {"OwnInternalMail", mine, {{"NowAttach1", "1"}, {"FileNowAttach1", "inner.doc"}}, {"inner.doc"}},
           {"PathIsCutToItsName", mine, {{"NowAttach1", "1"}, {"FileNowAttach1", "..\\..\\inner.doc"}}, {"inner.doc"}},
           {"OtherUsersMail", foreign, {{"NowAttach1", "1"}, {"FileNowAttach1", "secret.doc"}}, {}},
           {"NotAnAttachmentOfTheMail", mine, {{"NowAttach1", "1"}, {"FileNowAttach1", "loose.doc"}}, {}},
           {"NameOfAnotherCase", mine, {{"NowAttach1", "1"}, {"FileNowAttach1", "INNER.doc"}}, {}},
           {"BoxNotTicked", mine, {{"NowAttach1", "on"}, {"FileNowAttach1", "inner.doc"}}, {}},
           {"FieldNameInOtherCase", mine, {{"nowattach1", "1"}, {"FileNowAttach1", "inner.doc"}}, {}},
           {"HiddenFieldAlone", mine, {{"FileNowAttach1", "inner.doc"}}, {}}}) {
    SCOPED_TRACE(c.name);
    Fields f = form();
    set(f, "ZQID", std::to_string(c.mail));
    f.insert(f.end(), c.attach.begin(), c.attach.end());
    // An attachment that does not qualify is left out without failing the send, so the redirect is
    // the same in all cases and only the received mail tells them apart.
    EXPECT_EQ(postMultipart("/SA_EmailSendDo.asp", f, {}).location, resultBox("邮件发送成功！"));
    const auto got = sink_->take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(attachedNames(got[0]), c.expected);
  }
}

// Posted texts reach the message only as header values the MIME layer
// encodes, and as addresses that are plain: no posted line break adds a
// header or a recipient.
TEST_F(SendMail, PostedTextsCannotAddHeadersOrRecipients) {
  // The sender name comes from the account row rather than from the form, so it takes a separate
  // route into the From header.
  exec("UPDATE SA_Email SET SenderName = ? WHERE OAID = ?", {"Boss\r\nBcc: evil1@x.test", account_});
  // Split at the stars, this gives three pieces. The first is plain; the second holds a line break
  // and is dropped whole; the third splits at its comma into b and evil4, both plain addresses and
  // so accepted.
  Fields f = form("*a@x.test*evil2@x.test>\r\nRCPT TO:<evil3@x.test*b@x.test, evil4@x.test*");
  set(f, "EmailSubject", "Hi\r\nBcc: evil5@x.test\r\nX-Injected: yes");
  set(f, "emailcc", "*c@x.test\r\nBcc: evil6@x.test*");
  EXPECT_EQ(postMultipart("/SA_EmailSendDo.asp", f, {}).location, resultBox("邮件发送成功！"));
  const auto got = sink_->take();
  ASSERT_EQ(got.size(), 1u);
  const Received& m = got[0];
  EXPECT_EQ(m.get("rcpt"), "a@x.test,b@x.test,evil4@x.test");
  EXPECT_EQ(m.get("bcc_header"), "no");
  // Cutting at the first blank line limits the checks to the header block.
  const std::string headers = m.raw.substr(0, m.raw.find("\r\n\r\n"));
  EXPECT_THAT(headers, Not(HasSubstr("\r\nBcc:")));
  EXPECT_THAT(headers, Not(HasSubstr("\r\nX-Injected")));
  EXPECT_THAT(headers, Not(HasSubstr("RCPT")));
  // Carriage return and line feed each become a space, hence the two spaces after "Hi".
  EXPECT_EQ(m.get("subject"), "Hi  Bcc: evil5@x.test  X-Injected: yes");  // one line of text
  EXPECT_EQ(m.get("from"), "\"Boss  Bcc: evil1@x.test\" <me@lumora.test>");
}

TEST_F(SendMail, AnAccountThatIsNotTheUsersSendsNothing) {
  // Server, login and password equal those of the writer's account, so only the owner can be the
  // reason for the refusal.
  const long long foreign = addAccount("other", "别人的", "1", "127.0.0.1", std::to_string(sink_->port()), "oa",
                                       protect("s3cret;pw"));
  const std::string notice =
      "MessageboxNone.asp?msg=" +
      url::param("    <p align=left>对不起,请您首先配置邮件帐号信息，指定一个发送邮件服务器。</p><p align=center> "
                 "<INPUT type=button value=' 是 ' class='buttons02' onclick=javascript:window.location.href="
                 "'ZQ_EmailOption.asp';>  <INPUT type=button  class='buttons02' value=' 否 ' "
                 "onclick=javascript:window.history.back(2);></p>");
  // The third key begins with the writer's valid account number. It must be refused as a whole;
  // read as a number up to the space, it would send through that account.
  for (const std::string& key : {std::to_string(foreign), std::string(""), std::to_string(account_) + " OR 1=1",
                                 std::string("999999")}) {
    SCOPED_TRACE(key);
    Fields f = form();
    set(f, "SendID", key);
    // The upload gives the folder check below something to find if a refused post left its file
    // behind.
    const Reply r = postMultipart("/SA_EmailSendDo.asp", f, {{"Attach1", "a.txt", "", "x"}});
    EXPECT_EQ(r.location, notice);
    EXPECT_TRUE(sink_->take().empty());
    EXPECT_TRUE(leftOver().empty());
  }
  // The mark stays unset because no send was begun, unlike a send that fails at the server.
  EXPECT_EQ(session().get("CurrentSource").toText(), "");
  // The notice page is asked with the text the session holds under yesorno, and the notice's link
  // and its step back must both appear in the answer.
  const Reply box = get("/MessageboxNone.asp", {{"msg", session().get("yesorno").toText()}});
  EXPECT_THAT(box.body, HasSubstr("ZQ_EmailOption.asp"));
  EXPECT_THAT(box.body, HasSubstr("history.back(2)"));
}

// Each case changes the account (a column set to a value, enciphered
// where it is a password), the policy or the recipients.
struct Failure {
  std::string name, column, value;
  bool enciphered = false;
  // With false, the policy refuses the loopback address on which the sink listens.
  bool allowPrivate = true;
  std::string to = "*a@x.test*";
};
using lumora::testkit::PrintTo;  // a failing case reports its name

// GoogleTest calls this when it prints a parameter; the name alone keeps the column values out of
// the output.
void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class SendFailures : public SendMail, public ::testing::WithParamInterface<Failure> {};

TEST_P(SendFailures, AreReportedAsFailed) {
  const Failure& c = GetParam();
  // A placeholder can stand for a value but not for a column, so the column name is joined into
  // the statement. It comes from the case table below; an empty one leaves the account as SetUp
  // stored it.
  if (!c.column.empty())
    exec("UPDATE SA_Email SET " + c.column + " = ? WHERE OAID = ?",
         {c.enciphered ? protect(c.value) : c.value, account_});
  // This case is chosen by its name, because its value needs protect() at run time. Cutting the
  // enciphered text to 20 characters and adding one leaves something that cannot be deciphered;
  // renaming the case would turn this step off.
  if (c.name == "PasswordThatDoesNotOpen")
    exec("UPDATE SA_Email SET EPassword = ? WHERE OAID = ?", {protect("s3cret;pw").substr(0, 20) + "x", account_});
  env_.settings.mailAllowPrivateHosts = c.allowPrivate;
  Fields f = form(c.to);
  const Reply r = postMultipart("/SA_EmailSendDo.asp", f, {{"Attach1", "a.txt", "", "x"}});
  EXPECT_EQ(r.location, resultBox("邮件发送失败！"));
  // The mark is set even when the send fails.
  EXPECT_EQ(session().get("CurrentSource").toText(), "OutEmailSend");
  EXPECT_TRUE(sink_->take().empty());
  EXPECT_TRUE(leftOver().empty());
  // A failure must leave a log line, and the loop then requires that neither the account's
  // password nor the wrong one of the first case appears in it.
  ASSERT_FALSE(r.logLines.empty());
  for (const std::string& line : r.logLines) {
    EXPECT_THAT(line, Not(HasSubstr("s3cret")));
    EXPECT_THAT(line, Not(HasSubstr("wrong-77")));
  }
}

// The case names become test names, so they must be unique and made of letters, digits or
// underscores. In the last case the only recipient is no address, so none is left after filtering.
INSTANTIATE_TEST_SUITE_P(SendMail, SendFailures, ::testing::Values(
    Failure{"WrongPassword", "EPassword", "wrong-77", true},
    Failure{"PasswordThatDoesNotOpen", "", ""},
    Failure{"LoopbackRefusedByPolicy", "", "", false, false},
    Failure{"PortIsNoNumber", "SMTPPort", "25x"},
    Failure{"HostWithAPath", "SMTPIP", "127.0.0.1/x"},
    Failure{"NoSenderAddress", "EmailAddress", ""},
    Failure{"NoRecipientLeft", "", "", false, true, "*not an address*"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::messaging::extsend
