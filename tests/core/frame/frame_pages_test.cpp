// The frameset, the left pane, the menu host and its waiting page.
#include <gmock/gmock.h>

#include <optional>

#include "tests/core/support/menu_fixture.h"
#include "testkit/cases.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Also the base of MenuHost below, so any set-up added here runs for the parameterised host cases
// as well.
class FramePages : public MenuTest {};

TEST_F(FramePages, FramesetFixesTheFrameNames) {
  signIn("u1");
  const Reply r = get("/main.asp");
  EXPECT_THAT(r.body, StartsWith("<script language=javascript>\r\nfunction op()\r\n{\r\n}\r\n</script>\r\n<HTML>\r\n"));
  EXPECT_THAT(r.body, HasSubstr("<title>Lumora移动办公系统</title>"));
  const std::string frames[] = {
      R"~(<frameset rows="46,*,25,0,0" frameborder="NO" border="0" framespacing="0" name="frmTool" id="frmTool">)~",
      R"~(<frame name="top" id="top" scrolling="NO" noresize src="top.asp">)~",
      R"~(<frameset cols="155,*" frameborder="yes" border="0" framespacing="5" bordercolor="336699" name="frmMenu" id="frmMenu">)~",
      R"~(<frame name="dir" id="dir" scrolling="No" src="left.asp" border="0" bordercolor="336699" framespacing="0">)~",
      R"~(<frame name="detail" id="detail" src="OA_Mytoday.asp" border="0" bordercolor="336699" framespacing="0">)~",
      R"~(<frame name="bottom" id="bottom" scrolling="NO" noresize src="bottom.asp">)~",
      R"~(<frame name="monitorbottom" id="monitorbottom" scrolling="NO" noresize src="about:blank">)~",
      R"~(<frame name="sound" id="sound" scrolling="NO" noresize src="about:blank">)~",
      "<p>您的浏览器不支持Frame格式，请下载新版本。</p>"};
  // Searching from the last hit checks order as well as presence: a frame that stands before its
  // predecessor is not found and counts as missing. The position may stay at the start of the hit,
  // since none of the texts is a prefix of the next.
  std::size_t at = 0;
  for (const std::string& frame : frames) {
    const std::size_t p = r.body.find(frame, at);
    // Ends the test at the first missing frame and prints its text. Going on with npos as the
    // start would make the later searches fail too and hide the cause.
    ASSERT_NE(p, std::string::npos) << frame;
    at = p;
  }
}

TEST_F(FramePages, FramesetTitleIsTheStoredProductName) {
  // A row with an empty name gives an empty title. The product name expected in
  // FramesetFixesTheFrameNames does not stand in for an empty value.
  exec("INSERT INTO Usr_Init (SysName) VALUES ('')");
  signIn("u1");
  EXPECT_THAT(get("/main.asp").body, HasSubstr("<title></title>"));
  // The second request in the same session shows the new name, so it is read per request, and it
  // arrives encoded: '<OA>' becomes &lt;OA&gt;.
  exec("UPDATE Usr_Init SET SysName = '<OA>'");
  EXPECT_THAT(get("/main.asp").body, HasSubstr("<title>&lt;OA&gt;</title>"));
}

TEST_F(FramePages, FramesetNeedsASignedInSession) {
  // There is no signIn before the request. Only the absence of the frameset is checked, not what
  // is sent in its place.
  EXPECT_THAT(get("/main.asp").body, Not(HasSubstr("frameset")));
}

// The stored value has three states: nullopt for no row, the text "null" for a row holding SQL
// NULL, and any other text stored as it is. The literal word "null" therefore cannot be used as a
// stored value. The last field is the expected outcome.
struct HostCase {
  std::string name;
  std::optional<std::string> menuType;  // nullopt: no settings row
  bool classic;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
// GoogleTest finds this overload through the argument's namespace, so it has to stay in the same
// namespace as HostCase.
void PrintTo(const HostCase& c, std::ostream* os) { *os << c.name; }
// FramePages supplies the session, database and requests, WithParamInterface supplies GetParam.
class MenuHost : public FramePages, public ::testing::WithParamInterface<HostCase> {};

TEST_P(MenuHost, ShowsTheMenuTheSettingsRowNames) {
  const HostCase& c = GetParam();
  signIn("u1");
  if (c.menuType) {
    // The text "null" is turned into a real SQL NULL here; everything else is bound as text.
    exec("INSERT INTO SA_SysPersonal (UserName, MenuType) VALUES ('u1', ?)",
         {*c.menuType == "null" ? Value::null() : Value(*c.menuType)});
  }
  const Reply r = get("/MenuMain.asp");
  const std::string menu = c.classic ? "Leftmenu.asp" : "treemenu.asp";
  // The iframe does not load the menu directly but goes through the waiting page, which gets the
  // menu's address in its Menu parameter.
  EXPECT_THAT(r.body, HasSubstr("<iframe name=\"list\" id=\"list\" src=\"loadmenu.asp?Menu=" + menu + "\""));
  // The button of the menu being shown has the class "butdown-s", the other "but-s". For "0" that
  // makes b2 the pressed one and pressedButton 2; for the other cases it is b1 and 1. The three
  // checks keep markup and script in agreement.
  EXPECT_THAT(r.body, HasSubstr(std::string("id=\"b1\" width=\"50\" align=\"center\" title=\"树形菜单\" class=\"") +
                                (c.classic ? "but-s" : "butdown-s") + "\""));
  EXPECT_THAT(r.body, HasSubstr(std::string("id=\"b2\" width=\"50\" align=\"center\" title=\"经典菜单\" class=\"") +
                                (c.classic ? "butdown-s" : "but-s") + "\""));
  EXPECT_THAT(r.body, HasSubstr(std::string("var pressedButton = ") + (c.classic ? "2" : "1") + ";"));
  // The host never writes the row.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SA_SysPersonal").toInt32(), c.menuType ? 1 : 0);
}

// Only "0" selects the classic menu. No row, an empty text, NULL and the unknown value "2" all
// fall back to the tree. The case names become part of the test names, so they must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Host, MenuHost, ::testing::Values(
    HostCase{"NoRow", std::nullopt, false}, HostCase{"Classic", "0", true}, HostCase{"Tree", "1", false},
    HostCase{"OtherValue", "2", false}, HostCase{"Empty", "", false}, HostCase{"Null", "null", false}),
    [](const auto& info) { return info.param.name; });

