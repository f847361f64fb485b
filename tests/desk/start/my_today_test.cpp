// The start page: its frame and title bar, the presence stamp and prune,
// the news box, the pending-work box (item form, pairing, gates) and the
// right column (schedule days, work arrangements, birthdays).
#include <gmock/gmock.h>

#include <cstdlib>

#include "runtime/access/plan_users.h"
#include "runtime/calendar/apply_times.h"
#include "runtime/calendar/participants.h"
#include "runtime/calendar/event_dates.h"
#include "runtime/messages/mail_store.h"
#include "testkit/page_test.h"
#include "testkit/cases.h"

namespace lumora::testkit {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// Requests the start page and compares its HTML with exact pieces, down to spaces and line ends.
// MyToday begins with no module on, and a test switches on those whose box it reads; the box then
// shows what modules, rights and rows allow. Rows are inserted by SQL, so a rebuild call follows
// wherever the page relies on data kept beside them: mail recipients, meeting participants, share
// rows, plan users and vehicle times. Unless a test sets the clock, it stands at the morning of 5
// January 2026.
constexpr std::string_view kPage = "/OA_MyToday.asp";

class MyToday : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    setModules("");
  }
  // Replaces the settings row, so the modules named here are the only ones on. Each key is closed
  // by an asterisk, and an empty text turns the boxes that depend on a module off.
  void setModules(const std::string& modules) {
    exec("DELETE FROM Usr_Init");
    exec("INSERT INTO Usr_Init (SysName, SystemModels) VALUES ('Lumora移动办公系统', ?)", {modules});
  }
  // Each call is a new request, which stamps presence and may write to the log; box and pendingBox
  // go through here too. A test that compares several parts of one page keeps the body instead.
  std::string page() { return get(std::string(kPage)).body; }
  // The text between two markers of the page (the first after `from`).
  static std::string between(const std::string& body, std::string_view from, std::string_view to) {
    const auto a = body.find(from);
    // A missing start gives a text that names the marker, so a failed comparison shows what was
    // not found; a missing end gives the rest of the page.
    if (a == std::string::npos) return "<no " + std::string(from) + ">";
    const auto b = body.find(to, a + from.size());
    return body.substr(a + from.size(), b == std::string::npos ? std::string::npos : b - a - from.size());
  }
  // The marker includes the space and line end after the table tag, so the result begins with the
  // first item, or is empty when there is none.
  std::string pendingBox() { return between(page(), "border=0> \r\n", "</TABLE></DIV></FIELDSET>"); }
  std::string box(std::string_view legend) { return between(page(), legend, "</FIELDSET>"); }
};

// ---- Frame, title bar and presence -------------------------------------

TEST_F(MyToday, WithoutASessionOnlyTheStartUpAnswers) {
  const Reply r = get(std::string(kPage));
  EXPECT_THAT(r.body, HasSubstr("default.htm"));
  EXPECT_THAT(r.body, Not(HasSubstr("我的工作台")));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_PersonOnLine").toInt64(), 0);
}

TEST_F(MyToday, TitleBarShowsTheEncodedNameAndTodayWithoutZeros) {
  signIn("li");
  // The name is set after signing in because the title bar takes it from the session.
  session().set("TureName", "李<b>");
  const std::string body = page();
  EXPECT_THAT(body, HasSubstr("<title>我的工作台</title>"));
  EXPECT_THAT(body, HasSubstr("window.open(url, \"search\", \"resizable=yes,top=0,left=0, width=500, height=545,"
                              " scrollbars=yes, toolbar=no\");"));
  EXPECT_THAT(body, HasSubstr("<td height=22><font color=white>用户：李&lt;b&gt; </font></td>"
                              "<td align=right><font color=Gold>Quellin 今日 【时间：2026年1月5日】"
                              "&nbsp;&nbsp;&nbsp;&nbsp; </font></td></tr></table>"));
  EXPECT_THAT(body, EndsWith(" </td> </tr></table></TD>\r\n</TR></TABLE></p>\r\n</BODY></HTML>\r\n"));
}

struct PresenceCase {
  const char* name;
  Date stamp, now;
  bool survives;
};

