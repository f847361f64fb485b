// The short-message pages over a real database: saving, the one-to-one
// window with its conversation, the popup, clearing, the picker and the
// multi-recipient window.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora::messaging::messages {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;

// A successful save answers with exactly this and nothing else. The tests compare it for equality,
// so output around the script or a plain \n line end would fail them.
constexpr std::string_view kClose = "<script>\r\nwindow.close()\r\n</script>\r\n";

// Each test runs as zhang over a database holding four more accounts, writes rows with addRow or
// through the save page, requests a page, and reads the effect back with column and rows. The
// one-to-one window leaves its partner in the session as MsgReceive and MsgTrueName, and later
// requests read it, so the order of requests within a test is part of what it checks. A user
// switch through as() starts a fresh session but keeps the rows.
class ShortMessages : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber)"
         " VALUES (1, '总部', 0, 1), (2, '财务部', 1, 2)");
    // The third argument is the account's state: 1 is active, 2 non-login staff, 3 departed. The
    // quote and less-than sign in li's name make missing encoding visible wherever the name is
    // written.
    addUser("li", "pw", "1", "", 2, "李\"四<");
    addUser("wang", "pw", "1", "", 1, "王五");
    addUser("gone", "pw", "3", "", 1, "离职");
    addUser("staff", "pw", "2", "", 1, "非系统");
    signIn("zhang");
    // The display name goes into both the table and the session because the sign-in has already
    // run; a page then finds 张三 whichever of the two it reads.
    exec("UPDATE ZQ_UserInfor SET TureName = '张三' WHERE UserName = 'zhang'");
    session().set("TureName", "张三");
  }
  // A message row as a writer stores it.
  long long addRow(const std::string& from, const std::string& to, const std::string& text,
                   const std::string& looked = "0", const std::string& cleared = "0") {
    // This bypasses the save page, so the text is stored exactly as given, without encoding. The
    // time carries the full-width colon that the save page also writes, and the \r after the
    // header and after the font element is part of what the window tests search for.
    exec("INSERT INTO OA_ShortMsg (Sender, Receiver, MsgContent, SendDate, IsLooked, ISDelete)"
         " VALUES (?, ?, ?, '2026-1-5 8：00', ?, ?)",
         {from, to, "H\r<font face='宋体'>" + text + "</font>\r", looked, cleared});
    // Takes the highest key for the new row, which holds as long as keys grow and nothing else
    // inserts in between.
    return scalar("SELECT MAX(OAID) FROM OA_ShortMsg").toInt64();
  }
  // The column name is pasted into the statement, so pass literals only; the key is bound. A row
  // that no longer exists reads as empty text, which the clearing test uses as proof of deletion.
  std::string column(long long key, const std::string& name) {
    return scalar("SELECT " + name + " FROM OA_ShortMsg WHERE OAID = ?", {key}).toText();
  }
  long long rows() { return scalar("SELECT COUNT(*) FROM OA_ShortMsg").toInt64(); }
  void as(const std::string& user) {
    // The fresh session comes first so that the previous user's partner does not carry over to the
    // next one.
    newSession();
    signIn(user);
  }
};

