// The folder form, its save and the three steps of the folder delete: the
// menus' mark, the folder scope of a CHKDOC holder, folders that have
// gone, and what is stored and deleted.
#include <gmock/gmock.h>

#include "tests/core/departments/org_fixture.h"
#include "testkit/cases.h"

namespace lumora::testkit {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Folders: 7 > 8 > 9 and 20 at the top; a document filed in 9.
class FolderPages : public OrgTest {
 protected:
  // Folder 8 carries the name with markup and lies inside the keeper's scope. The document sits in
  // 9, the deepest folder, so deleting 8 removes the folder it is filed in.
  void SetUp() override {
    OrgTest::SetUp();
    exec("INSERT INTO ZQ_Catalog (ZQID, CatName, ParentID, OrderNumber, Remark) VALUES"
         " (7, 'c7', 0, 1, 'r7'), (8, ?, 7, 2, 'r8'), (9, 'c9', 8, 0, ''), (20, 'c20', 0, 2, '')",
         {std::string(kOddName)});
    exec("INSERT INTO OA_Document (OAID, CatNumber, DocSubject) VALUES (1, 9, 'kept')");
  }
  // "sa", or a keeper whose only right is CHKDOC7; both marked by the menus.
  void signInAs(bool sa) {
    // The keeper's right on 7 is the yardstick for the scope cases: 8 and 9 lie below it, 20 lies
    // outside.
    if (sa) {
      signIn("sa");
    } else {
      signIn("keeper", {"CHKDOC7"});
    }
    session().set("CatalogAuthor", "yes");
  }
  // Four folders exist after SetUp, which is why the refusals below compare the size with 4.
  std::vector<std::string> folderIds() { return column("SELECT ZQID FROM ZQ_Catalog ORDER BY ZQID"); }
};

// One request for the folder form, made by "sa" or by the keeper.
struct FolderFormCase {
  std::string name;
  bool sa;
  Fields query;
  std::string shown;  // "" for an empty page
};
using lumora::testkit::PrintTo;  // a failing case reports its name
void PrintTo(const FolderFormCase& c, std::ostream* os) { *os << c.name; }
class FolderFormCases : public FolderPages, public ::testing::WithParamInterface<FolderFormCase> {};

TEST_P(FolderFormCases, ShowsTheFormOnlyInsideTheFolderScope) {
  const FolderFormCase& c = GetParam();
  signInAs(c.sa);
  const Reply reply = get("/CatLog.asp", c.query);
  // Checked apart from the rest, since an empty text would be found in any page.
  if (c.shown.empty()) {
    EXPECT_EQ(reply.body, "");
    return;
  }
  EXPECT_THAT(reply.body, HasSubstr(c.shown));
}

// A right on a folder lets the keeper work inside it but not change it. Adding under 7 and editing
// 8 are allowed; editing 7 itself, adding at the top level and touching 20 give an empty page. The
// mode is compared exactly, so "EDIT" shows nothing.
INSTANTIATE_TEST_SUITE_P(
    Folders, FolderFormCases,
    ::testing::Values(
        FolderFormCase{"AddTopLevel", true, {{"AddOrEdit", "add"}, {"ParentID", "0"}}, ">新建文档资源子目录<"},
        FolderFormCase{"AddUnderEncodedName", true, {{"AddOrEdit", "add"}, {"ParentID", "8"}},
                       "新建文档资源(R&amp;D &quot;&lt;b&gt;')子目录"},
        FolderFormCase{"Edit", true, {{"AddOrEdit", "edit"}, {"ZQID", "7"}},
                       R"(<input type="text" name="OrderNumber" class="longtext" maxlength="5" size="30" value="1">)"},
        FolderFormCase{"ModeInOtherCase", true, {{"AddOrEdit", "EDIT"}, {"ZQID", "7"}}, ""},
        FolderFormCase{"KeeperAddUnderGranted", false, {{"AddOrEdit", "add"}, {"ParentID", "7"}}, "新建文档资源(c7)子目录"},
        FolderFormCase{"KeeperAddBelowGranted", false, {{"AddOrEdit", "add"}, {"ParentID", "9"}}, "新建文档资源(c9)子目录"},
        FolderFormCase{"KeeperEditBelowGranted", false, {{"AddOrEdit", "edit"}, {"ZQID", "8"}}, "修改文档类别"},
        FolderFormCase{"KeeperEditGranted", false, {{"AddOrEdit", "edit"}, {"ZQID", "7"}}, ""},
        FolderFormCase{"KeeperAddTopLevel", false, {{"AddOrEdit", "add"}, {"ParentID", "0"}}, ""},
        FolderFormCase{"KeeperOutside", false, {{"AddOrEdit", "edit"}, {"ZQID", "20"}}, ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(FolderPages, FormAndSaveNeedTheMenusMark) {
  signIn("sa");
  for (const std::string mark : {"", "Yes"}) {
    // Both pages read the mark for themselves, so a post sent without opening the form is stopped
    // too. "sa" has every folder right, which leaves the mark as the only reason for the refusal.
    session().set("CatalogAuthor", mark);
    EXPECT_EQ(get("/CatLog.asp", {{"AddOrEdit", "add"}, {"ParentID", "0"}}).body, "");
    EXPECT_EQ(post("/CatlogDo.asp", {{"ZQID", ""}, {"ParentID", "0"}, {"CatName", "x"}, {"OrderNumber", "1"}}).body, "");
  }
  EXPECT_EQ(folderIds().size(), 4u);
}

TEST_F(FolderPages, EditOfAFolderThatHasGoneSaysSo) {
  signInAs(true);
  // The form and the save must give the same answer, because a folder can vanish between opening
  // the form and sending it. The save must not add a new row for the unknown key.
  const std::string gone = box("该文档类别不存在，可能已被删除！", "CatlogListWait.asp");
  EXPECT_EQ(get("/CatLog.asp", {{"AddOrEdit", "edit"}, {"ZQID", "42"}}).location, gone);
  EXPECT_EQ(post("/CatlogDo.asp", {{"ZQID", "42"}, {"CatName", "x"}, {"OrderNumber", "1"}}).location, gone);
  EXPECT_EQ(folderIds().size(), 4u);
}

TEST_F(FolderPages, SaveAddsUnderTheParentAndUpdatesKeepingIt) {
  // The keeper signs in here, so the test also shows that the save works inside a granted subtree:
  // 8 is a child of 7, and 9 lies below 8.
  signInAs(false);
  EXPECT_EQ(post("/CatlogDo.asp", {{"ZQID", ""}, {"ParentID", "8"}, {"CatName", "新<类>"}, {"OrderNumber", "4"},
                                   {"Remark", "说明"}}).location,
            box("新建文档类别成功", "CatlogListWait.asp"));
  EXPECT_THAT(column("SELECT CatName || '|' || ParentID || '|' || OrderNumber || '|' || Remark FROM ZQ_Catalog"
                     " WHERE ZQID = (SELECT MAX(ZQID) FROM ZQ_Catalog)"),
              ElementsAre("新<类>|8|4|说明"));
  // Parent 20 is posted but must be ignored: folder 9 stays under 8, as the text "改|8|3" shows.
  EXPECT_EQ(post("/CatlogDo.asp", {{"ZQID", "9"}, {"ParentID", "20"}, {"CatName", "改"}, {"OrderNumber", "3"}}).location,
            box("更新文档类别成功", "CatlogListWait.asp"));
  EXPECT_THAT(column("SELECT CatName || '|' || ParentID || '|' || OrderNumber FROM ZQ_Catalog WHERE ZQID = 9"),
              ElementsAre("改|8|3"));
  // The save takes its time from the fixture's clock; with the system time an exact comparison
  // could not hold.
  EXPECT_EQ(scalar("SELECT UpdateDate FROM ZQ_Catalog WHERE ZQID = 9").toDate(), clock_.now());
}

TEST_F(FolderPages, KeeperSavesNothingOutsideTheScope) {
  signInAs(false);
  // A new top folder, the granted folder itself and a folder outside: the three ways to leave the
  // scope.
  for (const Fields& form : {Fields{{"ZQID", ""}, {"ParentID", "0"}}, Fields{{"ZQID", "7"}}, Fields{{"ZQID", "20"}}}) {
    Fields f = form;
    f.insert(f.end(), {{"CatName", "新名"}, {"OrderNumber", "1"}});
    EXPECT_EQ(post("/CatlogDo.asp", f).body, "");
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_Catalog WHERE CatName = '新名'").toInt64(), 0);
}

TEST_F(FolderPages, OrderNumbersTheColumnCannotTakeAreRefused) {
  signInAs(true);
  // The save checks the order number on its own, since a post need not have passed the form's
  // script.
  const Reply reply = post("/CatlogDo.asp", {{"ZQID", ""}, {"ParentID", "0"}, {"CatName", "x"}, {"OrderNumber", "-3"}});
  EXPECT_EQ(reply.location, "MessageBoxReturn.asp?msg=" + url::param("请输入合法文档类别序号，文档类别序号不能为负数。"));
  EXPECT_EQ(folderIds().size(), 4u);
}

TEST_F(FolderPages, ConfirmPageNamesTheFolderTwiceAsReceived) {
  // No sign-in here: the page only repeats what the address holds. The single quote stays in the
  // two texts and becomes &#39; in the hidden field.
  const Reply reply = get("/DelCatlog.asp", {{"ZQID", "8"}, {"CatName", std::string(kOddName)}});
  EXPECT_THAT(reply.body, HasSubstr("您确信要删除文档资源目录：R&amp;D &quot;&lt;b&gt;'吗？"));
  EXPECT_THAT(reply.body, HasSubstr("<br>所有R&amp;D &quot;&lt;b&gt;'目录下的子目录。"));
  EXPECT_THAT(reply.body, HasSubstr(R"(<input type="hidden" name="ZQID" value="8">)"));
  EXPECT_THAT(reply.body, HasSubstr(R"(<input type="hidden" name="CatName" value="R&amp;D &quot;&lt;b&gt;&#39;">)"));
  EXPECT_THAT(reply.body, HasSubstr("<font color=#ffffff>Quellin 系统提示</font>"));
  const Reply wait = post("/DelCatlogWait.asp", {{"ZQID", "8"}, {"CatName", "x"}});
  // Only the key travels on. The name has served its purpose on the confirm page and does not
  // appear in the next address.
  EXPECT_THAT(wait.body, HasSubstr(R"(<meta http-equiv="refresh" content="0;url=CatlogDel.asp?ZQID=8">)"));
  EXPECT_THAT(wait.body, HasSubstr("images/waitline.gif"));
}

TEST_F(FolderPages, DeleteRemovesTheSubtreeAndKeepsItsDocuments) {
  signInAs(true);
  // The delete of 8 takes 9 with it, while its parent 7 and the unrelated 20 remain.
  EXPECT_EQ(get("/CatlogDel.asp", {{"ZQID", "8"}}).location, box("文档资源类别删除成功！", "CatlogListWait.asp"));
  EXPECT_THAT(folderIds(), ElementsAre("7", "20"));
  // The document was filed in 9, which is now gone, yet its row must stay: this cascade covers
  // folders, not their contents.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_Document").toInt64(), 1);
}

// The key is optional so that a request without ZQID can be told from one with an empty ZQID.
struct FolderDeleteCase {
  std::string name;
  bool sa;
  std::string mark;
  std::optional<std::string> key;  // nullopt: no ZQID at all
  std::string outcome;  // "deleted", "gone" or "" for an empty page
};
void PrintTo(const FolderDeleteCase& c, std::ostream* os) { *os << c.name; }
class FolderDeleteCases : public FolderPages, public ::testing::WithParamInterface<FolderDeleteCase> {};

TEST_P(FolderDeleteCases, DeletesOnlyAnExistingFolderInsideTheScope) {
  const FolderDeleteCase& c = GetParam();
  signInAs(c.sa);
  // Overwrites the "yes" that signInAs has just set, so it has to come after it.
  session().set("CatalogAuthor", c.mark);
  const Reply reply = c.key ? get("/CatlogDel.asp", {{"ZQID", *c.key}}) : get("/CatlogDel.asp");
  if (c.outcome == "deleted") {
    EXPECT_EQ(reply.location, box("文档资源类别删除成功！", "CatlogListWait.asp"));
    return;
  }
  if (c.outcome == "gone")
    EXPECT_EQ(reply.location, box("该文档类别不存在，可能已被删除！", "CatlogListWait.asp"));
  else
    EXPECT_EQ(reply.body, "");
  // Reached only by the refused cases, each of which must leave all four folders in place.
  EXPECT_EQ(folderIds().size(), 4u);
}

// The cases show what settles the outcome. A wrong mark or a key that is no number gives an empty
// page, even for "sa". For the keeper the scope decides before existence does: key 42 is "gone"
// for "sa" but an empty page for the keeper, because it lies under no granted folder. A missing,
// empty or zero key counts as a folder that does not exist.
INSTANTIATE_TEST_SUITE_P(
    Folders, FolderDeleteCases,
    ::testing::Values(
        FolderDeleteCase{"MarkInOtherCase", true, "Yes", "8", ""},
        FolderDeleteCase{"KeyIsNoNumber", true, "yes", "8 OR 1=1", ""},
        FolderDeleteCase{"NoKey", true, "yes", std::nullopt, "gone"},
        FolderDeleteCase{"EmptyKey", true, "yes", "", "gone"},
        FolderDeleteCase{"Zero", true, "yes", "0", "gone"},
        FolderDeleteCase{"NamesNothing", true, "yes", "42", "gone"},
        FolderDeleteCase{"KeeperBelowGranted", false, "yes", "9", "deleted"},
        FolderDeleteCase{"KeeperGrantedItself", false, "yes", "7", ""},
        FolderDeleteCase{"KeeperOutside", false, "yes", "20", ""},
        FolderDeleteCase{"KeeperNamesNothing", false, "yes", "42", ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora::testkit