TEST_F(MyToday, PresenceIsStampedAndStaleRowsArePruned) {
  // Age is counted in minute marks passed, not in seconds, and one either way is allowed. From
  // 10:00:00 to 10:01:59 one mark passes in 119 seconds and the row stays; from 10:00:59 to
  // 10:02:00 two marks pass in 61 seconds and it goes. A stamp ahead of the clock follows the same
  // rule: one minute ahead stays, two minutes ahead goes.
  const PresenceCase cases[] = {
      {"10:00:00 at 10:01:59", {2026, 1, 5, 10, 0, 0}, {2026, 1, 5, 10, 1, 59}, true},
      {"10:00:59 at 10:02:00", {2026, 1, 5, 10, 0, 59}, {2026, 1, 5, 10, 2, 0}, false},
      {"10:03:00 at 10:01:00", {2026, 1, 5, 10, 3, 0}, {2026, 1, 5, 10, 1, 0}, false},
      {"10:02:00 at 10:01:00", {2026, 1, 5, 10, 2, 0}, {2026, 1, 5, 10, 1, 0}, true},
  };
  signIn("li");
  for (const PresenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM ZQ_PersonOnLine");
    exec("INSERT INTO ZQ_PersonOnLine (UserName, LineTime) VALUES ('wang', ?)", {c.stamp});
    clock_.set(c.now);
    page();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_PersonOnLine WHERE UserName = 'wang'").toInt64(), c.survives ? 1 : 0);
    // The table was emptied above, so li's row comes from this request and carries its time.
    EXPECT_EQ(query("SELECT LineTime FROM ZQ_PersonOnLine WHERE UserName = 'li'")["LineTime"].toDate(), c.now);
  }
}

// ---- News --------------------------------------------------------------

class MyTodayNews : public MyToday {
 protected:
  void SetUp() override {
    MyToday::SetUp();
    setModules("CHKSSS02*");
    signIn("li");
    // The sub-columns get the keys 1 and 2 in this order, and the articles below refer to them by
    // number.
    exec("INSERT INTO OA_Infor_SubClass (ClassID, SubClass) VALUES (1, '通知'), (1, '已删')");
  }
  void article(const std::string& title, long long sub, const Date& day, const std::string& always,
               const std::string& img = "0", long long hits = 0) {
    // Articles are numbered by the order of the calls, and the tests recognise them by the id in
    // the link.
    exec("INSERT INTO OA_Infor_Article (SubClassID, title, UpdateTime, IsAllways, IsImg, hits)"
         " VALUES (?, ?, ?, ?, ?, ?)",
         {sub, title, day, always, img, hits});
  }
};

TEST_F(MyTodayNews, WithoutTheModuleThePendingBoxComesFirst) {
  setModules("CHKSSS01*");
  const std::string body = page();
  EXPECT_THAT(body, Not(HasSubstr("今 日 资 讯")));
  EXPECT_THAT(body, Not(HasSubstr("<marquee")));
  EXPECT_THAT(body, HasSubstr("<td valign=top>\r\n<!--############################-->"));
}

TEST_F(MyTodayNews, NoArticleGivesTheEmptyText) {
  // It is a week old and not marked to be kept, so it is not listed.
  article("旧闻", 1, {2025, 12, 29, 0, 0, 0}, "0");
  const std::string body = page();
  EXPECT_THAT(body, HasSubstr("onmouseout=\"this.start()\">\r\n没有或没有找到任何资讯 </marquee>"));
  EXPECT_THAT(body, Not(HasSubstr("旧闻")));
}