// By the time of the save the session's partner is wang, so only the posted recvuser can lead to
// li.
TEST_F(ShortMessages, OneToOneGoesToTheWindowsOwnPartner) {
  get("/ShortMsg.asp", {{"TrueName", "李四"}, {"UserName", "li"}});
  // A second window of the same session changes the session's partner.
  get("/ShortMsg.asp", {{"TrueName", "王五"}, {"UserName", "wang"}});
  // A single space for colour or size counts as not chosen: the font element expected below has
  // neither attribute.
  const auto r = post("/ShortMsgSave.asp", {{"recvuser", "li"}, {"recvnmb", "李四"}, {"font", "宋体"},
                                            {"fontcolor", " "}, {"fontsize", " "}, {"MsgContent", "a<b\r\nc"}});
  EXPECT_EQ(r.body, kClose);
  const auto row = query("SELECT Sender, Receiver, MsgContent, SendDate, IsLooked, ISDelete FROM OA_ShortMsg");
  ASSERT_FALSE(row.eof());
  EXPECT_EQ(row["Sender"].toText(), "zhang");
  EXPECT_EQ(row["Receiver"].toText(), "li");
  EXPECT_EQ(row["SendDate"].toText(), "2026-1-5 8：03");
  // The header takes the receiver's name from the account, not from the posted recvnmb: 李四 was
  // sent, yet 李"四< appears, encoded. In the text the less-than sign is encoded and the \r\n
  // becomes a br element followed by \n.
  EXPECT_EQ(row["MsgContent"].toText(),
            "（2026-1-5 8：03） 张三 对 李&quot;四&lt; 说：\r<font face='宋体'>a&lt;b<br>\nc</font>\r");
  EXPECT_EQ(row["IsLooked"].toText(), "0");
  // Only the values 1 and 2 are ruled out, since either would mark the new row as cleared by one
  // side. What else the column holds at first is left open.
  EXPECT_NE(row["ISDelete"].toText(), "1");
  EXPECT_NE(row["ISDelete"].toText(), "2");
}

TEST_F(ShortMessages, AFormWithoutItsFieldUsesTheSessionPartner) {
  get("/ShortMsg.asp", {{"TrueName", "王五"}, {"UserName", "wang"}});
  EXPECT_EQ(post("/ShortMsgSave.asp", {{"font", "宋体"}, {"MsgContent", "x"}}).body, kClose);
  // The form has no recvuser at all, so the receiver comes from the window opened just before.
  EXPECT_EQ(scalar("SELECT Receiver FROM OA_ShortMsg").toText(), "wang");
}

TEST_F(ShortMessages, AListStoresOneRowPerActiveRecipientWithOneStamp) {
  // Seven items, one of them empty, must end as three rows.
  const auto r = post("/ShortMsgSave.asp",
                      {{"MsgTo", "li;;wang;gone;ghost;zhang;staff"}, {"font", "宋体"}, {"fontcolor", "#ff0000"},
                       {"fontsize", "12"}, {"fontb", "bold"}, {"MsgContent", "&) 好"}});
  EXPECT_EQ(r.body, kClose);
  std::vector<std::string> receivers;
  for (const auto& row : query("SELECT Receiver, MsgContent, SendDate FROM OA_ShortMsg ORDER BY OAID")) {
    receivers.push_back(row["Receiver"].toText());
    EXPECT_EQ(row["SendDate"].toText(), "2026-1-5 8：03");
    // The match runs to the end of the stored text, so attribute order, quoting and spacing all
    // count. The multicast mark sits in the header, before the first \r.
    EXPECT_THAT(row["MsgContent"].toText(),
                EndsWith("说：<font color=red>【多点传播】</font>\r<font face='宋体' color='#ff0000'"
                         "style='font-size:12px;line-height:22px'><b>&) 好</b></font>\r"));
  }
  // Empty items, departed, unknown and non-login accounts receive nothing;
  // the sender's own account does.
  EXPECT_EQ(receivers, (std::vector<std::string>{"li", "wang", "zhang"}));
  // The rows share one stamp, but each header names its own recipient.
  EXPECT_THAT(scalar("SELECT MsgContent FROM OA_ShortMsg WHERE Receiver = 'wang'").toText(),
              HasSubstr(" 张三 对 王五 说："));
}

TEST_F(ShortMessages, NoValidRecipientIsReportedAndTheWindowStays) {
  // The three cases are a list with nobody active, a single departed account, and an empty
  // recipient in a session where no window has set a partner.
  for (const Fields& form : {Fields{{"MsgTo", "gone;ghost"}, {"MsgContent", "x"}},
                             Fields{{"recvuser", "gone"}, {"MsgContent", "x"}},
                             Fields{{"recvuser", ""}, {"MsgContent", "x"}}}) {
    const auto r = post("/ShortMsgSave.asp", form);
    EXPECT_THAT(r.body, HasSubstr("alert("));
    EXPECT_THAT(r.body, Not(HasSubstr("window.close")));
  }
  // Counted after the loop, so a row written by any of the three forms would show.
  EXPECT_EQ(rows(), 0);
}

