// The folder administration page: who reaches it, which folders head the
// blocks of a folder administrator, and the lines and indentation of the
// whole tree and of a block.
#include <gmock/gmock.h>

#include "tests/core/departments/org_fixture.h"
#include "testkit/cases.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Folders: 3 > 5 > 6 > 7 > 8 (a chain), 20 > 9 and 20 > 12, 30 alone.
class FolderAdmin : public OrgTest {
 protected:
  // The chain below 3 is five levels deep, enough to see the indent grow. Under 20 the order
  // numbers run against the keys: 12 has 1 and 9 has 2, so sorting by the wrong column shows.
  void SetUp() override {
    OrgTest::SetUp();
    exec("INSERT INTO ZQ_Catalog (ZQID, CatName, ParentID, OrderNumber) VALUES"
         " (3, 'c3', 0, 1), (5, 'c5', 3, 0), (6, 'c6', 5, 0), (7, 'c7', 6, 0), (8, 'c8', 7, 0),"
         " (20, 'c20', 0, 2), (12, 'c12', 20, 1), (9, 'c9', 20, 2), (30, 'c30', 0, 3)");
  }
  // A folder administrator whose positions hold the right lists.
  void signInWith(const std::vector<std::string>& funLists) {
    // The rights come from positions in the table and not from signIn. Each list becomes one row,
    // and its key goes into the session's OADuty: rows 21 and 22 would give "21*1,22*1". The key
    // is read as the maximum straight after each insert, before the next row is added.
    std::string duty;
    for (const auto& list : funLists) {
      exec("INSERT INTO ZQ_DutyPower (Department, DutyName, FunList) VALUES (1, 'p', ?)", {list});
      if (!duty.empty()) duty += ",";
      duty += scalar("SELECT MAX(ZQID) FROM ZQ_DutyPower").toText() + "*1";
    }
    signIn("keeper");
    session().set("OADuty", duty);
    session().set("CatalogAuthor", "yes");
  }
  Reply page() { return get("/CatlogList.asp"); }
};

// The start of a folder's line: its indent and its picture.
std::string line(int indent, int key) {
  // Ends with the closing quote of the id and contains the indent, so a match proves both the
  // folder and its depth.
  return "<td width=\"" + std::to_string(indent) +
         "\" nowrap>&nbsp;</td><td class=\"DepartListCell\" width=\"100%\"><table width=\"100%\" border=\"0\""
         " cellpadding=\"0\" cellspacing=\"0\"><tr><td nowrap><font color=\"red\"><img align=\"middle\""
         " src=\"images/tree_OFolder.gif\" id=\"Out" + std::to_string(key) + "i\"";
}
// The add link at the head of a block. The quote after the number keeps block(3) from matching
// folder 30, and block(0) is the link for a new top folder, which marks the whole tree.
std::string block(int key) { return "<a href=\"CatLog.asp?AddOrEdit=add&ParentID=" + std::to_string(key) + "\" title=\"新建下级目录\">"; }
const std::string kNoRight = "MessageboxNone.asp?Msg=" + url::param("对不起，您没有该权限！");

TEST_F(FolderAdmin, WaitPageLoadsTheAdministrationAtOnce) {
  const Reply reply = get("/CatlogListWait.asp");
  EXPECT_THAT(reply.body, HasSubstr(R"(<meta http-equiv="refresh" content="0;url=CatlogList.asp">)"));
  EXPECT_THAT(reply.body, HasSubstr("系统正在组织文档目录结构<br><br>请稍后...."));
}

TEST_F(FolderAdmin, WithoutTheMenusMarkThePageWritesNothingOfItsOwn) {
  // The mark must be exactly "yes". Even "sa" gets nothing with an empty mark or with "Yes", and
  // there is no message or redirect to explain it.
  for (const std::string mark : {"", "Yes"}) {
    signIn("sa");
    session().set("CatalogAuthor", mark);
    const Reply reply = page();
    EXPECT_THAT(reply.body, Not(HasSubstr("文档目录管理")));
    EXPECT_FALSE(reply.location);
  }
}

TEST_F(FolderAdmin, WholeTreeIndentsEachLevel) {
  signIn("sa");
  session().set("CatalogAuthor", "yes");
  const std::string body = page().body;
  EXPECT_THAT(body, HasSubstr(block(0)));
  // Top folders stand at 20, their children at 60, and each further level adds 20: 3 at 20, 5 at
  // 60, 6 at 80, 7 at 100, 8 at 120.
  const std::pair<int, int> lines[] = {{20, 3}, {60, 5}, {80, 6}, {100, 7}, {120, 8}, {20, 20}, {60, 12}, {20, 30}};
  for (const auto& [indent, key] : lines) EXPECT_THAT(body, HasSubstr(line(indent, key))) << key;
  // Siblings by OrderNumber; a folder without children still has its container.
  EXPECT_LT(body.find("id=\"Out12i\""), body.find("id=\"Out9i\""));
  EXPECT_THAT(body, HasSubstr("<div id=Out30s style='DISPLAY: '>\n</div>"));
}

