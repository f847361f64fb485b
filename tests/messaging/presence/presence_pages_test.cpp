// The online pages over a real database: the panel's bars in both modes,
// the refresh page's session-kept differences, the tree, the discussion
// room list and the video call's wait page.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora::messaging::presence {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The base data makes wrong ordering, encoding and joins visible: department order differs from
// key order, names hold markup characters, and one active account points to a department that does
// not exist. grouping and addGroup switch the panel from department bars to zhang's own groups,
// and titles and bar cut the returned page into pieces to compare. The refresh tests also depend
// on the session, which remembers what the previous request sent, so their requests must stay in
// order.
class Presence : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // The order numbers 3, 1, 2 put the bars in the order 2, 3, 1 by key, so sorting by key or by
    // nesting would show up.
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber)"
         " VALUES (1, '总部', 0, 3), (2, '财务<部>', 1, 1), (3, '空部门', 0, 2)");
    addUser("li", "pw", "1", "", 2, "李\"四&");
    addUser("wang", "pw", "1", "", 1, "王五");
    addUser("gone", "pw", "3", "", 1, "离职");
    // Department 9 does not exist: a query joined to the departments loses this account, one over
    // users alone keeps it.
    addUser("lost", "pw", "1", "", 9, "无部门");
    exec("UPDATE ZQ_UserInfor SET faceImg = 7, IPAddress = '10.0.0.7' WHERE UserName = 'li'");
    signIn("zhang");
    // The stamp is years older than the test clock, so a page that judged presence by age would
    // show li as offline.
    exec("INSERT INTO ZQ_PersonOnLine (UserName, LineTime) VALUES ('li', '2020-01-01 00:00:00')");
  }
  void grouping(char c) {
    // The setting is a string of one-character flags, and the second character selects the
    // grouping. Without this row the panel shows departments.
    std::string flags(20, '0');
    flags[1] = c;
    exec("INSERT INTO SA_SysPersonal (UserName, SysConfig) VALUES ('zhang', ?)", {flags});
  }
  long long addGroup(const std::string& name, int order, std::vector<std::string> members) {
    exec("INSERT INTO OA_QQGroup (UserName, GroupName, OrderNumber) VALUES ('zhang', ?, ?)", {name, order});
    const long long key = scalar("SELECT MAX(OAID) FROM OA_QQGroup").toInt64();
    // Nothing here filters repeats, so the same name given twice makes two memberships.
    for (const auto& m : members) exec("INSERT INTO OA_QQGroupUser (GroupID, UserName) VALUES (?, ?)", {key, m});
    return key;
  }
  // The bar titles of a panel, in order.
  static std::vector<std::string> titles(const std::string& body) {
    std::vector<std::string> out;
    const std::string open = "<FONT color=\"#ffffff\">&nbsp;&nbsp;";
    for (std::size_t at = body.find(open); at != std::string::npos; at = body.find(open, at + 1)) {
      const std::size_t from = at + open.size();
      out.push_back(body.substr(from, body.find(" </FONT>", from) - from));
    }
    return out;
  }
  // The people column of bar n.
  static std::string bar(const std::string& body, int n) {
    // Bars are numbered from 0. The cut ends before the first closing DIV, so an expected bar ends
    // at its table.
    const std::string open = "<DIV id=iconlayer" + std::to_string(n) + "Div>";
    const std::size_t at = body.find(open);
    // A missing bar reads as empty text, which would satisfy a check that something is absent.
    // Check the titles as well before relying on such a check.
    if (at == std::string::npos) return {};
    return body.substr(at, body.find("</DIV>", at) - at);
  }
};

TEST_F(Presence, DepartmentBarsByOrderNumberWithActivePeople) {
  const auto body = get("/OnLinePeopleList.asp").body;
  EXPECT_EQ(titles(body), (std::vector<std::string>{"财务&lt;部&gt;", "空部门", "总部"}));
  // The 3 agrees with the number of bars. Their ids run from 0 to 2, so an id with 3 must not
  // appear.
  EXPECT_THAT(body, HasSubstr("onload=init(22,3) onresize=\"return window_onresize()\""));
  EXPECT_THAT(body, HasSubstr("#downlayer2Div {"));
  EXPECT_THAT(body, Not(HasSubstr("#menulayer3Div")));
  // An old presence row still shows online; the name is encoded where it lands.
  EXPECT_THAT(bar(body, 0),
              HasSubstr("onclick=Javascript:OpenSmallWindows('ShortMsg.asp?TrueName=%E6%9D%8E%22%E5%9B%9B%26"
                        "&UserName=li') title='账号：li IP地址：10.0.0.7' src='image/face/7.gif'  border=0   "
                        "class='face' "));
  // The same name is percent-encoded in the link and HTML-encoded in the label.
  EXPECT_THAT(bar(body, 0), HasSubstr("'><font color=blue>李&quot;四&amp;</font></a>"));
  // A department without active people keeps its bar with an empty table. The whole text is
  // compared, so a stray row would fail.
  EXPECT_EQ(bar(body, 1), "<DIV id=iconlayer1Div><table width=100%  align=center border=0 cellPadding=1 "
                          "cellSpacing=0><TBODY></TBODY></table>");
  // wang has no picture set and gets number 1. Being offline shows twice, in the class face-a and
  // in the gray name, against face and blue for li.
  EXPECT_THAT(bar(body, 2), HasSubstr("src='image/face/1.gif'  border=0   class='face-a'"));
  EXPECT_THAT(bar(body, 2), HasSubstr("<font color=gray>王五</font>"));
  EXPECT_THAT(bar(body, 2), HasSubstr("<font color=gray>zhang</font>"));
  EXPECT_THAT(body, Not(HasSubstr("离职")));
  EXPECT_THAT(body, Not(HasSubstr("无部门")));
  EXPECT_THAT(body, HasSubstr("menuIconHeight[2] = iconlayer2Div.scrollHeight + 0;"));
}

TEST_F(Presence, AnyOtherGroupingReadsAsDepartments) {
  // Only the value 2 is shown to select groups; 3 falls back to the three department bars.
  grouping('3');
  EXPECT_EQ(titles(get("/OnLinePeopleList.asp").body).size(), 3u);
}

TEST_F(Presence, GroupModeWithoutGroupsShowsEveryActiveUser) {
  grouping('2');
  const auto body = get("/OnLinePeopleList.asp").body;
  EXPECT_EQ(titles(body), (std::vector<std::string>{"全部用户"}));
  // The account with the missing department appears here, so this bar is not joined to the
  // departments.
  for (const char* who : {"李&quot;四&amp;", "王五", "zhang", "无部门"}) EXPECT_THAT(bar(body, 0), HasSubstr(who));
  EXPECT_THAT(body, Not(HasSubstr("离职")));
}

TEST_F(Presence, GroupModeAddsTheOthersWhileMembershipsFallShort) {
  grouping('2');
  // With the next group this makes three memberships against four active users (zhang, li, wang
  // and lost), which is short, so a bar for the others is added.
  addGroup("好友", 2, {"gone", "lost"});  // every state counts; the lost department drops out
  // Created second but with order number 1, so its bar comes first.
  addGroup("同事", 1, {"li"});
  auto body = get("/OnLinePeopleList.asp").body;
  EXPECT_EQ(titles(body), (std::vector<std::string>{"同事", "好友", "其他用户"}));
  EXPECT_THAT(bar(body, 1), HasSubstr("离职"));
  EXPECT_THAT(bar(body, 1), Not(HasSubstr("无部门")));
  EXPECT_THAT(bar(body, 2), HasSubstr("王五"));
  // A member dropped by the department join is still no "other" user.
  EXPECT_THAT(bar(body, 2), Not(HasSubstr("无部门")));
  EXPECT_THAT(bar(body, 2), Not(HasSubstr("李&quot;")));

  // Memberships, counted twice for one person, reach the active users: no others bar.
  addGroup("再次", 3, {"li", "li", "wang"});
  body = get("/OnLinePeopleList.asp").body;
  // Six memberships now stand against four active users, so the extra bar goes, although zhang
  // himself is in no group. The test is on the count, not on who is covered.
  EXPECT_EQ(titles(body), (std::vector<std::string>{"同事", "好友", "再次"}));
}