TEST_F(MyTodayNews, TodaysAndKeptArticlesNewestFirstWithTheirDates) {
  article("周报", 1, {2025, 12, 29, 0, 0, 0}, "1", "0", 7);       // kept from last week
  article("今天<i>", 1, {2026, 1, 5, 0, 0, 0}, "0", "1", 3);      // today, with a picture
  article("孤儿", 2, {2026, 1, 5, 0, 0, 0}, "1");                 // its sub-column is gone
  // An article dated tomorrow does not appear ahead of its day.
  article("预告", 1, {2026, 1, 6, 0, 0, 0}, "0");
  // Article 3 is of today and marked to be kept, so the loss of its sub-column is the one reason
  // left for it to be missing.
  exec("DELETE FROM OA_Infor_SubClass WHERE SubClass = '已删'");
  const std::string body = page();
  const std::string today =
      "<font face=\"Wingdings 2\" color=#66cc00>8</font>&nbsp;<a href=\"javascript:popwin2('information/list.asp?id=2')\""
      " title=\"今天&lt;i&gt;\">【通知】今天&lt;i&gt;&nbsp;【图】</a><br>&nbsp;&nbsp;<font color=red>1月5日</font>,"
      "<font color=green>3</font><BR><BR>\r\n";
  // Key 1 comes after key 2 because the day decides the order, not the key. The older date has a
  // colour of its own, and without a picture the title has no 【图】.
  const std::string kept =
      "<font face=\"Wingdings 2\" color=#66cc00>8</font>&nbsp;<a href=\"javascript:popwin2('information/list.asp?id=1')\""
      " title=\"周报\">【通知】周报&nbsp;</a><br>&nbsp;&nbsp;<font color='#bb202f'>12月29日</font>,"
      "<font color=green>7</font><BR><BR>\r\n";
  // The two articles are joined with nothing between them and the end of the list, so no third one
  // can follow.
  EXPECT_THAT(body, HasSubstr(today + kept + "</marquee>"));
  EXPECT_THAT(body, Not(HasSubstr("孤儿")));
  EXPECT_THAT(body, Not(HasSubstr("预告")));
}

// ---- Pending-work box ----------------------------------------------------

const std::string kMailItem =
    " <TD align=left > <TABLE WIDTH=100% cellSpacing=2 cellPadding=2 border=0 ><TR><TD width=70 height=20 align=left"
    " >&nbsp;&nbsp;<a href='MessageList.asp?TypeNumber=0' target='detail'><img src='images/mynewmail.gif'"
    " alt='最新邮件' border=0 ></a></TD><TD width=100%><a href='MessageList.asp?TypeNumber=0' target='detail'>"
    "新邮件：<font color=red>2</font>封</a></TD></TR></TABLE></TD>";

TEST_F(MyToday, OneItemOpensARowThatTheBoxEndCloses) {
  setModules("CHKSSS01*");
  signIn("li", {"CHKFOU01"});
  // The count is 2: a and b, where li is the second of two recipients. In c the first figure after
  // li is 1, and d has the status 0, so neither counts.
  exec("INSERT INTO ZQ_Email (EmailSubject, EmailTo, EmailStatus) VALUES"
       " ('a', '*li-0-0-0*', '1'), ('b', '*wang-0-0-0*li-0-0-0*', '1'), ('c', '*li-1-0-0*', '1'),"
       " ('d', '*li-0-0-0*', '0')");
  runtime::rebuildRecipients(db());  // rows written outside the mail writers
  const std::string body = page();
  EXPECT_THAT(body, HasSubstr(" <TABLE cellSpacing=1 cellPadding=3 width=\"90%\" align=center border=0> \r\n<TR>" +
                              kMailItem + "\r\n</TABLE></DIV></FIELDSET>"));
}

TEST_F(MyToday, NoItemLeavesAnEmptyTableUnderTheTab) {
  // Both modules are on, so the missing rights alone leave the box empty.
  setModules("CHKSSS01*CHKSSS09*");
  signIn("li");
  const std::string body = page();
  EXPECT_THAT(body, HasSubstr("<font color=#ffffff>待 办 事 宜</font>"));
  EXPECT_THAT(body, HasSubstr("align=center border=0> \r\n</TABLE></DIV></FIELDSET>"));
}

