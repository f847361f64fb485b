// The hidden monitor: what it writes into the bottom bar on each run, the
// presence stamp and chat prune, and the pending-work strip it shows.
#include <gmock/gmock.h>

#include "runtime/calendar/apply_times.h"
#include "runtime/calendar/participants.h"
#include "runtime/messages/mail_store.h"
#include "runtime/flows/form_waiting.h"
#include "tests/core/support/menu_fixture.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The line breaks are CRLF and belong to the compared text. Two results joined with + match only
// if the page writes both script elements back to back, which is how the tests below pin the order
// of an icon, its chime and its window.
std::string block(const std::string& statements) {
  return "<script language=\"Javascript\">\r\n<!--\r\n" + statements + "\r\n//-->\r\n</script>\r\n";
}
// The markup goes in unescaped, so it must hold no double quote; the expected icons quote their
// attributes with single quotes for this reason.
std::string bar(const std::string& element, const std::string& markup) {
  return block("parent.bottom." + element + ".innerHTML = \"" + markup + "\";");
}
const std::string kChime = block("parent.sound.location.href = \"sound.asp\";");

// Stands in front of each strip item. Expected strips are plain concatenations of lead and link,
// with no separator between two items.
const std::string kLead = "&nbsp;&nbsp;<FONT color=#00ffff face='Wingdings 2'>8</FONT>&nbsp;";

class Monitor : public MenuTest {
 protected:
  // The base fixture is set up first, then the clock is fixed at 8:03:09. The minute boundaries,
  // meeting ends and vehicle dates in the tests below are chosen around this moment.
  void SetUp() override {
    MenuTest::SetUp();
    clock_.set(Date{2026, 1, 5, 8, 3, 9});
  }
  // Runs on the fixture's session, so a second call acts as the next refresh of the same page and
  // sees what the first one left in the session and the database.
  Reply poll() { return get("/sysmonitor.asp"); }
  // The strip as the page hands it to the bottom bar; "" when the clock shows.
  std::string stripOf(const Reply& r) {
    const std::string open = "parent.bottom.information.innerHTML = \"";
    const auto at = r.body.find(open);
    if (at == std::string::npos) return "";
    const auto from = at + open.size();
    // The cut is made on the escaped text, up to the first quote followed by a semicolon, and
    // unescaping comes afterwards. Callers therefore compare plain markup, not script text.
    return unescapeScript(r.body.substr(from, r.body.find("\";", from) - from));
  }
  // Takes the number before the first star of Duty: "12*3" gives 12. Text that does not start with
  // a number makes stoll throw, which fails the test.
  long long positionOf(const std::string& user) {
    const std::string duty = scalar("SELECT Duty FROM ZQ_UserInfor WHERE UserName = ?", {user}).toText();
    return std::stoll(duty.substr(0, duty.find('*')));
  }
  // Adds a row and never updates one, so call it once per user. Tests that change a setting later
  // use an UPDATE without a WHERE, which is enough while the table holds one row.
  void settings(const std::string& user, int refresh, const std::string& sound, const std::string& sysConfig) {
    exec("INSERT INTO SA_SysPersonal (UserName, RefreshTime, Sound, SysConfig) VALUES (?, ?, ?, ?)",
         {user, refresh, sound, sysConfig});
  }
};

TEST_F(Monitor, FirstRunWritesTheBannerOnceAndStampsPresence) {
  signIn("li");
  const Reply first = poll();
  // rfind with position 0 can match at the start alone, so the refresh tag has to open the page.
  // With no settings row the interval is 20 seconds.
  EXPECT_EQ(first.body.rfind("<meta http-equiv=\"REFRESH\" content=\"20\">\r\n", 0), 0u);
  EXPECT_THAT(first.body, HasSubstr("parent.bottom.WebSource.innerHTML = \"<div style='Z-INDEX: 1'><iframe"));
  // This session mark is what keeps the banner out of the second run; blanking it further down
  // brings the banner back.
  EXPECT_EQ(session().get("DisPlayTime").toText(), "yes");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_PersonOnLine WHERE UserName = 'li'").toInt64(), 1);
  // Within the same minute the stamp stands; the next minute moves it.
  clock_.set(Date{2026, 1, 5, 8, 3, 58});
  poll();
  EXPECT_EQ(query("SELECT LineTime FROM ZQ_PersonOnLine WHERE UserName = 'li'")["LineTime"].toDate(),
            (Date{2026, 1, 5, 8, 3, 9}));
  // Just 51 seconds after the stamp, yet a new minute by the clock. The stamp moves on a change of
  // minute, not after 60 elapsed seconds.
  clock_.set(Date{2026, 1, 5, 8, 4, 0});
  const Reply second = poll();
  EXPECT_THAT(second.body, Not(HasSubstr("WebSource")));
  EXPECT_EQ(query("SELECT LineTime FROM ZQ_PersonOnLine WHERE UserName = 'li'")["LineTime"].toDate(),
            (Date{2026, 1, 5, 8, 4, 0}));
  session().set("DisPlayTime", "");  // the bottom bar loaded again
  EXPECT_THAT(poll().body, HasSubstr("WebSource"));
}

