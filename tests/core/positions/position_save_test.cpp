// The position save: what a post may change of a position's codes, new and
// gone positions, the department a position stays in, and the refusals.
#include <gmock/gmock.h>

#include "core/positions/rights_form.h"
#include "tests/core/positions/rights_fixture.h"
#include "testkit/cases.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Posts position saves and compares the FunList column afterwards with what the editor was
// entitled to change. SaveMerge states the merged lists literally, while TreeSave first loads the
// editor page, collects the boxes it shows and expects the save to respect the same set. The
// remaining tests cover the row around the list: adding, a deleted key, the fixed department,
// refusals and the effect on a later rights test. Code lists are text in which a star closes each
// code, and a posted list normally has one more star in front.
class PositionSave : public PositionsTest {
 protected:
  void SetUp() override {
    PositionsTest::SetUp();
    head_ = addDepartment("总部", 0);
    branch_ = addDepartment("分部", head_);
    other_ = addDepartment("外地", 0);
  }
  long long head_ = 0, branch_ = 0, other_ = 0;
};

struct MergeCase {
  std::string name;
  Rights editorRights;  // empty: "sa"
  // modules is the site's module list, stored the position's list before the save, posted the
  // FunList field as the form sends it, and expected the column afterwards.
  std::string modules, stored, posted, expected;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class SaveMerge : public PositionSave, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(SaveMerge, ChangesOnlyTheCodesTheEditorWasOffered) {
  const MergeCase& c = GetParam();
  setModules(c.modules);
  // Plan 4 exists, so a stored CHKPMC4 names a real plan. The case PlanOutsideTheTreeKept then
  // depends on the editor not being shown that plan, not on the plan being absent.
  exec("INSERT INTO OA_Work_Plan (ZQID, Name, ParentID) VALUES (4, '四', 0)");
  signIn(c.editorRights.empty() ? "sa" : "u1", c.editorRights, head_);
  // branch_ lies under the editor's department head_, so an editor with CHKHRS02 may save this
  // position too.
  const long long p = addPosition(branch_, "职员", c.stored);
  const Reply reply = save(std::to_string(p), branch_, "职员", c.posted);
  EXPECT_EQ(reply.location.value_or(""),
            "MessageBoxURL.asp?msg=%E6%9B%B4%E6%96%B0%E9%83%A8%E9%97%A8%E8%81%8C%E8%83%BD%E6%88%90%E5%8A%9F"
            "&url=DepartmentList.asp");
  EXPECT_EQ(funListOf(p), c.expected);
}

// Must stand above the suite below: namespace-scope objects of one source file are initialised
// from top to bottom, and the cases copy this text while the suite is set up. The editor counts a
// module as switched on when its code is followed by a star, so the last code needs one as well.
const std::string kAll = "CHKSSS01*CHKSSS02*CHKSSS03*CHKSSS04*CHKSSS05*CHKSSS07*CHKSSS08*CHKSSS09*"
                         "CHKSSS10*CHKSSS11*CHKSSS12*CHKSSS13*CHKSSS14*CHKSSS15*";

// The result is the accepted posted codes in posted order, followed by stored codes the editor
// could not see. In RestrictedEditorKeepsWhatItCannotSee, CHKODC03 and CHKINF00 stay because they
// were stored already, CHKIFM01 is added, CHKFOU01 goes because it was offered and not posted, and
// CHKHRS05 and CHKSYS09 are appended. A hidden code that was not stored is dropped from the post,
// as the last case shows for CHKODC02 and CHKSYS12.
INSTANTIATE_TEST_SUITE_P(Positions, SaveMerge, ::testing::Values(
    MergeCase{"NothingTickedStoresEmpty", {}, kAll, "CHKFOU01*", "*", ""},
    MergeCase{"PostedOrderAndRepeatsKept", {}, kAll, "", "*CHKIFM02*CHKFOU01*CHKFOU01*",
              "CHKIFM02*CHKFOU01*CHKFOU01*"},
    MergeCase{"ListWithoutLeadingStar", {}, kAll, "", "CHKFOU01*", "CHKFOU01*"},
    MergeCase{"UnknownCodeTravelsBack", {}, kAll, "CHKZZZ99*CHKFOU01*", "*", "CHKZZZ99*"},
    MergeCase{"SwitchedOffModuleKeepsItsCodes", {}, "CHKSSS07*", "CHKIFM01*CHKQAA01*", "*CHKFOU01*",
              "CHKFOU01*CHKIFM01*"},
    MergeCase{"PlanOutsideTheTreeKept", {"CHKHRS01", "CHKPMM07"}, kAll, "CHKPMC4*CHKPMM01*", "*",
              "CHKPMC4*"},
    MergeCase{"RestrictedEditorKeepsWhatItCannotSee", {"CHKHRS02"}, kAll,
              "CHKODC03*CHKINF00*CHKHRS05*CHKSYS09*CHKFOU01*", "*CHKODC03*CHKINF00*CHKIFM01*",
              "CHKODC03*CHKINF00*CHKIFM01*CHKHRS05*CHKSYS09*"},
    MergeCase{"RestrictedEditorCannotAddOrDropHiddenCodes", {"CHKHRS02"}, kAll, "CHKSYS09*",
              "*CHKFOU01*CHKHRS01*CHKODC02*CHKSYS12*CHKDOC1*", "CHKFOU01*CHKSYS09*"}),
    [](const auto& info) { return info.param.name; });

// The per-object codes a save may change are those of the tree nodes the
// editor page draws for the same editor: nested nodes, loops, missing and
// Null parents, an author key with a leading zero and a chain deeper than
// a drawn tree goes.
struct TreeSaveCase {
  std::string name;
  Rights editorRights;  // empty: "sa"
};
void PrintTo(const TreeSaveCase& c, std::ostream* os) { *os << c.name; }

class TreeSave : public PositionSave, public ::testing::WithParamInterface<TreeSaveCase> {
 protected:
  void addTrees() {
    // Plans: 1 > 2 > 3 > 10, 4 > 11, 4 > 100 > 101 > ... > 169, a loop 5 <> 6,
    // 7 under a plan that is gone, 8 without a parent, 12 > 13.
    for (const auto& [key, parent] : std::vector<std::pair<long long, Value>>{
             {1, 0}, {2, 1}, {3, 2}, {10, 3}, {4, 0}, {11, 4}, {5, 6}, {6, 5}, {7, 99}, {8, Value::null()},
             {12, 0}, {13, 12}})
      exec("INSERT INTO OA_Work_Plan (ZQID, Name, ParentID) VALUES (?, ?, ?)",
           {key, "计划" + std::to_string(key), parent});
    // Plan 100 hangs under plan 4 and each later one under the plan before it. Counting plan 4 as
    // level 1, plan 100 is level 2 and plan 169 is level 71.
    for (long long key = 100; key < 170; ++key)
      exec("INSERT INTO OA_Work_Plan (ZQID, Name, ParentID) VALUES (?, ?, ?)",
           {key, "层" + std::to_string(key), key == 100 ? 4 : key - 1});
    // Folders: 1 > 2 > 3, 4, a loop 5 <> 6, 7 under a folder that is gone.
    for (const auto& [key, parent] : std::vector<std::pair<long long, long long>>{
             {1, 0}, {2, 1}, {3, 2}, {4, 0}, {5, 6}, {6, 5}, {7, 99}})
      exec("INSERT INTO ZQ_Catalog (ZQID, CatName, ParentID, OrderNumber) VALUES (?, ?, ?, 0)",
           {key, "目录" + std::to_string(key), parent});
  }