TEST_F(ShortMessages, ASizeThatIsNotANumberStoresNothing) {
  // The recipient is valid here, so the size alone stops the save. The error has to come before
  // the insert, or the row count below would be 1.
  const auto r = post("/ShortMsgSave.asp", {{"recvuser", "li"}, {"fontsize", "12px"}, {"MsgContent", "x"}});
  EXPECT_THAT(r.body, HasSubstr(" Error "));
  EXPECT_THAT(r.body, Not(HasSubstr("window.close")));
  EXPECT_EQ(rows(), 0);
}

TEST_F(ShortMessages, WindowSetsThePartnerAndEncodesWhatItShows) {
  // The parameter names are written in other letter cases than elsewhere in these tests, so the
  // lookup must ignore case.
  const auto r = get("/ShortMsg.asp", {{"truename", "李\"四<"}, {"USERNAME", "li'x"}, {"msg", "</textarea>"}});
  // The session keeps the names raw and encoding happens on output, to suit each place: li'x
  // becomes li&#39;x in the form field and li%27x in the link to the clearing page. Encoding
  // before storing would encode twice.
  EXPECT_EQ(session()["MsgReceive"].toText(), "li'x");
  EXPECT_EQ(session()["MsgTrueName"].toText(), "李\"四<");
  EXPECT_THAT(r.body, HasSubstr("用户：<font color=\"#ffffff\">李&quot;四&lt;</font>"));
  EXPECT_THAT(r.body, HasSubstr("name=\"recvnmb\" class=\"msgtext\" size=\"10\" readonly value=\"李&quot;四&lt;\""));
  EXPECT_THAT(r.body, HasSubstr("name=\"recvuser\" value=\"li&#39;x\""));
  EXPECT_THAT(r.body, HasSubstr(">&lt;/textarea&gt;</textarea>"));
  EXPECT_THAT(r.body, HasSubstr("ShortmsgClear.asp?UserName=li%27x"));
  // A passed text is sent at once; the phrases carry the names encoded.
  EXPECT_THAT(r.body, HasSubstr("document.form1.submit();</script>"));
  // One phrase carries the partner's name and the other the signed-in user's own, so both names
  // must be filled in.
  EXPECT_THAT(r.body, HasSubstr("<option value=\"对着李&quot;四&lt;拍手叫好。\">叫好</option>"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"张三口吐白沫，咕咚一声，栽倒在地。\">晕倒</option>"));
  EXPECT_THAT(r.body, HasSubstr("value=\"聊天记录(H)\""));
}

TEST_F(ShortMessages, WindowWithoutParametersAndItsReturnFromClearing) {
  auto r = get("/ShortMsg.asp");
  EXPECT_EQ(session()["MsgReceive"].toText(), "");
  // With no partner the phrase simply closes up around the empty name.
  EXPECT_THAT(r.body, HasSubstr("对着拍手叫好。"));
  EXPECT_THAT(r.body, Not(HasSubstr("document.form1.submit();</script>")));
  // The search text runs on into the next line, so a resize call elsewhere in the page does not
  // count as a match.
  EXPECT_THAT(r.body, Not(HasSubstr("window.resizeTo(404, 245);\r\ndocument")));

  // The value Clear with a capital does not trigger the resize while clear does, so this value is
  // compared by letter case although parameter names are not.
  r = get("/ShortMsg.asp", {{"UserName", "li"}, {"fromUrl", "Clear"}, {"btnValue", "关闭记录(H)"}});
  EXPECT_THAT(r.body, HasSubstr("value=\"关闭记录(H)\""));
  EXPECT_THAT(r.body, Not(HasSubstr("window.resizeTo(404, 245);\r\ndocument")));
  r = get("/ShortMsg.asp", {{"UserName", "li"}, {"fromUrl", "clear"}});
  EXPECT_THAT(r.body, HasSubstr("window.resizeTo(404, 245);\r\ndocument"));
}

