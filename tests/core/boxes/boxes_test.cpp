// The prompt boxes: the frame, the message encoder, and the address each
// button goes to, for the boxes addressed by the request and by the session.
#include <gmock/gmock.h>

#include "runtime/frame/boxes.h"
#include "testkit/page_test.h"
#include "testkit/cases.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// The button's click script as the page wrote it.
std::string onclick(const std::string& body) {
  // The search for onclick starts at this mark, not at the top of the page, so a handler on an
  // earlier element can't be taken for the button's. When nothing is found the result is a
  // readable text, which a failing comparison then prints; the None case expects "<no button>" as
  // its proper result.
  const std::string mark = "name=\"Submit2\"";
  const std::size_t at = body.find(mark);
  if (at == std::string::npos) return "<no button>";
  const std::size_t start = body.find("onclick=\"", at);
  if (start == std::string::npos) return "<no onclick>";
  // 9 is the length of onclick=" and the value runs to the next double quote. A quote the page
  // failed to escape would therefore cut the script short and show up as a mismatch.
  const std::size_t from = start + 9;
  return body.substr(from, body.find('"', from) - from);
}

// The message paragraph's content after its line break.
std::string message(const std::string& body) {
  // The mark is matched byte for byte, with its CRLF and the <br>, so a change to the message
  // cell's markup turns up here as "<no message>" in each test that reads a message.
  const std::string mark = "height=53>\r\n<p align=\"center\"><br>";
  const std::size_t at = body.find(mark);
  if (at == std::string::npos) return "<no message>";
  const std::size_t from = at + mark.size();
  // The end is the paragraph's close together with the cell's and the row's. A </p> inside the
  // message doesn't end it: for "<p align="center">x</p>" the search passes the inner </p> and
  // stops at the one followed by </TD></TR>.
  return body.substr(from, body.find("</p></TD></TR>", from) - from);
}

class Boxes : public testkit::PageTest {};