TEST_F(Monitor, RefreshTimeOfTheSettingsRowWithItsFloor) {
  signIn("li");
  settings("li", 45, "0", "00000000000000000000");
  EXPECT_THAT(poll().body, HasSubstr("content=\"45\""));
  // 45 is taken as stored, while 5 lies below the floor and is raised to 20.
  exec("UPDATE SA_SysPersonal SET RefreshTime = 5");
  EXPECT_THAT(poll().body, HasSubstr("content=\"20\""));
}

TEST_F(Monitor, SignedOutVisitorGetsOnlyTheEntryScript) {
  const Reply r = poll();
  EXPECT_THAT(r.body, HasSubstr("default.htm"));
  EXPECT_THAT(r.body, Not(HasSubstr("REFRESH")));
}

TEST_F(Monitor, ChatRowsBeyondOneMinuteBoundaryArePruned) {
  signIn("li");
  // Minutes are compared, not elapsed time. At 8:03:09 the rows from 8:02:00 to 8:04:59 stay.
  // 8:01:59 is 70 seconds back but two minute boundaries away, so it goes; 8:04:59 is 110 seconds
  // ahead but one boundary away, so it stays. A row without a time is kept.
  exec("INSERT INTO OA_ChatDetail (LstDatetime) VALUES (?), (?), (?), (?), (?), (NULL)",
       {Date{2026, 1, 5, 8, 2, 0}, Date{2026, 1, 5, 8, 4, 59}, Date{2026, 1, 5, 8, 1, 59},
        Date{2026, 1, 5, 8, 5, 0}, Date{2026, 1, 5, 8, 3, 30}});
  poll();
  std::vector<long long> kept;
  for (const auto& row : query("SELECT OAID FROM OA_ChatDetail ORDER BY OAID")) kept.push_back(row["OAID"].toInt64());
  EXPECT_EQ(kept, (std::vector<long long>{1, 2, 5, 6}));
}

TEST_F(Monitor, ShortMessageIconChimeAndWindow) {
  signIn("li");
  // Sound '0' mutes the chime and a leading '0' in SysConfig keeps the message window shut, so the
  // first polls can show the icon alone.
  settings("li", 20, "0", "00000000000000000000");
  EXPECT_THAT(poll().body,
              HasSubstr(bar("shortMsg", "<img src='images/Bottom_QQ0.gif' alt='没有新消息！' border=0 >")));
  for (int i = 0; i < 3; ++i)
    exec("INSERT INTO OA_ShortMsg (Sender, Receiver, MsgContent, IsLooked) VALUES ('wang', 'li', 'x', '0')");
  Reply r = poll();
  // The count covers all three messages, but the link opens the first of them, OAID 1.
  EXPECT_THAT(r.body, HasSubstr(bar("shortMsg",
                                    "<a style='cursor:hand' onclick=javascript:OpenSmallWindows('ShortMsgShow.asp?OAID=1')>"
                                    "<img src='images/Bottom_QQ.gif' alt='你有3个新消息！' border=0 ></a>")));
  EXPECT_THAT(r.body, Not(HasSubstr(kChime)));
  EXPECT_THAT(r.body, Not(HasSubstr(block("OpenSmallWindows('ShortMsgShow.asp?OAID=1');"))));
  exec("UPDATE SA_SysPersonal SET Sound = '1', SysConfig = '10000000000000000000'");
  r = poll();
  // The joined text also fixes the order: the chime comes first and the window directly after it.
  EXPECT_THAT(r.body, HasSubstr(kChime + block("OpenSmallWindows('ShortMsgShow.asp?OAID=1');")));
}

