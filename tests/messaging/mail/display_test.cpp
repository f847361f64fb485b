// The display page and the attachment page: who may open a mail, the read
// mark, the texts around the body, and the body shown sanitized.
#include "tests/messaging/mail/mail_fixture.h"
#include "testkit/key_texts.h"

namespace lumora::messaging::mail {
namespace {

// Stores mails straight into the database, requests the display page and the attachment page over
// them, and compares the reply with what was stored. The mail's key is the only link between the
// steps: addMail returns it, the request sends it as ZQID, and recipientsOf reads the recipient
// text back by it. Who is asking comes from the session, which the fixture starts as u1 and most
// tests switch with signIn before the request. The session's CurrentURL is a second input, naming
// the list the visitor came from.
TEST_F(MailTest, RecipientsFirstVisitMarksReadAndKeepsTheOtherFields) {
  signIn("u2", {}, 12);
  const long long mail = addMail("u1", "*u3-0-0-0*u2-0-1-0*");
  get("/MessageInfoDis.asp", {{"ZQID", std::to_string(mail)}});
  // The first digit after a name is the read mark. Only the viewer's own item changes, from
  // u2-0-1-0 to u2-1-1-0; the 1 already in the second field and u3's item must survive the
  // rewrite.
  EXPECT_EQ(recipientsOf(mail), "*u3-0-0-0*u2-1-1-0*");
  get("/MessageInfoDis.asp", {{"ZQID", std::to_string(mail)}});
  EXPECT_EQ(recipientsOf(mail), "*u3-0-0-0*u2-1-1-0*");
}

TEST_F(MailTest, OnlySenderAndRecipientsSeeTheMail) {
  // The recipient is lin and one refused viewer is li, so a bare prefix or substring match on the
  // recipient text would let the wrong person in. u3 is the plain stranger.
  const long long mail = addMail("u2", "*lin-0-0-0*", "1", "", "机密", "<p>秘密正文</p>");
  addAttachment(mail, 1, "E-" + std::to_string(mail) + "-1.doc", "秘件");
  for (const char* viewer : {"li", "u3"}) {
    SCOPED_TRACE(viewer);
    signIn(viewer, {}, 7);
    const Reply reply = get("/MessageInfoDis.asp", {{"ZQID", std::to_string(mail)}});
    EXPECT_THAT(reply.body, Not(HasSubstr("秘密正文")));
    EXPECT_THAT(reply.body, Not(HasSubstr("机密")));
    // The attachment row does exist, so a refused viewer is told there is none rather than shown
    // its title.
    EXPECT_THAT(reply.body, HasSubstr("附件：：无"));
    const Reply file = get("/MessageAttach.asp", {{"ZQID", std::to_string(mail)}, {"SerialNumber", "1"}});
    EXPECT_EQ(file.body, "附件不存在");
  }
  // The refused visits must not have set lin's read mark.
  EXPECT_EQ(recipientsOf(mail), "*lin-0-0-0*");
  // The real recipient comes last as the control: it proves the mail and its file were there to be
  // found during the refusals.
  signIn("lin", {}, 7);
  EXPECT_THAT(get("/MessageInfoDis.asp", {{"ZQID", std::to_string(mail)}}).body, HasSubstr("秘密正文"));
  const Reply file = get("/MessageAttach.asp", {{"ZQID", std::to_string(mail)}, {"SerialNumber", "1"}});
  EXPECT_EQ(file.body, "data");
  EXPECT_THAT(file.header("Content-Disposition"), HasSubstr("attachment"));
  EXPECT_EQ(file.header("X-Content-Type-Options"), "nosniff");
}

TEST_F(MailTest, KeyNamesTheMailItSpellsOrNone) {
  signIn("u2", {}, 12);
  const long long mail = addMail("u1", "*u2-0-0-0*", "1", "", "题", "<p>宽键正文</p>");
  // The mail is moved to the widest key, and its recipient rows must follow in the next statement,
  // because the fixture's TearDown still compares them with EmailTo.
  exec("UPDATE ZQ_Email SET ZQID = ? WHERE ZQID = ?", {testkit::kWidestKey, mail});
  exec("UPDATE ZQ_EmailRecipient SET EmailID = ? WHERE EmailID = ?", {testkit::kWidestKey, mail});
  for (const testkit::KeyText& k : testkit::keyTexts(testkit::Reading::Link)) {
    SCOPED_TRACE(k.name);
    const Reply r = get("/MessageInfoDis.asp", {{"ZQID", k.text}});
    // The check runs both ways: a text that spells the key must show the mail, and one that does
    // not must not show it.
    EXPECT_EQ(r.body.find("宽键正文") != std::string::npos, k.names);
    EXPECT_TRUE(r.logLines.empty());
  }
}

TEST_F(MailTest, BodyAndSubjectAreShownThroughTheSanitizer) {
  signIn("u2", {}, 12);
  const long long mail = addMail("u1", "*u2-0-0-0*", "1", "",
                                 "<font color=green>系统信息--</font><script>x()</script>",
                                 "<p onclick=\"x()\">正文</p><img src=\"DelMulmessage.asp?ZQID=1\">");
  const Reply reply = get("/MessageInfoDis.asp", {{"ZQID", std::to_string(mail)}});
  // The sanitizer writes the tag anew, so the stored color=green comes back with quotes. The inbox
  // keeps the same prefix unquoted, so the two expectations are not interchangeable.
  EXPECT_THAT(reply.body, HasSubstr("<font color=\"green\">系统信息--</font>"));
  // Tags stay and attributes go: the paragraph loses its onclick, and the picture loses a src that
  // would have requested a delete page on opening.
  EXPECT_THAT(reply.body, HasSubstr("<p>正文</p><img>"));
  // The stored text has x() twice, in the script element and in the onclick, so this also proves
  // that the script's content went with its tags.
  EXPECT_THAT(reply.body, Not(HasSubstr("x()")));
  EXPECT_THAT(reply.body, Not(HasSubstr("DelMulmessage")));
}

TEST_F(MailTest, TextsAroundTheBody) {
  signIn("u2", {}, 12);
  exec("UPDATE ZQ_UserInfor SET TureName = ? WHERE UserName = ?", {"王<二>", "u2"});
  const long long mail = addMail("u1", "*u3-0-0-0*u2-0-0-0*li-0-0-0*");
  addAttachment(mail, 1, "E-" + std::to_string(mail) + "-1.doc", "报<告>");
  const Reply reply = get("/MessageInfoDis.asp", {{"ZQID", std::to_string(mail)}});
  EXPECT_THAT(reply.body, HasSubstr("<a href=\"PeopleInforDis.asp?UserName=u1\">赵一</a>"));
  // The viewer stands alone as recipient under the login name u2, not the real name set above. The
  // other two follow as copies by real name, in stored order with the viewer's item left out.
  EXPECT_THAT(reply.body, HasSubstr("<b>收件人：</b>u2<br><b>抄送：</b>张三;李</div>"));
  EXPECT_THAT(reply.body, HasSubstr("<b>优先级：</b><img src=\"images/normal.GIF\" alt=\"普通\">"));
  EXPECT_THAT(reply.body, HasSubstr("1：<a style=\"cursor:pointer\" onclick=\"openWin('MessageAttach.asp?ZQID="));
  EXPECT_THAT(reply.body, HasSubstr(">报&lt;告&gt;</a>"));
  // The page holds the characters \x26, the JavaScript escape for an ampersand, because the
  // address sits inside a script string.
  EXPECT_THAT(reply.body, HasSubstr("MessageInfor.asp?target=u1\\x26ZQID="));
  EXPECT_THAT(reply.body, HasSubstr("MessageInfor.asp?isToOther=1\\x26ZQID="));
}

TEST_F(MailTest, FromTheSentBoxNoReplyButtonsAndTheReturnKept) {
  // No signIn is needed: the fixture has already signed in u1, who is the sender here.
  const long long mail = addMail("u1", "*u2-0-0-0*");
  session().set("CurrentURL", Value("ZQ_EmailSendList.asp"));
  const Reply reply = get("/MessageInfoDis.asp", {{"ZQID", std::to_string(mail)}});
  EXPECT_THAT(reply.body, Not(HasSubstr("内部转发")));
  EXPECT_EQ(session()["CurrentURL"].toText(), "ZQ_EmailSendList.asp");
  EXPECT_EQ(recipientsOf(mail), "*u2-0-0-0*");
  // Same viewer and same mail, but now coming from the inbox: the forward button appears and the
  // visit empties CurrentURL, which the sent box case had to leave alone.
  session().set("CurrentURL", Value("MessageList.asp"));
  EXPECT_THAT(get("/MessageInfoDis.asp", {{"ZQID", std::to_string(mail)}}).body, HasSubstr("内部转发"));
  EXPECT_EQ(session()["CurrentURL"].toText(), "");
}

TEST_F(MailTest, FetchedMailShowsItsAddressesAndOwnersFiles) {
  signIn("u2", {}, 12);
  const long long mail = addMail("x@out.test", "*u2-0-0-0*", "1", "2");
  exec("UPDATE ZQ_Email SET EmailFromName = 'X', EmailToDis = 'u2@oa.test', EmailCC = 'c@out.test' WHERE ZQID = ?", {mail});
  // The row is inserted by hand because a fetched mail's file lies under the owner's name and the
  // mail's key, here u2/key/a.pdf, while addAttachment would write it directly in the upload
  // folder.
  exec("INSERT INTO ZQ_EmailAttachments (EmailID, SerialNumber, FileName, FileTitle) VALUES (?, 1, 'a.pdf', 'a.pdf')", {mail});
  writeUpload("u2/" + std::to_string(mail) + "/a.pdf", "PDF");
  const Reply reply = get("/MessageInfoDis.asp", {{"ZQID", std::to_string(mail)}});
  EXPECT_THAT(reply.body, HasSubstr("<a href=\"mailto:x@out.test\">X[x@out.test]</a>"));
  // Both texts come from EmailToDis and EmailCC as set above, not from the recipient items.
  EXPECT_THAT(reply.body, HasSubstr("<b>收件人：</b>u2@oa.test<br><b>抄送：</b>c@out.test"));
  EXPECT_THAT(reply.body, HasSubstr("SA_EmailSend.asp?From="));
  const Reply file = get("/MessageAttach.asp", {{"ZQID", std::to_string(mail)}, {"SerialNumber", "1"}});
  EXPECT_EQ(file.body, "PDF");
  // The sent name is the title and already has its extension.
  EXPECT_THAT(file.header("Content-Disposition"), HasSubstr("filename*=UTF-8''a.pdf"));
  EXPECT_THAT(file.header("Content-Disposition"), Not(HasSubstr(".pdf.pdf")));
}

TEST_F(MailTest, PriorityPictures) {
  // A letter and a digit share each picture: C and 3, B and 4, A and 5. An empty second member
  // means that no priority label may appear, which covers 1, the lower-case a and the empty text.
  const std::pair<const char*, const char*> cases[] = {
      {"C", "普通"}, {"3", "普通"}, {"B", "重要"}, {"4", "重要"}, {"A", "首要"}, {"5", "首要"},
      {"1", ""}, {"a", ""}, {"", ""}};
  for (const auto& [degree, alt] : cases) {
    SCOPED_TRACE(degree);
    const long long mail = addMail("u1", "*u2-0-0-0*");
    exec("UPDATE ZQ_Email SET ImpDegree = ? WHERE ZQID = ?", {degree, mail});
    const std::string body = get("/MessageInfoDis.asp", {{"ZQID", std::to_string(mail)}}).body;
    if (*alt) EXPECT_THAT(body, HasSubstr(std::string("alt=\"") + alt + "\""));
    else EXPECT_THAT(body, Not(HasSubstr("优先级：")));
  }
}

}  // namespace
}  // namespace lumora::messaging::mail