TEST_F(ShortMessages, ConversationNewestFirstBoldOnceAndEachSidesClearing) {
  // The rows are inserted oldest first, so the page has to show them in the reverse of this order.
  const long long a = addRow("li", "zhang", "first");
  const long long b = addRow("zhang", "li", "mine");
  // An ISDelete of 2 hides a row from its receiver and 1 hides it from its sender. zhang received
  // this row and sent the one marked 1, so he sees neither, while li later sees both.
  const long long c = addRow("li", "zhang", "cleared by me", "0", "2");
  const long long d = addRow("zhang", "li", "cleared mine", "0", "1");
  const long long e = addRow("li", "zhang", "second :)");
  addRow("wang", "zhang", "other conversation");
  addRow("ZHANG", "li", "other letter case");

  auto body = get("/ShortMsg.asp", {{"UserName", "li"}, {"TrueName", "李四"}}).body;
  // Bold marks a received message not yet looked at. The smiley becomes an image on display only;
  // the stored row keeps the typed characters.
  const std::size_t second = body.find("<b>H\r<font face='宋体'>second <img src='image/img/12.gif' border=0></font>\r</b><br>");
  const std::size_t mine = body.find("H\r<font face='宋体'>mine</font>\r<br>");
  const std::size_t first = body.find("<b>H\r<font face='宋体'>first</font>\r</b><br>");
  ASSERT_NE(second, std::string::npos);
  ASSERT_NE(mine, std::string::npos);
  ASSERT_NE(first, std::string::npos);
  // A smaller position means nearer the top: second, then mine, then first.
  EXPECT_LT(second, mine);
  EXPECT_LT(mine, first);
  // Both hidden texts contain this word, so one check covers the two directions of clearing.
  EXPECT_THAT(body, Not(HasSubstr("cleared")));
  EXPECT_THAT(body, Not(HasSubstr("other conversation")));
  EXPECT_THAT(body, HasSubstr("other letter case"));  // one account in any letter case
  EXPECT_THAT(body, EndsWith("</html>\r\n<script language=\"javascript\">\r\n</script>\r\n"));
  // Showing the conversation marks the received rows as looked at. Rows the viewer sent keep their
  // flag, or the partner would never see them in bold.
  EXPECT_EQ(column(a, "IsLooked"), "1");
  EXPECT_EQ(column(e, "IsLooked"), "1");
  EXPECT_EQ(column(b, "IsLooked"), "0");  // sent by me, unread by li
  EXPECT_EQ(column(c, "IsLooked"), "0");  // cleared before it was read
  EXPECT_EQ(column(d, "IsLooked"), "0");

  // The same window again: the first request set the flags, so nothing is bold any more.
  body = get("/ShortMsg.asp", {{"UserName", "li"}}).body;
  EXPECT_THAT(body, HasSubstr("H\r<font face='宋体'>first</font>\r<br>"));
  EXPECT_THAT(body, Not(HasSubstr("<b>")));

  as("li");
  // zhang's viewing left his own message unread, so it is still bold when li opens the
  // conversation.
  body = get("/ShortMsg.asp", {{"UserName", "zhang"}}).body;
  // Each side's clearing hides rows from that side only.
  EXPECT_THAT(body, HasSubstr("cleared by me"));
  EXPECT_THAT(body, HasSubstr("cleared mine"));
  EXPECT_THAT(body, HasSubstr("<b>H\r<font face='宋体'>mine</font>\r</b><br>"));
}

TEST_F(ShortMessages, MessageToOneselfListedWhateverItsFlag) {
  // With one account on both sides, the mark 1 that would hide a sent row from its sender has no
  // effect.
  addRow("zhang", "zhang", "note", "1", "1");
  EXPECT_THAT(get("/ShortMsg.asp", {{"UserName", "zhang"}}).body, HasSubstr("note"));
}