TEST_F(Monitor, WithoutASettingsRowTheChimeIsOnAndNoWindowOpens) {
  signIn("li");
  exec("INSERT INTO OA_ShortMsg (Sender, Receiver, MsgContent, IsLooked) VALUES ('wang', 'li', 'x', '0')");
  const Reply r = poll();
  EXPECT_THAT(r.body, HasSubstr(kChime));
  EXPECT_THAT(r.body, Not(HasSubstr("OpenSmallWindows('ShortMsgShow.asp?OAID=1');")));
}

TEST_F(Monitor, MailIconOnlyWithTheMailModule) {
  signIn("li");
  setModules("CHKSSS02*");
  // The first number after the account is the read mark, 0 while unread. The returned key lets the
  // same mail be marked read below.
  const long long mail =
      runtime::storeMail(db(), {.subject = Value("s"), .status = Value("1"), .to = runtime::RecipientList("*li-0-0-0*")});
  EXPECT_THAT(poll().body, Not(HasSubstr("parent.bottom.email")));
  setModules("CHKSSS01*");
  EXPECT_THAT(poll().body,
              HasSubstr(bar("email", "<a href='MessageInfoDis.asp?TypeNumber=0&ZQID=1'"
                                     " onclick='parent.monitorbottom.location.reload();' target='detail'>"
                                     "<img src='images/mail_1.gif' alt='你有1个邮件未读！' border=0 ></a>") +
                        kChime));
  // With the mark at 1 the icon stays in the bar, but it changes its picture and links to the list
  // instead of one mail.
  runtime::setRecipients(db(), mail, runtime::RecipientList("*li-1-0-0*"));
  EXPECT_THAT(poll().body, HasSubstr(bar("email", "<a href='MessageList.asp?TypeNumber=0' target='detail'>"
                                                  "<img src='images/mail_0.gif' alt='没有新邮件！' border=0 ></a>")));
}

TEST_F(Monitor, CalendarIconAndItsChime) {
  signIn("li");
  const std::string none = bar("calendar", "<a href='CalendarBottom.asp?TypeNumber=0' target='detail'>"
                                           "<img src='images/clandernone.gif' alt='没有日程事件！' border=0 ></a>");
  EXPECT_THAT(poll().body, HasSubstr(none));
  // Runs from 8:00 to 9:00 with no lead time, so it is under way at 8:03. AwareAgain '0' silences
  // it; there is no settings row to mute the sound, so the missing chime comes from the event
  // itself.
  exec("INSERT INTO ZQ_Calendar (UserName, Year, Month, Day, Hour, Minute, EYear, EMonth, EDay, EHour, EMinute,"
       " AwareTime, AwareUnit, AwareAgain) VALUES ('li', 2026, 1, 5, 8, 0, 2026, 1, 5, 9, 0, 0, 'n', '0')");
  const std::string due = bar("calendar", "<a href='CalendarBottom.asp?TypeNumber=0' target='detail'>"
                                          "<img src='images/clander.gif' alt='你有1个日程事件到期！' border=0 ></a>");
  Reply r = poll();
  EXPECT_THAT(r.body, HasSubstr(due));
  EXPECT_THAT(r.body, Not(HasSubstr(kChime)));
  exec("UPDATE ZQ_Calendar SET AwareAgain = '1'");
  EXPECT_THAT(poll().body, HasSubstr(due + kChime));
}

TEST_F(Monitor, EmptyStripShowsTheClock) {
  signIn("li");
  setModules("CHKSSS02*");
  const Reply r = poll();
  EXPECT_THAT(r.body, HasSubstr(block("parent.bottom.Clock.style.display = \"\";\r\n"
                                      "parent.bottom.information.style.display = \"none\";")));
  EXPECT_EQ(stripOf(r), "");
}

