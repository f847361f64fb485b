// The external-mail composer: what a new mail, a reply and the two kinds
// of forward pre-fill, which account is marked, the stored attachments,
// the signatures, and that stored values are encoded and only the user's
// own mail, accounts and signatures are offered.
#include "tests/messaging/extsend/extsend_fixture.h"

namespace lumora::messaging::extsend {
namespace {

class Compose : public ExtSendTest {
 protected:
  std::string editorStart() { return session().get("MyEditContent").toText(); }
  static std::string option(long long key, const std::string& text, bool selected) {
    return "<option value=\"" + std::to_string(key) + "\"" + (selected ? " selected" : "") + ">" + text +
           "</option>";
  }
};

TEST_F(Compose, NewMailOffersOwnAccountsAndSignatures) {
  const long long work = addAccount("writer", "工作<帐号>", "1");
  const long long home = addAccount("writer", "家里");
  addAccount("other", "别人的帐号");
  const long long sig = addSignature("writer", "签名\"一\"", "<p>此致</p><script>alert(1)</script>");
  addSignature("other", "别人的签名", "x");
  session().set("MyEditContent", "left over");

  const Reply r = get("/SA_EmailSend.asp");
  EXPECT_THAT(r.body, HasSubstr("<select name=\"SendID\" class=\"smallSel\" style=\"width:375px\">" +
                                option(work, "工作&lt;帐号&gt;", false) + option(home, "家里", false) +
                                "</select>"));
  EXPECT_THAT(r.body, Not(HasSubstr("别人的")));
  const std::string k = std::to_string(sig);
  EXPECT_THAT(r.body, HasSubstr("<option value=\"\">-- 选择邮件签名 --</option><option value=\"" + k +
                                "\">签名&quot;一&quot;</option></select>"));
  EXPECT_THAT(r.body, HasSubstr("<textarea id=\"QMContent" + k + "\" name=\"QMContent" + k +
                                "\" rows=\"2\" cols=\"20\" style=\"display:none\">&lt;p&gt;此致&lt;/p&gt;"));
  EXPECT_THAT(r.body, Not(HasSubstr("alert(1)")));
  EXPECT_THAT(r.body, HasSubstr("name=\"EmailTo\" value=\"\""));
  EXPECT_THAT(r.body, HasSubstr("name=\"EmailSubject\" size=\"36\" maxlength=\"50\" class=\"longtext\" value=\"\""));
  EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"ZQID\" value=\"\">"));
  EXPECT_THAT(r.body, Not(HasSubstr(" 返回 ")));
  EXPECT_THAT(r.body, Not(HasSubstr("NowAttach")));
  EXPECT_THAT(r.body, Not(HasSubstr("上传图片")));
  EXPECT_THAT(r.body, HasSubstr("action=\"SA_EmailSendDo.asp\" enctype=\"multipart/form-data\" "
                                "onsubmit=\"return check()\""));
  EXPECT_THAT(r.body, HasSubstr("正在发送邮件邮件，请稍候............."));
  EXPECT_EQ(editorStart(), "");
  EXPECT_EQ(session().get("CurrentURL").toText(), "SA_EmailSend.asp");
  EXPECT_EQ(session().get("OutEmail").toText(), "");  // read and emptied by the toolbar
}

TEST_F(Compose, WithoutAccountsOrSignatures) {
  const Reply r = get("/SA_EmailSend.asp");
  EXPECT_THAT(r.body, HasSubstr("style=\"width:375px\">Not record.</select>"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"\">-- 选择邮件签名 --</option></select>"));
  EXPECT_THAT(r.body, Not(HasSubstr("<textarea")));
}

TEST_F(Compose, ReplyToAFetchedMail) {
  addAccount("writer", "默认", "1");
  const long long fetching = addAccount("writer", "收信");
  const long long mail = addMail("zhou@outside.test", "*writer-0-0-0*", "2", fetching, "报告\"<b>\"");
  const Reply r = get("/SA_EmailSend.asp", {{"From", "回复"}, {"ZQID", std::to_string(mail)}});
  EXPECT_THAT(r.body, HasSubstr("name=\"EmailToDis\" readonly size=\"36\" class=\"longtext\" "
                                "style=\"height:22px; background-color:#ededed\" value=\"周外[zhou@outside.test]\""));
  EXPECT_THAT(r.body, HasSubstr("name=\"EmailTo\" value=\"zhou@outside.test\""));
  EXPECT_THAT(r.body, HasSubstr("value=\"回复：报告&quot;&lt;b&gt;&quot;\""));
  EXPECT_THAT(r.body, HasSubstr(option(fetching, "收信", true)));
  EXPECT_THAT(r.body, Not(HasSubstr(" selected>默认")));
  EXPECT_EQ(editorStart(),
            "<br><br><BLOCKQUOTE dir=ltr 0px><P>-----原件-----<BR><B>发件人：</B>周外[zhou@outside.test]"
            "<BR><B>发送时间：</B>2026-1-4 9:05:00<BR><B>收件人：</B>writer@lumora.test"
            "<BR><B>邮件主题：</B>报告\"<b>\"</P><P><p>原文</p></P></BLOCKQUOTE>");
  EXPECT_THAT(r.body, HasSubstr("onclick=\"window.location.href='MessageInfoDis.asp?ZQID=" +
                                std::to_string(mail) + "'\""));
  EXPECT_THAT(r.body, Not(HasSubstr("NowAttach")));  // a reply carries no attachments
}