TEST_F(ShortMessages, PopupShowsOnlyTheReceiversMessageAndMarksIt) {
  const long long mine = addRow("li", "zhang", "hello :D");
  const long long other = addRow("li", "zhang", "waiting");
  // Marked as cleared by its sender zhang, so the one-to-one window would leave it out; the
  // popup's list below includes it.
  const long long sent = addRow("zhang", "li", "my own", "0", "1");
  const long long foreign = addRow("li", "wang", "not yours");

  // Only one key is requested, but the popup also lists the rest of the conversation with li,
  // which is why the waiting message ends up marked as well.
  auto r = get("/ShortMsgShow.asp", {{"OAID", std::to_string(mine)}});
  EXPECT_THAT(r.body, testing::StartsWith(
                          "<script>window.opener.parent.parent.monitorbottom.location.reload();</script>\r\n"
                          "<html><head><title>查看信息</title>"));
  EXPECT_THAT(r.body, HasSubstr("用户：<font color=\"#ffffff\">李&quot;四&lt;</font>"));
  EXPECT_THAT(r.body, HasSubstr("时间：<font color=\"#ffffff\">2026-1-5 8：00</font>"));
  EXPECT_THAT(r.body, HasSubstr("hello <img src='image/img/1.gif' border=0>"));
  EXPECT_THAT(r.body, HasSubstr("<b>H\r<font face='宋体'>waiting</font>\r</b><br>"));
  EXPECT_THAT(r.body, HasSubstr("H\r<font face='宋体'>my own</font>\r<br>"));  // listed though cleared
  // The reply names reach the script strings escaped.
  EXPECT_THAT(r.body, HasSubstr("ReplyQuick('li','李\\&quot;四\\x3C')"));
  EXPECT_EQ(column(mine, "IsLooked"), "1");
  EXPECT_EQ(column(other, "IsLooked"), "1");
  EXPECT_EQ(column(sent, "IsLooked"), "0");

  // The message belongs to li and wang, so zhang gets the error text, and its flag must stay 0 or
  // wang would miss it as new.
  r = get("/ShortMsgShow.asp", {{"OAID", std::to_string(foreign)}});
  EXPECT_THAT(r.body, testing::StartsWith("错误\r\n<html>"));
  EXPECT_THAT(r.body, Not(HasSubstr("not yours")));
  EXPECT_EQ(column(foreign, "IsLooked"), "0");

  // Pasted into a query this key would match every row. It has to end in the error text with no
  // message shown.
  r = get("/ShortMsgShow.asp", {{"OAID", "1 OR 1=1"}});
  EXPECT_THAT(r.body, HasSubstr(" Error "));
  EXPECT_THAT(r.body, Not(HasSubstr("not yours")));
}

TEST_F(ShortMessages, ClearingMarksThenDeletesWithBothSides) {
  const long long mine = addRow("zhang", "li", "a");
  const long long theirs = addRow("li", "zhang", "b");
  const long long self = addRow("zhang", "zhang", "c");
  addRow("wang", "zhang", "d");
  // The session's partner is set to someone else on purpose: the clearing must follow the UserName
  // in the request, and the redirect must carry li's name from the account.
  session().set("MsgReceive", "wang");
  session().set("MsgTrueName", "王五");

  auto r = get("/ShortmsgClear.asp", {{"UserName", "li"}});
  EXPECT_EQ(r.location.value_or(""), "ShortMsg.asp?UserName=li&TrueName=%E6%9D%8E%22%E5%9B%9B%3C&fromUrl=clear");
  // zhang sent one row and received the other, so the marks are 1 and 2. Nothing is deleted yet,
  // because li has not cleared.
  EXPECT_EQ(column(mine, "ISDelete"), "1");
  EXPECT_EQ(column(theirs, "ISDelete"), "2");
  EXPECT_EQ(rows(), 4);
  get("/ShortmsgClear.asp", {{"UserName", "zhang"}});
  // The empty text means the row is gone. A message to oneself has no second side to wait for, so
  // a single clear deletes it.
  EXPECT_EQ(column(self, "OAID"), "");
  // A second clear with no new rows changes nothing; a new row is flagged.
  get("/ShortmsgClear.asp", {{"UserName", "li"}});
  // Repeating the clear from the same side must not pass for the other side's clear, which would
  // delete the row.
  EXPECT_EQ(column(mine, "ISDelete"), "1");
  const long long later = addRow("li", "zhang", "e");
  get("/ShortmsgClear.asp", {{"UserName", "li"}});
  EXPECT_EQ(column(later, "ISDelete"), "2");

  as("li");
  // zhang's clearing has not touched li's view. li's own clear then meets three rows already
  // marked by zhang and deletes them.
  EXPECT_THAT(get("/ShortMsg.asp", {{"UserName", "zhang"}}).body, HasSubstr("font face='宋体'>a<"));
  get("/ShortmsgClear.asp", {{"UserName", "zhang"}});
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_ShortMsg WHERE Sender = 'li' OR Receiver = 'li'").toInt64(), 0);
  // Of the five rows added, one went with the self clear and three with li's.
  EXPECT_EQ(rows(), 1);  // wang's message to zhang
}

