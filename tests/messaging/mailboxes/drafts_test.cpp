// The drafts: only the user's own unsent mails, paging, the subject search
// and what a row offers.
#include "tests/messaging/mail/mail_lists_fixture.h"

namespace lumora::messaging::mail {
namespace {

// Status "0" makes a mail a draft. The three others each miss on one point: "1" is sent, "3" is
// hidden, and the last draft belongs to u2.
TEST_F(MailListTest, DraftsListOnlyOwnUnsentMails) {
  const long long mine = addMail("u1", "*u2-0-0-0*", "0", "", "<我的草稿>");
  addMail("u1", "*u2-0-0-0*", "1", "", "已发");
  addMail("u1", "*u2-0-0-0*", "3", "", "已隐藏");
  addMail("u2", "*u1-0-0-0*", "0", "", "别人的草稿");
  exec("UPDATE ZQ_Email SET ImpDegree = 'A' WHERE ZQID = ?", {mine});
  // Two attachments must still give one row and one attachment icon, so the lookup may not
  // multiply the mail by its files.
  addAttachment(mine, 1, "a.doc", "附");
  addAttachment(mine, 2, "b.doc", "附");
  const Reply r = get("/ZQ_EmailCaoGao.asp");
  EXPECT_EQ(mailRows(r.body), 1);
  // One mail and eight fillers make up the page's nine rows.
  EXPECT_EQ(fillerRows(r.body), 8);
  EXPECT_THAT(r.body, HasSubstr("&nbsp;&lt;我的草稿&gt;</td>"));
  EXPECT_THAT(r.body, HasSubstr("<a href=\"MessageInfor.asp?AddOrEdit=edit&amp;EZQID=" + std::to_string(mine) +
                                "\" title=\"修改邮件\"><img src=\"images/L_edit.gif\" border=\"0\"></a>"));
  EXPECT_EQ(count(r.body, "images/attach.GIF"), 1);
  EXPECT_EQ(count(r.body, "images/important.GIF"), 1);
  for (const char* other : {"已发", "已隐藏", "别人的草稿"}) EXPECT_THAT(r.body, Not(HasSubstr(other)));
  EXPECT_THAT(r.body, HasSubstr("我的邮箱->>草稿箱"));
  EXPECT_THAT(r.body, HasSubstr("action=\"ZQ_EmailCaoGao.asp?action=search\""));
  EXPECT_THAT(r.body, HasSubstr("var MailBox = \"drafts\";"));
  EXPECT_THAT(r.body, HasSubstr("<p align=\"center\"><input type=\"button\" id=\"Clear\" name=\"Clear\" value=\"删除选中项\""));
  EXPECT_THAT(r.body, Not(HasSubstr("<option value=\"EmailFrom\"")));
  EXPECT_EQ(session()["CurrentURL"].toText(), "ZQ_EmailCaoGao.asp");
}

// Twelve drafts at nine to a page leave three for page 2. The newest come first, so that page
// holds the oldest, 草稿1. The closing tag in the expected text keeps 草稿10 from matching.
TEST_F(MailListTest, DraftsPageAndSearchWithinTheResult) {
  for (int i = 1; i <= 10; ++i) addMail("u1", "*u2-0-0-0*", "0", "", "草稿" + std::to_string(i));
  addMail("u1", "*u2-0-0-0*", "0", "", "周报 甲");
  addMail("u1", "*u2-0-0-0*", "0", "", "周报 乙");
  const Reply second = get("/ZQ_EmailCaoGao.asp", {{"start", "2"}});
  EXPECT_EQ(mailRows(second.body), 3);
  EXPECT_THAT(second.body, HasSubstr("第 2 / 2 页"));
  EXPECT_THAT(second.body, HasSubstr(">&nbsp;草稿1</td>"));
  // A page number that cannot be read falls back to page 1, whose previous page is 0.
  const Reply bad = get("/ZQ_EmailCaoGao.asp", {{"start", "abc"}});
  EXPECT_THAT(bad.body, HasSubstr("第 1 / 2 页"));
  EXPECT_THAT(bad.body, HasSubstr(hidden("prevPg", "0")));

  const Reply first = post("/ZQ_EmailCaoGao.asp", {{"kind", "EmailSubject"}, {"keyword", "周报"}, {"ReSearch", "new"}});
  EXPECT_EQ(mailRows(first.body), 2);
  // `result` searches within the earlier result. The earlier term travels in `searchcondation` as
  // the field and its percent-encoded value, here 周报, and is joined with the new keyword 乙.
  const Reply narrowed = post("/ZQ_EmailCaoGao.asp", {{"kind", "EmailSubject"}, {"keyword", "乙"}, {"ReSearch", "result"},
                                                      {"searchcondation", "EmailSubject=%E5%91%A8%E6%8A%A5"}});
  EXPECT_EQ(mailRows(narrowed.body), 1);
  EXPECT_THAT(narrowed.body, HasSubstr("周报 乙"));
  // A sender term is no term of the drafts.
  EXPECT_EQ(mailRows(post("/ZQ_EmailCaoGao.asp", {{"kind", "EmailFrom"}, {"keyword", "zz"}}).body), 9);
  // An action that is present but empty lists no mail, unlike a request with no action at all.
  const std::string barOnly = get("/ZQ_EmailCaoGao.asp", {{"action", ""}}).body;
  EXPECT_EQ(mailRows(barOnly), 0);
  EXPECT_THAT(barOnly, Not(HasSubstr("草稿箱")));
  EXPECT_THAT(barOnly, HasSubstr("没有记录"));
}

}  // namespace
}  // namespace lumora::messaging::mail
