// The confirm and wait pages of the three-step deletes: the key travels
// unchanged, encoded where it lands, and no page needs a session.
#include <gmock/gmock.h>

#include "testkit/page_test.h"
#include "testkit/cases.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// No test on this fixture signs in, so each reply below is what a browser without a login gets.
class DeletePages : public testkit::PageTest {};

// The expected question and hidden field are written as they stand in the HTML, already encoded,
// while the query holds the raw values.
struct ConfirmCase {
  std::string name, path;
  testkit::Fields query;
  std::string action, question, hidden;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
// The overload stands in the namespace of its type, where gtest finds it by argument-dependent
// lookup.
void PrintTo(const ConfirmCase& c, std::ostream* os) { *os << c.name; }

class ConfirmCases : public DeletePages, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmCases, AskWithTheKeyInTheForm) {
  const ConfirmCase& c = GetParam();
  const testkit::Reply r = get(c.path, c.query);
  EXPECT_THAT(r.body, HasSubstr("<title>系统提示</title>"));
  // The form posts to the wait page of the same delete, which is the step that WaitCases plays
  // further down.
  EXPECT_THAT(r.body, HasSubstr(R"(<form id="info" name="info" method="POST" action=")" + c.action + "\">"));
  EXPECT_THAT(r.body, HasSubstr("<p align=\"center\"><br>" + c.question + "</p>"));
  EXPECT_THAT(r.body, HasSubstr(c.hidden));
  EXPECT_THAT(r.body, HasSubstr(R"(<DIV align=left><font color=#ffffff>Quellin 系统提示</font></DIV>)"));
  EXPECT_THAT(r.body, HasSubstr(R"(<input type="submit" name="Submit2" value="删除" class="buttons02">)"));
  EXPECT_THAT(r.body, HasSubstr(R"(onclick="javascript:window.history.back();")"));
  EXPECT_THAT(r.body, Not(HasSubstr("<script>")));
  // The log has to stay empty for odd and missing keys too, so a page that only asks must cope
  // with both.
  EXPECT_TRUE(r.logLines.empty());
}

const std::string kOdd = "a<b>\"c'&#d 张";
// Question text and attribute value are encoded differently in one character: the apostrophe stays
// as it is in text but becomes &#39; inside the quoted value.
const std::string kOddText = "a&lt;b&gt;&quot;c'&amp;#d 张";
const std::string kOddAttr = "a&lt;b&gt;&quot;c&#39;&amp;#d 张";

// The key is handed on untouched, so "7 or 1=1" reappears in the field exactly as it came and is
// not read as a number here. Without a query the question and the field simply hold no name. For
// Media the question shows the file name, but the field checked is the key ZQID.
INSTANTIATE_TEST_SUITE_P(
    Deletes, ConfirmCases,
    ::testing::Values(
        ConfirmCase{"Mails", "/DelMulmessage.asp", {{"dellist", "3*5*8"}}, "DelMulmessageWait.asp",
                    "您确信要删除吗？", R"(<input type="hidden" name="dellist" value="3*5*8">)"},
        ConfirmCase{"User", "/DelPeople.asp", {{"UserName", kOdd}, {"TureName", "显示名"}},
                    "DelPeopleWait.asp", "您确信要删除用户：" + kOddText + "吗？",
                    R"(<input type="hidden" name="UserName" value=")" + kOddAttr + "\">"},
        ConfirmCase{"MissingUser", "/DelPeople.asp", {}, "DelPeopleWait.asp",
                    "您确信要删除用户：吗？", R"(<input type="hidden" name="UserName" value="">)"},
        ConfirmCase{"Applicant", "/delpeopleregister.asp", {{"UserName", "li"}},
                    "DelPeopleRegisterWait.asp", "您确信要删除申请用户：li吗？",
                    R"(<input type="hidden" name="UserName" value="li">)"},
        ConfirmCase{"PasswordRequest", "/DelPassWord.asp", {{"ZQID", "7 or 1=1"}}, "PassWordDel.asp",
                    "您确信已经通知该用户的登录信息了吗？",
                    R"(<input type="hidden" name="ZQID" value="7 or 1=1">)"},
        ConfirmCase{"Media", "/DelVideo.asp", {{"ZQID", "4"}, {"OrFileName", kOdd}}, "DelVideoWait.asp",
                    "您确信要删除在线播放文件：" + kOddText + "吗？",
                    R"(<input type="hidden" name="ZQID" value="4">)"}),
    [](const auto& info) { return info.param.name; });