TEST_F(Monitor, PersonnelItemsAllDepartmentsOrOwnOnly) {
  addUser("a1", "x", "0", "", 1);
  addUser("a2", "x", "0", "", 2);
  exec("INSERT INTO ZQ_LosePassword (UserName) VALUES ('a2')");
  signIn("hr", {"CHKHRS03", "CHKHRS04"});
  const std::string all = stripOf(poll());
  EXPECT_EQ(all, kLead + "<a href='PeopleRegisterList.asp' target='detail'><FONT color=00ffff  >账户申请：</font>2</a>" +
                     kLead + "<a href='PeopLosePasswordlist.asp' target='detail' onclick='window.location.reload();'>"
                             "<FONT color=00ffff  >密码提醒：</font>1</a>");
  // Signing in again without CHKHRS03 lowers the registrations from 2 to 1 and removes the
  // password item altogether.
  signIn("hr", {"CHKHRS04"});
  const std::string own = stripOf(poll());
  EXPECT_EQ(own, kLead + "<a href='PeopleRegisterList.asp' target='detail'><FONT color=00ffff  >账户申请：</font>1</a>");
}

TEST_F(Monitor, DocumentsWaitingForTheHandler) {
  setModules("CHKSSS09*");
  signIn("li", {"CHKODC01"});
  // Current point lists li twice: counted once. Another lists only "ali".
  exec("INSERT INTO OD_Sequence (ODNumber, WorkStag, UserList) VALUES ('N1', 1, 'li*wang*li'), ('N2', 1, 'ali'),"
       " ('N3', 1, 'li'), ('N4', 1, 'zhao'), ('N5', 1, '*li*')");
  // CurrentStag runs from 1 to 5 with the insert order of the sequence rows, while WorkStag is 1
  // in all of them.
  exec("INSERT INTO OD_Manage (ODNumber, CurrentStag) VALUES ('N1', 1), ('N2', 2), ('N3', 3), ('N4', 4), ('N5', 5)");
  // li passed N3 on; at N4 li handled an earlier point only; N5 only saved.
  exec("INSERT INTO OD_Accept (ODNumber, Acceptor, CurrentStag, ContinueNext) VALUES ('N3', 'li', 3, '1'),"
       " ('N4', 'li', 1, '1'), ('N5', 'li', 5, '0')");
  // N1 and N5 remain: a decision that was saved but not passed on still waits for its handler.
  EXPECT_EQ(stripOf(poll()), kLead + "<a href='OD_AcceptList.asp' target='detail'><FONT color=00ffff  >待办公文：</font>"
                                     "<font color=yellow>2</font></a>");
}

TEST_F(Monitor, FormApplicationsAtTheUsersNodesNotYetPassedOn) {
  setModules("CHKSSS08*");
  signIn("li", {"CHKAPP02"});
  const long long pos = positionOf("li");
  exec("INSERT INTO OA_ApplyType (TypeName) VALUES ('请假')");
  exec("INSERT INTO OA_CheckProSet (ApplyType, ProcessName, CurrentUsrID) VALUES (1, 'p', 7), (1, 'q', 0), (1, 'gone', 8)");
  // The position stands between stars. Node 1 of the first set names li's position and node 2
  // names another; the third set also names li's, but its form 8 has no table.
  exec("INSERT INTO OA_ProcessNode (CheckProcessID, NodeNumber, AuthorDuty) VALUES (1, 1, ?), (1, 2, '*999*'),"
       " (3, 1, ?)", {"*" + std::to_string(pos) + "*", "*" + std::to_string(pos) + "*"});
  db().createTable(db::userTableName(7), {{"UsrID", db::ColumnType::Identity}, {"WorkStag", db::ColumnType::Int}});
  // Rows 1 to 3 stand at li's node, row 4 at the other node, and 9998 and 0 match no node. Row 1
  // is passed on below, which leaves 2.
  exec("INSERT INTO OA_Lumora_7 (WorkStag) VALUES (1), (1), (1), (2), (9998), (0)");
  // Has to follow the inserts, since they write to the form table directly.
  runtime::waiting::rebuild(db());
  // Row 1 decided and passed on; row 2 decided but only saved.
  exec("INSERT INTO OA_CheckProcess (CurrentUsrID, UsrID, CurrentStag, Checker, ContinueNext) VALUES"
       " (7, 1, 1, 'li', '1'), (7, 2, 1, 'li', '0')");
  const Reply r = poll();
  EXPECT_EQ(stripOf(r), kLead + "<a href='OA_Checklist.asp?TableType=I' target='detail' onclick='window.location.reload();'>"
                                "<FONT color=00ffff  >审批申请：</font><font color=yellow>2</font></a>");
  // The set bound to the missing table 8 costs only itself, logged once.
  EXPECT_EQ(r.logLines.size(), 1u);
  EXPECT_EQ(poll().logLines.size(), 0u);
}