TEST_F(FramePages, MenuHostFollowsAChangeOfMenuBetweenRequests) {
  // One session serves all three requests, so a menu type remembered in the session after the
  // first would fail the second check. Going back to '0' shows that the change works in both
  // directions.
  signIn("u1");
  exec("INSERT INTO SA_SysPersonal (UserName, MenuType) VALUES ('u1', '0')");
  EXPECT_THAT(get("/MenuMain.asp").body, HasSubstr("var pressedButton = 2;"));
  exec("UPDATE SA_SysPersonal SET MenuType = '1'");
  EXPECT_THAT(get("/MenuMain.asp").body, HasSubstr("var pressedButton = 1;"));
  exec("UPDATE SA_SysPersonal SET MenuType = '0'");
  EXPECT_THAT(get("/MenuMain.asp").body, HasSubstr("var pressedButton = 2;"));
}

TEST_F(FramePages, MenuHostNeedsASignedInSession) {
  // Without signIn the host must not give out the iframe that leads to the menu.
  EXPECT_THAT(get("/MenuMain.asp").body, Not(HasSubstr("iframe")));
}

TEST_F(FramePages, WaitingPagePassesOnToTheMenuWithoutALogin) {
  const Reply r = get("/loadmenu.asp", {{"Menu", "treemenu.asp"}});
  // Compares the whole body, so an added header line or a changed newline fails too. The refresh
  // has a delay of 0, and the request was made without signIn.
  EXPECT_EQ(r.body,
            "<html>\r\n"
            "<meta http-equiv=\"refresh\" content=\"0;url=treemenu.asp\">\r\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
            "<title>Loading ...</title>\r\n"
            "<style>FONT { font-size: 9pt }</style>\r\n"
            "<body style=\"font-family: 宋体; font-size: 9pt\">\r\n"
            "<table id=\"tishi\" name=\"tishi\" height=\"100%\" width=\"100%\" bgcolor=\"#336699\">\r\n"
            "<tr valign=\"top\" bgcolor=\"#F5F5F5\">\r\n"
            "<td class=\"main1\" width=\"100%\" height=\"100%\" align=\"center\" valign=\"middle\">\r\n"
            "<p align=\"center\"><font color=\"blue\">正在加载菜单<br><br>请稍后....</font></p>\r\n"
            "</td>\r\n</tr>\r\n</table>\r\n</body>\r\n</html>\r\n");
}

TEST_F(FramePages, WaitingPageLoadsOnlyTheTwoMenus) {
  // The name is matched without regard to case but passed on as it was sent: LEFTMENU.ASP stays in
  // capitals. Anything else, whether empty, an outside address, markup or another page of the
  // application, is replaced by treemenu.asp.
  const std::pair<std::string, std::string> cases[] = {
      {"Leftmenu.asp", "Leftmenu.asp"},
      {"LEFTMENU.ASP", "LEFTMENU.ASP"},
      {"", "treemenu.asp"},
      {"https://elsewhere.example/", "treemenu.asp"},
      {"x\"><script>alert(1)</script>", "treemenu.asp"},
      {"logout.asp", "treemenu.asp"}};
  for (const auto& [menu, target] : cases) {
    SCOPED_TRACE(menu);
    // Sent by POST, while the test above uses GET, so the parameter has to be read from either.
    EXPECT_THAT(post("/loadmenu.asp", {{"Menu", menu}}).body,
                HasSubstr("<meta http-equiv=\"refresh\" content=\"0;url=" + target + "\">\r\n"));
  }
}

TEST_F(FramePages, LeftPaneHoldsTheMenuHostAndAnEmptyToolsFrame) {
  const Reply r = get("/left.asp");  // no login test of its own
  // The "~" in the raw string delimiter is needed: the text contains secBoard(0)" and its )" would
  // end a plain R"( literal too early.
  EXPECT_THAT(r.body, HasSubstr(R"~(<td class="sec2" width="10%" onclick="secBoard(0)" align="center">菜单栏</td>)~"));
  EXPECT_THAT(r.body, HasSubstr(R"~(<td class="sec1" width="10%" onclick="secBoard(1)" align="center">个人工具</td>)~"));
  EXPECT_THAT(r.body, HasSubstr(R"~(<iframe name="LeftMenu" id="LeftMenu" height="100%" width="100%" marginheight="1" marginwidth="0" frameborder="0" border="0" src="MenuMain.asp" scrolling="no">)~"));
  // The tools frame starts with an empty src, unlike the menu frame above, which loads
  // MenuMain.asp at once.
  EXPECT_THAT(r.body, HasSubstr(R"~(<iframe name="OnLineList" id="OnLineList" height="100%" width="100%" marginheight="1" marginwidth="0" frameborder="0" border="0" src="" scrolling="auto">)~"));
  EXPECT_THAT(r.body, HasSubstr("MM_reloadPage(true);\r\n</script>"));
}

}  // namespace
}  // namespace lumora::testkit