TEST_F(MyToday, ItemsStandTwoToARowWhateverWasLeftOut) {
  // Mail is on but its right is missing: documents take the first place.
  setModules("CHKSSS01*CHKSSS09*CHKSSS10*CHKSSS12*");
  signIn("li", {"CHKODC01", "CHKBOO02"});
  const std::string box = pendingBox();
  EXPECT_THAT(box, Not(HasSubstr("mynewmail")));
  const std::string meetings =
      "<TR> <TD align=left > <TABLE WIDTH=100% cellSpacing=2 cellPadding=2 border=0 ><TR><TD width=70 height=20"
      " align=left >&nbsp;&nbsp;<a href='meetingroom/OA_MeetingEnterList.asp' target='detail'><img"
      " src='images/Meeting.gif' alt='需要参加的会议' border=0 ></a></TD><TD width=100%><a"
      " href='meetingroom/OA_MeetingEnterList.asp' target='detail'>没有您需要参加的会议</a></TD></TR></TABLE></TD>\r\n";
  const std::string documents =
      " <TD align=left > <TABLE WIDTH=100% cellSpacing=2 cellPadding=2 border=0><TR><TD width=70 height=20"
      " align=left valign=middle>&nbsp;&nbsp;<a href='OD_AcceptList.asp' target='detail'><img src='images/myOD.gif'"
      " alt='待办公文' border=0 ></a></TD><TD width=100%><a href='OD_AcceptList.asp' target='detail'>没有待办公文</a>"
      "</TD></TR></TABLE> </TD></TR>\r\n";
  const std::string borrows =
      "<TR> <TD align=left > <TABLE WIDTH=100% cellSpacing=2 cellPadding=2 border=0><TR><TD width=70 height=20"
      " align=left valign=middle>&nbsp;&nbsp;<a href='book/Book_BorrowList.asp?Stag=3' target='detail'><img"
      " src='images/OA_My_ZLJY.gif' alt='资料借阅' border=0 ></a></TD><TD width=100%><a"
      " href='book/Book_BorrowList.asp?Stag=3' target='detail'>没有批准的资料借阅申请</a></TD></TR></TABLE> </TD>\r\n";
  // Meetings open the first row and documents close it; borrows open a second row that has no
  // closing tag because the number of items is odd. Comparing the whole box also proves that the
  // absent mail leaves no gap.
  EXPECT_EQ(box, meetings + documents + borrows);
}

TEST_F(MyToday, MeetingsAndBorrowsCountInTheirOwnForms) {
  setModules("CHKSSS10*CHKSSS12*");
  signIn("li", {"CHKBOO02"});
  // Two meetings count. An end at 8:04 is still to come while 8:03 has passed; li-1-0-0 counts
  // here, although mail leaves such an entry out; and ali merely contains li.
  exec("INSERT INTO OA_MeetingReg (CanYuRen, EYear, EMonth, EDay, EHour, EMinute) VALUES"
       " ('*li-0-0-0*', 2026, 1, 5, 8, 4), ('*li-1-0-0*', 2026, 1, 6, 9, 0), ('*ali-0-0-0*', 2026, 1, 6, 9, 0),"
       " ('*li-0-0-0*', 2026, 1, 5, 8, 3)");  // ended at 08:03:00
  exec("INSERT INTO Book_List (BookName) VALUES ('书')");
  // The borrow records need the key of a real book, and that key plus one belongs to no book. Of
  // the four records the first alone counts: the second has Stag 4 and the third is wang's.
  const Value book = db().lastInsertId("Book_List");
  // The last record's material has gone: no list shows it, nor does the count.
  exec("INSERT INTO Book_BorrowInfor (BookID, SUser, Stag) VALUES (?, 'li', '3'), (?, 'li', '4'), (?, 'wang', '3'),"
       " (?, 'li', '3')",
       {book, book, book, book.toInt64() + 1});
  runtime::rebuildParticipants(db());  // the rows the meeting writers keep
  const std::string box = pendingBox();
  EXPECT_THAT(box, HasSubstr("<a href='meetingroom/OA_MeetingEnterList.asp' target='detail'><font color=red>"
                             "您需要参加的会议：2</font></a>"));
  EXPECT_THAT(box, HasSubstr("<a href='book/Book_BorrowList.asp?Stag=3' target='detail'>批准的资料借阅申请："
                             "<font color=red>1</font>条</a>"));
}

// Pairs a set of rights with a text the box must hold and one it must not. An empty hidden text is
// skipped, and an empty shown text matches whatever the box holds.
struct PersonnelCase {
  const char* name;
  Rights rights;
  std::string shown, hidden;
};
using lumora::testkit::PrintTo;  // a failing case reports its name

class MyTodayPersonnel : public MyToday, public ::testing::WithParamInterface<PersonnelCase> {};

// Three account applications, one of them in li's department 2; two
// reminders, one of an account of department 2.
TEST_P(MyTodayPersonnel, AccountAndPasswordItemsFollowTheRightPair) {
  const PersonnelCase& c = GetParam();
  // State 0 marks an application and the last argument is the department: one in 2 and two in 3.
  // With the reminders of new1 and new3, all departments together give 3 and 2, and department 2
  // gives 1 and 1.
  addUser("new1", "x", "0", "", 2);
  addUser("new2", "x", "0", "", 3);
  addUser("new3", "x", "0", "", 3);
  exec("INSERT INTO ZQ_LosePassword (UserName) VALUES ('new1'), ('new3')");
  signIn("li", c.rights, 2);
  const std::string box = pendingBox();
  EXPECT_THAT(box, HasSubstr(c.shown));
  if (!c.hidden.empty()) EXPECT_THAT(box, Not(HasSubstr(c.hidden)));
}

