// The rights editor: which sections and boxes an editor is shown for the
// site's module list, the order check() collects codes in, the trees of
// plans and folders, and the page's refusals.
#include <gmock/gmock.h>

#include <optional>

#include "runtime/output/menu_catalogue.h"
#include "runtime/access/right_catalogue.h"
#include "tests/core/positions/rights_fixture.h"
#include "testkit/cases.h"

namespace lumora::testkit {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Loads the rights editor as different users and reads the sections, boxes and trees back from its
// HTML. The signed-in rights, the site's module list and the rows for plans, folders and
// information tables decide what the page shows. The helper submitted() builds the list that the
// page would post for a given state of ticks, and some tests pass it on to save() to show that
// both ends fit together. The last test needs no page and checks the codes used by the menus
// against the catalogue of rights.
const std::vector<std::string> kAllTitles = {
    "基 本 功 能", "资 讯 管 理", "资 产 管 理", "物 资 财 务", "工 作 计 划", "人 事 管 理",
    "客 户 服 务", "申 请 审 批", "公 文 管 理", "资 料 管 理", "车 辆 管 理", "会 议 室 管 理",
    "信 息 中 心", "文 档 目 录", "系 统 管 理", "在线会议室管理", "日程管理"};

class RightsEditor : public PositionsTest {
 protected:
  void SetUp() override {
    PositionsTest::SetUp();
    head_ = addDepartment("总部", 0);
    branch_ = addDepartment("分部", head_);
    // The angle brackets are deliberate: this name appears in the page heading, where
    // NamesAreEncoded expects it encoded.
    other_ = addDepartment("<外地>", 0);
  }
  long long head_ = 0, branch_ = 0, other_ = 0;
};

struct KindCase {
  std::string name, user;
  Rights rights;
  // No row and an empty list differ. Without a row every section is open, while an empty text
  // closes each section that has a module switch.
  std::optional<std::string> modules;  // nullopt: no customisation row
  std::vector<std::string> titles;
  std::vector<std::string> hidden;     // hidden boxes in page order
  std::vector<std::string> shownHas, shownLacks;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class EditorKinds : public RightsEditor, public ::testing::WithParamInterface<KindCase> {};

TEST_P(EditorKinds, ShowTheSectionsAndBoxesOfTheEditorAndModules) {
  const KindCase& c = GetParam();
  if (c.modules) setModules(*c.modules);
  exec("INSERT INTO Usr_Table (Name, TableType) VALUES ('通讯录', 'I'), ('客户', 'S')");
  signIn(c.user, c.rights, head_);
  const Reply reply = editor("add", head_);
  EXPECT_THAT(sectionTitles(reply.body), ElementsAreArray(c.titles));
  const std::vector<Box> boxes = boxesOf(reply.body);
  // Compares the whole sequence, so a missing, additional or misplaced hidden box fails the case;
  // the visible boxes are only sampled below.
  EXPECT_THAT(namesOf(boxes, true), ElementsAreArray(c.hidden));
  for (const std::string& code : c.shownHas) EXPECT_THAT(namesOf(boxes, false), Contains(code));
  for (const std::string& code : c.shownLacks) EXPECT_THAT(namesOf(boxes, false), Not(Contains(code)));
  for (const Box& b : boxes) EXPECT_FALSE(b.checked) << b.name;  // a new position holds nothing
  EXPECT_THAT(reply.logLines, IsEmpty());
}

// The boxes an editor limited to its own departments receives hidden: they are in the form so that
// held codes survive a save, but cannot be ticked. CHKINF1 comes from the table row the test
// inserts.
const std::vector<std::string> kRestrictedHidden = {
    "CHKODC02", "CHKODC03", "CHKODC04", "CHKODC05", "CHKINF00", "CHKINF1",
    "CHKSYS08", "CHKSYS09", "CHKSYS10", "CHKSYS11", "CHKSYS12"};

// "CHKSSS02*CHKSSS07" opens the section of the first code and not of the second, which lacks its
// star. CHKSYS10 depends on the module list as well and is missing under an empty one, although
// its section stays. In the personnel case CHKHRS03 turns CHKINF00 and CHKINF1 from hidden into
// visible boxes, while the system boxes remain hidden.
INSTANTIATE_TEST_SUITE_P(Positions, EditorKinds, ::testing::Values(
    KindCase{"SaSeesEverySection", "sa", {}, std::nullopt, kAllTitles, {},
             {"CHKINF00", "CHKINF1", "CHKSYS10", "CHKHRS07", "CHKODC05", "CHKPMM07", "CHKDOO01"},
             {"CHKINF2"}},
    KindCase{"EmptyModuleListKeepsTheSectionsWithoutSwitch", "sa", {}, "",
             {"基 本 功 能", "人 事 管 理", "系 统 管 理", "在线会议室管理", "日程管理"}, {},
             {"CHKSYS08", "CHKSYS11"}, {"CHKSYS10", "CHKIFM01"}},
    KindCase{"ModuleCodeNeedsItsStar", "sa", {}, "CHKSSS02*CHKSSS07",
             {"基 本 功 能", "资 讯 管 理", "人 事 管 理", "系 统 管 理", "在线会议室管理", "日程管理"},
             {}, {"CHKIFM03"}, {"CHKQAA01"}},
    KindCase{"OwnDepartmentEditorGetsHiddenBoxes", "u1", {"CHKHRS02"}, std::nullopt,
             {"基 本 功 能", "资 讯 管 理", "资 产 管 理", "物 资 财 务", "客 户 服 务", "申 请 审 批",
              "公 文 管 理", "资 料 管 理", "车 辆 管 理", "会 议 室 管 理", "系 统 管 理",
              "在线会议室管理", "日程管理"},
             kRestrictedHidden, {"CHKODC01"}, {"CHKHRS01", "CHKPMM01", "CHKDOO01"}},
    KindCase{"SystemRowsForAllDepartmentEditors", "u2", {"CHKHRS01"}, "CHKSSS09*",
             {"基 本 功 能", "公 文 管 理", "系 统 管 理", "在线会议室管理", "日程管理"},
             {"CHKODC02", "CHKODC03", "CHKODC04", "CHKODC05"}, {"CHKSYS08", "CHKSYS12"},
             {"CHKSYS10"}},
    KindCase{"PersonnelRightOpensHrAndInfoTables", "u3", {"CHKHRS02", "CHKHRS03"}, "CHKSSS13*CHKSSS15*",
             {"基 本 功 能", "人 事 管 理", "信 息 中 心", "系 统 管 理", "在线会议室管理", "日程管理"},
             {"CHKSYS08", "CHKSYS09", "CHKSYS10", "CHKSYS11", "CHKSYS12"},
             {"CHKHRS01", "CHKINF00", "CHKINF1"}, {"CHKINF2"}},
    KindCase{"PlanSectionForCompanyPlanManagers", "u4", {"CHKHRS01", "CHKPMM07"}, "CHKSSS05*CHKSSS14*",
             {"基 本 功 能", "工 作 计 划", "系 统 管 理", "在线会议室管理", "日程管理"}, {},
             {"CHKPMM01", "CHKPMM07"}, {"CHKDOO01"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(RightsEditor, ChecksCollectCodesInCatalogueOrder) {
  signIn("sa", {}, head_);
  // Ticks every visible box and collects the codes in page order, which is not sorted by number:
  // CHKSYS10 comes before CHKSYS08. The test adds no information tables or folders, so CHKDOO01
  // follows CHKINF00 directly.
  const std::string posted = submitted(editor("add", head_).body, Ticks::AllShown);
  EXPECT_THAT(posted, ::testing::StartsWith("*CHKFOU01*CHKEHY01*CHKERC01*CHKIFM01*CHKIFM02*CHKIFM03*"
                                            "CHKASS01*CHKASS02*CHKASS05*CHKFIN01*"));
  EXPECT_THAT(posted, HasSubstr("*CHKFIN14*CHKPMM01*"));
  EXPECT_THAT(posted, HasSubstr("*CHKHRS07*CHKQAA01*CHKQAA02*CHKQAA03*CHKQAA04*CHKQAA05*CHKQAA06*"
                                "CHKQAA07*CHKQAA08*CHKQAA09*CHKQAA10*CHKQAA11*CHKQAA12*CHKAPP01*"));
  EXPECT_THAT(posted, ::testing::EndsWith("*CHKHYS06*CHKINF00*CHKDOO01*CHKSYS10*CHKSYS08*CHKSYS09*"
                                          "CHKSYS11*CHKSYS12*"));
  // Saved, the list is stored without its first star, in the same order.
  save("", head_, "全权", posted);
  EXPECT_EQ(scalar("SELECT FunList FROM ZQ_DutyPower WHERE DutyName = '全权'").toText(), posted.substr(1));
}

TEST_F(RightsEditor, StoredCodesTickTheirOwnBoxOnly) {
  signIn("sa", {}, head_);
  const long long p = addPosition(head_, "文员", "CHKQAA10*CHKDOC11*CHKPMC12*CHKPMS7*");
  // Folder 1 and plan 1 are there to be confused with the stored CHKDOC11 and CHKPMC12. A test for
  // "CHKDOC1" that ignored the closing star would tick folder 1 too.
  exec("INSERT INTO ZQ_Catalog (ZQID, CatName, ParentID) VALUES (1, '一', 0), (11, '十一', 0)");
  exec("INSERT INTO OA_Work_Plan (ZQID, Name, ParentID) VALUES (1, 'p1', 0), (7, 'p7', 0), (12, 'p12', 0)");
  const std::vector<Box> boxes = boxesOf(editor("edit", head_, std::to_string(p)).body);
  // A set sorts its names, so the expected order here is alphabetical. The post further down
  // follows the page instead, with plans first and folders last, and differs from the stored order
  // as well.
  std::set<std::string> ticked;
  for (const Box& b : boxes)
    if (b.checked) ticked.insert(b.name);
  EXPECT_THAT(ticked, ElementsAre("CHKDOC11", "CHKPMC12", "CHKPMS7", "CHKQAA10"));
  // Ticked as loaded, the post gives the position's list back.
  EXPECT_EQ(submitted(editor("edit", head_, std::to_string(p)).body, Ticks::AsLoaded),
            "*CHKPMC12*CHKPMS7*CHKQAA10*CHKDOC11*");
}

TEST_F(RightsEditor, HiddenBoxesCarryWhatThePositionHolds) {
  signIn("u1", {"CHKHRS02"}, head_);
  const long long p = addPosition(branch_, "职", "CHKODC03*CHKSYS09*CHKHRS05*CHKFOU01*");
  const std::string body = editor("edit", branch_, std::to_string(p)).body;
  std::vector<std::string> hiddenTicked;
  for (const Box& b : boxesOf(body))
    if (b.hidden && b.checked) hiddenTicked.push_back(b.name);
  EXPECT_THAT(hiddenTicked, ElementsAre("CHKODC03", "CHKSYS09"));
  // The browser posts them back at their section's place; the save keeps
  // CHKHRS05, which the form does not carry at all.
  const std::string posted = submitted(body, Ticks::AsLoaded);
  EXPECT_EQ(posted, "*CHKFOU01*CHKODC03*CHKSYS09*");
  save(std::to_string(p), branch_, "职", posted);
  // The posted codes come first and the code the form did not carry is appended, so CHKHRS05 moves
  // from third place to last. The position holds the same four codes as before in another order.
  EXPECT_EQ(funListOf(p), "CHKFOU01*CHKODC03*CHKSYS09*CHKHRS05*");
}

TEST_F(RightsEditor, InformationTablesStandTwoToARow) {
  signIn("sa", {}, head_);
  exec("INSERT INTO Usr_Table (Name, TableType) VALUES ('甲', 'I'), ('乙', 'I'), ('<丙>', 'I')");
  const std::string body = editor("add", head_).body;
  const std::size_t from = body.find("<tbody id=\"MINF\" >");
  // Cuts out this one section, because the rows of the other sections would otherwise be counted
  // too.
  const std::string section = body.substr(from, body.find("</tbody>", from) - from);
  const std::regex row("<tr >");
  // Three tables at two to a row fill one row and half of a second, whose free half is an empty
  // cell after the last table. One further row belongs to the section, which makes three.
  EXPECT_EQ(std::distance(std::sregex_iterator(section.begin(), section.end(), row), std::sregex_iterator()), 3);
  EXPECT_THAT(section, HasSubstr("[甲]维护"));
  EXPECT_THAT(section, HasSubstr("[&lt;丙&gt;]维护</td>\r\n\t\t\t\t<td width=\"1\" align=\"right\" ></td>"));
}

TEST_F(RightsEditor, PlanTreeDrawsEveryPlanBelowAShownRoot) {
  signIn("sa", {}, head_);
  exec("INSERT INTO OA_Work_Plan (ZQID, Name, ParentID) VALUES (3, '总计划', 0), (7, '七', 3),"
       " (9, '九', 3), (11, '十一', 9)");
  const std::string body = editor("add", head_).body;
  // Plan 3 holds 7 and 9, and 9 holds 11. The expected order 3, 9, 11, 7 puts the higher key first
  // among siblings and finishes a branch before the next sibling begins.
  const std::size_t at3 = body.find("id=Out3i"), at9 = body.find("id=Out9i"),
                    at11 = body.find("id=Out11i"), at7 = body.find("id=Out7i");
  // One check covers all four: find() returns npos, the largest value of its type, for a missing
  // text. Once plan 7 is found, the chain of comparisons below fails for any other plan that is
  // not.
  ASSERT_NE(at7, std::string::npos);
  EXPECT_LT(at3, at9);
  EXPECT_LT(at9, at11);
  EXPECT_LT(at11, at7);
  // One blank image stands for each level below the root, so plan 9 has one and plan 11 has two.
  EXPECT_THAT(body, HasSubstr("<nobr><img src='images/blank.gif'><img align=middle src='images/tree_OFolder.gif' id=Out9i"));
  EXPECT_THAT(body, HasSubstr("<nobr><img src='images/blank.gif'><img src='images/blank.gif'><img align=middle "
                              "src='images/tree_OFolder.gif' id=Out11i"));
  EXPECT_THAT(body, HasSubstr("<A class=Outline id=Out3t style='cursor:hand;' title='总计划'>总计划</a>&nbsp;"));
}

TEST_F(RightsEditor, LimitedEditorSeesTheTopOfItsOwnPlansAndFolders) {
  exec("INSERT INTO OA_Work_Plan (ZQID, Name, ParentID) VALUES (3, '三', 0), (5, '五', 3), (8, '八', 5),"
       " (20, '二十', 0)");
  exec("INSERT INTO ZQ_Catalog (ZQID, CatName, ParentID) VALUES (4, '四', 0), (6, '六', 4), (30, '三十', 0)");
  // Plan 8 lies under plan 5 and both are granted, so the tree starts at 5 and leaves out the
  // parent 3. Folder 6 is shown without its parent 4 for the same reason. Folder ids carry a "D",
  // which keeps them apart from plans with the same key.
  signIn("u1", {"CHKHRS01", "CHKPMC8", "CHKPMC5", "CHKDOC6"}, head_);
  const std::string body = editor("add", head_).body;
  EXPECT_THAT(body, HasSubstr("id=Out5i"));
  EXPECT_THAT(body, HasSubstr("id=Out8i"));
  EXPECT_THAT(body, Not(HasSubstr("id=Out3i")));
  EXPECT_THAT(body, Not(HasSubstr("id=Out20i")));
  EXPECT_THAT(body, HasSubstr("id=OutD6i"));
  EXPECT_THAT(body, Not(HasSubstr("id=OutD4i")));
  EXPECT_THAT(body, Not(HasSubstr("id=OutD30i")));
}

TEST_F(RightsEditor, PersonnelRightShowsOnlyTheTopRecordsItHolds) {
  exec("INSERT INTO ZQ_Catalog (ZQID, CatName, ParentID, OrderNumber) VALUES (4, '四', 0, 2), (6, '六', 4, 0),"
       " (30, '三十', 0, 1), (31, '三一', 30, 0)");
  // CHKHRS03 changes the rule of the test above: a grant now counts on a top record and brings the
  // records below it. CHKDOS4 therefore shows folders 4 and 6, whereas CHKDOC31 is a grant on a
  // lower folder and shows neither 31 nor its parent 30.
  signIn("u1", {"CHKHRS01", "CHKHRS03", "CHKDOS4", "CHKDOC31"}, head_);
  const std::string body = editor("add", head_).body;
  EXPECT_THAT(body, HasSubstr("id=OutD4i"));
  EXPECT_THAT(body, HasSubstr("id=OutD6i"));
  EXPECT_THAT(body, Not(HasSubstr("id=OutD30i")));
  EXPECT_THAT(body, Not(HasSubstr("id=OutD31i")));
}

TEST_F(RightsEditor, RefusesWithoutOutputOfItsOwn) {
  const long long p = addPosition(other_, "外职", "CHKFOU01*");
  struct Case {
    std::string name;
    Rights rights;
    std::string mode;
    long long department;
    std::string position;
  };
  // The mode is compared with its exact case. In the last case the department asked for is within
  // reach, so the refusal has to come from the department the position really belongs to.
  const Case cases[] = {
      {"NoRight", {"CHKFOU01"}, "add", head_, ""},
      {"ModeInOtherCase", {"CHKHRS01"}, "Add", head_, ""},
      {"DepartmentOutsideOwn", {"CHKHRS02"}, "add", other_, ""},
      {"PositionOutsideOwn", {"CHKHRS02"}, "edit", branch_, std::to_string(p)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signIn("u" + c.name, c.rights, head_);
    const Reply reply = editor(c.mode, c.department, c.position);
    EXPECT_THAT(reply.body, Not(HasSubstr("<html>")));
    // The name of the foreign position must not slip out in whatever the refusal does send.
    EXPECT_THAT(reply.body, Not(HasSubstr("外职")));
  }
  signIn("u9", {"CHKHRS02"}, head_);
  // The counterpart to the refusals: the same right opens a department below the editor's own.
  EXPECT_THAT(editor("add", branch_).body, HasSubstr("新增(分部)部门职位"));
}

TEST_F(RightsEditor, KeysThatAreNoNumberAreRefused) {
  signIn("sa", {}, head_);
  // Signed in as "sa", so a missing right cannot be the reason. The last request leaves
  // DepartmentID out altogether and is treated like a malformed one.
  for (const Fields& q : {Fields{{"AddOrEdit", "edit"}, {"DepartmentID", "1"}, {"ZQID", "1 OR 1=1"}},
                          Fields{{"AddOrEdit", "add"}, {"DepartmentID", "1;"}},
                          Fields{{"AddOrEdit", "add"}}}) {
    const Reply reply = get("/ZQ_DutyPower.asp", q);
    EXPECT_THAT(reply.body, Not(HasSubstr("<form")));
    EXPECT_THAT(reply.logLines, IsEmpty());
  }
}

TEST_F(RightsEditor, NamesAreEncoded) {
  signIn("sa", {}, head_);
  // The quote matters in the name field, where it would end the value attribute; the brackets
  // matter there and in the heading.
  const long long p = addPosition(other_, "a\"<b>", "");
  const std::string body = editor("edit", other_, std::to_string(p)).body;
  EXPECT_THAT(body, HasSubstr("修改(&lt;外地&gt;)部门职位"));
  EXPECT_THAT(body, HasSubstr("value=\"a&quot;&lt;b&gt;\" ID=\"Text1\""));
}

// The menus test rights by the codes the editor grants.
TEST(RightCatalogue, HoldsEveryCodeTheMenusTest) {
  for (const runtime::menu::Group& g : runtime::menu::catalogue()) {
    // Copies the group's codes into a list of its own, so that the codes of its entries can be
    // added without touching the catalogue. An empty unless or labelUnless means there is no such
    // condition and is skipped, since it would fail the lookup.
    std::vector<std::string_view> codes(g.condition.anyOf);
    if (!g.condition.unless.empty()) codes.push_back(g.condition.unless);
    if (!g.labelUnless.empty()) codes.push_back(g.labelUnless);
    for (const runtime::menu::Entry& e : g.entries) {
      codes.insert(codes.end(), e.shown.anyOf.begin(), e.shown.anyOf.end());
      if (!e.shown.unless.empty()) codes.push_back(e.shown.unless);
    }
    // A code unknown to the catalogue gives a null pointer, and the failure message names the
    // code.
    for (std::string_view code : codes) EXPECT_NE(runtime::rightcat::findCode(code), nullptr) << code;
  }
}

}  // namespace
}  // namespace lumora::testkit