TEST_F(DeletePages, UserQuestionNamesTheAccountAndTheCascade) {
  const std::string body = get("/DelPeople.asp", {{"UserName", "zhang"}, {"TureName", "张三"}}).body;
  // The display name is sent along, yet the page must ask by account name, so the display name may
  // not appear anywhere.
  EXPECT_THAT(body, Not(HasSubstr("张三")));
  EXPECT_THAT(body, HasSubstr("<font color=\"red\"><b>提醒</b></font>，删除用户，同时会删除以下级联信息："
                              "<br>该用户所有邮件信息。<br>该用户所有邮件草稿信息。<br>该用户所有日程安排。"
                              "<br>该用户所有公文安排。<br>该用户所有文档访问记录 。"));
}

// The refresh address is given as it stands inside the HTML attribute, so the "&" between two
// fields is written &amp;. The flag tells which of the two progress signs the page shows.
struct WaitCase {
  std::string name, path, field, value, refresh;
  bool picture;
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class WaitCases : public DeletePages, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitCases, SendTheKeyOnEncoded) {
  const WaitCase& c = GetParam();
  // Posted by the confirm page's form, from a browser without a login.
  const testkit::Reply r = post(c.path, {{c.field, c.value}});
  // A delay of 0 sends the browser on at once, and the posted key then travels in the query of the
  // next address.
  EXPECT_THAT(r.body, HasSubstr("<meta http-equiv=\"refresh\" content=\"0;url=" + c.refresh + "\">"));
  EXPECT_THAT(r.body, HasSubstr("<title>Loading ...</title>"));
  EXPECT_THAT(r.body, HasSubstr(R"(<font color="red">系统正在删除，请稍候... </font>)"));
  // The line break after Going belongs to the markup being compared.
  const std::string going = "<font color=\"blue\">Going \n...</font>";
  const std::string picture = R"(<img src="images/waitline.gif" width="250">)";
  EXPECT_THAT(r.body, HasSubstr(c.picture ? picture : going));
  // Checking that the other sign is absent keeps a page that shows both from passing.
  EXPECT_THAT(r.body, Not(HasSubstr(c.picture ? going : picture)));
  EXPECT_TRUE(r.logLines.empty());
}

// In the User row "&" becomes %26, "#" becomes %23 and the blank becomes +. Left as they are, the
// "&" would end the key after a, and the "#" would cut off the rest as a fragment. The Mails row
// posts only dellist, so box goes on with no value, and the stars between the keys are written
// %2A.
INSTANTIATE_TEST_SUITE_P(
    Deletes, WaitCases,
    ::testing::Values(
        WaitCase{"Mails", "/DelMulmessageWait.asp", "dellist", "3*5*8",
                 "MulMessageDel.asp?dellist=3%2A5%2A8&amp;box=", false},
        WaitCase{"User", "/DelPeopleWait.asp", "UserName", "a&b#c d张\"",
                 "PeopleDel.asp?UserName=a%26b%23c+d%E5%BC%A0%22", false},
        WaitCase{"Applicant", "/DelPeopleRegisterWait.asp", "UserName", "li",
                 "PeopleRegisterDel.asp?UserName=li", true},
        WaitCase{"Media", "/DelVideoWait.asp", "ZQID", "4", "VideoDel.asp?ZQID=4", false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora
