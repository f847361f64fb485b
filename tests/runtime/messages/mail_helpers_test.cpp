// The four mail senders of the shared functions: what each hands to the
// mail sender, the HTML flag, and what the page sees when a send fails.
#include "runtime/messages/mail_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "tests/platform/mail/smtp_sink.h"
#include "testkit/cases.h"

namespace lumora::runtime {
namespace {

// Calls the senders directly, without a page run: the context is put together by hand, and a test
// looks at the fake sender, the response and the log.
class MailHelpers : public ::testing::Test {
 protected:
  MailHelpers() {
    env_.log = &log_;
    env_.clock = &clock_;
    env_.settings.smtpFrom = "oa@lumora.test";
  }
  // Error reports are written into the same response, so an empty page also means that nothing was
  // reported.
  std::string page() const { return response_.body(); }

  sys::MemoryEventLog log_;
  sys::FixedClock clock_{Date{2026, 1, 5, 8, 3, 9}};
  Environment env_;
  Request request_;
  Response response_;
  Session session_{"s1"};
  Server server_{"/tmp", "/"};
  // Built from the members above, which must therefore stay declared before it. The page name
  // given here is the first half of the routine name in each error report.
  PageContext ctx_{env_, request_, response_, session_, env_.application, server_,
                   "QuellinSystemOne", "PQmailtest", nullptr, {}, {}, {}, {}};
  // Records each message it is given, even when result is set to false to play a failed send.
  mail::FakeMailSender fake_;
};

struct FlagCase {
  std::string name;
  Value flag;
  std::optional<bool> html;  // nullopt: reported as an error, nothing sent
};
using lumora::testkit::PrintTo;  // a failing case reports its name

class SendemailFlags : public MailHelpers, public ::testing::WithParamInterface<FlagCase> {};

// The flag picks which of the two bodies is filled; the other must stay empty. A flag that cannot
// be read as true or false stops the call before anything is sent.
TEST_P(SendemailFlags, ChooseTheBodyOrFail) {
  const FlagCase& c = GetParam();
  sendemail(ctx_, fake_, Value("smtp.x.test:2525"), Value("me@x.test"), Value("我"),
            Value("you@x.test"), Value("你"), Value("主题"), Value("正文"), c.flag);
  const auto sent = fake_.sent();
  // Asks whether an outcome is expected at all, not whether it is HTML; a plain text case holds
  // false and goes on below.
  if (!c.html) {
    EXPECT_TRUE(sent.empty());
    EXPECT_NE(page().find("Routine : PQmailtest.sendemail"), std::string::npos) << page();
    EXPECT_EQ(log_.errors().size(), 1u);
    return;
  }
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(page(), "");
  const mail::MailMessage& m = sent[0];
  // sendemail ends the body with a line break of its own, which the senders further down do not
  // add.
  EXPECT_EQ(*c.html ? m.htmlBody : m.textBody, "正文\r\n");
  EXPECT_EQ(*c.html ? m.textBody : m.htmlBody, "");
}

// Only True and its number -1 choose HTML, as text too and in any of the letter cases tried. 1 is
// not equal to -1 and so gives plain text. A value never set counts as false, but empty text, null
// and "yes" are errors.
INSTANTIATE_TEST_SUITE_P(MailHelpers, SendemailFlags, ::testing::Values(
    FlagCase{"True", Value(true), true},
    FlagCase{"MinusOne", Value(-1), true},
    FlagCase{"MinusOneText", Value("-1"), true},
    FlagCase{"TrueCapitals", Value("TRUE"), true},
    FlagCase{"FalseText", Value("False"), false},
    FlagCase{"Zero", Value(0), false},
    FlagCase{"One", Value(1), false},
    FlagCase{"NoValue", Value(), false},
    FlagCase{"EmptyText", Value(""), std::nullopt},
    FlagCase{"Null", Value::null(), std::nullopt},
    FlagCase{"OtherText", Value("yes"), std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST_F(MailHelpers, SendemailHandsOnItsArguments) {
  // The recipient's name is passed but does not show up in the recipient list, which holds the
  // bare address.
  sendemail(ctx_, fake_, Value("smtp.x.test:2525"), Value("me@x.test"), Value("我"),
            Value("you@x.test"), Value("unused name"), Value("主题"), Value("b"), Value());
  const auto sent = fake_.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].server, "smtp.x.test:2525");
  EXPECT_EQ(sent[0].from, "me@x.test");
  EXPECT_EQ(sent[0].fromName, "我");
  EXPECT_EQ(sent[0].to, (std::vector<std::string>{"you@x.test"}));
  EXPECT_EQ(sent[0].subject, "主题");
}

TEST_F(MailHelpers, SendemailWithoutServerDoesNothing) {
  // The unreadable flag would be reported if it were looked at; the silence shows that a missing
  // server ends the call first.
  for (const Value& server : {Value(), Value(""), Value::null()})
    sendemail(ctx_, fake_, server, Value("me@x.test"), Value(), Value("you@x.test"), Value(),
              Value("s"), Value("b"), Value("bad flag"));
  EXPECT_TRUE(fake_.sent().empty());
  EXPECT_EQ(page(), "");
  EXPECT_TRUE(log_.errors().empty());
}

// Unlike the three senders below, sendemail drops the result: the message was handed over, and the
// page learns nothing of the failure.
TEST_F(MailHelpers, SendemailIgnoresAFailedSend) {
  fake_.result = false;
  sendemail(ctx_, fake_, Value("smtp.x.test"), Value("me@x.test"), Value(), Value("you@x.test"),
            Value(), Value("s"), Value("b"), Value());
  EXPECT_EQ(fake_.sent().size(), 1u);
  EXPECT_EQ(page(), "");
}

struct SenderCase {
  // Also the routine name looked for in the error report, so it must match the function's own
  // name.
  std::string name;
  // Gives the three functions one shape. The lambdas below pass the sender explicitly and so
  // choose the form that takes one, not the one that finds its server in the settings.
  std::function<Value(PageContext&, mail::MailSender&, const Value&, const Value&, const Value&)> fn;
  bool html;     // the body is sent as HTML; otherwise no body at all
  int priority;
};

class Senders : public MailHelpers, public ::testing::WithParamInterface<SenderCase> {};

TEST_P(Senders, SendFromTheSettingsAndAnswerOk) {
  const SenderCase& c = GetParam();
  EXPECT_EQ(c.fn(ctx_, fake_, Value("通知"), Value("<b>正文</b>"), Value("you@x.test")).toText(), "OK");
  const auto sent = fake_.sent();
  ASSERT_EQ(sent.size(), 1u);
  const mail::MailMessage& m = sent[0];
  EXPECT_EQ(m.from, "oa@lumora.test");
  EXPECT_EQ(m.to, (std::vector<std::string>{"you@x.test"}));
  EXPECT_EQ(m.subject, "通知");
  EXPECT_EQ(m.htmlBody, c.html ? "<b>正文</b>" : "");
  EXPECT_EQ(m.textBody, "");
  EXPECT_EQ(m.priority, c.priority);
  EXPECT_EQ(m.server, "");  // the sender's own server from the settings
  EXPECT_EQ(page(), "");
}

// The caller can tell failure by the Empty value where "OK" would be; the page and the log each
// get the report as well.
TEST_P(Senders, AFailedSendIsReportedAndGivesEmpty) {
  const SenderCase& c = GetParam();
  fake_.result = false;
  const Value r = c.fn(ctx_, fake_, Value("s"), Value("b"), Value("you@x.test"));
  EXPECT_TRUE(r.isEmpty());
  EXPECT_NE(page().find("Routine : PQmailtest." + c.name), std::string::npos) << page();
  ASSERT_EQ(log_.errors().size(), 1u);
}

// jmail and cdonts send the body as HTML and differ in priority, 3 against 0. For aspemail both
// bodies are expected empty, although the test passes it one.
INSTANTIATE_TEST_SUITE_P(MailHelpers, Senders, ::testing::Values(
    SenderCase{"jmail", [](auto& ctx, auto& s, auto& a, auto& b, auto& c) { return jmail(ctx, s, a, b, c); },
               true, 3},
    SenderCase{"cdonts", [](auto& ctx, auto& s, auto& a, auto& b, auto& c) { return cdonts(ctx, s, a, b, c); },
               true, 0},
    SenderCase{"aspemail",
               [](auto& ctx, auto& s, auto& a, auto& b, auto& c) { return aspemail(ctx, s, a, b, c); },
               false, 0}),
    [](const auto& info) { return info.param.name; });

// Goes through the form without a sender argument, so a real SMTP exchange on the loopback address
// shows that host and port come from the settings and that the Chinese subject survives the trip.
TEST_F(MailHelpers, JmailReachesTheSettingsServer) {
  const auto python = mailtest::SmtpSink::python();
  if (!python) GTEST_SKIP() << "python3-aiosmtpd is not installed";
  mailtest::SmtpSink sink;
  ASSERT_TRUE(sink.start(*python));
  // ctx_ already exists at this point, so the test relies on the context seeing env_ as it is at
  // the time of the call.
  env_.settings.smtpHost = "127.0.0.1";
  env_.settings.smtpPort = sink.port();
  EXPECT_EQ(jmail(ctx_, Value("周报：第一周"), Value("<p>内容</p>"), Value("you@x.test")).toText(), "OK");
  const auto got = sink.take();
  sink.stop();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].get("subject"), "周报：第一周");
  EXPECT_EQ(got[0].get("rcpt"), "you@x.test");
  EXPECT_EQ(got[0].get("priority"), "3");
  EXPECT_EQ(got[0].get("part"), "text/html||<p>内容</p>");
}

}  // namespace
}  // namespace lumora::runtime