const std::string kAllAccounts = "<a href='PeopleRegisterList.asp' target='detail'>账户申请用户：<font color=red>3</font></a>";
// This label contains the one for all departments, which is why the hidden text of
// OwnDepartmentOnly includes the count 3 and not just the label.
const std::string kDeptAccounts =
    "<a href='PeopleRegisterList.asp' target='detail'>部门账户申请用户：<font color=red>1</font></a>";
const std::string kPasswordIcon =
    "<TD width=70 height=20 align=left valign=middle>&nbsp;&nbsp;<a href='PeopLosePasswordlist.asp'><img"
    " src='images/LosePassWord.gif' alt='密码提醒' border=0 ></a></TD>";

// GoogleTest makes the case name part of the test name, so the names hold letters and no spaces.
// With both rights the variant for all departments wins, and the one for the own department is not
// shown beside it.
INSTANTIATE_TEST_SUITE_P(
    Rights, MyTodayPersonnel,
    ::testing::Values(
        PersonnelCase{"BothRightsGiveAllDepartments", {"CHKHRS03", "CHKHRS04"},
                      kAllAccounts + "</TD></TR></TABLE> </TD>\r\n <TD align=left > <TABLE WIDTH=100% cellSpacing=2"
                      " cellPadding=2 border=0><TR>" + kPasswordIcon + "<TD width=100%><a href='PeopLosePasswordlist.asp'"
                      " target='detail'>密码提醒信息：<font color=red>2</font>条</a></TD></TR></TABLE> </TD></TR>\r\n",
                      "部门账户"},
        PersonnelCase{"OwnDepartmentOnly", {"CHKHRS04"},
                      kDeptAccounts + "</TD></TR></TABLE> </TD>\r\n <TD align=left > <TABLE WIDTH=100% cellSpacing=2"
                      " cellPadding=2 border=0><TR>" + kPasswordIcon + "<TD width=100%><a href='PeopLosePasswordlist.asp'"
                      " target='detail'>密码提醒信息：<font color=red>1</font>条</a>",
                      "账户申请用户：<font color=red>3"},
        PersonnelCase{"TheListPagesRightsAreNotTheGate", {"CHKHRS01", "CHKHRS02"}, "", "AccountApply"}),
    [](const auto& info) { return info.param.name; });

TEST_F(MyToday, SaGetsTheModuleItemsAndTheAllDepartmentsVariants) {
  setModules("CHKSSS07*CHKSSS10*CHKSSS11*");
  // sa signs in with no rights listed and gets these items all the same; of the two account
  // variants it gets the one for all departments.
  signIn("sa");
  const std::string box = pendingBox();
  for (const char* shown : {"没有用车申请", "没有客户服务请求", "没有批准的资料借阅申请", "没有需要调度的车辆。",
                            "没有申请账号用户", "没有密码提醒信息"})
    EXPECT_THAT(box, HasSubstr(shown));
  EXPECT_THAT(box, Not(HasSubstr("没有部门申请账号用户")));
}

TEST_F(MyToday, VehiclesToDispatchFromTheStartOfToday) {
  setModules("CHKSSS11*");
  signIn("li", {"CHKCAR03"});
  // Three requests count: the two of 5 January with CarID 0 and the one of 7 January with NULL.
  // Today begins at 0:00, so 23:59 yesterday is out. A request with CarID 3 has its vehicle, and
  // one with WorkStag 1 is not waiting for one.
  exec("INSERT INTO OA_Car_Apply (WorkStag, CarID, SDate) VALUES"
       " (9998, 0, '2026-1-5 0:00:00'), (9998, 0, '2026-1-5 23:00:00'), (9998, 0, '2026-1-4 23:59:00'),"
       " (9998, 3, '2026-1-6 9:00:00'), (1, 0, '2026-1-6 9:00:00'), (9998, NULL, '2026-1-7 9:00:00'),"
       " (9998, NULL, '2026-1-4 9:00:00'), (1, NULL, '2026-1-7 9:00:00')");
  runtime::rebuildApplyTimeKeys(db());  // the keys the record save writes beside the text
  // A row written before CarID had its default holds NULL: no vehicle either.
  EXPECT_THAT(pendingBox(), HasSubstr("需要调度的车辆：<font color=red>3</font>辆</a>"));
}

