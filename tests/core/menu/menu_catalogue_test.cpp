// Both menus draw the user's groups and entries from one catalogue: a table
// of module lists and rights, each case checked against the tree menu and
// the classic menu alike.
#include <gmock/gmock.h>

#include <functional>
#include <optional>

#include "runtime/text/html.h"
#include "tests/core/support/menu_fixture.h"
#include "testkit/cases.h"

namespace lumora::testkit {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Each menu line reads "group:entry,entry", in the form treeMenuOf and classicMenuOf are compared
// in. This one holds eight entries, the number the count test for sa expects of the same group.
const std::string kMail = "我的邮箱:收件箱,发件箱,草稿箱,发送向导,邮件模板,外部邮件,邮件签名,邮件帐号";
// Groups an ordinary account gets with no right at all, as the case of "SA" shows, as long as
// their modules are on. They are kept one by one because other groups stand around them in the
// full menu.
const std::string kAlwaysThree[] = {"资料管理:资料列表", "车辆管理:用车申请", "会议管理:会议室申请"};

// A case passes only if both pages agree with one expectation, so an entry added to one menu alone
// fails here.
class BothMenus : public MenuTest {
 protected:
  // Checks the tree menu and the classic menu against the same lines.
  void expectMenus(const MenuLines& expected) {
    const Reply tree = get("/treemenu.asp");
    const Reply classic = get("/Leftmenu.asp");
    // ElementsAreArray compares in order, so the sequence of groups and of entries within a group
    // is pinned too. An empty expectation means that no group may be drawn.
    EXPECT_THAT(treeMenuOf(tree.body), ElementsAreArray(expected)) << "tree menu";
    EXPECT_THAT(classicMenuOf(classic.body), ElementsAreArray(expected)) << "classic menu";
    // A page that draws the right menu but logs something on the way still fails.
    EXPECT_THAT(tree.logLines, IsEmpty());
    EXPECT_THAT(classic.logLines, IsEmpty());
  }
};

// An empty module list and a missing one are opposites: "" stores a row that turns the modules
// off, nullopt stores nothing and leaves them all on.
struct RightsCase {
  std::string name, user;
  Rights rights;
  std::optional<std::string> modules;  // nullopt: the site has no customisation row
  MenuLines expected;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
// It stands in the namespace of RightsCase, where GoogleTest finds it by argument-dependent
// lookup.
void PrintTo(const RightsCase& c, std::ostream* os) { *os << c.name; }

class MenuRights : public BothMenus, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(MenuRights, ShowTheGroupsTheModulesAndRightsAllow) {
  const RightsCase& c = GetParam();
  // The test is for a present value, not for a non-empty one, so "" still reaches setModules and
  // writes its row.
  if (c.modules) setModules(*c.modules);
  signIn(c.user, c.rights);
  expectMenus(c.expected);
}

// A line that ends in its colon, such as "信息中心:", is a group drawn without entries, which differs
// from a group left out. In "CHKSSS01chksss13*CHKSSS14" nothing counts: the first code has no star
// right after it, the second is in lower case, the last lacks its star. Groups such as 人事管理 and
// 系统附件 appear under an empty module list as well, since rights alone open them.
INSTANTIATE_TEST_SUITE_P(Catalogue, MenuRights, ::testing::Values(
    RightsCase{"SaHoldsEveryRight", "sa", {}, "CHKSSS01*CHKSSS05*CHKSSS15*",
               {kMail, "工作计划:报告类别,计划类别,计划进程,计划管理,工作日志,本部门,全体日志,日志参数",
                "人事管理:部门及职位,人事管理,员工离职,人事字典", "在线论坛:论坛类别,版主管理",
                "系统附件:在线播放,系统客户化"}},
    RightsCase{"UpperCaseSaIsAnOrdinaryAccount", "SA", {}, std::nullopt,
               {kAlwaysThree[0], kAlwaysThree[1], kAlwaysThree[2]}},
    RightsCase{"EmptyModuleListTurnsEveryModuleOff", "u1",
               {"CHKFOU01", "CHKHRS02", "CHKSYS09", "CHKQAA05"}, "",
               {"人事管理:部门及职位", "系统管理:系统客户化"}},
    RightsCase{"NoCustomisationRowListsEveryModule", "u1",
               {"CHKFOU01", "CHKHRS02", "CHKSYS09", "CHKQAA05"}, std::nullopt,
               {kMail, "人事管理:部门及职位", "客户服务:请求查看,所有请求", kAlwaysThree[0], kAlwaysThree[1],
                kAlwaysThree[2], "信息中心:", "文档资源:发布查询", "系统管理:系统客户化"}},
    RightsCase{"ModuleCodeNeedsItsStarAndItsCase", "u1", {"CHKFOU01"}, "CHKSSS01chksss13*CHKSSS14", {}},
    RightsCase{"InformationMaintenanceAlone", "u1", {"CHKIFM02"}, "CHKSSS02*", {"资讯管理:资讯维护"}},
    RightsCase{"ArticleRightAloneOpensNoGroup", "u1", {"CHKIFM03"}, "CHKSSS02*", {}},
    RightsCase{"AssetAttributesAlone", "u1", {"CHKASS05"}, "CHKSSS03*", {"资产管理:资产属性"}},
    RightsCase{"BillCheckBeforeStockStatistics", "u1", {"CHKFIN04", "CHKFIN05"}, "CHKSSS04*",
               {"物资财务:单据审核,物资库存统计"}},
    RightsCase{"PlanRightWithoutEntryGivesAnEmptyGroup", "u1", {"CHKPMM03"}, "CHKSSS05*", {"工作计划:"}},
    RightsCase{"OwnDepartmentEntryOnlyWithoutTheWholeRight", "u1", {"CHKHRS01", "CHKHRS02", "CHKHRS04"}, "",
               {"人事管理:部门及职位,人事管理"}},
    RightsCase{"CustomerServiceNeedsOneOfItsRights", "u1", {"CHKQAA10", "CHKQAA12"}, "CHKSSS07*", {}},
    RightsCase{"CustomerServiceOwnRequestsNeedNoRight", "u1", {"CHKQAA05"}, "CHKSSS07*",
               {"客户服务:请求查看,所有请求"}},
    RightsCase{"DocumentSettingsAlone", "u1", {"CHKODC02"}, "CHKSSS09*", {"公文管理:公文设置"}},
    RightsCase{"DocumentsInFull", "u1", {"CHKODC01", "CHKODC04"}, "CHKSSS09*",
               {"公文管理:公文撰写,公文查看,公文接收,公文归档,公文设置"}},
    RightsCase{"VehicleDictionaryStandsLast", "u1", {"CHKCAR04", "CHKCAR05"}, "CHKSSS11*",
               {"车辆管理:用车申请,用车审批,字典维护"}},
    RightsCase{"MeetingRightWithTwoEntries", "u1", {"CHKHYS05"}, "CHKSSS12*",
               {"会议管理:会议室申请,会议登记,会议纪要"}},
    RightsCase{"ForumNeedsItsRight", "u1", {"CHKFOU01"}, "CHKSSS15*", {}},
    RightsCase{"BothSystemRightsShareOneGroup", "u1", {"CHKSYS09", "CHKSYS08"}, "",
               {"系统附件:在线播放,系统客户化"}},
    RightsCase{"CatalogueMaintenanceAlone", "u1", {"CHKDOO01"}, "CHKSSS14*", {"文档资源:目录维护"}},
    RightsCase{"ApplicationRightWithoutTypesOpensNoGroup", "u1", {"CHKAPP01"}, "CHKSSS08*", {}},
    RightsCase{"ProcessSetUpWithoutTypes", "u1", {"CHKAPP01", "CHKAPP03"}, "CHKSSS08*",
               {"申请审批:流程设置"}}),
    [](const auto& info) { return info.param.name; });

// The addresses the entries of the application types open.
std::vector<std::string> applyAddresses(const std::string& body, const std::string& quote) {
  std::vector<std::string> out;
  for (const std::string prefix : {"MessageboxNone.asp", "Usr_searchcust.asp?action=dosearch&CurrentUsrID="}) {
    for (std::size_t p = body.find(prefix); p != std::string::npos; p = body.find(prefix, p + 1)) {
      const std::size_t end = body.find(quote, p);
      const std::string address = body.substr(p, end - p);
      if (address.find("TableType=A") != std::string::npos || address.starts_with("MessageboxNone"))
        out.push_back(address);
    }
  }
  return out;
}

TEST_F(BothMenus, ApplicationTypesWithoutAFormAskForOne) {
  setModules("CHKSSS08*");
  // The types go in as 3, 1, 2 and are expected as 1, 2, 3, so the menu has to sort them by OAID.
  // The ampersand in the first name tests the escaping of both pages.
  exec("INSERT INTO OA_ApplyType (OAID, TypeName) VALUES (3, '出差'), (1, '请假&调休'), (2, '报销')");
  // A process whose CurrentUsrID is 0 counts as having no form: type 2 gets the same request to
  // set one up as type 1, which has no process row.
  exec("INSERT INTO OA_CheckProSet (ApplyType, ProcessName, CurrentUsrID) VALUES (2, '未设计', 0)");
  exec("INSERT INTO OA_CheckProSet (ApplyType, ProcessName, CurrentUsrID) VALUES (3, '出差流程', 7)");
  // Type 3 now has two processes, with forms 7 and 9; the entry must open 7, that of the row added
  // first.
  exec("INSERT INTO OA_CheckProSet (ApplyType, ProcessName, CurrentUsrID) VALUES (3, '后加', 9)");
  signIn("u1", {"CHKAPP01", "CHKAPP02"});
  expectMenus({"申请审批:请假&调休,报销,出差,办公审批"});

  const std::string box = "MessageboxNone.asp?msg=";
  // The message holds markup and an ampersand, so it is encoded as a parameter first; a bare &
  // would end msg early.
  const std::string leave = box + url::param(std::string_view("请设置<font color=red>【请假&调休】</font>申请单。"));
  const std::string claims = box + url::param(std::string_view("请设置<font color=red>【报销】</font>申请单。"));
  const std::string trip = "Usr_searchcust.asp?action=dosearch&CurrentUsrID=7&TableType=A";
  const std::string classic = get("/Leftmenu.asp").body;
  // The classic menu writes the address into an HTML attribute, hence html::attr over the already
  // encoded address.
  EXPECT_THAT(classic, HasSubstr("<A href=\"" + html::attr(std::string_view(leave)) + "\" target=\"detail\">"));
  EXPECT_THAT(classic, HasSubstr("<A href=\"" + html::attr(std::string_view(claims)) + "\" target=\"detail\">"));
  EXPECT_THAT(classic, HasSubstr("<A href=\"" + html::attr(std::string_view(trip)) + "\" target=\"detail\">"));
  const std::string tree = get("/treemenu.asp").body;
  // The tree menu writes it into a script string instead, hence js::str; there the & of the name
  // appears as the text \x26.
  EXPECT_THAT(tree, HasSubstr("generateDocEntry(0, \"请假\\x26调休\", \"" + js::str(std::string_view(leave)) + "\", \"\")"));
  EXPECT_THAT(tree, HasSubstr("generateDocEntry(0, \"报销\", \"" + js::str(std::string_view(claims)) + "\", \"\")"));
  EXPECT_THAT(tree, HasSubstr("generateDocEntry(0, \"出差\", \"" + js::str(std::string_view(trip)) + "\", \"\")"));
  EXPECT_THAT(tree, Not(HasSubstr("CurrentUsrID=0")));
}

TEST_F(BothMenus, InformationCentreListsEveryTableOnceShown) {
  setModules("CHKSSS13*");
  // Table 5 has type A and must never be listed here; 4, 6 and 9 have type I.
  exec("INSERT INTO Usr_Table (UsrID, Name, TableType) VALUES (4, '通知', 'I'), (6, '制度', 'I'),"
       " (5, '请假单', 'A'), (9, '名录', 'I')");
  signIn("u1", {"CHKFOU01"});
  expectMenus({"信息中心:通知,制度,名录"});
  // The right to one table, here 6, opens the group with all three tables and adds the maintenance
  // entry.
  signIn("u2", {"CHKINF6"});
  expectMenus({"信息中心:通知,制度,名录,信息维护"});
  signIn("u3", {"CHKINF5"});  // the right of an application form, not of an information table
  expectMenus({});
  // Without tables the group survives on the maintenance entry alone.
  exec("DELETE FROM Usr_Table");
  signIn("u4", {"CHKINF00"});
  expectMenus({"信息中心:信息维护"});
}

// No module row is stored, so every module is on. One application type and one information table
// are added so that those groups have an entry of their own to count.
TEST_F(BothMenus, SaGetsEveryEntryOfEveryListedModule) {
  exec("INSERT INTO OA_ApplyType (TypeName) VALUES ('请假')");
  exec("INSERT INTO Usr_Table (Name, TableType) VALUES ('通知', 'I')");
  signIn("sa");
  const MenuLines lines = treeMenuOf(get("/treemenu.asp").body);
  std::vector<std::pair<std::string, int>> counts;
  for (const std::string& line : lines) {
    const std::size_t colon = line.find(':');
    const std::string entries = line.substr(colon + 1);
    // Entries are commas plus one: the mail group has seven commas, so 8. An empty group needs its
    // own branch, or it would count as 1.
    counts.emplace_back(line.substr(0, colon),
                        entries.empty() ? 0 : 1 + static_cast<int>(std::count(entries.begin(), entries.end(), ',')));
  }
  EXPECT_THAT(counts, ElementsAreArray(std::vector<std::pair<std::string, int>>{
                          {"我的邮箱", 8}, {"资讯管理", 2}, {"资产管理", 3}, {"物资财务", 14}, {"工作计划", 8},
                          {"人事管理", 4}, {"客户服务", 10}, {"申请审批", 3}, {"公文管理", 5}, {"资料管理", 7},
                          {"车辆管理", 7}, {"会议管理", 8}, {"信息中心", 2}, {"文档资源", 2}, {"在线论坛", 2},
                          {"系统附件", 2}}));
  // Comparing whole lines carries the counts over to the classic menu, names and order included.
  EXPECT_EQ(classicMenuOf(get("/Leftmenu.asp").body), lines);
}

// The menus grant the two maintenance keys while they offer the entries
// and take them back when they no longer do.
struct GrantCase {
  // More than a label: the test signs in as sa only when this is exactly "Sa", and as u1
  // otherwise.
  std::string name;
  // One string for each position the user holds; the codes inside end in a star.
  std::vector<std::string> funLists;
  std::string modules;
  bool workPlan, catalog;
};
void PrintTo(const GrantCase& c, std::ostream* os) { *os << c.name; }
class MenuGrants : public BothMenus, public ::testing::WithParamInterface<GrantCase> {};

TEST_P(MenuGrants, FollowTheMaintenanceEntries) {
  const GrantCase& c = GetParam();
  // Plan 5 and folder 8 are what the codes CHKPMC5 and CHKDOC8 refer to.
  exec("INSERT INTO OA_Work_Plan (ZQID, ParentID, Name) VALUES (5, 0, '年度计划')");
  exec("INSERT INTO ZQ_Catalog (ZQID, CatName, ParentID) VALUES (8, '制度', 0)");
  setModules(c.modules);
  // Each page is loaded by itself with both keys set anew, so neither can pass on what the other
  // granted or took back.
  for (const std::string page : {"/treemenu.asp", "/Leftmenu.asp"}) {
    SCOPED_TRACE(page);
    // A session in which an earlier menu load granted both keys.
    session().set("WorkPlanAuthor", "yes");
    session().set("CatalogAuthor", "yes");
    const std::string user = c.name == "Sa" ? "sa" : "u1";
    signInPositions(user, c.funLists);
    get(page);
    // A key taken back reads as empty text, not as "no".
    EXPECT_EQ(session().get("WorkPlanAuthor").toText(), c.workPlan ? "yes" : "");
    EXPECT_EQ(session().get("CatalogAuthor").toText(), c.catalog ? "yes" : "");
  }
}

// Rights spread over two positions add up, one giving the plan key and the other the catalogue
// key. In RightsLost both modules are on, yet the codes left open neither maintenance entry.
INSTANTIATE_TEST_SUITE_P(Catalogue, MenuGrants, ::testing::Values(
    GrantCase{"Sa", {}, "CHKSSS05*CHKSSS14*", true, true},
    GrantCase{"SaOnASiteWithoutTheModules", {}, "CHKSSS01*", false, false},
    GrantCase{"PerPlanAndPerFolderRights", {"CHKFOU01*", "CHKPMC5*CHKDOC8*"}, "CHKSSS05*CHKSSS14*", true, true},
    GrantCase{"ManagerCodes", {"CHKPMM07*CHKDOO01*"}, "CHKSSS05*CHKSSS14*", true, true},
    GrantCase{"RightsLost", {"CHKPMM01*CHKFOU01*"}, "CHKSSS05*CHKSSS14*", false, false}),
    [](const auto& info) { return info.param.name; });

// A right to the single plan 5 gives the group its management entry and nothing else, whereas
// CHKPMM03 above leaves the group empty.
TEST_F(BothMenus, PerPlanRightAloneGivesThePlanTree) {
  exec("INSERT INTO OA_Work_Plan (ZQID, ParentID, Name) VALUES (5, 0, '年度计划')");
  setModules("CHKSSS05*");
  signInPositions("u1", {"CHKPMC5*"});
  expectMenus({"工作计划:计划管理"});
}

}  // namespace
}  // namespace lumora::testkit