TEST_F(Presence, RefreshSendsChangedBarsOnlyAndReloadsOnANewDepartment) {
  // The first request of a session has nothing to compare with, so it sends the bars. Each
  // assignment first tests that the element exists in the list frame.
  auto r = get("/OnlinePeopleListRefresh.asp");
  EXPECT_THAT(r.body, HasSubstr("CONTENT=\"20;url=OnlinePeopleListRefresh.asp\""));
  EXPECT_THAT(r.body, HasSubstr("if(parent.list.iconlayer0Div!=null){parent.list.iconlayer0Div.innerHTML=\""));
  EXPECT_THAT(r.body, HasSubstr("parent.list.iconlayer2Div.innerHTML"));
  // The number of bars is kept in the session; a later change in it triggers the full reload.
  EXPECT_EQ(session()["GroupContOld"].toText(), "3");

  // Nothing changed in between, so no bar is sent.
  r = get("/OnlinePeopleListRefresh.asp");
  EXPECT_THAT(r.body, Not(HasSubstr("innerHTML")));

  // wang comes online: only the bar that lists him travels.
  exec("INSERT INTO ZQ_PersonOnLine (UserName, LineTime) VALUES ('wang', '2026-01-05 08:03:00')");
  r = get("/OnlinePeopleListRefresh.asp");
  // wang belongs to department 1, whose order number 3 makes it bar 2. Bar 0 is unchanged and must
  // not be sent again.
  EXPECT_THAT(r.body, Not(HasSubstr("iconlayer0Div.innerHTML")));
  EXPECT_THAT(r.body, HasSubstr("iconlayer2Div.innerHTML=\""));
  // Angle brackets travel as \x3C and \x3E because the markup sits inside a script string.
  EXPECT_THAT(r.body, HasSubstr("\\x3Cfont color=blue\\x3E王五"));

  exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES (4, '新', 0, 9)");
  // The count goes from 3 to 4. Bar numbers no longer fit the list that is loaded, so the whole
  // frame reloads and no single bar is sent.
  r = get("/OnlinePeopleListRefresh.asp");
  EXPECT_THAT(r.body, HasSubstr("<SCRIPT LANGUAGE=javascript>parent.list.location.reload();</script>"));
  EXPECT_THAT(r.body, Not(HasSubstr("innerHTML")));
  // The new count is stored together with the reload, ready for the next comparison.
  EXPECT_EQ(session()["GroupContOld"].toText(), "4");
}

TEST_F(Presence, RefreshCarriesNamesSafelyInItsScriptString) {
  exec("UPDATE ZQ_UserInfor SET TureName = '</script><script>x()' WHERE UserName = 'wang'");
  const auto body = get("/OnlinePeopleListRefresh.asp").body;
  EXPECT_THAT(body, Not(HasSubstr("</script><script>x()")));
  // HTML encoding comes first and turns the less-than sign into &lt;, then script escaping turns
  // the ampersand into \x26. The name therefore can neither end the script block nor become markup
  // once inserted.
  EXPECT_THAT(body, HasSubstr("\\x26lt;/script\\x26gt;\\x26lt;script\\x26gt;x()"));
}

TEST_F(Presence, TreeWritesFoldersDepthFirstAndPeopleAfterTheirSubtree) {
  const auto body = get("/OnlinePeopleTree.asp").body;
  EXPECT_THAT(body, HasSubstr("setTimeout(\"window.location.reload()\",20000);"));
  // Top folders follow the order number: 空部门 with 2 comes before 总部 with 3, although its key is
  // higher.
  const std::size_t head = body.find("aux1 = insFld(foldersTree, gFld(\"空部门\", \"javascript:parent.op()\"))");
  const std::size_t top = body.find("aux1 = insFld(foldersTree, gFld(\"总部\", \"javascript:parent.op()\"))");
  const std::size_t sub = body.find("aux2  = insFld(aux1, gFld('财务\\x26lt;部\\x26gt;','javascript:parent.op()'))");
  // The number after aux is the depth, so li hangs under the subfolder and wang under the top one.
  // li's tip has a second line for the address; wang has none recorded and gets only the account.
  const std::size_t li = body.find("insDoc(aux2, gLnk('S',  '\\x3Cfont color=blue title=\\\"帐号：li\\nＩＰ：10.0.0.7\\\"\\x3E李\\x26quot;四\\x26amp;\\x3C/font\\x3E'");
  const std::size_t wang = body.find("insDoc(aux1, gLnk('S',  '\\x3Cfont color=gray title=\\\"帐号：wang\\\"\\x3E王五\\x3C/font\\x3E'");
  ASSERT_NE(head, std::string::npos);
  ASSERT_NE(top, std::string::npos);
  ASSERT_NE(sub, std::string::npos);
  ASSERT_NE(li, std::string::npos);
  ASSERT_NE(wang, std::string::npos);
  EXPECT_LT(head, top);
  EXPECT_LT(top, sub);
  EXPECT_LT(sub, li);
  // wang sits directly in the parent department but is written after the child folder and its
  // people.
  EXPECT_LT(li, wang);
  EXPECT_THAT(body, HasSubstr("\"Javascript:OpenSmallWindows('ShortMsg.asp?TrueName=%E7%8E%8B%E4%BA%94&UserName=wang')\"))"));
  EXPECT_THAT(body, Not(HasSubstr("无部门")));
  EXPECT_THAT(body, Not(HasSubstr("离职")));
}

TEST_F(Presence, TreeLeavesOutDepartmentsCutOffFromTheTop) {
  // A department that is its own parent and two that are each other's.
  exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber)"
       " VALUES (6, '自环', 6, 1), (7, '甲环', 8, 1), (8, '乙环', 7, 1), (9, '孤儿', 99, 1)");
  const auto body = get("/OnlinePeopleTree.asp").body;
  // The walk starts from parent 0, and none of these four can be reached from there. Finding the
  // closing call shows that the loops did not keep the page from finishing.
  EXPECT_THAT(body, HasSubstr("initializeDocument()"));
  for (const char* name : {"自环", "甲环", "乙环", "孤儿"}) EXPECT_THAT(body, Not(HasSubstr(name)));
}

TEST_F(Presence, DiscussionRoomListsThoseStampedThisMinute) {
  // The clock stands at 2026-01-05 08:03:09.
  exec("UPDATE ZQ_PersonOnLine SET MeetingTime = '2026-01-05 08:03:00' WHERE UserName = 'li'");
  // wang's stamp is only ten seconds old but lies before 08:03:00, while li's at exactly 08:03:00
  // counts. The limit is the start of the current minute, not a span of sixty seconds. The empty
  // stamp does not count either.
  exec("INSERT INTO ZQ_PersonOnLine (UserName, LineTime, MeetingTime) VALUES"
       " ('wang', '2026-01-05 08:03:00', '2026-01-05 08:02:59'), ('zhang', '2026-01-05 08:03:00', NULL)");
  auto body = get("/InMeetingPeopleList.asp").body;
  EXPECT_THAT(body, HasSubstr("正在讨论室中用户信息"));
  EXPECT_THAT(body, HasSubstr("<a href=\"PeopleInforDis.asp?UserName=li\">li</a>"));
  EXPECT_THAT(body, HasSubstr("财务&lt;部&gt;"));
  EXPECT_THAT(body, Not(HasSubstr("UserName=wang")));
  EXPECT_THAT(body, Not(HasSubstr("UserName=zhang")));
  EXPECT_THAT(body, HasSubstr("第 1 / 1 页"));
  EXPECT_THAT(body, HasSubstr("name=\"searchcondation\""));

  // A new search runs over all staff and writes only the present ones.
  body = get("/InMeetingPeopleList.asp", {{"action", "search"}, {"kind", "UserName"}, {"keyword", "a"}}).body;
  // wang's account name contains the keyword, yet he is left out because his stamp is not from
  // this minute.
  EXPECT_THAT(body, Not(HasSubstr("UserName=wang")));
  EXPECT_THAT(body, HasSubstr("第 1 / 1 页"));

  // An action that is neither absent nor search gives the page without its heading and with the
  // text for no records.
  body = get("/InMeetingPeopleList.asp", {{"action", "other"}}).body;
  EXPECT_THAT(body, Not(HasSubstr("正在讨论室中用户信息")));
  EXPECT_THAT(body, HasSubstr("没有记录"));
}

TEST_F(Presence, VideoCallWaitPageNeedsNoLogin) {
  // The session is signed out first, otherwise the page would pass even if it required a login.
  newSession();
  const auto body = get("/netmeeting.asp").body;
  // The match is on the start of the page, so nothing may come before the refresh, which takes
  // effect after zero seconds.
  EXPECT_THAT(body, testing::StartsWith("<meta http-equiv=\"refresh\" content=\"0;url=WebMeeting.asp\">\r\n"
                                        "<title>Loading ...</title>"));
  EXPECT_THAT(body, HasSubstr("系统正在启动 Netmeeting<br><br>请稍候... "));
}

TEST_F(Presence, OnlinePagesWantASignedInUser) {
  newSession();
  for (const char* page : {"/OnLinePeopleList.asp", "/OnlinePeopleListRefresh.asp", "/OnlinePeopleTree.asp",
                           "/InMeetingPeopleList.asp"}) {
    SCOPED_TRACE(page);
    EXPECT_THAT(get(page).body, HasSubstr("top.location.href =\"default.htm\""));
  }
}

}  // namespace
}  // namespace lumora::messaging::presence
