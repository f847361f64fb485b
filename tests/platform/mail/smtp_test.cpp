// The SMTP sender against a real server on loopback: what a mail reader
// finds in the received message, the login, and the failures it logs.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/mail/mail.h"
#include "platform/sys/eventlog.h"
#include "tests/platform/mail/smtp_sink.h"
#include "testkit/cases.h"

namespace lumora::mail {
namespace {

using mailtest::Received;
using mailtest::SmtpSink;
using mailtest::hex;
using mailtest::closedPort;


// Sends mail through SmtpCurlSender to a server on loopback and compares what that server recorded
// with the fields that were set. A test changes the fixture's settings first, then calls send(),
// then collects the result with take(). The tests of a suite share one server, so SetUp() empties
// it before each of them. SmtpFailures reuses the fixture for cases that must fail, log one line
// and deliver nothing.
std::string withoutCr(std::string s) {
  std::erase(s, '\r');
  return s;
}

class Smtp : public ::testing::Test {
 protected:
  // Runs once per suite, and SmtpFailures inherits it, so both suites use the same static pointer.
  // Null means there is no server, and SetUp() then skips the test.
  static void SetUpTestSuite() { sink_ = mailtest::startSuitePeer<SmtpSink>(); }
  static void TearDownTestSuite() { mailtest::stopSuitePeer(sink_); }
  void SetUp() override {
    if (!sink_) GTEST_SKIP() << "python3-aiosmtpd is not installed";
    sink_->take();
    settings_.host = "127.0.0.1";
    settings_.port = sink_->port();
    settings_.timeout = std::chrono::seconds(5);
  }
  // Goes through as it stands, so a failure case can break one thing and know the cause. It names
  // no server, which leaves the choice to settings_.
  MailMessage simple() const {
    MailMessage m;
    m.from = "oa@lumora.test";
    m.to = {"a@x.test"};
    m.subject = "hello";
    m.textBody = "body";
    return m;
  }
  // The sender is built anew at each call, so changes made to settings_ beforehand take effect.
  bool send(const MailMessage& m) { return SmtpCurlSender(settings_, &log_).send(m); }

  static SmtpSink* sink_;
  SmtpSettings settings_;
  sys::MemoryEventLog log_;
};
SmtpSink* Smtp::sink_ = nullptr;

TEST_F(Smtp, DeliversAMessageAMailReaderUnderstands) {
  // The length is given because the leading NUL would otherwise end the string at once. A lone dot
  // between line ends, sent raw, would close the message in SMTP.
  const std::string content = std::string("\0\x01\xFF\r\n.\r\nend", 11);
  MailMessage m;
  m.from = "oa@lumora.test";
  m.fromName = "办公室 Office";
  m.to = {"a@x.test", "b@x.test"};
  m.cc = {"c@x.test"};
  m.bcc = {"d@x.test"};
  m.subject = "会议通知：周一 9:00 在三楼会议室召开部门例会，请准时参加并带好上周的工作总结";
  m.htmlBody = "<p>你好</p>";
  m.textBody = "你好\n.a line that starts with a dot\n";
  m.attachments = {{content, "纪要 2026.doc"}};
  m.priority = 3;
  ASSERT_TRUE(send(m)) << (log_.errors().empty() ? "" : log_.errors().front());

  const auto got = sink_->take();
  ASSERT_EQ(got.size(), 1u);
  const Received& r = got[0];
  EXPECT_EQ(r.get("mail_from"), "oa@lumora.test");
  // The envelope names the bcc recipient too, while bcc_header below shows that the message does
  // not.
  EXPECT_EQ(r.get("rcpt"), "a@x.test,b@x.test,c@x.test,d@x.test");
  EXPECT_EQ(r.get("subject"), m.subject);
  EXPECT_EQ(r.get("from"), "办公室 Office <oa@lumora.test>");
  EXPECT_EQ(r.get("to"), "a@x.test, b@x.test");
  EXPECT_EQ(r.get("cc"), "c@x.test");
  EXPECT_EQ(r.get("bcc_header"), "no");
  EXPECT_EQ(r.get("priority"), "3");
  EXPECT_EQ(r.get("content_type"), "multipart/mixed");
  EXPECT_EQ(r.all("multipart"), (std::vector<std::string>{"multipart/mixed", "multipart/alternative"}));
  const auto parts = r.all("part");
  ASSERT_EQ(parts.size(), 3u);
  // Mail text travels with CRLF line ends, so the CRs go before comparing. The attachment below is
  // compared as hex, its own CRs included.
  EXPECT_EQ(withoutCr(parts[0]), "text/plain||你好\n.a line that starts with a dot\n");
  EXPECT_EQ(withoutCr(parts[1]), "text/html||<p>你好</p>");
  EXPECT_EQ(parts[2], "application/octet-stream|纪要 2026.doc|" + hex(content));
  // Walks the raw lines, with from at a line's start and i at its LF. The difference counts the
  // CR, so 78 allows 77 bytes of text.
  for (std::size_t i = r.raw.find('\n'), from = 0; i != std::string::npos;
       from = i + 1, i = r.raw.find('\n', i + 1)) {
    ASSERT_EQ(r.raw[i - 1], '\r') << "bare line feed at " << i;
    ASSERT_LE(i - from, 78u) << r.raw.substr(from, i - from);
  }
}

TEST_F(Smtp, LogsInWithTheConfiguredAccount) {
  settings_.user = "oa";
  settings_.password = "s3cret;pw";
  ASSERT_TRUE(send(simple()));
  const auto got = sink_->take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].get("login"), "oa");
}

TEST_F(Smtp, MessageServerOverridesTheSettings) {
  settings_.host = "192.0.2.1";  // never reached: the message names its server
  settings_.timeout = std::chrono::seconds(2);
  MailMessage m = simple();
  m.server = "127.0.0.1:" + std::to_string(sink_->port());
  ASSERT_TRUE(send(m));
  EXPECT_EQ(sink_->take().size(), 1u);
}

struct Failure {
  std::string name;
  std::function<void(SmtpSettings&, MailMessage&)> change;
  std::string logged;  // a part of the event-log line
};
using lumora::testkit::PrintTo;  // a failing case reports its name

class SmtpFailures : public Smtp, public ::testing::WithParamInterface<Failure> {};

TEST_P(SmtpFailures, AreLoggedAndNothingIsSent) {
  MailMessage m = simple();
  GetParam().change(settings_, m);
  EXPECT_FALSE(send(m));
  const auto lines = log_.errors();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(GetParam().logged), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find("wrong-pass-77"), std::string::npos) << "password logged: " << lines[0];
  EXPECT_TRUE(sink_->take().empty());
}

// NoServerListening matches the text up to the colon, as the port is picked at run time.
// NoRecipient leaves cc alone because simple() sets none.
INSTANTIATE_TEST_SUITE_P(Smtp, SmtpFailures, ::testing::Values(
    Failure{"WrongPassword", [](SmtpSettings& s, MailMessage&) {
              s.user = "oa";
              s.password = "wrong-pass-77";
            }, "not sent"},
    Failure{"NoServerListening", [](SmtpSettings& s, MailMessage&) { s.port = closedPort(); },
            "Mail to a@x.test via 127.0.0.1:"},
    Failure{"StartTlsNotOffered", [](SmtpSettings& s, MailMessage&) { s.startTls = true; }, "not sent"},
    Failure{"InjectedRecipient", [](SmtpSettings&, MailMessage& m) {
              // Put inside RCPT TO:<...>, this one address would read as two commands, one for b
              // and one for c.
              m.cc = {"b@x.test>\r\nRCPT TO:<c@x.test"};
            }, "invalid recipient"},
    Failure{"InvalidSender", [](SmtpSettings&, MailMessage& m) { m.from = "oa"; }, "invalid sender"},
    Failure{"NoRecipient", [](SmtpSettings&, MailMessage& m) { m.to.clear(); m.bcc.clear(); },
            "no recipient"},
    Failure{"EmptyServer", [](SmtpSettings& s, MailMessage&) { s.host.clear(); }, "no mail server"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::mail
