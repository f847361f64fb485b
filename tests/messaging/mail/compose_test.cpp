// The compose pages: what each mode starts with, and what may be loaded.
#include "tests/messaging/mail/mail_fixture.h"

namespace lumora::messaging::mail {
namespace {

// Stores mails or templates of several users, opens a compose page with a given query and checks
// both places where the result lands: the form fields in the returned page and the text for the
// editing frame, which the page leaves in the session under MyEditContent. Tests that open several
// pages in a loop fill that session entry beforehand, so text from an earlier page cannot pass for
// a result. Rows of other users appear beside the user's own to show that their content is not
// loaded.
struct ModeCase {
  std::string name;
  Fields query;
  std::string heading, recipients, names, subject;
  bool picker;
  std::string frame;  // what the editing frame starts with
};

TEST_F(MailTest, ComposeModes) {
  const long long source = addMail("u2", "*u1-0-0-0*", "1", "", "原题", "<p>原文</p>");
  const long long draft = addMail("u1", "*u2-0-0-0*u3-0-0-0*", "0", "", "草稿题", "<p>草稿</p>");
  // This mail is neither from u1 nor to u1; it serves below as a forward source and as a draft,
  // and both must start empty.
  const long long foreign = addMail("u2", "*u3-0-0-0*", "1", "", "别人", "<p>别人的</p>");
  const std::string s = std::to_string(source), d = std::to_string(draft), f = std::to_string(foreign);
  // A foreign source keeps the mode's heading but loads nothing. The mode word is compared with
  // case, so "Edit" opens a new mail. When target and isToOther come together, heading and
  // recipient follow the reply, while the subject takes the forward's prefix.
  const ModeCase cases[] = {
      {"New", {}, "新邮件(内)", "", "", "", true, ""},
      {"ReplyWithoutSource", {{"target", "u2"}}, "回复邮件", "u2", "王二", "", false, ""},
      {"Reply", {{"target", "u2"}, {"ZQID", s}}, "回复邮件", "u2", "王二", "回复：原题", false, "<p>原文</p>"},
      {"ReplyToUnknownAccount", {{"target", "nobody"}}, "回复邮件", "nobody", "", "", false, ""},
      {"Forward", {{"isToOther", "1"}, {"ZQID", s}}, "邮件转发", "", "", "转发：原题", true, "<p>原文</p>"},
      {"ForwardOfForeignMail", {{"isToOther", "1"}, {"ZQID", f}}, "邮件转发", "", "", "", true, ""},
      {"Draft", {{"AddOrEdit", "edit"}, {"EZQID", d}}, "邮件草稿", "u2;u3", "王二;张三", "草稿题", true, "<p>草稿</p>"},
      {"ForeignDraft", {{"AddOrEdit", "edit"}, {"EZQID", f}}, "邮件草稿", "", "", "", true, ""},
      {"EditInOtherCase", {{"AddOrEdit", "Edit"}, {"EZQID", d}}, "新邮件(内)", "", "", "", true, ""},
      {"ReplyAndForward", {{"target", "u2"}, {"isToOther", "1"}, {"ZQID", s}}, "回复邮件", "u2", "王二", "转发：原题", false, "<p>原文</p>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With old text in place, an empty frame proves that the page overwrote the entry rather than
    // never touching it.
    session().set("MyEditContent", Value("left over"));
    const Reply reply = get("/MessageInfor.asp", c.query);
    EXPECT_THAT(reply.body, HasSubstr("<font color=\"#ff6000\">" + c.heading + "</font>"));
    // The closing quote belongs to the expected text, so an empty expectation matches only an
    // empty field.
    EXPECT_THAT(reply.body, HasSubstr("name=\"EmailTo\" value=\"" + c.recipients + "\""));
    EXPECT_THAT(reply.body, HasSubstr("name=\"EmailToDis\" readonly size=\"60\" class=\"longtext\" value=\"" + c.names + "\""));
    EXPECT_THAT(reply.body, HasSubstr("name=\"EmailSubject\" size=\"60\" maxlength=\"50\" class=\"longtext\" value=\"" + c.subject + "\""));
    // The link to the recipient picker is missing exactly in the cases with a target, where the
    // recipient is already settled.
    EXPECT_EQ(reply.body.find("PowerSelect.asp") != std::string::npos, c.picker);
    const std::string frame = session()["MyEditContent"].toText();
    // An empty expectation needs equality, since every string contains the empty one.
    if (c.frame.empty()) EXPECT_EQ(frame, "");
    else EXPECT_THAT(frame, HasSubstr(c.frame));
    EXPECT_THAT(reply.body, Not(HasSubstr("别人的")));
  }
}

TEST_F(MailTest, ForwardListsTheSourcesAttachmentsAndIsToldApart) {
  const long long source = addMail("u2", "*u1-0-0-0*");
  // The title holds angle brackets so that the check below also shows it encoded in the field's
  // value.
  addAttachment(source, 1, "E-" + std::to_string(source) + "-1.doc", "<甲>");
  const Reply reply = get("/MessageInfor.asp", {{"isToOther", "1"}, {"ZQID", std::to_string(source)}});
  EXPECT_THAT(reply.body, HasSubstr("name=\"NowAttach1\" value=\"1\" checked>选择附件1"));
  EXPECT_THAT(reply.body, HasSubstr("name=\"CFileDis1\" value=\"&lt;甲&gt;\""));
  // The hidden field carries the forward mode on to the next post; the reply from the same source,
  // requested below, must not have it.
  EXPECT_THAT(reply.body, HasSubstr("<input type=\"hidden\" name=\"isToOther\" value=\"1\">"));
  EXPECT_THAT(get("/MessageInfor.asp", {{"target", "u2"}, {"ZQID", std::to_string(source)}}).body,
              Not(HasSubstr("name=\"isToOther\"")));
}

TEST_F(MailTest, QuoteNamesSenderDateAndReader) {
  const long long source = addMail("u2", "*u1-0-0-0*", "1", "", "原题", "<p>原文</p>");
  get("/MessageInfor.asp", {{"target", "u2"}, {"ZQID", std::to_string(source)}});
  // The whole frame is compared, so the order of the quoted lines counts too. The date is built
  // with the same toText conversion, which keeps its format out of this test.
  EXPECT_EQ(session()["MyEditContent"].toText(),
            "<br><br><BLOCKQUOTE dir=ltr 0px><P>-----原件-----<BR><B>发件人：</B>王二<BR><B>发送时间：</B>" +
                Value(Date{2026, 1, 4, 9, 5, 0}).toText() +
                "<BR><B>收件人：</B>赵一<BR><B>邮件主题：</B>原题</P><P><p>原文</p></P></BLOCKQUOTE>");
}

TEST_F(MailTest, ValuesAreEncodedForTheForm) {
  // The mail key is no number either; the page still has to answer with the form and the encoded
  // target.
  const Reply reply = get("/MessageInfor.asp", {{"target", "a\"><script>"}, {"ZQID", "1\"x"}});
  EXPECT_THAT(reply.body, Not(HasSubstr("\"><script>")));
  EXPECT_THAT(reply.body, HasSubstr("value=\"a&quot;&gt;&lt;script&gt;\""));
}

TEST_F(MailTest, WizardStartsFromTheUsersOwnTemplate) {
  exec("INSERT INTO ZQ_EmailModel (UserName, Title, Subject, Content) VALUES ('u1', 'T', '模板题', '<p>模板</p>')");
  const long long own = scalar("SELECT MAX(ZQID) FROM ZQ_EmailModel").toInt64();
  exec("INSERT INTO ZQ_EmailModel (UserName, Title, Subject, Content) VALUES ('u2', 'T', '他的', '<p>他的</p>')");
  // This relies on the second insert getting the next key, so nothing may be inserted between the
  // two templates.
  const long long foreign = own + 1;
  struct Case {
    std::string model, subject, frame;
  };
  // Only the first key loads a template. The foreign key, 0 and a key that is no number all give
  // an empty subject and an empty frame.
  const Case cases[] = {{std::to_string(own), "模板题", "<p>模板</p>"},
                        {std::to_string(foreign), "", ""}, {"0", "", ""}, {"x", "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    session().set("MyEditContent", Value("left over"));
    // The recipients chosen in the step before are posted along and must come back whichever
    // template is asked for, with the names encoded inside the text area.
    const Reply reply = post("/MessageInfoModel.asp", {{"model", c.model}, {"EmailTo", "u2;u3"},
                                                       {"EmailToDis", "王二;<张三>"}});
    EXPECT_THAT(reply.body, HasSubstr("name=\"EmailSubject\" size=\"60\" maxlength=\"50\" class=\"longtext\" value=\"" + c.subject + "\""));
    EXPECT_EQ(session()["MyEditContent"].toText(), c.frame);
    EXPECT_THAT(reply.body, HasSubstr("name=\"EmailTo\" value=\"u2;u3\""));
    EXPECT_THAT(reply.body, HasSubstr(">王二;&lt;张三&gt;</textarea>"));
    EXPECT_THAT(reply.body, HasSubstr("<input type=\"hidden\" name=\"EmailStatus\" value=\"1\">"));
    EXPECT_THAT(reply.body, HasSubstr("<input type=\"hidden\" name=\"ZQID\" value=\"0\">"));
  }
}

}  // namespace
}  // namespace lumora::messaging::mail