// ---- Right column ----------------------------------------------------------

class MyTodayColumn : public MyToday {
 protected:
  void SetUp() override {
    MyToday::SetUp();
    signIn("li");
  }
  // The end year is passed apart from the end date so that it can be NULL while the other parts of
  // the end remain.
  void event(const std::string& subject, const std::string& owner, const std::string& shared, Date s,
             const Value& eyear, Date e) {
    exec("INSERT INTO ZQ_Calendar (UserName, UserLists, Subject, Year, Month, Day, Hour, Minute,"
         " EYear, EMonth, EDay, EHour, EMinute) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {owner, shared, subject, s.year, s.month, s.day, s.hour, s.minute, eyear, e.month, e.day, e.hour,
          e.minute});
    runtime::events::rebuildShares(db());
  }
};

TEST_F(MyTodayColumn, EventsListedOnEveryDayTheyCover) {
  struct Case {
    const char* subject;
    Date start, end;
    bool today, tomorrow;
  };
  // An event is in the box of each day it has a part in: 过午夜 has half an hour on either side of
  // midnight and stands in both. 倒过来 ends the day before it starts and so covers no day.
  const Case cases[] = {
      {"跨三天", {2026, 1, 4, 9, 0}, {2026, 1, 6, 17, 0}, true, true},
      {"过午夜", {2026, 1, 5, 23, 30}, {2026, 1, 6, 0, 30}, true, true},
      {"只今天", {2026, 1, 5, 7, 0}, {2026, 1, 5, 8, 0}, true, false},
      {"只明天", {2026, 1, 6, 7, 0}, {2026, 1, 6, 8, 0}, false, true},
      {"昨天", {2026, 1, 4, 7, 0}, {2026, 1, 4, 23, 59}, false, false},
      {"倒过来", {2026, 1, 5, 9, 0}, {2026, 1, 4, 9, 0}, false, false},
  };
  for (const Case& c : cases) event(c.subject, "li", "", c.start, c.end.year, c.end);
  const std::string body = page();
  const std::string today = between(body, "今日日程 ", "</FIELDSET>");
  const std::string tomorrow = between(body, "明日日程 ", "</FIELDSET>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject);
    EXPECT_EQ(today.find(c.subject) != std::string::npos, c.today);
    EXPECT_EQ(tomorrow.find(c.subject) != std::string::npos, c.tomorrow);
  }
  // The line shows the event's own start and end even on a day in its middle: 9:0 belongs to the
  // 4th and 17:0 to the 6th.
  EXPECT_THAT(today, HasSubstr("<br><font face=Wingdings color=green size=2>v</font><font size=2><nobr><a href=\""
                               "CalendarEventDisplay.asp?ZQID=1\"><font color=666666>9:0 — 17:0</font><nobr><br>"
                               "&nbsp;&nbsp;跨三天</a></font><br>"));
}

TEST_F(MyTodayColumn, OnlyOwnAndExactlySharedEventsWithAnEnd) {
  const Date s{2026, 1, 5, 9, 0}, e{2026, 1, 5, 10, 0};
  event("共享<b>", "wang", ";zhao;li;", s, 2026, e);
  // Both names contain li, but neither is li as a whole entry.
  event("别人的", "wang", ";ali;lin;", s, 2026, e);
  event("没有结束", "li", "", s, Value::null(), e);
  event("四月三十一", "li", "", s, 2026, Date{2026, 4, 31, 10, 0});
  const std::string today = box("今日日程 ");
  EXPECT_THAT(today, HasSubstr("&nbsp;&nbsp;共享&lt;b&gt;</a>"));
  EXPECT_THAT(today, Not(HasSubstr("别人的")));
  EXPECT_THAT(today, Not(HasSubstr("没有结束")));
  // The missing end is not reported, while the impossible one is. The second request below meets
  // the same row and adds no further error.
  EXPECT_EQ(log_.errors().size(), 1u);  // the bad end, once
  page();
  EXPECT_EQ(log_.errors().size(), 1u);
}