  // Every per-object code of the five families on the keys above and a few
  // that name nothing or are no canonical key, and two fixed codes.
  static std::vector<std::string> candidates() {
    // Two fixed codes and five families of 22 keys give 112 codes. "01" and "012" are kept apart
    // from "1" and "12", because codes are compared as text.
    std::vector<std::string> codes{"CHKFOU01", "CHKPMM01"};
    for (const char* prefix : {"CHKPMC", "CHKPMS", "CHKDOC", "CHKDOP", "CHKDOS"})
      for (const char* key : {"1", "2", "3", "4", "5", "6", "7", "8", "10", "11", "12", "012", "13", "99",
                              "100", "162", "163", "164", "169", "01", "x", ""})
        codes.push_back(std::string(prefix) + key);
    return codes;
  }
};

TEST_P(TreeSave, ChangesTheCodesOfTheNodesTheEditorDraws) {
  const TreeSaveCase& c = GetParam();
  setModules(kAll);
  addTrees();
  signIn(c.editorRights.empty() ? "sa" : "u1", c.editorRights, head_);
  const std::vector<std::string> codes = candidates();
  std::string stored, posted;
  // Spreads the codes so that each is posted, stored or both. Index 1 is stored, 2 is posted, and
  // 0, 5 and 10 are both. That brings adding, dropping and keeping together in one save, for
  // offered and unoffered codes alike.
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (i % 2 == 0 || i % 5 == 0) posted += "*" + codes[i];
    if (i % 2 == 1 || i % 5 == 0) stored += codes[i] + "*";
  }
  const long long p = addPosition(branch_, "职员", stored);
  // Loaded before the save, while the stored list is still the one the merge starts from. The set
  // takes the visible boxes, since hidden ones are nothing the editor can tick.
  const std::string page = editor("edit", branch_, std::to_string(p)).body;
  std::set<std::string> offered;
  for (const std::string& name : namesOf(boxesOf(page), false)) offered.insert(name);
  // Without any offered box the comparison below would say nothing about the trees, so the test
  // stops here.
  ASSERT_FALSE(offered.empty());