// The rights lists of one administrator and the page they must lead to; no blocks means the
// redirect to the message about the missing right.
struct SelectionCase {
  std::string name;
  std::vector<std::string> funLists;
  std::vector<int> blocks;                  // in the order drawn
  std::vector<std::pair<int, int>> lines;   // indent, folder
  std::vector<int> absent;                  // folders drawn nowhere
};
using lumora::testkit::PrintTo;  // a failing case reports its name
void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }
class Selection : public FolderAdmin, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(Selection, BlocksStartAtTheTopGrantedFoldersAndIndentTheirDescendants) {
  const SelectionCase& c = GetParam();
  signInWith(c.funLists);
  const Reply reply = page();
  if (c.blocks.empty()) {
    EXPECT_EQ(reply.location, kNoRight);
    return;
  }
  const std::string& body = reply.body;
  // A folder administrator must not be offered a new top folder, which is what block(0) stands
  // for.
  EXPECT_THAT(body, Not(HasSubstr(block(0))));
  // Each block has to start after the one before it, so the loop checks the order as well as the
  // presence.
  std::size_t previous = 0;
  for (const int key : c.blocks) {
    const std::size_t at = body.find(block(key));
    ASSERT_NE(at, std::string::npos) << key;
    EXPECT_GT(at, previous) << key;
    previous = at;
  }
  for (const auto& [indent, key] : c.lines) EXPECT_THAT(body, HasSubstr(line(indent, key))) << key;
  // The trailing "i" closes the number, so folder 3 is not mistaken for 30. A folder that heads a
  // block has no line of its own, which is why 3 can be both a block and absent.
  for (const int key : c.absent) EXPECT_THAT(body, Not(HasSubstr("Out" + std::to_string(key) + "i"))) << key;
}

// A granted folder below another granted one gets no block of its own, whether it is a child (5
// under 3) or a grandchild (7 under 5). Blocks follow the numeric key: 9 comes before 12, where a
// sort as text would put 12 first. Inside a block the indents are 30, 60, 80 and 100. Rights on a
// folder that is gone, or with a key that is no number, are passed over without spoiling the
// others.
INSTANTIATE_TEST_SUITE_P(
    Folders, Selection,
    ::testing::Values(
        SelectionCase{"GrantedChildIsCovered", {"CHKDOC3*CHKDOC5*"}, {3},
                      {{30, 5}, {60, 6}, {80, 7}, {100, 8}}, {3, 20}},
        SelectionCase{"NumericOrderOfBlocks", {"CHKDOC12*CHKDOC9*"}, {9, 12}, {}, {20, 3}},
        SelectionCase{"SameRightTwiceGivesOneBlock", {"CHKDOC6*", "CHKDOC6*CHKDOC6*"}, {6},
                      {{30, 7}, {60, 8}}, {5}},
        SelectionCase{"GrandchildOfAGrantedFolderIsCovered", {"CHKDOC7*CHKDOC5*"}, {5},
                      {{30, 6}, {60, 7}, {80, 8}}, {}},
        SelectionCase{"OnlyPublishAndViewAndLowerCase", {"CHKDOP3*CHKDOS3*chkdoc3*"}, {}, {}, {}},
        SelectionCase{"RightOnADeletedFolder", {"CHKDOC77*"}, {}, {}, {}},
        SelectionCase{"KeyThatIsNoNumber", {"CHKDOCx*CHKDOC30*"}, {30}, {}, {3}}),
    [](const auto& info) { return info.param.name; });

TEST_F(FolderAdmin, CatalogueRightSeesTheWholeTreeWhateverItsFolderRights) {
  // CHKDOO01 outweighs the right on 20: folder 3 is shown too, with the indents of the whole tree
  // and not those of a block.
  signInWith({"CHKDOO01*CHKDOC20*"});
  const std::string body = page().body;
  EXPECT_THAT(body, HasSubstr(block(0)));
  EXPECT_THAT(body, HasSubstr(line(20, 3)));
  EXPECT_THAT(body, HasSubstr(line(20, 20)));
}

TEST_F(FolderAdmin, EmptyPositionListReadsNoPosition) {
  // No lists means no rows, so OADuty is empty. The page must take that as no position and not
  // fail on it.
  signInWith({});
  EXPECT_EQ(page().location, kNoRight);
}

TEST_F(FolderAdmin, NamesShowAsStoredInLinesLinksAndBlocks) {
  // Folder 5 heads a block and 12 is a line under 20, so one name is tested in both places and in
  // the delete link.
  exec("UPDATE ZQ_Catalog SET CatName = ? WHERE ZQID IN (5, 12)", {std::string(kOddName)});
  signInWith({"CHKDOC5*CHKDOC20*"});
  const std::string body = page().body;
  EXPECT_THAT(body, HasSubstr("class=\"Outline\">&nbsp;R&amp;D &quot;&lt;b&gt;'</font>"));
  EXPECT_THAT(body, HasSubstr("DelCatlog.asp?ZQID=12&CatName=R%26D+%22%3Cb%3E%27\""));
  EXPECT_THAT(body, HasSubstr("<b><font color=\"green\">R&amp;D &quot;&lt;b&gt;'</font> ︻<br>新<br>︼</b>"));
  // The page writes <b> in its own block headings, so the test looks for the tag together with the
  // quote that follows it in the name.
  EXPECT_THAT(body, Not(HasSubstr("<b>'")));
}

TEST_F(FolderAdmin, LoopInStoredParentsIsDrawnOnce) {
  exec("INSERT INTO ZQ_Catalog (ZQID, CatName, ParentID) VALUES (40, 'a', 41), (41, 'b', 40)");
  // The right is on 40, whose parent 41 is in turn its child. Both the search upwards for a
  // granted ancestor and the walk down must end: 40 heads the block, 41 is its one line, and 40
  // does not come again below it.
  signInWith({"CHKDOC40*"});
  const std::string body = page().body;
  EXPECT_THAT(body, HasSubstr(block(40)));
  EXPECT_THAT(body, HasSubstr(line(30, 41)));
  EXPECT_EQ(body.find("id=\"Out40i\""), std::string::npos);
}

}  // namespace
}  // namespace lumora::testkit