TEST_F(Monitor, MeetingsAndVehicles) {
  setModules("CHKSSS11*CHKSSS12*");
  signIn("li", {"CHKCAR03"});
  // Against 8:03:09, 'a' ended at 8:03:00 and 'b' still runs until 8:04. 'c' belongs to ali, 'd'
  // lists li second, and 'e' ends on a day that does not exist. That leaves 'b' and 'd'.
  exec("INSERT INTO OA_MeetingReg (Title, CanYuRen, EYear, EMonth, EDay, EHour, EMinute) VALUES"
       " ('a', '*li-0-0-0*', 2026, 1, 5, 8, 3), ('b', '*li-0-0-0*', 2026, 1, 5, 8, 4),"
       " ('c', '*ali-0-0-0*', 2026, 2, 1, 0, 0), ('d', '*wang-0-0-0*li-1-1-0*', 2027, 1, 1, 0, 0),"
       " ('e', '*li-0-0-0*', 2026, 2, 30, 0, 0)");
  runtime::rebuildParticipants(db());  // the rows the meeting writers keep
  // The date counts from the start of today, so 0:00 on 5 January is in and 23:59 the day before
  // is out. A row with a car, one at stage 1 and one with an unreadable date are left out too,
  // which gives 2.
  exec("INSERT INTO OA_Car_Apply (WorkStag, CarID, SDate) VALUES (9998, 0, '2026-1-5 0:00'),"
       " (9998, 0, '2026-1-4 23:59'), (9998, 0, '2026-01-10 8:00'), (9998, 3, '2026-1-9'), (1, 0, '2026-1-9'),"
       " (9998, 0, 'soon')");
  runtime::rebuildApplyTimeKeys(db());  // the keys the record save writes beside the text
  const Reply r = poll();
  EXPECT_EQ(stripOf(r), kLead + "<a href='meetingroom/OA_MeetingEnterList.asp' target='detail'><FONT color=00ffff  >"
                                "需要参加的会议：</font><font color=yellow>2</font></a>" +
                            kLead + "<a href='car/Car_DisPatch.asp?action=dosearch' target='detail'><FONT color=00ffff  >"
                                    "需要调度的车辆：</font><font color=yellow>2</font></a>");
  EXPECT_THAT(r.body, HasSubstr("parent.bottom.Clock.style.display = \"none\";\r\n"
                                "parent.bottom.information.style.display = \"\";\r\n"));
}

TEST_F(Monitor, SaPassesEveryRightButCountsOnlyItsOwnWork) {
  signIn("sa");
  exec("INSERT INTO OD_Sequence (ODNumber, WorkStag, UserList) VALUES ('N1', 1, 'sa')");
  exec("INSERT INTO OD_Manage (ODNumber, CurrentStag) VALUES ('N1', 1)");
  exec("INSERT INTO Book_List (BookName) VALUES ('书')");
  const Value book = db().lastInsertId("Book_List");
  // The last record's material has gone: it is not counted.
  exec("INSERT INTO Book_BorrowInfor (BookID, Stag, SUser) VALUES (?, '3', 'sa'), (?, '2', 'sa'), (?, '3', 'li'),"
       " (?, '3', 'sa')",
       {book, book, book, book.toInt64() + 1});
  const std::string strip = stripOf(poll());
  EXPECT_THAT(strip, HasSubstr("待办公文：</font><font color=yellow>1</font>"));
  EXPECT_THAT(strip, HasSubstr("批准的资料借阅申请：</font><font color=yellow>1</font>"));
  // No form has been set up, so the item is missing rather than shown with a zero.
  EXPECT_THAT(strip, Not(HasSubstr("审批申请")));
}

}  // namespace
}  // namespace lumora::testkit