TEST_F(MyTodayColumn, EmptyBoxesShowTheirTexts) {
  const std::string body = page();
  EXPECT_THAT(between(body, "今日日程 ", "</FIELDSET>"), HasSubstr("<font color=red>&nbsp;今天好像没什么事情</font>"));
  EXPECT_THAT(between(body, "明日日程 ", "</FIELDSET>"), HasSubstr("<font color=red>&nbsp;明天好像没什么事情</font>"));
  // Without the work-plan module one spacer stands before the birthdays.
  EXPECT_THAT(body, Not(HasSubstr("工 作 安 排")));
  EXPECT_THAT(body, HasSubstr("</TD></TR></Table></DIV></FIELDSET> \r\n<TABLE cellSpacing=0 cellPadding=0 width=100%"
                              " border=0 height=12> <TR><TD ></TD></TR></TABLE>\r\n<FIELDSET"));
  EXPECT_THAT(body, HasSubstr("<TR><TD colspan=3><font color=red>没有系统用户是这个月的生日.</font></TD></TR>"));
  EXPECT_THAT(body, HasSubstr("<TR><TD><font color=red>没有联系人是这个月的生日.</font></TD></TR>"));
}

TEST_F(MyTodayColumn, WorkPlansOpenAndNamingTheAccountAsAWholeItem) {
  setModules("CHKSSS05*");
  // IsCheck 0 and 1 are listed and lead to CatNumber 1 and 2; the values 2 and 3 and NULL are not
  // listed. The last plan names lin and ali, and li is a whole item in neither.
  exec("INSERT INTO OA_Work_Plan (Name, IsCheck, UserList) VALUES"
       " ('进行<b>', '0', 'wang;li'), ('申请完成', '1', 'li'), ('已批准', '2', 'li'), ('中止', '3', 'li'),"
       " ('没有状态', NULL, 'li'), ('别人', '0', 'lin;ali')");
  runtime::rebuildPlanUsers(db());
  const std::string work = box("工 作 安 排 ");
  EXPECT_THAT(work, HasSubstr("<font face=\"Wingdings 2\" color=#66cc00>8</font>&nbsp;<a href=\""
                              "workplan/OA_Projectlist.asp?CatNumber=1\">进行&lt;b&gt;</a><BR>\r\n"
                              "<font face=\"Wingdings 2\" color=#66cc00>8</font>&nbsp;<a href=\""
                              "workplan/OA_Projectlist.asp?CatNumber=2\">申请完成</a><BR>\r\n<BR></p>"));
  for (const char* hidden : {"已批准", "中止", "没有状态", "别人"}) EXPECT_THAT(work, Not(HasSubstr(hidden)));
  exec("DELETE FROM OA_Work_Plan");
  EXPECT_THAT(box("工 作 安 排 "), HasSubstr("目前您没有任务! "));
}

TEST_F(MyTodayColumn, StaffBirthdaysOfTheMonthShadedFromTheFirst) {
  // On the last evening of the month 1 January is long past and 31 January is today. Both are
  // listed, since the month decides and not the day or the year of birth.
  clock_.set(Date{2026, 1, 31, 18, 0, 0});
  addUser("zhang", "x", "1", "", 1, "张<三>");
  addUser("wu", "x", "2", "", 1, "吴");
  addUser("gone", "x", "3", "", 1, "离职");
  addUser("asks", "x", "0", "", 1, "申请");
  addUser("feb", "x", "1", "", 1, "二月");
  // The accounts in state 3 and 0 share this birthday with 张, so it is their state that keeps them
  // out; states 1 and 2 are listed.
  exec("UPDATE ZQ_UserInfor SET birthday = '1980-1-1' WHERE UserName IN ('zhang', 'gone', 'asks')");
  exec("UPDATE ZQ_UserInfor SET birthday = '1999-1-31' WHERE UserName = 'wu'");
  exec("UPDATE ZQ_UserInfor SET birthday = '1980-2-1' WHERE UserName = 'feb'");
  const std::string births = box("生日提醒 ");
  EXPECT_THAT(births, HasSubstr(
      "<tr bgcolor=#C2D4E9><td><font color=red>吴</font><font color=green>&nbsp;1月31日</font>"));
  // The name is encoded in two ways: percent-encoded in the address, where the less-than sign is
  // %3C, and as HTML entities in the visible text.
  EXPECT_THAT(births, HasSubstr(
      "<tr bgcolor=#f2f8ff><td><font color=red>张&lt;三&gt;</font><font color=green>&nbsp;1月1日</font>"
      "<a href=\"javascript:OpenSmallWindows('ShortMsg.asp?TrueName=%E5%BC%A0%3C%E4%B8%89%3E&UserName=zhang');\">"
      "<img src=\"Images/profile.gif\" width=22 height=11 border=0 alt=\"给“张&lt;三&gt;”发送消息\"></a> "
      "<a href=\"PeopleInforDis.asp?UserName=zhang\"><img src=\"Images/email.gif\" width=24 height=11 border=0"
      " alt=\"给 张&lt;三&gt; 发送Email\"></a></td></tr>"));
  for (const char* hidden : {"离职", "申请", "二月", "没有系统用户"}) EXPECT_THAT(births, Not(HasSubstr(hidden)));
  EXPECT_THAT(births, HasSubstr("没有联系人是这个月的生日."));
}

