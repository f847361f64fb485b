// The classic menu page: the settings row it stores, its head and layer
// styles, and the layers of one group, to the character.
#include <gmock/gmock.h>

#include "tests/core/support/menu_fixture.h"

namespace lumora::testkit {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

// Turns each '\n' into "\r\n", so expected page text can be written with plain newlines: "a\nb"
// becomes "a\r\nb". The input must hold bare newlines only, because a "\r\n" passed in would come
// out as "\r\r\n".
std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Adds nothing to MenuTest but a suite name of its own. Sign-in, module setup and requests all
// come from the base classes.
class ClassicMenu : public MenuTest {};

// Builds one menu entry as three table rows: the linked icon, the linked caption and a spacer of
// height 4. The caption goes into both the alt attribute and the link text, and the address into
// both links. Nothing is encoded here, so a caption with special characters would have to be
// passed in its encoded form. The newlines are bare, so the result has to go through crlf before
// it is compared.
std::string entry(const std::string& caption, const std::string& icon, const std::string& address) {
  return "\t\t\t<TR>\n"
         "\t\t\t\t<TD align=middle>\n"
         "\t\t\t\t\t<TABLE bgColor=#edf2fc border=1 borderColorDark=#edf2fc borderColorLight=#edf2fc cellPadding=0 "
         "cellSpacing=0 onmousedown=\"this.borderColorLight='#000000';this.borderColorDark='#cccccc'\" "
         "onmouseout=\"this.borderColorLight='#edf2fc';this.borderColorDark='#edf2fc'\" "
         "onmouseover=\"this.borderColorLight='#cccccc';this.borderColorDark='#000000'\" "
         "onmouseup=\"this.borderColorLight='#ffffff';this.borderColorDark='#ffffff'\">\n"
         "\t\t\t\t\t\t<TBODY>\n"
         "\t\t\t\t\t\t<TR>\n"
         "\t\t\t\t\t\t\t<TD bgColor=#edf2fc borderColorDark=#edf2fc borderColorLight=#edf2fc><A href=\"" + address +
         "\" target=\"detail\"><IMG align=middle alt=\"" + caption + "\" border=0 height=32 src=\"" + icon +
         "\" style=\"opacity: 1\" width=32></A></TD>\n"
         "\t\t\t\t\t\t</TR>\n"
         "\t\t\t\t\t\t</TBODY>\n"
         "\t\t\t\t\t</TABLE>\n"
         "\t\t\t\t</TD>\n"
         "\t\t\t</TR>\n"
         "\t\t\t<TR>\n"
         "\t\t\t\t<TD align=middle><A href=\"" + address + "\" target=\"detail\">" + caption + "</A></TD>\n"
         "\t\t\t</TR>\n"
         "\t\t\t<TR>\n"
         "\t\t\t\t<TD height=4></TD>\n"
         "\t\t\t</TR>\n";
}

TEST_F(ClassicMenu, WritesTheLayersOfEachGroup) {
  // One module code, ended by '*', together with the right CHKSYS10 yields one group with two
  // entries. The expected text below depends on this pair, so changing either means rebuilding the
  // text.
  setModules("CHKSSS15*");
  signIn("u1", {"CHKSYS10"});
  const Reply r = get("/Leftmenu.asp");
  // The whole text is joined first and converted by crlf once, which also covers the rows that
  // entry returns. It starts at "</HEAD>", so the head is left to the next test. With one group
  // the layers carry the number 0 and the second argument of init is 1.
  const std::string expected = crlf(
      "</HEAD>\n"
      "<style type=text/css>\n"
      "#menulayer0Div {\n"
      "BACKGROUND-COLOR: #edf2fc; CLIP: rect(0px 4000px 3000px 0px); HEIGHT: 3000px; LEFT: 0px; POSITION: absolute; "
      "TOP: 0px; layer-background-color: #ffffff\n"
      "}\n"
      "#iconlayer0Div {\n"
      "BACKGROUND-COLOR: #edf2fc; CLIP: rect(0px 4000px 3000px 0px); HEIGHT: 3000px; LEFT: 0px; POSITION: absolute; "
      "TOP: 22px; layer-background-color: #ffffff\n"
      "}\n"
      "#barlayer0Div {\n"
      "BACKGROUND-COLOR: #edf2fc; CLIP: rect(0px 4000px 22px 0px); HEIGHT: 22px; LEFT: 0px; POSITION: absolute; "
      "TOP: 0px; layer-background-color: #ffffff\n"
      "}\n"
      "#uplayer0Div {\n"
      "BACKGROUND-COLOR: #cccccc; CLIP: rect(0px 16px 16px 0px); HEIGHT: 16px; LEFT: -20px; POSITION: absolute; "
      "TOP: 26px; WIDTH: 16px; layer-background-color: #cccccc\n"
      "}\n"
      "#downlayer0Div {\n"
      "BACKGROUND-COLOR: #cccccc; CLIP: rect(0px 16px 16px 0px); HEIGHT: 16px; LEFT: -20px; POSITION: absolute; "
      "TOP: 42px; WIDTH: 16px; layer-background-color: #cccccc\n"
      "}\n"
      "</style>\n"
      "<body bgcolor=\"#edf2fc\" onload=\"init(22, 1)\" onresize=\"return window_onresize()\">\n"
      "<div name=MyMenu id=MyMenu >\n"
      "<DIV id=menulayer0Div>\n"
      "\t<DIV id=iconlayer0Div>\n"
      "\t\t<TABLE align=center border=0 cellPadding=1 cellSpacing=0 width=\"100%\">\n"
      "\t\t\t<TBODY>\n" +
      entry("论坛类别", "images/L_Menu_luntan.gif", "forum/Type_Forum.asp") +
      entry("版主管理", "images/L_Menu_BZ.gif", "forum/Set_BanZhu.asp") +
      "\t\t\t</TBODY>\n"
      "\t\t</TABLE>\n"
      "\t</DIV>\n"
      "\t<DIV id=uplayer0Div><IMG height=16 onmousedown=\"this.src='images/scrollup2.gif';menuscrollup();\" "
      "onmouseout=\"this.src='images/scrollup.gif';menuscrollstop();\" "
      "onmouseup=\"this.src='images/scrollup.gif';menuscrollstop();\" src=\"images/scrollup.gif\" title=\"更多\" "
      "width=16></DIV>\n"
      "\t<DIV id=downlayer0Div><IMG height=16 onmousedown=\"this.src='images/scrolldown2.gif';menuscrolldown();\" "
      "onmouseout=\"this.src='images/scrolldown.gif';menuscrollstop();\" "
      "onmouseup=\"this.src='images/scrolldown.gif';menuscrollstop();\" src=\"images/scrolldown.gif\" title=\"更多\" "
      "width=16></DIV>\n"
      "\t<DIV id=barlayer0Div>\n"
      "\t\t<TABLE bgColor=#cccccc border=0 borderColorDark=#505050 borderColorLight=white cellPadding=0 cellSpacing=0 "
      "height=22 onclick=\"menubarpush(0)\" onmousedown=\"this.borderColorDark='White';this.borderColorLight='#505050'\" "
      "onmouseout=\"this.borderColorDark='#505050';this.borderColorLight='White'\" "
      "onmouseup=\"this.borderColorDark='#505050';this.borderColorLight='White'\" style=\"CURSOR: pointer\" "
      "width=\"100%\">\n"
      "\t\t\t<TBODY>\n"
      "\t\t\t<TR>\n"
      "\t\t\t\t<TD align=middle background=images/tr_bg.gif borderColorDark=#cccccc borderColorLight=#cccccc noWrap "
      "width=125 bgcolor=\"#336699\"><FONT color=#ffffff>在线论坛 </FONT></TD>\n"
      "\t\t\t</TR>\n"
      "\t\t\t</TBODY>\n"
      "\t\t</TABLE>\n"
      "\t</DIV>\n"
      "</DIV>\n"
      "<SCRIPT id=clientEventHandlersJS language=javascript>\n"
      "<!--\n"
      "menuIconWidth[0] = iconlayer0Div.scrollWidth + 0;\n"
      "menuIconHeight[0] = iconlayer0Div.scrollHeight + 0;\n"
      "//-->\n"
      "</SCRIPT>\n"
      "</DIV>\n"
      "</body>\n"
      "</html>\n");
  // EndsWith fixes the page from "</HEAD>" to its last byte: a stray space or newline after
  // "</html>" fails the test as surely as a changed attribute.
  EXPECT_THAT(r.body, EndsWith(expected));
}

TEST_F(ClassicMenu, HeadCarriesTheFourScriptBlocksInOrder) {
  signIn("u1");
  const std::string body = get("/Leftmenu.asp").body;
  // The four searches run from the start of the body and are independent of each other, so the
  // positions say nothing about order until they are compared below. The search texts include
  // "\r\n", which makes a block with bare newlines count as missing.
  const std::size_t library = body.find("<script language=\"JavaScript\" src=\"dynlayer.js\"></script>\r\n");
  const std::size_t window = body.find("<script language=\"JavaScript1.2\">\r\n<!--\r\nfunction MM_openBrWindow");
  const std::size_t engine = body.find("<script language=\"JavaScript\" src=\"menubar.js\"></script>\r\n");
  const std::size_t handlers = body.find("<script id=\"clientEventHandlersJS\" language=\"javascript\">\r\n<!--\r\n"
                                         "function window_onresize() {\r\n\tmenureload();\r\n}\r\n//--></script>\r\n");
  // A block that is not found gives npos, the largest size_t. For the first three blocks that
  // fails the comparison in which they stand on the left. The last one is tested by itself,
  // because engine < npos would hold, and a failure here ends the test at once.
  ASSERT_NE(handlers, std::string::npos);
  EXPECT_LT(library, window);
  EXPECT_LT(window, engine);
  EXPECT_LT(engine, handlers);
  EXPECT_LT(handlers, body.find("</HEAD>"));
}

TEST_F(ClassicMenu, NoGroupWritesNoLayers) {
  // An empty module list leaves no group to show, although the user is signed in.
  setModules("");
  signIn("u1");
  const Reply r = get("/Leftmenu.asp");
  // The frame of the page stays when there are no groups: an empty style element, the MyMenu div
  // and init with a count of 0. Only the per-group layers and their scripts are gone.
  EXPECT_THAT(r.body, EndsWith(crlf("</HEAD>\n<style type=text/css>\n</style>\n"
                                    "<body bgcolor=\"#edf2fc\" onload=\"init(22, 0)\" onresize=\"return window_onresize()\">\n"
                                    "<div name=MyMenu id=MyMenu >\n</DIV>\n</body>\n</html>\n")));
}

TEST_F(ClassicMenu, LayerNumbersFollowTheGroupsShown) {
  // Three module codes give three groups, numbered from 0. The count passed to init is therefore
  // 3, while the last layer and the last menubarpush call carry 2.
  setModules("CHKSSS10*CHKSSS11*CHKSSS12*");
  signIn("u1");
  const std::string body = get("/Leftmenu.asp").body;
  EXPECT_THAT(body, HasSubstr("onload=\"init(22, 3)\""));
  EXPECT_THAT(body, HasSubstr("onclick=\"menubarpush(2)\""));
  EXPECT_THAT(body, HasSubstr("#downlayer2Div {"));
  // Guards against counting one too far: with groups 0, 1 and 2 a layer numbered 3 must not
  // appear.
  EXPECT_THAT(body, Not(HasSubstr("menulayer3Div")));
}

TEST_F(ClassicMenu, StoresTheClassicMenuAndNothingElse) {
  signIn("u1");
  get("/Leftmenu.asp");
  // The first request had no settings row to start from, so this reads what the page itself
  // inserted.
  db::Recordset row = query("SELECT * FROM SA_SysPersonal");
  // An ASSERT, since the column reads that follow need a current record.
  ASSERT_EQ(row.recordCount(), 1);
  EXPECT_EQ(row["UserName"].toText(), "u1");
  // "0" is the stored form of the classic menu, the one value that menuTypeOf reads as
  // MenuKind::Classic.
  EXPECT_EQ(row["MenuType"].toText(), "0");
  // The other columns hold the table's defaults.
  EXPECT_EQ(row["RefreshTime"].toInt32(), 20);
  EXPECT_EQ(row["SysConfig"].toText(), "00000000000000000000");

  // No WHERE is needed with a single row in the table. The new values differ from those the first
  // request left, so a second request that wrote more than MenuType would show up below.
  exec("UPDATE SA_SysPersonal SET MenuType = '1', SysConfig = '1', MaxRowPerPage = 30");
  get("/Leftmenu.asp");
  row = query("SELECT * FROM SA_SysPersonal");
  // Still one row: the second load updates the existing one instead of inserting another.
  ASSERT_EQ(row.recordCount(), 1);
  // Only MenuType goes back, from '1' to "0". SysConfig stays "1" although it is shorter than the
  // usual twenty characters, and MaxRowPerPage stays 30.
  EXPECT_EQ(row["MenuType"].toText(), "0");
  EXPECT_EQ(row["SysConfig"].toText(), "1");
  EXPECT_EQ(row["MaxRowPerPage"].toInt32(), 30);
}

TEST_F(ClassicMenu, LabelsFromTheDatabaseAreEncoded) {
  setModules("CHKSSS08*");
  // The type name becomes the caption of a menu entry. It holds angle brackets and double quotes,
  // which matter in different places: the quotes would end the alt attribute, the brackets would
  // open a tag in the link text.
  exec("INSERT INTO OA_ApplyType (TypeName) VALUES ('<b>\"x\"')");
  signIn("u1", {"CHKAPP01"});
  const std::string body = get("/Leftmenu.asp").body;
  EXPECT_THAT(body, HasSubstr("alt=\"&lt;b&gt;&quot;x&quot;\""));
  EXPECT_THAT(body, HasSubstr("target=\"detail\">&lt;b&gt;&quot;x&quot;</A></TD>"));
  // The two checks above would pass even if a raw copy stood elsewhere on the page. This one rules
  // that out, and it works only as long as the page's own markup has no "<b>".
  EXPECT_THAT(body, Not(HasSubstr("<b>")));
}

}  // namespace
}  // namespace lumora::testkit
