// The tree menu page: the settings row it stores (written only when it
// changes), its head, and the tree document of one group, to the character.
#include <gmock/gmock.h>

#include <cstdlib>

#include "tests/core/support/menu_fixture.h"

namespace lumora::testkit {
namespace {

// The page runner answers with the statements and writes of each page;
// read once, before the first page runs.
const bool kCountsStatements = setenv("LUMORA_COUNT_STATEMENTS", "1", 1) == 0;

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

class TreeMenu : public MenuTest {};

TEST_F(TreeMenu, WritesTheTreeDocumentOfTheUsersGroups) {
  setModules("CHKSSS15*");
  signIn("u1", {"CHKSYS10"});
  const Reply r = get("/treemenu.asp");
  EXPECT_THAT(r.body, StartsWith("<html><head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"));
  EXPECT_THAT(r.body, EndsWith(
      "</HEAD>\r\n"
      "<HTML>\r\n"
      "<HEAD>\r\n"
      "<title>Lumora移动办公系统</title>\r\n"
      "<script language=\"JavaScript\" src=\"menutree.js\"></script>\r\n"
      "<script language=\"JavaScript\">\r\n"
      "<!-- Hiding Script\r\n"
      "function generateTree() {\r\n"
      "\tvar aux1, aux2, aux3, aux4\r\n"
      "\tfoldersTree = folderNode('Lumora移动办公系统')\r\n"
      "\taux1 = appendChild(foldersTree, leafNode(\"在线论坛\"))\r\n"
      "\taux2 = appendChild(aux1, generateDocEntry(0, \"论坛类别\", \"forum/Type_Forum.asp\", \"\"))\r\n"
      "\taux2 = appendChild(aux1, generateDocEntry(0, \"版主管理\", \"forum/Set_BanZhu.asp\", \"\"))\r\n"
      "}\r\n"
      "var foldersTree = 0\r\n"
      "var timeOutId = 0\r\n"
      "generateTree()\r\n"
      "// end hiding script -->\r\n"
      "</script>\r\n"
      "</HEAD>\r\n"
      "<FRAMESET cols=\"165\" onload=\"initializeTree()\" FRAMEBORDER=0 FRAMESPACING=0 BORDER=0>\r\n"
      "<FRAME src=\"\" name=\"treeFrame\">\r\n"
      "</FRAMESET> \r\n"
      "</HTML>\r\n"));
  // The first head is never closed by a body, so both parts are one frameset document.
  EXPECT_THAT(r.body, Not(HasSubstr("<body")));
  EXPECT_THAT(r.body, HasSubstr("<script language=\"JavaScript\" src=\"dynlayer.js\"></script>\r\n"));
}

TEST_F(TreeMenu, ProductNameStaysOneScriptString) {
  exec("INSERT INTO Usr_Init (SysName, SystemModels) VALUES (?, '')", {"办公'系统\\</script>"});
  signIn("u1");
  const Reply r = get("/treemenu.asp");
  EXPECT_THAT(r.body, HasSubstr("\tfoldersTree = folderNode('办公\\'系统\\\\\\x3C/script\\x3E')\r\n"));
  // The tree document's own title is the product's name as shipped.
  EXPECT_THAT(r.body, HasSubstr("<title>Lumora移动办公系统</title>"));
}

TEST_F(TreeMenu, StoresTheTreeAsTheUsersMenu) {
  signIn("u1");
  get("/treemenu.asp");
  db::Recordset row = query("SELECT * FROM SA_SysPersonal WHERE UserName = 'u1'");
  ASSERT_EQ(row.recordCount(), 1);
  EXPECT_EQ(row["RefreshTime"].toInt32(), 20);
  EXPECT_EQ(row["MaxRowPerPage"].toInt32(), 9);
  EXPECT_EQ(row["Sound"].toText(), "1");
  EXPECT_EQ(row["SysConfig"].toText(), "00000000000000000000");
  EXPECT_EQ(row["MenuType"].toText(), "1");

  // An existing row keeps everything but the menu type.
  exec("UPDATE SA_SysPersonal SET MenuType = '0', SysConfig = '12345', RefreshTime = 5, Sound = '0'");
  get("/treemenu.asp");
  row = query("SELECT * FROM SA_SysPersonal");
  ASSERT_EQ(row.recordCount(), 1);
  EXPECT_EQ(row["MenuType"].toText(), "1");
  EXPECT_EQ(row["SysConfig"].toText(), "12345");
  EXPECT_EQ(row["RefreshTime"].toInt32(), 5);
  EXPECT_EQ(row["Sound"].toText(), "0");
}

// Each menu stores itself as the user's menu; a view that finds its own
// kind stored under the session's spelling writes nothing.
TEST_F(TreeMenu, AViewOfTheStoredMenuWritesNothing) {
  ASSERT_TRUE(kCountsStatements);
  signIn("u1");
  struct View {
    std::string page;
    bool writes;
    std::string storedType;
  };
  const View views[] = {
      {"/treemenu.asp", true, "1"},   // adds the row
      {"/treemenu.asp", false, "1"},
      {"/Leftmenu.asp", true, "0"},   // the other menu
      {"/Leftmenu.asp", false, "0"},
      {"/treemenu.asp", true, "1"},
      {"/treemenu.asp", false, "1"},
  };
  for (const View& v : views) {
    SCOPED_TRACE(v.page);
    const Reply r = get(v.page);
    ASSERT_EQ(r.status, 200);
    EXPECT_THAT(r.logLines, ::testing::IsEmpty());
    const long long writes = std::stoll(r.header("X-Lumora-Writes"));
    if (v.writes)
      EXPECT_GT(writes, 0);
    else
      EXPECT_EQ(writes, 0);
    EXPECT_EQ(scalar("SELECT MenuType FROM SA_SysPersonal WHERE UserName = 'u1'").toText(), v.storedType);
  }
  // A row under another spelling of the account takes the session's.
  exec("UPDATE SA_SysPersonal SET UserName = 'U1'");
  EXPECT_GT(std::stoll(get("/treemenu.asp").header("X-Lumora-Writes")), 0);
  EXPECT_EQ(scalar("SELECT UserName FROM SA_SysPersonal").toText(), "u1");
  EXPECT_EQ(std::stoll(get("/treemenu.asp").header("X-Lumora-Writes")), 0);
}

// The tree drawn once serves later views while nothing is written; other
// positions in the session or a change of rights are drawn afresh, and
// every view sets the author keys.
TEST_F(TreeMenu, AKeptTreeFollowsTheDatabaseAndTheSession) {
  setModules("CHKSSS15*CHKSSS14*");
  signInPositions("u1", {"CHKSYS10*CHKDOO01*"});
  auto tree = [this] { return treeMenuOf(get("/treemenu.asp").body); };
  const MenuLines both = {"文档资源:目录维护", "在线论坛:论坛类别,版主管理"};
  EXPECT_EQ(tree(), both);
  session().remove("CatalogAuthor");
  EXPECT_EQ(tree(), both);
  EXPECT_EQ(session().get("CatalogAuthor").toText(), "yes");

  const Value duty = session().get("OADuty");
  session().set("OADuty", "");
  EXPECT_THAT(tree(), ::testing::IsEmpty());
  EXPECT_EQ(session().get("CatalogAuthor").toText(), "");
  session().set("OADuty", duty);
  EXPECT_EQ(tree(), both);

  exec("UPDATE ZQ_DutyPower SET FunList = 'CHKSYS10*'");
  EXPECT_EQ(tree(), MenuLines{"在线论坛:论坛类别,版主管理"});
  EXPECT_EQ(session().get("CatalogAuthor").toText(), "");
}

TEST_F(TreeMenu, SignedOutVisitorGetsOnlyTheEntryPageScript) {
  const Reply r = get("/treemenu.asp");
  EXPECT_THAT(r.body, HasSubstr("top.location.href =\"default.htm\""));
  EXPECT_THAT(r.body, Not(HasSubstr("generateTree")));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SA_SysPersonal").toInt32(), 0);
}

TEST_F(TreeMenu, FailedPositionReadCountsAsNoRightAndTheMenuGoesOn) {
  setModules("CHKSSS10*");
  signIn("u1");
  setDuty("u1", "abc*1");
  const Reply r = get("/treemenu.asp");
  EXPECT_THAT(treeMenuOf(r.body), ::testing::ElementsAre("资料管理:资料列表"));
  EXPECT_THAT(r.body, HasSubstr("FRAMESET"));
}

}  // namespace
}  // namespace lumora::testkit
