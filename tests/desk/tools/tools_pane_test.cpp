// The tools pane: the grouping mode read from the settings row chooses the
// tree frame or the list with its refresher, and the module list the forum
// cell; nothing is written.
#include <gmock/gmock.h>

#include <optional>
#include <string>

#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Requests the tools pane under different settings and module lists and searches the page for
// fixed fragments. The two frame texts stand for the two layouts: a tree in one scrolling frame,
// or a list with a second, invisible frame that refreshes it. PaneModes chooses between them by
// the stored settings text, and PaneForum varies the module list, which decides on the forum cell
// and the width of its neighbour. Two plain tests cover a visitor without a sign-in and the fixed
// shortcuts.
constexpr std::string_view kTree = "<div id=tempDiv name=tempDiv style=\"height: 100%\"><iframe name=list "
                                   "width='100%' height='100%' marginwidth=0 marginheight=0 frameborder=0 "
                                   "scrolling=auto src='OnlinePeopleTree.asp'></iframe></div>";
// Both frames are part of one text, so the list without its refresher, or the two in another
// order, does not match.
constexpr std::string_view kList = "<div id=tempDiv name=tempDiv style=\"height: 100%\"><iframe name=list "
                                   "width='100%' height='100%' marginwidth=0 marginheight=0 frameborder=0 "
                                   "scrolling=no src='onlinepeoplelist.asp'></iframe><iframe width=0 height=0 "
                                   "marginwidth=0 marginheight=0 scrolling=no frameborder=0 "
                                   "src='onlinepeoplelistRefresh.asp'></iframe></div>";

// A settings row and the layout it must lead to. With row false nothing is inserted and sysConfig
// has no effect. The unnamed namespace keeps this type apart from the ModeCase of the group page's
// tests.
struct ModeCase {
  std::string name;
  bool row;
  std::optional<std::string> sysConfig;  // nullopt: Null
  bool listMode;
};
using lumora::testkit::PrintTo;

class PaneModes : public PageTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(PaneModes, GroupingChoosesTheFrames) {
  const ModeCase& c = GetParam();
  signIn("u1");
  if (c.row)
    exec("INSERT INTO SA_SysPersonal (UserName, SysConfig) VALUES ('U1', ?)",
         {c.sysConfig ? Value(*c.sysConfig) : Value::null()});
  const Reply r = get("/Toolsmain.asp");
  EXPECT_THAT(r.body, HasSubstr(c.listMode ? kList : kTree));
  // Viewing must not create a settings row, unlike the group page, which writes one when a mode is
  // sent.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SA_SysPersonal").toInt64(), c.row ? 1 : 0);
  if (c.row && c.sysConfig)
    EXPECT_EQ(scalar("SELECT SysConfig FROM SA_SysPersonal").toText(), *c.sysConfig);
}

// The list needs a text of full length and 1 or 2 as its second character. Nineteen characters
// starting with 01 still give the tree, as do a missing row, NULL, an empty text, 0 and a letter.
INSTANTIATE_TEST_SUITE_P(
    Tools, PaneModes,
    ::testing::Values(ModeCase{"NoRow", false, std::nullopt, false}, ModeCase{"Null", true, std::nullopt, false},
                      ModeCase{"Empty", true, "", false},
                      ModeCase{"NineteenWithOne", true, "0100000000000000000", false},
                      ModeCase{"TwentyZero", true, "00000000000000000000", false},
                      ModeCase{"TwentyOne", true, "01000000000000000000", true},
                      ModeCase{"TwentyTwo", true, "02000000000000000000", true},
                      ModeCase{"TwentyLetter", true, "0x000000000000000000", false}),
    [](const auto& info) { return info.param.name; });

struct ForumCase {
  std::string name, modules;
  bool forum;
};

class PaneForum : public PageTest, public ::testing::WithParamInterface<ForumCase> {};