// name becomes the suffix of the test's name, so it has to be unique in its table and made of
// letters and digits. url is the raw request value, and script is the whole expected content of
// onclick, not a part of it.
struct ScriptCase {
  std::string name, box, url, script;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
// WithParamInterface adds only the access to the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one the page fixture already has.
class BoxScripts : public Boxes, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(BoxScripts, AddressBecomesAnInertScriptString) {
  const ScriptCase& c = GetParam();
  const Reply reply = get(c.box, {{"msg", "x"}, {"url", c.url}});
  ASSERT_EQ(reply.status, 200);
  // Equality rather than HasSubstr: anything the page wrote before or after the expected statement
  // fails the case too.
  EXPECT_EQ(onclick(reply.body), c.script);
}

// The address ends up in a single-quoted script string inside a double-quoted HTML attribute, so
// it must not end either one. The characters & ' " < > are expected as \xNN: O'Brien becomes
// O\x27Brien. Backslashes are doubled, so the two in "c:\\\\x" become four. An address with a
// scheme, or one that starts with two slashes of either kind, gives an empty string while the
// button stays. A colon after the question mark is no scheme, so list.asp?t=10:30 is kept.
INSTANTIATE_TEST_SUITE_P(
    Request, BoxScripts,
    ::testing::Values(
        ScriptCase{"Plain", "/MessageBoxURL.asp", "myinfor.asp",
                   "window.location.href='myinfor.asp'"},
        ScriptCase{"FolderAndQuery", "/MessageBoxURL.asp", "HelpDesk/QA_AcceptList.asp?a=1&b=2",
                   "window.location.href='HelpDesk/QA_AcceptList.asp?a=1\\x26b=2'"},
        ScriptCase{"Apostrophe", "/MessageBoxURL.asp", "a.asp?n=O'Brien",
                   "window.location.href='a.asp?n=O\\x27Brien'"},
        ScriptCase{"Quote", "/MessageBoxURL.asp", "a.asp?n=\"x\"",
                   "window.location.href='a.asp?n=\\x22x\\x22'"},
        ScriptCase{"ScriptEnd", "/MessageBoxURL.asp", "a.asp?</script><script>alert(1)",
                   "window.location.href='a.asp?\\x3C/script\\x3E\\x3Cscript\\x3Ealert(1)'"},
        ScriptCase{"Backslash", "/MessageBoxURL.asp", "a.asp?p=c:\\\\x",
                   "window.location.href='a.asp?p=c:\\\\\\\\x'"},
        ScriptCase{"LineBreak", "/MessageBoxURL.asp", "a.asp?x=1\r\nalert(1)",
                   "window.location.href='a.asp?x=1\\r\\nalert(1)'"},
        ScriptCase{"JavascriptScheme", "/MessageBoxURL.asp", "javascript:alert(1)",
                   "window.location.href=''"},
        ScriptCase{"SchemeWithTab", "/MessageBoxURL.asp", "java\tscript:alert(1)",
                   "window.location.href=''"},
        ScriptCase{"HttpScheme", "/MessageBoxURL.asp", "http://evil.example/",
                   "window.location.href=''"},
        ScriptCase{"SchemeInUpperCase", "/MessageBoxURL.asp", "JAVASCRIPT:alert(1)",
                   "window.location.href=''"},
        ScriptCase{"TwoSlashes", "/MessageBoxURL.asp", "//evil.example/x",
                   "window.location.href=''"},
        ScriptCase{"Backslashes", "/MessageBoxURL.asp", "\\\\evil.example/x",
                   "window.location.href=''"},
        ScriptCase{"SlashBackslash", "/MessageBoxURL.asp", "/\\evil.example/x",
                   "window.location.href=''"},
        ScriptCase{"LeadingBlankTwoSlashes", "/MessageBoxURL.asp", " //evil.example/x",
                   "window.location.href=''"},
        ScriptCase{"ColonAfterQuery", "/MessageBoxURL.asp", "list.asp?t=10:30",
                   "window.location.href='list.asp?t=10:30'"},
        ScriptCase{"RootPath", "/MessageBoxURL.asp", "/login.asp",
                   "window.location.href='/login.asp'"},
        ScriptCase{"Missing", "/MessageBoxURL.asp", "", "window.location.href=''"},
        ScriptCase{"Parent", "/MessageBoxPURL.asp", "book/BOOK_list.asp",
                   "parent.window.location.href='book/BOOK_list.asp'"},
        ScriptCase{"ParentScheme", "/MessageBoxPURL.asp", "vbscript:msgbox(1)",
                   "parent.window.location.href=''"},
        ScriptCase{"Close", "/MessageBoxClose.asp", "x.asp", "window.close()"},
        ScriptCase{"Return", "/MessageBoxReturn.asp", "x.asp", "window.history.go(-1)"},
        ScriptCase{"None", "/MessageboxNone.asp", "x.asp", "<no button>"}),
    [](const auto& info) { return info.param.name; });

// msg is what the request sends and shown is what message() must cut out of the page, so shown
// holds the escaped or rewritten markup as bytes, not as a browser would display it.
struct MessageCase {
  std::string name, msg, shown;
};
class BoxMessages : public Boxes, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(BoxMessages, KeepsOnlyTheSystemsOwnMarkup) {
  const MessageCase& c = GetParam();
  // The return box serves for this table because it puts nothing before the message; MessageBoxURL
  // would add its four &nbsp; to each expected text.
  EXPECT_EQ(message(get("/MessageBoxReturn.asp", {{"msg", c.msg}}).body), c.shown);
}

// A permitted tag is written anew in one form: color=red gets quotes and P becomes p. One
// unexpected attribute makes the whole tag plain text, while its closing tag is judged by itself,
// hence "&lt;font ... &gt;x</font>". An input stays only as a button, and its script only in the
// forms shown, without the javascript: prefix and the closing semicolon. A script of another kind,
// such as fetch('/x'), turns the whole button into text. A button's value is escaped inside its
// new quotes, so '"><b>' can't leave the attribute.
INSTANTIATE_TEST_SUITE_P(
    Request, BoxMessages,
    ::testing::Values(
        MessageCase{"Text", "删除成功！", "删除成功！"},
        MessageCase{"RedFont", "请设置<font color=red>【请假】</font>申请单。",
                    "请设置<font color=\"red\">【请假】</font>申请单。"},
        MessageCase{"BreakAndParagraph", "操作成功<br>好<P align=center>x</p>",
                    "操作成功<br>好<p align=\"center\">x</p>"},
        MessageCase{"Script", "<script>alert(1)</script>",
                    "&lt;script&gt;alert(1)&lt;/script&gt;"},
        MessageCase{"EventOnAllowedTag", "<font color=red onmouseover=alert(1)>x</font>",
                    "&lt;font color=red onmouseover=alert(1)&gt;x</font>"},
        MessageCase{"QuoteInColour", "<font color=\"red\" style=x>x",
                    "&lt;font color=&quot;red&quot; style=x&gt;x"},
        MessageCase{"Image", "<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
        MessageCase{"Ampersand", "A&B <b>", "A&amp;B &lt;b&gt;"},
        MessageCase{"UnclosedTag", "<br", "&lt;br"},
        MessageCase{"YesNoButtons",
                    "<p align=left>对不起</p><p align=center> <INPUT type=button value=' 是 ' "
                    "class='buttons02' "
                    "onclick=javascript:window.location.href='ZQ_EmailOption.asp';>  <INPUT "
                    "type=button  class='buttons02' value=' 否 ' "
                    "onclick=javascript:window.history.back(2);></p>",
                    "<p align=\"left\">对不起</p><p align=\"center\"> <input type=\"button\" "
                    "value=\" 是 \" class=\"buttons02\" "
                    "onclick=\"window.location.href='ZQ_EmailOption.asp'\">  <input "
                    "type=\"button\" class=\"buttons02\" value=\" 否 \" "
                    "onclick=\"window.history.back(2)\"></p>"},
        MessageCase{"ButtonWithOtherScript",
                    "<input type=button value=x onclick=\"fetch('/x')\">",
                    "&lt;input type=button value=x onclick=&quot;fetch('/x')&quot;&gt;"},
        MessageCase{"TextInput", "<input type=text value=x>", "&lt;input type=text value=x&gt;"},
        MessageCase{"ButtonValueQuoted", "<input type=button value='\"><b>'>",
                    "<input type=\"button\" value=\"&quot;&gt;&lt;b&gt;\">"}),
    [](const auto& info) { return info.param.name; });

TEST_F(Boxes, UrlBoxIndentsItsMessage) {
  // The four &nbsp; come from the box and not from the request, and message() returns them as part
  // of the text. The parent variant below is checked beside it because it shares the address
  // handling but not the indent.
  EXPECT_EQ(message(get("/MessageBoxURL.asp", {{"msg", "更新用户信息成功"}}).body),
            "&nbsp;&nbsp;&nbsp;&nbsp;更新用户信息成功");
  EXPECT_EQ(message(get("/MessageBoxPURL.asp", {{"msg", "好"}}).body), "好");
}

TEST_F(Boxes, FrameHasTitleBarsAndButtonRow) {
  const Reply reply = get("/MessageBoxClose.asp", {{"msg", "x"}});
  // These are fragments checked one by one, so a failure names the part of the frame that changed.
  // The line breaks inside them are CRLF and count in the match.
  EXPECT_THAT(reply.body, HasSubstr("<title>系统提示</title>\r\n"));
  EXPECT_THAT(reply.body, HasSubstr("charset=utf-8"));
  EXPECT_THAT(reply.body, HasSubstr("<TABLE cellSpacing=0 cellPadding=0 width=308 bgColor=#336699>"));
  EXPECT_THAT(reply.body, HasSubstr("<font color=#ffffff>Quellin 系统提示</font>"));
  EXPECT_THAT(reply.body,
              HasSubstr("<TABLE cellSpacing=1 cellPadding=4 width=306 bgColor=#336699 height=100>"));
  // The cell of height 27 is the button row. NoneBoxHasTheMessageRowAlone relies on that number to
  // show that the row is gone, so a new height here has to be carried over there, or that test
  // would pass without checking anything.
  EXPECT_THAT(reply.body, HasSubstr("<TD class=main1 width=292 height=27>\r\n"
                                    "<div align=\"center\"><input type=\"submit\" name=\"Submit2\" "
                                    "value=\"关闭此窗口\" class=\"buttons02\" size=\"3\" "));
  EXPECT_THAT(reply.body, HasSubstr("<TABLE cellSpacing=0 cellPadding=0 width=307 bgColor=#6d8e4d>"));
  // Requested without any parameter: the box still has to come out whole, with its own label. The
  // blanks around the label are part of the value.
  EXPECT_THAT(get("/MessageBoxReturn.asp").body, HasSubstr("value=\" 返回 \""));
}

TEST_F(Boxes, NoneBoxHasTheMessageRowAlone) {
  const Reply reply = get("/MessageboxNone.asp", {{"msg", "对不起，您没有该权限！"}});
  EXPECT_EQ(message(reply.body), "对不起，您没有该权限！");
  // Looking for the row's height rather than for the button also catches an empty row left behind
  // in the frame.
  EXPECT_THAT(reply.body, Not(HasSubstr("height=27")));
}

TEST_F(Boxes, AddressesAndNamesInAnyLetterCase) {
  // Both the path and the parameter's name differ in case from the other tests: MEssageboxNone for
  // MessageboxNone, and Msg for msg. The two requests after it do the same for url and for the
  // close box.
  EXPECT_EQ(message(get("/MEssageboxNone.asp", {{"Msg", "好"}}).body), "好");
  EXPECT_EQ(onclick(get("/messageboxurl.asp", {{"URL", "myinfor.asp"}}).body),
            "window.location.href='myinfor.asp'");
  EXPECT_EQ(onclick(get("/MessageBoxCLose.asp").body), "window.close()");
}

TEST_F(Boxes, MessageFromTheQueryOnlyAddressFromAnywhere) {
  const Reply reply = post("/MessageBoxURL.asp", {{"msg", "posted"}, {"url", "list.asp"}});
  // The posted msg is not shown; what remains is the indent the box adds by itself. The posted url
  // does reach the button, so the two parameters are looked up in different places.
  EXPECT_EQ(message(reply.body), "&nbsp;&nbsp;&nbsp;&nbsp;");
  EXPECT_EQ(onclick(reply.body), "window.location.href='list.asp'");
}

// currentUrl keeps a session value that was never set (nullopt) apart from one set to an empty
// text. Both are expected to lead to the same button, but they are different states of the
// session.
struct SessionCase {
  std::string name, box;
  std::optional<std::string> currentUrl;
  std::string script;
};
class SessionBoxes : public Boxes, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(SessionBoxes, ButtonFollowsTheStoredAddress) {
  const SessionCase& c = GetParam();
  // The value is stored only when the case has one; storing "" for nullopt would turn the NeverSet
  // cases into copies of the Empty ones.
  if (c.currentUrl) session().set("CurrentURL", *c.currentUrl);
  EXPECT_EQ(onclick(get(c.box, {{"msg", "删除成功！"}}).body), c.script);
  // The box reads the address without using it up or rewriting it. Even a refused value such as
  // javascript:alert(1) must still be in the session as it was stored, unescaped.
  if (c.currentUrl) EXPECT_EQ(session().get("CurrentURL").toText(), *c.currentUrl);
}

// MsgSessionURL finds a bare address in the session and falls back to OA_MyToday.asp when it is
// unset, empty or refused. MsgURL finds a whole statement, accepted only as
// parent.location.href='address' with an optional semicolon, which is dropped; otherwise onclick
// is empty. Code after the closing apostrophe, as in 'a.asp';alert(1);x=', refuses it all. A
// double quote within the address doesn't refuse it but is written as \x22, so it stays inside the
// attribute.
INSTANTIATE_TEST_SUITE_P(
    Session, SessionBoxes,
    ::testing::Values(
        SessionCase{"NeverSet", "/MsgSessionURL.asp", std::nullopt,
                    "window.location.href='OA_MyToday.asp'"},
        SessionCase{"Empty", "/MsgSessionURL.asp", "", "window.location.href='OA_MyToday.asp'"},
        SessionCase{"Folder", "/MsgSessionURL.asp", "meetingroom/OA_MeetingEnterList.asp",
                    "window.location.href='meetingroom/OA_MeetingEnterList.asp'"},
        SessionCase{"Query", "/MsgSessionURL.asp", "Usr_searchcust.asp?CurrentUsrID=Assets&TableType=S",
                    "window.location.href='Usr_searchcust.asp?CurrentUsrID=Assets\\x26TableType=S'"},
        SessionCase{"Quotes", "/MsgSessionURL.asp", "a.asp?n=O'B\"",
                    "window.location.href='a.asp?n=O\\x27B\\x22'"},
        SessionCase{"Scheme", "/MsgSessionURL.asp", "javascript:alert(1)",
                    "window.location.href='OA_MyToday.asp'"},
        SessionCase{"Statement", "/MsgURL.asp", "parent.location.href='OA_CheckList.asp?TableType=I'",
                    "parent.location.href='OA_CheckList.asp?TableType=I'"},
        SessionCase{"StatementWithSemicolon", "/MsgURL.asp",
                    "parent.location.href='OA_ChecklistCAR.asp?TableType=I';",
                    "parent.location.href='OA_ChecklistCAR.asp?TableType=I'"},
        SessionCase{"StatementEmpty", "/MsgURL.asp", "", ""},
        SessionCase{"StatementNeverSet", "/MsgURL.asp", std::nullopt, ""},
        SessionCase{"OtherScript", "/MsgURL.asp", "alert(document.cookie)", ""},
        SessionCase{"StatementWithTrailingCode", "/MsgURL.asp",
                    "parent.location.href='a.asp';alert(1);x='", ""},
        SessionCase{"StatementBreakingOut", "/MsgURL.asp",
                    "parent.location.href='a.asp\" onmouseover=\"alert(1)'",
                    "parent.location.href='a.asp\\x22 onmouseover=\\x22alert(1)'"},
        SessionCase{"StatementToScheme", "/MsgURL.asp", "parent.location.href='javascript:alert(1)'",
                    ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(Boxes, SessionBoxesShowPlainText) {
  session().set("CurrentURL", "MessageList.asp");
  // Opening and closing tags both come out as text here, whereas the request boxes keep the tags
  // they permit.
  EXPECT_EQ(message(get("/MsgSessionURL.asp", {{"msg", "<b>a&b</b>"}}).body),
            "&lt;b&gt;a&amp;b&lt;/b&gt;");
  // The message is read from the query alone here too. These boxes add no indent, so a posted one
  // leaves an empty string and not the four &nbsp; of MessageBoxURL.
  EXPECT_EQ(message(post("/MsgURL.asp", {{"msg", "posted"}}).body), "");
}

TEST_F(Boxes, MessagedisWritesTheBodyTableAlone) {
  const Reply reply = get("/messagedis.asp");
  // The whole body is compared, so a head, a frame or a button row around the table would fail.
  // message() can't be used on this page: its paragraph has no <br>, which that function's mark
  // requires.
  EXPECT_EQ(reply.body,
            "<TABLE cellSpacing=1 cellPadding=4 width=306 bgColor=#336699 height=100>\r\n"
            "<TBODY>\r\n<TR vAlign=top bgColor=#F5F5F5>\r\n<TD class=main1 width=292 height=53>\r\n"
            "<p align=\"center\"></p></TD></TR>\r\n</TBODY></TABLE>\r\n");
}

// shown and hidden are fragments that the page must and must not contain. type is optional because
// leaving the parameter out and sending it empty have different results.
struct DialogCase {
  std::string name;
  std::optional<std::string> type;
  std::vector<std::string> shown, hidden;
};
class Dialog : public Boxes, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(Dialog, ButtonsByType) {
  const DialogCase& c = GetParam();
  // Both values carry characters that need escaping, so each type of dialog also checks that title
  // and message are written as text.
  testkit::Fields query{{"title", "<标题>"}, {"msg", "a&b"}};
  if (c.type) query.emplace_back("type", *c.type);
  const Reply reply = get("/Msg.asp", query);
  // These four checks run for each type, also for those that end in an error text: the title, the
  // message and the script reference have to be on the page before the type is found to be no
  // number.
  EXPECT_THAT(reply.body, HasSubstr("<title>&lt;标题&gt;</title>"));
  EXPECT_THAT(reply.body, HasSubstr("&nbsp;&nbsp;&nbsp;&nbsp;a&amp;b<br>"));
  // The result is 0 from the moment the dialog loads, the same value Cancel and No set, so closing
  // it without a button doesn't count as a yes.
  EXPECT_THAT(reply.body, HasSubstr("onload=\"window.returnValue=0\""));
  EXPECT_THAT(reply.body, HasSubstr("src=\"picker.js\""));
  for (const auto& s : c.shown) EXPECT_THAT(reply.body, HasSubstr(s));
  for (const auto& s : c.hidden) EXPECT_THAT(reply.body, Not(HasSubstr(s)));
}

// The fragment runs from the button's name to its script, so a match also proves that this very
// button returns 1 and not merely that both texts occur somewhere.
const std::string kOk =
    "name=\"cmdOk\" value=\"确 定\" class=\"buttons02\" onclick=\"window.returnValue=1;pickerClose()\"";
const std::string kCancel =
    "name=\"cmdCANCEL\" value=\"取 消\" class=\"buttons02\" onclick=\"window.returnValue=0;pickerClose()\"";
// One fragment spans both buttons, which fixes their order and the two &nbsp; between them as well
// as their results, 1 for yes and 0 for no.
const std::string kYesNo =
    "name=\"cmdYes\" value=\" 是 \" class=\"buttons02\" onclick=\"window.returnValue=1;pickerClose()\">"
    "&nbsp;&nbsp;<input type=\"button\" name=\"cmdNo\" value=\" 否 \" class=\"buttons02\" "
    "onclick=\"window.returnValue=0;pickerClose()\"";

// The type is compared as a number: "01" gives the same buttons as "1", and a missing type the
// same as "0". An unused number such as 3 completes the page without buttons, which </center>
// shows. A text that is no number, the empty one included, gives the error report; for "x" the
// test also checks that </center> is never reached.
INSTANTIATE_TEST_SUITE_P(
    Msg, Dialog,
    ::testing::Values(DialogCase{"NoType", std::nullopt, {kOk}, {"cmdCANCEL", "cmdYes", " Error "}},
                      DialogCase{"Zero", "0", {kOk}, {"cmdCANCEL"}},
                      DialogCase{"OkCancel", "1", {kOk, kCancel}, {"cmdYes"}},
                      DialogCase{"LeadingZero", "01", {kOk, kCancel}, {"cmdYes"}},
                      DialogCase{"YesNo", "2", {kYesNo}, {"cmdOk"}},
                      DialogCase{"OtherNumber", "3", {"</center>"}, {"cmdOk", "cmdYes"}},
                      DialogCase{"NotANumber", "x", {" Routine : PQmsg.I_init"}, {"cmdOk", "</center>"}},
                      DialogCase{"EmptyText", "", {" Routine : PQmsg.I_init"}, {"cmdOk"}}),
    [](const auto& info) { return info.param.name; });

TEST(BoxAddress, SiteAddresses) {
  struct Case {
    std::string address;
    bool inside;
  };
  for (const Case& c : std::vector<Case>{{"", true},
                                         {"list.asp", true},
                                         {"../x.asp", true},
                                         {"a.asp#top", true},
                                         {"a.asp?u=http://x", true},
                                         {"mailto:x@y", false},
                                         {"\x01//evil", false},
                                         {"/\t/evil", false},
                                         {"data:text/html,x", false}}) {
    // The cases share one test and have no names, so the trace is what tells which address failed.
    SCOPED_TRACE(c.address);
    EXPECT_EQ(runtime::isSiteAddress(c.address), c.inside);
  }
}

}  // namespace
}  // namespace lumora
