// Every maintenance page tests the user's right over the plan it names, not
// only the menus' flag: a maintain token opens the plan's sub-tree for
// editing, deleting and granting, and the plan itself for new sub-plans.
#include <gmock/gmock.h>

#include "tests/workplan/support/plan_fixture.h"
#include "testkit/cases.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Runs each maintenance page against a small plan tree under different role lists and tells a
// refusal from a success. Page picks the request, run sends it, and state takes a snapshot of
// plans and tokens before and after. The order of the values matters: the test treats everything
// from Create onwards, except RightsPage, as a page that writes.
enum class Page { AddForm, EditForm, Create, Update, Delete, RightsPage, RightsSave };

// One request and its verdict. The lists are the only source of rights for the user, and plan 0 as
// parent stands for a new top plan.
struct RightCase {
  std::string name;
  Page page;
  long long plan;  // the plan named (the parent for a new plan)
  std::vector<std::string> lists;
  bool allowed;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
void PrintTo(const RightCase& c, std::ostream* os) { *os << c.name; }

class PlanPages : public PlanTest {
 protected:
  // 5 holds 12, which holds 13; 7 stands apart.
  void SetUp() override {
    PlanTest::SetUp();
    plan(5, 0, "五");
    plan(12, 5, "十二");
    plan(13, 12, "十三");
    plan(7, 0, "七");
    // This role gives the snapshot something to lose or gain when rights are saved.
    exec("INSERT INTO ZQ_DutyPower (ZQID, Department, DutyName, FunList) VALUES (900, 1, 'x', 'CHKPMS13*')");
  }
  // Sends a complete and valid request for every page, so that a refusal can only come from the
  // rights and not from a missing field.
  Reply run(Page page, long long plan) {
    const std::string key = std::to_string(plan);
    const Fields form{{"TypeID", "1"}, {"Name", "n"}, {"Content", "c"}, {"SDate", "2026-1-1"},
                      {"EDate", "2026-1-2"}, {"Fdate", "2026-1-1"}, {"NumberTime", "3"}, {"UserList", "a"}};
    Fields create = form, update = form;
    // Creating and updating go to the same address and differ in the keys alone: a blank ZQID with
    // the plan as parent creates, the plan as ZQID with a blank parent updates.
    create.insert(create.begin(), {{"ZQID", ""}, {"ParentID", key}});
    update.insert(update.begin(), {{"ZQID", key}, {"ParentID", ""}});
    switch (page) {
      case Page::AddForm: return get("/workplan/CatLog.asp", {{"AddOrEdit", "add"}, {"ParentID", key}});
      case Page::EditForm: return get("/workplan/CatLog.asp", {{"AddOrEdit", "edit"}, {"ZQID", key}});
      case Page::Create: return postMultipart("/workplan/CatlogDo.asp", create, {});
      case Page::Update: return postMultipart("/workplan/CatlogDo.asp", update, {});
      case Page::Delete: return get("/workplan/CatlogDel.asp", {{"ZQID", key}});
      case Page::RightsPage: return get("/workplan/RoleList.asp", {{"type", "DOC"}, {"ZQID", key}});
      case Page::RightsSave: return post("/workplan/RoleListDo.asp", {{"roleList", "*CHKPMC900#1*"}, {"ProID", key}});
    }
    // Not reached for a listed page; it gives the function a value on the path after the switch.
    return {};
  }
  // What the page changed, to tell a refused request from one that went through.
  std::string state() {
    std::string s;
    for (const auto& row : query("SELECT ZQID, Name FROM OA_Work_Plan ORDER BY ZQID")) s += row[0].toText() + row[1].toText() + ";";
    return s + scalar("SELECT FunList FROM ZQ_DutyPower WHERE ZQID = 900").toText();
  }
};

class PlanRights : public PlanPages, public ::testing::WithParamInterface<RightCase> {};

TEST_P(PlanRights, PerPlanAndPosition) {
  const RightCase& c = GetParam();
  signInLists("u1", c.lists);
  const std::string before = state();
  const Reply r = run(c.page, c.plan);
  // A refusal is recognised by where it redirects to, since a successful save redirects as well.
  const bool refused = r.location && r.location->starts_with(std::string(kNoRightBox));
  EXPECT_EQ(refused, !c.allowed) << r.body;
  if (!c.allowed) EXPECT_EQ(state(), before);
  if (c.allowed && (c.page == Page::AddForm || c.page == Page::EditForm)) EXPECT_THAT(r.body, HasSubstr("form1"));
  // Without this check a page that let the user in but did nothing would pass as allowed.
  if (c.allowed && c.page >= Page::Create && c.page != Page::RightsPage) EXPECT_NE(state(), before);
}

// A maintain token works from above. With CHKPMC12*, plan 13 can be edited because the climb from
// 13 reaches 12, but plan 12 cannot, as its own token does not count for editing, deleting or
// granting. For a new sub-plan the parent's own token does count, so adding under 12 is allowed.
// CHKPMC5* reaches 13 over two levels. CHKPMC120* and CHKPMC1* must not match key 12, a view token
// gives no right to edit, and parent 0 or a missing parent has no plan to climb from, so only the
// company right CHKPMM07 opens a top plan.
INSTANTIATE_TEST_SUITE_P(Pages, PlanRights, ::testing::Values(
    RightCase{"AddUnderTheGrantedPlan", Page::AddForm, 12, {"CHKPMC12*"}, true},
    RightCase{"AddBelowTheGrantedPlan", Page::AddForm, 13, {"CHKPMC5*"}, true},
    RightCase{"AddUnderAnotherTree", Page::AddForm, 7, {"CHKPMC12*"}, false},
    RightCase{"AddTopPlanNeedsTheCompanyRight", Page::AddForm, 0, {"CHKPMC12*"}, false},
    RightCase{"AddTopPlanWithTheCompanyRight", Page::AddForm, 0, {"CHKPMM07*"}, true},
    RightCase{"AddUnderAMissingPlan", Page::AddForm, 99, {"CHKPMC12*"}, false},
    RightCase{"EditBelowTheGrantedPlan", Page::EditForm, 13, {"CHKPMC12*"}, true},
    RightCase{"EditTheGrantedPlanItself", Page::EditForm, 12, {"CHKPMC12*"}, false},
    RightCase{"EditWithTheViewTokenOnly", Page::EditForm, 13, {"CHKPMS12*"}, false},
    RightCase{"EditWithALongerKeysToken", Page::EditForm, 13, {"CHKPMC120*CHKPMC1*"}, false},
    RightCase{"CreateUnderTheGrantedPlan", Page::Create, 12, {"CHKPMC12*"}, true},
    RightCase{"CreateUnderAnotherTree", Page::Create, 7, {"CHKPMC12*"}, false},
    RightCase{"CreateTopPlanWithoutTheCompanyRight", Page::Create, 0, {"CHKPMC12*"}, false},
    RightCase{"UpdateBelowTheGrantedPlan", Page::Update, 13, {"CHKPMC5*"}, true},
    RightCase{"UpdateTheGrantedPlanItself", Page::Update, 12, {"CHKPMC12*"}, false},
    RightCase{"DeleteBelowTheGrantedPlan", Page::Delete, 13, {"CHKPMC12*"}, true},
    RightCase{"DeleteTheGrantedPlanItself", Page::Delete, 12, {"CHKPMC12*"}, false},
    RightCase{"DeleteAnotherTree", Page::Delete, 7, {"CHKPMC12*", "CHKPMS7*"}, false},
    RightCase{"DeleteAsCompanyManager", Page::Delete, 7, {"CHKPMM07*"}, true},
    RightCase{"RightsPageBelowTheGrantedPlan", Page::RightsPage, 13, {"CHKPMC12*"}, true},
    RightCase{"RightsPageOfAnotherTree", Page::RightsPage, 7, {"CHKPMC12*"}, false},
    RightCase{"RightsSaveBelowTheGrantedPlan", Page::RightsSave, 13, {"CHKPMC12*"}, true},
    RightCase{"RightsSaveOfAnotherTree", Page::RightsSave, 7, {"CHKPMC12*"}, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(PlanPages, ALoopAboveThePlanEndsTheClimbWithoutARight) {
  exec("UPDATE OA_Work_Plan SET ParentID = 13 WHERE ZQID = 5");  // 5 → 12 → 13 → 5
  // No plan in the loop is 7, so only noticing the repeat can end the climb.
  signInLists("u1", {"CHKPMC7*"});
  const Reply r = run(Page::EditForm, 13);
  ASSERT_TRUE(r.location);
  EXPECT_TRUE(r.location->starts_with(std::string(kNoRightBox)));
  // From 5 the climb now goes to 13 and then to 12, where the token is found before the loop
  // closes.
  signInLists("u2", {"CHKPMC12*"});
  EXPECT_THAT(run(Page::EditForm, 5).body, HasSubstr("form1"));  // 12 lies above 5 in the loop
}

TEST_F(PlanPages, MaintenancePagesNeedTheMenusFlagExactly) {
  // The flag must match to the letter: upper case or a trailing blank counts as not set.
  for (const std::string flag : {"", "YES", "yes "}) {
    SCOPED_TRACE(flag);
    signInLists("sa", {});
    // Set after the sign-in, which by itself leaves a session that can open these pages.
    session().set("WorkPlanAuthor", flag);
    const std::string before = state();
    for (Page page : {Page::AddForm, Page::EditForm, Page::Create, Page::Update, Page::Delete, Page::RightsSave}) {
      const Reply r = run(page, 13);
      EXPECT_THAT(r.body, Not(HasSubstr("form1")));
      // No redirect at all, not even to the no-right box: a missing flag is answered with silence.
      EXPECT_FALSE(r.location);
    }
    EXPECT_EQ(state(), before);
  }
}

}  // namespace
}  // namespace lumora::testkit