TEST_F(Compose, ForwardOfAnInternalMail) {
  const long long a = addAccount("writer", "甲", "1");
  const long long b = addAccount("writer", "乙");
  const long long mail = addMail("sender", "*writer-0-0-0*", "");
  addAttachment(mail, 2, "2026b.doc", "第二<个>");
  addAttachment(mail, 1, "2026a.doc", "第一");
  addAttachment(mail, 3, "2026c.doc", "第三");
  const Reply r = get("/SA_EmailSend.asp", {{"From", "转发"}, {"ZQID", std::to_string(mail)}});
  EXPECT_THAT(r.body, HasSubstr("name=\"EmailTo\" value=\"\""));
  EXPECT_THAT(r.body, HasSubstr("value=\"转发：季度报告\""));
  EXPECT_THAT(r.body, HasSubstr(option(a, "甲", true) + option(b, "乙", false)));
  EXPECT_THAT(editorStart(), HasSubstr("<B>发件人：</B>钱发<BR><B>发送时间：</B>2026-1-4 9:05:00"
                                       "<BR><B>收件人：</B>孙写<BR>"));
  EXPECT_THAT(r.body, HasSubstr("<input type=\"checkbox\" name=\"NowAttach1\" value=\"1\" checked>选择附件1"
                                "<input type=\"hidden\" name=\"FileNowAttach1\" value=\"2026a.doc\">"
                                "<input type=\"hidden\" name=\"CFileDis1\" value=\"第一\"> "
                                "<a style=\"cursor:pointer\" onclick=\"openWinAttach('file/2026a.doc')\">第一</a>"));
  EXPECT_THAT(r.body, HasSubstr("name=\"FileNowAttach2\" value=\"2026b.doc\""));
  EXPECT_THAT(r.body, HasSubstr(">第二&lt;个&gt;</a>"));
  EXPECT_THAT(r.body, HasSubstr("name=\"NowAttach3\""));
  EXPECT_THAT(r.body, Not(HasSubstr("NowAttach4")));
  EXPECT_EQ(count(r.body, "function openWinAttach"), 1u);
}

TEST_F(Compose, ForwardOfAFetchedMailLinksTheMailFolder) {
  addAccount("writer", "默认", "1");
  const long long fetching = addAccount("writer", "收信");
  const long long mail = addMail("zhou@outside.test", "*writer-1-0-0*", "2", fetching);
  addAttachment(mail, 1, "x 1.pdf", "报表");
  const std::string key = std::to_string(mail);
  const Reply r = get("/SA_EmailSend.asp", {{"From", "转发"}, {"ZQID", key}});
  EXPECT_THAT(r.body, HasSubstr(option(fetching, "收信", true)));
  EXPECT_THAT(r.body, HasSubstr("onclick=\"openWinAttach('file/writer/" + key + "/x%201.pdf')\""));
  EXPECT_THAT(editorStart(), HasSubstr("<B>发件人：</B>周外[zhou@outside.test]"));
}

// A key that is not the user's mail pre-fills nothing, but the form keeps
// the key and the back button.
TEST_F(Compose, UnusableSourceMail) {
  const long long foreign = addMail("sender", "*other-0-0-0*", "2");
  addAttachment(foreign, 1, "secret.doc", "机密");
  struct Case { std::string name, from, key; };
  for (const Case& c : {Case{"OtherUsersMail", "转发", std::to_string(foreign)},
                        Case{"OtherUsersReply", "回复", std::to_string(foreign)},
                        Case{"NotANumber", "转发", std::to_string(foreign) + " OR 1=1"},
                        Case{"NoKey", "回复", ""},
                        Case{"OtherFrom", "x", std::to_string(foreign)},
                        Case{"Missing", "转发", "999999"}}) {
    SCOPED_TRACE(c.name);
    const Reply r = get("/SA_EmailSend.asp", {{"From", c.from}, {"ZQID", c.key}});
    EXPECT_THAT(r.body, Not(HasSubstr("季度报告")));
    EXPECT_THAT(r.body, Not(HasSubstr("机密")));
    EXPECT_THAT(r.body, Not(HasSubstr("NowAttach")));
    EXPECT_EQ(editorStart(), "");
    EXPECT_THAT(r.body, HasSubstr("name=\"EmailTo\" value=\"\""));
    EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"ZQID\" value=\"" + html::attr(c.key) + "\">"));
    EXPECT_THAT(r.body, HasSubstr("value=\" 返回 \" onclick=\"window.location.href='MessageInfoDis.asp?ZQID=" +
                                  url::param(c.key) + "'\""));
  }
}

TEST_F(Compose, TheSenderMayForwardAMailItSent) {
  const long long mail = addMail("writer", "*sender-0-0-0*", "");
  get("/SA_EmailSend.asp", {{"From", "转发"}, {"ZQID", std::to_string(mail)}});
  EXPECT_THAT(editorStart(), HasSubstr("<B>发件人：</B>孙写"));
}

TEST_F(Compose, SignedOut) {
  newSession();
  const Reply r = get("/SA_EmailSend.asp");
  EXPECT_THAT(r.body, HasSubstr("default.htm"));
  EXPECT_THAT(r.body, Not(HasSubstr("form1")));
}

}  // namespace
}  // namespace lumora::messaging::extsend