TEST_F(MyTodayColumn, ContactsStandThreeToARow) {
  const std::string row = "<tr width=100%  align=left valign=middle> ";
  // The number is both part of the name and the day of birth, so c3 has its birthday on 3 January.
  auto cell = [](int n) {
    return "<td><font color=red>c" + std::to_string(n) + "</font><font color=green>&nbsp;1月" + std::to_string(n) +
           "日</font></td>";
  };
  struct Case {
    int contacts;
    std::string grid;
  };
  // The third cell closes a row. Two contacts are filled up with one empty cell and closed, a
  // single contact gets neither, and the fourth opens a new row that ends like that of a single
  // contact.
  const Case cases[] = {
      {1, row + cell(1) + "\r\n</Table>"},
      {2, row + cell(1) + "\r\n" + cell(2) + "\r\n<td></td></TR>\r\n</Table>"},
      {3, row + cell(1) + "\r\n" + cell(2) + "\r\n" + cell(3) + "</TR>\r\n</Table>"},
      {4, row + cell(1) + "\r\n" + cell(2) + "\r\n" + cell(3) + "</TR>\r\n" + row + cell(4) + "\r\n</Table>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contacts);
    exec("DELETE FROM ZQ_AddressList");
    // Three rows that must not show: another user's contact with a January birthday, one of li's
    // in February and one with no birthday.
    exec("INSERT INTO ZQ_AddressList (UserName, Name, Birthday) VALUES ('wang', 'w', '1990-1-2'),"
         " ('li', 'feb', '1990-2-2'), ('li', 'none', NULL)");
    for (int n = 1; n <= c.contacts; ++n)
      exec("INSERT INTO ZQ_AddressList (UserName, Name, Birthday) VALUES ('li', ?, ?)",
           {"c" + std::to_string(n), Date{1990, 1, n, 0, 0, 0}});
    const std::string births = box("生日提醒 ");
    EXPECT_THAT(births, HasSubstr("<b>联系人</b></font></TD></TR>\r\n" + c.grid));
    EXPECT_THAT(births, HasSubstr("没有系统用户是这个月的生日."));
  }
}

TEST_F(MyTodayColumn, ABirthdayThatIsNoDateCostsOnlyItsRow) {
  // Only the embedded engine keeps a text that is no date in a date column.
  if (std::getenv("LUMORA_TEST_DB") && std::string(std::getenv("LUMORA_TEST_DB")) == "postgresql")
    GTEST_SKIP() << "the server engine refuses such a birthday";
  addUser("zhang", "x", "1", "", 1, "张");
  addUser("wu", "x", "1", "", 1, "吴");
  exec("UPDATE ZQ_UserInfor SET birthday = 'soon' WHERE UserName = 'zhang'");
  exec("UPDATE ZQ_UserInfor SET birthday = '1980-1-9' WHERE UserName = 'wu'");
  const Reply r = get(std::string(kPage));
  EXPECT_THAT(r.body, HasSubstr("<font color=red>吴</font><font color=green>&nbsp;1月9日</font>"));
  EXPECT_THAT(r.body, EndsWith("</BODY></HTML>\r\n"));
  // The bad birthday is reported once, and the other row and the rest of the page come out as
  // usual.
  EXPECT_EQ(log_.errors().size(), 1u);
}

}  // namespace
}  // namespace lumora::testkit