  save(std::to_string(p), branch_, "职员", posted + "*");
  // The save receives the posted codes but not the list of boxes on the page, so it has to work
  // out by itself what was offered. A difference here means that page and save disagree about some
  // node.
  EXPECT_EQ(funListOf(p), core::positions::mergeCodes(stored, posted + "*", offered));
}

// The grants of AuthorOfSomeNodes pick the awkward places: plan 5 and folder 6 inside loops, plan
// 12 written as 012, and plan 100 at the start of the deep chain. NoTreeRights holds CHKPMM07 but
// no grant on a single plan or folder.
INSTANTIATE_TEST_SUITE_P(Positions, TreeSave, ::testing::Values(
    TreeSaveCase{"Sa", {}},
    TreeSaveCase{"AllDepartmentsHoldingSomeTops", {"CHKHRS01", "CHKHRS03", "CHKPMS1", "CHKPMC12", "CHKDOS4"}},
    TreeSaveCase{"AuthorOfSomeNodes",
                 {"CHKHRS01", "CHKPMC2", "CHKPMC5", "CHKPMS012", "CHKPMC100", "CHKDOC2", "CHKDOP6"}},
    TreeSaveCase{"NoTreeRights", {"CHKHRS01", "CHKPMM07"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(PositionSave, NewPositionGetsOnlyOfferedCodes) {
  signIn("u1", {"CHKHRS02"}, head_);
  // An empty key asks for a new position. It has no stored codes, so the three posted codes this
  // editor may not give cannot be kept as old ones and are dropped.
  const Reply reply = save("", branch_, "新职", "*CHKFOU01*CHKODC02*CHKINF00*CHKSYS09*");
  EXPECT_EQ(reply.location.value_or(""),
            "MessageBoxURL.asp?msg=%E6%96%B0%E5%BB%BA%E9%83%A8%E9%97%A8%E8%81%8C%E8%83%BD%E6%88%90%E5%8A%9F"
            "&url=DepartmentList.asp");
  const db::Recordset rs = query("SELECT Department, FunList FROM ZQ_DutyPower WHERE DutyName = '新职'");
  ASSERT_FALSE(rs.eof());
  EXPECT_EQ(rs["Department"].toInt64(), branch_);
  EXPECT_EQ(rs["FunList"].toText(), "CHKFOU01*");
}

TEST_F(PositionSave, GonePositionIsReportedNotAddedAgain) {
  signIn("sa", {}, head_);
  const long long p = addPosition(head_, "旧", "");
  // The key was valid once, as when a position is deleted while its form is open. A save with a
  // key must not fall back to adding a row.
  exec("DELETE FROM ZQ_DutyPower WHERE ZQID = ?", {p});
  const Reply reply = save(std::to_string(p), head_, "旧", "*CHKFOU01*");
  EXPECT_THAT(reply.location.value_or(""), HasSubstr("MessageBoxURL.asp?msg="));
  EXPECT_THAT(reply.location.value_or(""), HasSubstr("&url=DepartmentList.asp"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_DutyPower WHERE DutyName = '旧'").toInt64(), 0);
}

TEST_F(PositionSave, PositionStaysInItsDepartment) {
  signIn("sa", {}, head_);
  const long long p = addPosition(branch_, "职", "");
  // Names another department although "sa" could edit both. The name and the codes are taken over,
  // the department is not.
  save(std::to_string(p), other_, "新名", "*CHKFOU01*");
  const db::Recordset rs = query("SELECT Department, DutyName, FunList FROM ZQ_DutyPower WHERE ZQID = ?", {p});
  EXPECT_EQ(rs["Department"].toInt64(), branch_);
  EXPECT_EQ(rs["DutyName"].toText(), "新名");
  EXPECT_EQ(rs["FunList"].toText(), "CHKFOU01*");
}

TEST_F(PositionSave, RefusalsChangeNothing) {
  const long long own = addPosition(branch_, "本", "CHKFOU01*");
  const long long foreign = addPosition(other_, "外", "CHKFOU01*");
  struct Case {
    std::string name;
    Rights rights;
    std::string position;
    long long department;
  };
  // In ForeignPosition the posted department is within reach and the position is not, so the
  // position's stored department has to be tested as well. The last two cases hold CHKHRS01, which
  // leaves the malformed value as the reason.
  const Case cases[] = {
      {"NoRight", {"CHKFOU01"}, std::to_string(own), branch_},
      {"ForeignPosition", {"CHKHRS02"}, std::to_string(foreign), branch_},
      {"NewInForeignDepartment", {"CHKHRS02"}, "", other_},
      {"KeyIsNoNumber", {"CHKHRS01"}, std::to_string(own) + " OR 1=1", branch_},
      {"DepartmentIsNoNumber", {"CHKHRS01"}, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signIn("u" + c.name, c.rights, head_);
    // -1 is a marker of this test and is not posted. save() takes the department as a number, so
    // the text "x" has to be posted directly.
    const Reply reply = c.department == -1
        ? post("/ZQ_DutyPowerDo.asp", {{"ZQID", ""}, {"Department", "x"}, {"DutyName", "n"}, {"FunList", "*"}})
        : save(c.position, c.department, "改", "*");
    EXPECT_FALSE(reply.location);
    EXPECT_THAT(reply.body, IsEmpty());
    EXPECT_THAT(reply.logLines, IsEmpty());
    EXPECT_EQ(funListOf(own), "CHKFOU01*");
    EXPECT_EQ(funListOf(foreign), "CHKFOU01*");
    // Looks for both names the posts use: a renamed position would show as '改', a row added by the
    // direct post as 'n'.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_DutyPower WHERE DutyName = '改' OR DutyName = 'n'").toInt64(), 0);
  }
}

TEST_F(PositionSave, SavedCodesCountFromTheNextRightsTest) {
  signIn("sa", {}, head_);
  const long long p = addPosition(head_, "职", "");
  save(std::to_string(p), head_, "职", "*CHKHRS01*");
  session().set("UserName", "u7");
  // Switches the session by hand to a user holding the saved position, written as position key,
  // star, department key. No rights are handed over here, so the editor opens because CHKHRS01 is
  // read from the row just saved.
  session().set("OADuty", std::to_string(p) + "*" + std::to_string(head_));
  EXPECT_THAT(get("/ZQ_DutyPower.asp", {{"AddOrEdit", "add"}, {"DepartmentID", std::to_string(head_)}}).body,
              HasSubstr("<form"));
}

}  // namespace
}  // namespace lumora::testkit