TEST_F(ShortMessages, PickerOffersLoginAndNonLoginStaff) {
  const auto r = get("/PowerSelect.asp");
  // The child department follows its parent and is set off by a prefix.
  EXPECT_THAT(r.body, HasSubstr("<option value=\"ALL\">----所有部门----</option><option value=\"1\">总部</option>"
                                "<OPTION value=2>|--财务部</OPTION>"));
  // Each entry joins account and department number with a hash sign, so li in department 2 becomes
  // li#2.
  EXPECT_THAT(r.body, HasSubstr("\"li#2\"; UserArray[2]["));
  EXPECT_THAT(r.body, HasSubstr("\"李\\\"四\\x3C\""));
  EXPECT_THAT(r.body, HasSubstr("\"staff#1\""));
  EXPECT_THAT(r.body, Not(HasSubstr("gone#")));
  // zhang, li, wang and staff; the departed account is not counted.
  EXPECT_THAT(r.body, HasSubstr("var TotalCount = 4;"));
  EXPECT_THAT(r.body, HasSubstr("picker.js"));
}

TEST_F(ShortMessages, MultiRecipientWindowNamesTheLastPartner) {
  // No one-to-one window has been opened in this session, so the phrase below has an empty name.
  auto r = get("/ShortMsgMUL.asp", {{"msg", "<hi>"}});
  EXPECT_THAT(r.body, HasSubstr("<option value=\"热情地地向叫了声：“嗨，你好”\">招呼</option>"));
  EXPECT_THAT(r.body, HasSubstr(">&lt;hi&gt;</textarea>"));
  // Unlike the one-to-one window, this one fills in a passed text but does not send it.
  EXPECT_THAT(r.body, Not(HasSubstr("document.form1.submit();</script>")));
  EXPECT_THAT(r.body, HasSubstr("openWin('PowerSelect.asp')"));
  get("/ShortMsg.asp", {{"UserName", "wang"}, {"TrueName", "王五"}});
  // The name comes from the session, where the one-to-one window opened just before has left it.
  r = get("/ShortMsgMUL.asp");
  EXPECT_THAT(r.body, HasSubstr("<option value=\"热情地地向王五叫了声：“嗨，你好”\">招呼</option>"));
}

TEST_F(ShortMessages, EveryPageWantsASignedInUser) {
  newSession();
  // The requests carry no parameters or form, so the sign-in check has to answer before missing
  // input matters.
  for (const char* page : {"/ShortMsg.asp", "/ShortMsgSave.asp", "/ShortMsgShow.asp", "/ShortmsgClear.asp",
                           "/PowerSelect.asp", "/ShortMsgMUL.asp"}) {
    SCOPED_TRACE(page);
    EXPECT_THAT(get(page).body, HasSubstr("top.location.href =\"default.htm\""));
  }
  EXPECT_EQ(rows(), 0);
}

}  // namespace
}  // namespace lumora::messaging::messages
