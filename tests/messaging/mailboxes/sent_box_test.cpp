// The sent box: the user's sent mails that he has not hidden, with each
// mail's recipients split into unread and read.
#include "tests/messaging/mail/mail_lists_fixture.h"

namespace lumora::messaging::mail {
namespace {

// The list goes by sender and status: only u1's mail with status "1" is shown. A mail sent to u1
// does not belong here, even though its status is "1" too.
TEST_F(MailListTest, SentBoxListsOwnSentMailOnly) {
  const long long sent = addMail("u1", "*u2-0-0-0*", "1", "", "已发<1>");
  addMail("u1", "*u2-0-0-0*", "0", "", "草稿");
  addMail("u1", "*u2-0-0-0*", "3", "", "已隐藏");
  addMail("u2", "*u1-0-0-0*", "1", "", "收到的");
  addAttachment(sent, 1, "a.doc", "附");
  const Reply r = get("/ZQ_EmailSendList.asp");
  EXPECT_EQ(mailRows(r.body), 1);
  EXPECT_EQ(fillerRows(r.body), 8);
  EXPECT_THAT(r.body, HasSubstr("<a href=\"MessageInfoDis.asp?ZQID=" + std::to_string(sent) + "\">已发&lt;1&gt;</a>"));
  for (const char* other : {"草稿", "已隐藏", "收到的"}) EXPECT_THAT(r.body, Not(HasSubstr(other)));
  EXPECT_EQ(count(r.body, "images/attach.GIF"), 1);
  // The link, the image and the hidden row below all carry the mail's key, which is how
  // `ChangeDis` finds the right panel to open.
  EXPECT_THAT(r.body, HasSubstr("<a href=\"javascript:ChangeDis('" + std::to_string(sent) + "')\"><img id=\"img" +
                                std::to_string(sent) + "\""));
  EXPECT_THAT(r.body, HasSubstr("<tr id=\"Status" + std::to_string(sent) + "\" name=\"Status" +
                                std::to_string(sent) + "\" style=\"display:none\">"));
  EXPECT_THAT(r.body, HasSubstr("function ChangeDis(ZQID)"));
  EXPECT_THAT(r.body, HasSubstr("var MailBox = \"sent\";"));
  EXPECT_EQ(session()["CurrentURL"].toText(), "ZQ_EmailSendList.asp");
}

// The sent box and the drafts draw a notice's coloured prefix as the inbox
// does; the rest of the subject, and a prefix in any other form, is text.
TEST_F(MailListTest, OwnBoxesDrawTheNoticePrefixAndEncodeTheRest) {
  // `before` and `after` are the markup right around the subject, so a match proves that nothing
  // else was drawn there. The sent box closes a link after it, the drafts only a cell.
  const struct {
    std::string address, status, before, after;
  } boxes[] = {
      {"/ZQ_EmailSendList.asp", "1", "\">", "</a></td>"},
      {"/ZQ_EmailCaoGao.asp", "0", "&nbsp;", "</td>"},
  };
  // The prefix is drawn as markup only at the very start of the subject. In the third case 回复：
  // stands before it, so the same font tag is encoded as text.
  const struct {
    std::string stored, shown;
  } subjects[] = {
      {"<font color=red>系统信息--</font>【车辆申请】没有通过审批", "<font color=red>系统信息--</font>【车辆申请】没有通过审批"},
      {"<font color=green>系统信息--</font><b>x</b>", "<font color=green>系统信息--</font>&lt;b&gt;x&lt;/b&gt;"},
      {"回复：<font color=red>系统信息--</font>", "回复：&lt;font color=red&gt;系统信息--&lt;/font&gt;"},
  };
  for (const auto& box : boxes) {
    for (const auto& subject : subjects) {
      SCOPED_TRACE(box.address + " " + subject.stored);
      // Both tables are emptied on each pass, so the one mail on the page is the one with this
      // subject.
      exec("DELETE FROM ZQ_Email");
      exec("DELETE FROM ZQ_EmailRecipient");
      addMail("u1", "*u2-0-0-0*", box.status, "", subject.stored);
      EXPECT_THAT(get(box.address).body, HasSubstr(box.before + subject.shown + box.after));
    }
  }
}

// The two halves of the panel, cut out of the page.
std::pair<std::string, std::string> halves(const std::string& body) {
  // This relies on the unread heading coming before the read one, and it cuts only the first panel
  // on the page. If the read heading is missing, `substr` throws and the test fails.
  const std::size_t unread = body.find("未阅</font></td>"), read = body.find("已阅</font></td>");
  const std::size_t end = body.find("</table>", read);
  return {body.substr(unread, read - unread), body.substr(read, end - read)};
}

// Rows break after the fourth place of the whole list, not of each half. 戊 is fifth in the list
// but only second among the unread, and still begins a new row. 丁 is fourth, so the read half ends
// with a break and an empty row.
TEST_F(MailListTest, RecipientPanelKeepsRowBreaksAtTheSameListPlaces) {
  addUser("a", "pw", "1", "", 7, "甲");
  addUser("b", "pw", "1", "", 7, "乙");
  addUser("c", "pw", "1", "", 7, "丙");
  addUser("d", "pw", "1", "", 7, "丁");
  addUser("e", "pw", "1", "", 7, "戊\"<");
  addMail("u1", "*a-0-0-0*b-1-0-0*c-1-0-0*d-1-0-0*e-0-0-0*nobody-0-0-0*odd-2-0-0*", "1");
  const auto [unread, read] = halves(get("/ZQ_EmailSendList.asp").body);
  EXPECT_THAT(unread, HasSubstr("<tr><td nowrap>&nbsp;甲："));
  EXPECT_THAT(unread, HasSubstr("</tr><tr><td nowrap>&nbsp;戊&quot;&lt;："));
  EXPECT_THAT(unread, HasSubstr("&nbsp;："));  // an account no user has
  EXPECT_THAT(unread, Not(HasSubstr("乙")));
  EXPECT_THAT(read, HasSubstr("<tr><td nowrap>&nbsp;乙："));
  EXPECT_THAT(read, HasSubstr("丁："));
  EXPECT_THAT(read, ::testing::EndsWith("</tr><tr></tr>"));
  EXPECT_THAT(read, Not(HasSubstr("甲")));
  // Six of the seven recipients have a message link: five known users and the account without a
  // user.
  EXPECT_EQ(count(unread + read, "ShortMsg.asp"), 6);  // odd-2 is in neither half
  // The name is percent-encoded for the address, and `&` is written as `\x26` inside the script
  // string.
  EXPECT_THAT(unread, HasSubstr("javascript:OpenSmallWindows('ShortMsg.asp?TrueName=%E7%94%B2\\x26UserName=a')"));
  EXPECT_THAT(unread, HasSubstr("<a href=\"PeopleInforDis.asp?UserName=a\">"));
  EXPECT_THAT(unread, HasSubstr("alt=\"给“甲”发送消息\""));
  EXPECT_THAT(unread, HasSubstr("alt=\"给 戊&quot;&lt; 发送Email\""));
}

TEST_F(MailListTest, SentBoxSearchesBySubject) {
  addMail("u1", "*u2-0-0-0*", "1", "", "周报 甲");
  addMail("u1", "*u2-0-0-0*", "1", "", "月报");
  const Reply r = post("/ZQ_EmailSendList.asp", {{"kind", "EmailSubject"}, {"keyword", "周报"}});
  EXPECT_EQ(mailRows(r.body), 1);
  // The term goes back into the page as a hidden field, so that a later search can narrow this
  // result.
  EXPECT_THAT(r.body, HasSubstr(hidden("searchcondation", "EmailSubject=%E5%91%A8%E6%8A%A5")));
  // An action the page has no use for leaves the list empty, though u1 has two sent mails.
  EXPECT_EQ(mailRows(get("/ZQ_EmailSendList.asp", {{"action", "x"}}).body), 0);
}

}  // namespace
}  // namespace lumora::messaging::mail