TEST_P(PaneForum, ForumCellOnlyWithTheModuleCode) {
  const ForumCase& c = GetParam();
  // Existing rows are removed first, so that the module list under test is the one the page reads.
  exec("DELETE FROM Usr_Init");
  exec("INSERT INTO Usr_Init (SysName, SystemModels) VALUES ('x', ?)", {c.modules});
  signIn("u1");
  const Reply r = get("/Toolsmain.asp");
  // With a forum cell beside it the information cell takes half the width; without one it spans
  // both columns, so the row stays complete either way.
  const std::string info = "<td class=butdown height=18" + std::string(c.forum ? " width=\"50%\"" : " colspan=2") +
                           "><table width=\"100%\" cellpadding=0 cellspacing=0><tr><td";
  EXPECT_THAT(r.body, HasSubstr(info));
  EXPECT_THAT(r.body, HasSubstr("onclick=\"openDetail('information/default.asp')\"><img src=\"image/skin/3.gif\""));
  if (c.forum)
    EXPECT_THAT(r.body, HasSubstr("onclick=\"openDetail('forum/luntan.asp')\"><img src=\"image/skin/1.gif\" width=16 "
                                  "height=16 align=absmiddle> <font color=Aqua>论坛</font>"));
  else
    EXPECT_THAT(r.body, Not(HasSubstr("论坛")));
}

// The star belongs to the code looked for: CHKSSS15 at the end of the list without it does not
// count, and neither does the lower-case spelling.
INSTANTIATE_TEST_SUITE_P(Tools, PaneForum,
                         ::testing::Values(ForumCase{"WithStar", "CHKSSS01*CHKSSS15*", true},
                                           ForumCase{"WithoutStar", "CHKSSS01*CHKSSS15", false},
                                           ForumCase{"LowerCase", "chksss15*", false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(PageTest, PaneNeedsASignIn) {
  const Reply r = get("/Toolsmain.asp");
  // The script sets the address of the top window, so the whole frameset goes to the start page
  // and not just the pane.
  EXPECT_THAT(r.body, HasSubstr("top.location.href =\"default.htm\""));
  EXPECT_THAT(r.body, Not(HasSubstr("tempDiv")));
}

TEST_F(PageTest, PaneWritesItsShortcutsAndTools) {
  signIn("u1");
  const Reply r = get("/Toolsmain.asp");
  for (const char* part :
       {"id=b1 class=butdown-s style=\"background: url(image/skin/01.gif) no-repeat center\" title=\"在线同事\"",
        "id=b2 class=but-s", "title=\"娱乐频道\"", "title=\"超级链接\"", "openDetail('OA_notePad.asp')",
        "openDetail('OA_Calendar.asp')", "openDetail('OA_Zip.asp')", "openDetail('AddressListList.asp')",
        "openDetail('Calendar.asp')", "OpenWebMeeting('netmeeting.asp')", "openDetail('ChatMeeting/OA_RoomList.asp')",
        "window.open('QQGroup.asp','_blank','status=no,resizable=0,toolbar=no,menubar=no,scrollbars=no,width=550,"
        "height=350,left=200,top=200')",
        "OpenWindows('SA_MySysConfig.asp')", "OpenSmallWindows('ShortMsgMUL.asp')\"><img src=\"image/skin/4.gif\" "
        "width=16 height=16 id=pubmsg>",
        "<audio id=\"psd\" name=\"psd\" autoplay></audio>", "src=\"refresh.asp\"></iframe>\r\n</body>"}) {
    // Names the fragment in a failure message; the expectation does not stop the loop, so one run
    // reports every missing part.
    SCOPED_TRACE(part);
    EXPECT_THAT(r.body, HasSubstr(part));
  }
  // The pane loads this page in a frame of its own, so it has to answer for the same session.
  EXPECT_EQ(get("/refresh.asp").status, 200);
}

}  // namespace
}  // namespace lumora::testkit
