// The steps of a flow template: the chart with its links, the step form,
// the save that inserts right after a step and moves the later ones (one
// transaction holding the template, so inserts at once never share a
// number), the handler lists it stores, and the delete of one step; every
// way back leads to the template's step list under its name.
#include <gmock/gmock.h>

#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using testkit::box;
using testkit::Fields;
using testkit::Reply;
using lumora::testkit::PrintTo;

// Fixture for the step pages: a signed-in keeper, one work point and two templates. Tests act on
// model_, while other_ holds steps that must come through untouched, so a statement that forgets
// to filter by template shows up there.
class Steps : public testkit::HelpDeskTest {
 protected:
  // The base set-up runs first because the sign-in and the inserted rows build on it. All three
  // users share the 12, but a and b carry "1" where gone carries "3"; the "12#" case of the
  // handler lists depends on that difference, as it expands to a and b alone.
  void SetUp() override {
    HelpDeskTest::SetUp();
    signIn("keeper", {"CHKQAA09"});
    stage_ = stage("受理", 1);
    model_ = flowTemplate("故障处理");
    other_ = flowTemplate("别的");
    addUser("a", "pw", "1", "", 12, "甲");
    addUser("b", "pw", "1", "", 12, "乙");
    addUser("gone", "pw", "3", "", 12, "走");
  }
  // Builds a valid post of the step form for model_. An empty QAID makes it an add, and
  // OrderNumber is the number of the step to insert after, not the number the new step gets: 0
  // yields step 1. QAID has to stay the first entry, because the edit test overwrites f[0].
  Fields insertAfter(long long after, const std::string& emailTo = "a", const std::string& name = "故障处理") {
    return {{"QAID", ""},           {"OrderNumber", std::to_string(after)}, {"ModelID", std::to_string(model_)},
            {"ModelName", name},    {"WorkStag", std::to_string(stage_)},  {"EmailTo", emailTo},
            {"IsInsert", "1"},      {"ContinueType", "0"}};
  }
  // The address has no leading slash, as the message box receives it; a test that requests it must
  // put the slash in front. The name is URL-encoded here, so callers pass it plain.
  std::string stepList(const std::string& name) {
    return "HelpDesk/QA_ModelDis.asp?QAID=" + std::to_string(model_) + "&ModelName=" + urlEncode(name);
  }
  // The template's steps as "order:users", in order.
  std::vector<std::string> steps(long long model) {
    std::vector<std::string> out;
    // QAID breaks ties, so two steps that wrongly shared a number would both appear, in a stable
    // order, rather than making the comparison flicker.
    for (const db::Row& r : query("SELECT OrderNumber, UserList FROM QA_FileModelDetail WHERE ModelID = ?"
                                  " ORDER BY OrderNumber, QAID", {model}))
      out.push_back(r["OrderNumber"].toText() + ":" + r["UserList"].toText());
    return out;
  }
  long long stage_ = 0, model_ = 0, other_ = 0;
};

TEST_F(Steps, ChartOfAnEmptyTemplateOffersTheFirstStep) {
  // The name in the query differs from the stored one on purpose: the title shows what the link
  // carried, escaped for HTML, while the insert link below carries the same name URL-encoded.
  const Reply r = get("/HelpDesk/QA_ModelDis.asp", {{"QAID", std::to_string(model_)}, {"ModelName", "故障<处理>"}});
  EXPECT_THAT(r.body, HasSubstr("&nbsp;故障&lt;处理&gt;流程定义"));
  EXPECT_THAT(r.body, HasSubstr("<tr><td align=\"center\" nowrap>请求处理开始</td></tr>"));
  EXPECT_THAT(r.body, HasSubstr("<tr><td align=\"center\" nowrap>请求处理完毕</td></tr>"));
  // This table appears once a template has a step, as the next test expects, so its absence proves
  // that the chart is empty.
  EXPECT_THAT(r.body, Not(HasSubstr("id=\"Table3\"")));
  // CurrentNumber=0 is the place before any step; posted back as OrderNumber it makes the new step
  // number 1.
  EXPECT_THAT(r.body, HasSubstr("href=\"QA_Model.asp?CurrentNumber=0&amp;AddOrEdit=add&amp;ModelID=" +
                                std::to_string(model_) + "&amp;ModelName=" + urlEncode("故障<处理>") + "\">插入工作点</a>"));
  EXPECT_THAT(r.body, HasSubstr("onclick=\"window.location.href='QA_FileModelList.asp'\""));
  EXPECT_THAT(r.body, HasSubstr("<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>"));
}

TEST_F(Steps, ChartShowsEachStepWithItsLinks) {
  // The work point is deleted before a step is stored with its key, which gives a step whose work
  // point can't be looked up. The chart must still list it, as 不清楚, and keep its links usable.
  const long long gone = stage("没了", 2);
  exec("DELETE FROM QA_WorkStag WHERE QAID = ?", {gone});
  const long long s1 = templateStep(model_, 1, stage_, "a*zz*b", "1", "1");
  const long long s3 = templateStep(model_, 3, gone, "", "0", "0");
  // Number 2 exists in the other template only, where model_ has a gap between 1 and 3. The last
  // check of this test relies on that.
  templateStep(other_, 2, stage_, "b");
  const Reply r = get("/HelpDesk/QA_ModelDis.asp", {{"QAID", std::to_string(model_)}});
  const std::string& b = r.body;
  EXPECT_THAT(b, HasSubstr("id=\"Table3\""));
  EXPECT_THAT(b, HasSubstr("<b>工作点：受理</b>"));
  // The account zz doesn't exist. Its link stays, with empty text, so a handler without an account
  // neither vanishes nor breaks the list around it.
  EXPECT_THAT(b, HasSubstr("办理人员：<a href=\"../PeopleInforDis.asp?UserName=a\">甲</a>,"
                           "<a href=\"../PeopleInforDis.asp?UserName=zz\"></a>,<a href=\"../PeopleInforDis.asp?UserName=b\">乙</a>"));
  EXPECT_THAT(b, HasSubstr("流转方式：一人完成继续&nbsp;&nbsp;<font  color=green>√流程维护</FONT>"));
  EXPECT_THAT(b, HasSubstr("<font color=red>工作点：不清楚</font>"));
  EXPECT_THAT(b, HasSubstr("流转方式：全部完成继续&nbsp;&nbsp;<font  color=red>×流程维护</FONT>"));
  EXPECT_THAT(b, HasSubstr("href=\"QA_Model.asp?CurrentNumber=1&amp;AddOrEdit=edit&amp;ModelID=" + std::to_string(model_) +
                           "&amp;QAID=" + std::to_string(s1) + "&amp;ModelName=\"><img src=\"../images/L_EDIT.GIF\""));
  // In the delete link ModelName holds the work point's name, not the template's, because the
  // prompt asks about the step. The delete therefore can't use it for the way back.
  EXPECT_THAT(b, HasSubstr("href=\"QA_ModelDelAlert.asp?ModelID=" + std::to_string(model_) + "&amp;QAID=" +
                           std::to_string(s3) + "&amp;ModelName=" + urlEncode("不清楚") + "\"><img src=\"../images/L_delete.GIF\""));
  // Each insert link carries its own step's number, gaps included.
  EXPECT_THAT(b, HasSubstr("CurrentNumber=3&amp;AddOrEdit=add&amp;ModelID=" + std::to_string(model_)));
  // A 2 would turn up here if the chart numbered its rows by counting, or if it let the other
  // template's step in.
  EXPECT_THAT(b, Not(HasSubstr("CurrentNumber=2&amp;")));
}

TEST_F(Steps, FormOfANewFirstStepStartsOnTheOffRules) {
  // The template name holds a quote and an ampersand, so the hidden field shows whether it is
  // escaped inside the attribute; unescaped, the value would end after the a.
  const Reply r = get("/HelpDesk/QA_Model.asp", {{"AddOrEdit", "add"}, {"CurrentNumber", "0"},
                                                 {"ModelID", std::to_string(model_)}, {"ModelName", "a\"&b"}});
  const std::string& b = r.body;
  EXPECT_THAT(b, HasSubstr("<input type=\"hidden\" name=\"OrderNumber\" value=\"0\">"));
  EXPECT_THAT(b, HasSubstr("<input type=\"hidden\" name=\"ModelID\" id=\"Hidden1\" value=\"" + std::to_string(model_) + "\">"));
  // The empty key is what makes the save treat the post as an add.
  EXPECT_THAT(b, HasSubstr("<input type=\"hidden\" name=\"QAID\" id=\"QAID\" value=\"\">"));
  EXPECT_THAT(b, HasSubstr("<input type=\"hidden\" name=\"ModelName\" id=\"Hidden2\" value=\"a&quot;&amp;b\">"));
  EXPECT_THAT(b, HasSubstr("新建工作点"));
  EXPECT_THAT(b, HasSubstr("<option value=\"" + std::to_string(stage_) + "\">受理</option>"));
  EXPECT_THAT(b, HasSubstr("value=\"0\" checked>禁止"));
  EXPECT_THAT(b, HasSubstr("value=\"0\" checked>全部完成继续"));
  EXPECT_THAT(b, HasSubstr("openWin('../PowerSelect.asp')"));
  EXPECT_THAT(b, HasSubstr("{width: 465, height: 385}"));
  EXPECT_THAT(b, HasSubstr("src=\"../picker.js\""));
  EXPECT_THAT(b, HasSubstr("action=\"QA_ModelDo.asp\""));
}

TEST_F(Steps, FormOfAStoredStep) {
  // The two rules get different values, 1 and 0, so a form that swapped them would fail; the chart
  // test, where both are equal in each step, couldn't tell.
  const long long s = templateStep(model_, 2, stage_, "a*b", "1", "0");
  const Reply r = get("/HelpDesk/QA_Model.asp", {{"AddOrEdit", "edit"}, {"CurrentNumber", "2"},
                                                 {"ModelID", std::to_string(model_)}, {"QAID", std::to_string(s)}});
  EXPECT_THAT(r.body, HasSubstr("修改工作点"));
  // The visible field shows names joined by 、, while EmailTo carries the stored list with its
  // asterisks. Saving without a new choice posts that list back, which is why the save must also
  // accept "a*b" as it stands.
  EXPECT_THAT(r.body, HasSubstr("readonly value=\"甲、乙\""));
  EXPECT_THAT(r.body, HasSubstr("name=\"EmailTo\" value=\"a*b\""));
  EXPECT_THAT(r.body, HasSubstr(" selected>受理</option>"));
  EXPECT_THAT(r.body, HasSubstr("value=\"1\" checked>允许"));
  EXPECT_THAT(r.body, HasSubstr("value=\"0\" checked>全部完成继续"));
  for (const Fields& f : {Fields{{"AddOrEdit", "edit"}, {"QAID", "x"}}, Fields{{"AddOrEdit", "EDIT"}}})
    EXPECT_EQ(get("/HelpDesk/QA_Model.asp", f).body, "");
  // This sign-in replaces the keeper for the rest of the test, so the check without the right has
  // to come last.
  signIn("clerk");
  EXPECT_EQ(get("/HelpDesk/QA_Model.asp", {{"AddOrEdit", "add"}}).body, "");
}

// One insert: the numbers present before, the step to insert after, and the whole template
// afterwards as "order:users". Steps made beforehand show the handler a, the inserted one shows
// new.
struct ShiftCase {
  std::string name;
  std::vector<long long> before;
  long long after;
  std::vector<std::string> result;
};

class StepShifts : public Steps, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(StepShifts, InsertGoesRightAfterItsStepAndMovesTheLaterOnes) {
  const ShiftCase& c = GetParam();
  for (long long n : c.before) templateStep(model_, n, stage_);
  // In each case at least one of these numbers lies above the insert place: 3 does for places 0, 1
  // and 2, and 9 does for place 3. A shift that ignored the template would move it and fail the
  // last check.
  templateStep(other_, 3, stage_);
  templateStep(other_, 9, stage_);
  const Reply r = post("/HelpDesk/QA_ModelDo.asp", insertAfter(c.after, "new"));
  EXPECT_EQ(r.location, box("../MessageBoxURl.asp", "新建工作点成功", stepList("故障处理")));
  // The step list address is also left in the session under Input, so the save has to set both the
  // redirect and this value.
  EXPECT_EQ(session().get("Input").toText(), stepList("故障处理"));
  EXPECT_THAT(steps(model_), ElementsAreArray(c.result));
  EXPECT_THAT(steps(other_), ElementsAreArray({"3:a", "9:a"}));
}

// IntoAGap shows that the shift doesn't look for free numbers: with 1 and 3 stored, an insert
// after 1 takes 2, and 3 still becomes 4. In AfterTheSecondOfFour the new step takes 3, so 3 and 4
// become 4 and 5. The names become part of the test names and must stay free of spaces.
INSTANTIATE_TEST_SUITE_P(HelpDesk, StepShifts, ::testing::Values(
    ShiftCase{"FirstOfAnEmptyTemplate", {}, 0, {"1:new"}},
    ShiftCase{"AfterTheSecondOfFour", {1, 2, 3, 4}, 2, {"1:a", "2:a", "3:new", "4:a", "5:a"}},
    ShiftCase{"IntoAGap", {1, 3}, 1, {"1:a", "2:new", "4:a"}},
    ShiftCase{"AfterTheLast", {1, 2, 3}, 3, {"1:a", "2:a", "3:a", "4:new"}}),
    [](const auto& info) { return info.param.name; });

// Six posts all insert after step 1. Whatever their order, each takes number 2 and pushes the
// later steps up by one, so the step that began as 2 ends as 8. Two saves reading the same state
// would leave a repeated number or a gap. All six store the same handler, so the test doesn't
// depend on who came first.
TEST_F(Steps, InsertsAtOnceNeverShareANumber) {
  templateStep(model_, 1, stage_);
  templateStep(model_, 2, stage_, "last");
  postAtOnce(6, "/HelpDesk/QA_ModelDo.asp", insertAfter(1, "t"));
  std::vector<long long> got;
  for (const db::Row& r : query("SELECT OrderNumber FROM QA_FileModelDetail WHERE ModelID = ? ORDER BY OrderNumber", {model_}))
    got.push_back(r[0].toInt64());
  EXPECT_EQ(got, (std::vector<long long>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(scalar("SELECT UserList FROM QA_FileModelDetail WHERE ModelID = ? AND OrderNumber = 8", {model_}).toText(),
            "last");
}

TEST_F(Steps, HandlerListsOfTheChoice) {
  // A semicolon separates the choices and a number with # stands for a department, while the
  // stored list is joined by asterisks. "x;12#" becomes "x*a*b": x is kept without having an
  // account, and the department adds a and b but not gone. Named directly, gone is kept, and so is
  // a repeated a.
  struct Case {
    std::string name, emailTo, stored;
  } cases[] = {
      {"Accounts", "a;b", "a*b"},
      {"DepartmentByActiveAccounts", "x;12#", "x*a*b"},
      {"StoredListUnchanged", "a*b", "a*b"},
      {"RepeatsAndDepartedKept", "a;gone;a", "a*gone*a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the previous case's step would still be there, pushed to number 2, and the
    // single expected entry would not match.
    exec("DELETE FROM QA_FileModelDetail");
    post("/HelpDesk/QA_ModelDo.asp", insertAfter(0, c.emailTo));
    EXPECT_THAT(steps(model_), ElementsAreArray({"1:" + c.stored}));
  }
  // Each of these choices comes down to nobody: bare separators, a department that isn't a number,
  // a department without users, and nothing at all. The refusal goes to the box that returns to
  // the form, not to the step list.
  for (const char* empty : {";;", "x#", "99#", ""}) {
    SCOPED_TRACE(empty);
    exec("DELETE FROM QA_FileModelDetail");
    const Reply r = post("/HelpDesk/QA_ModelDo.asp", insertAfter(0, empty));
    EXPECT_EQ(r.location, "../MessageBoxReturn.asp?msg=" + urlEncode("请选择办理人员！"));
    EXPECT_TRUE(steps(model_).empty());
  }
}

// One valid post with a single field replaced. THEIRS and GONE are markers for keys that exist
// only after the test has made its rows; the parameters are built before that, so the test body
// swaps in the real keys.
struct RefusalCase {
  std::string name;
  std::string field, value;
  std::string msg;  // "" for the error report
};

class StepRefusals : public Steps, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(StepRefusals, StoreNothing) {
  const RefusalCase& c = GetParam();
  const long long mine = templateStep(model_, 1, stage_);
  const long long theirs = templateStep(other_, 1, stage_);
  const long long goneStage = stage("没了");
  exec("DELETE FROM QA_WorkStag WHERE QAID = ?", {goneStage});
  // The handler is b while the stored steps have a, so a wrongly accepted post would show either
  // as a second step or as a changed first one.
  Fields f = insertAfter(1, "b");
  for (auto& [k, v] : f) {
    if (k != c.field) continue;
    v = c.value == "THEIRS" ? std::to_string(theirs) : c.value == "GONE" ? std::to_string(goneStage) : c.value;
  }
  const Reply r = post("/HelpDesk/QA_ModelDo.asp", f);
  // Two kinds of refusal: a step that can't be found gets a message and the way back to the step
  // list, whereas input the form wouldn't send ends in the error report.
  if (c.msg.empty())
    EXPECT_THAT(r.body, HasSubstr("Routine : PQHelqamodeldo.I_init"));
  else
    EXPECT_EQ(r.location, box("../MessageBoxURl.asp", c.msg, stepList("故障处理")));
  EXPECT_THAT(steps(model_), ElementsAreArray({"1:a"}));
  EXPECT_THAT(steps(other_), ElementsAreArray({"1:a"}));
  (void)mine;
}

// A step of another template is answered exactly like a key with no row, so the save must look the
// step up by key and template together.
INSTANTIATE_TEST_SUITE_P(HelpDesk, StepRefusals, ::testing::Values(
    RefusalCase{"StepOfAnotherTemplate", "QAID", "THEIRS", "对不起，您要修改的工作点已经不存在。"},
    RefusalCase{"GoneStep", "QAID", "999", "对不起，您要修改的工作点已经不存在。"},
    RefusalCase{"GoneWorkPoint", "WorkStag", "GONE", ""},
    RefusalCase{"GoneTemplate", "ModelID", "999", ""},
    RefusalCase{"TemplateNoNumber", "ModelID", "x", ""},
    RefusalCase{"RuleTwo", "IsInsert", "2", ""},
    RefusalCase{"RuleEmpty", "ContinueType", "", ""},
    RefusalCase{"PlaceNoNumber", "OrderNumber", "abc", ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(Steps, EditKeepsTheNumberAndReturnsUnderTheTemplatesName) {
  const long long s = templateStep(model_, 3, stage_, "a", "0", "0");
  // The quote, ampersand and # would each damage an unencoded address: & would start a new
  // parameter and # would cut off the rest.
  Fields f = insertAfter(3, "b;a", "名\"&#x");
  f[0].second = std::to_string(s);
  const Reply r = post("/HelpDesk/QA_ModelDo.asp", f);
  EXPECT_EQ(r.location, box("../MessageBoxURl.asp", "更新工作点成功", stepList("名\"&#x")));
  // The step keeps its number 3 although no other steps exist, and the handlers keep the order of
  // the choice, b before a.
  EXPECT_THAT(steps(model_), ElementsAreArray({"3:b*a"}));
  EXPECT_EQ(scalar("SELECT IsInsert FROM QA_FileModelDetail WHERE QAID = ?", {s}).toText(), "1");
  // The box's address opens the step list with the name whole.
  const std::string url = stepList("名\"&#x");
  // The address is split by hand and its query passed on raw, so the page decodes exactly what the
  // box would open.
  Request::Init init;
  init.method = "GET";
  init.path = "/" + url.substr(0, url.find('?'));
  init.rawQuery = url.substr(url.find('?') + 1);
  EXPECT_THAT(send(std::move(init)).body, HasSubstr("&nbsp;名&quot;&amp;#x流程定义"));
}

TEST_F(Steps, DeleteActsOnAStepOfTheNamedTemplate) {
  templateStep(model_, 1, stage_);
  const long long second = templateStep(model_, 2, stage_);
  templateStep(model_, 3, stage_);
  const long long theirs = templateStep(other_, 1, stage_);
  // The prompt and the wait page are requested in a new session, before the keeper signs in again
  // for the delete itself.
  newSession();
  const Reply prompt = get("/HelpDesk/QA_ModelDelAlert.asp", {{"ModelID", std::to_string(model_)},
                                                             {"QAID", std::to_string(second)}, {"ModelName", "受<理>"}});
  EXPECT_THAT(prompt.body, HasSubstr("您确信要删除工作点：受&lt;理&gt;吗？"));
  EXPECT_THAT(prompt.body, HasSubstr("name=\"ModelID\" value=\"" + std::to_string(model_) + "\""));
  const Reply wait = post("/HelpDesk/QA_ModelDelWait.asp", {{"ModelID", std::to_string(model_)},
                                                           {"QAID", std::to_string(second)}, {"ModelName", "受&理"}});
  // The name is encoded for two layers: its own ampersand is percent-encoded for the address, and
  // those between the parameters become &amp; for the attribute.
  EXPECT_THAT(wait.body, HasSubstr("content=\"0;url=QA_ModelDel.asp?ModelID=" + std::to_string(model_) + "&amp;QAID=" +
                                   std::to_string(second) + "&amp;ModelName=" + urlEncode("受&理") + "\""));
  signIn("keeper", {"CHKQAA09"});
  // The name comes from the template, not from the work point the link carried.
  const Reply r = get("/HelpDesk/QA_ModelDel.asp", {{"ModelID", std::to_string(model_)},
                                                   {"QAID", std::to_string(second)}, {"ModelName", "受理"}});
  EXPECT_EQ(r.location, box("../MessageBoxURl.asp", "删除工作点成功", stepList("故障处理")));
  // The delete closes no gap: step 3 stays 3 after 2 is gone. Other code must not assume that the
  // numbers run without holes.
  EXPECT_THAT(steps(model_), ElementsAreArray({"1:a", "3:a"}));
  // The key is real but belongs to the other template, so the answer is the same as for a missing
  // step and the row stays.
  const Reply foreign = get("/HelpDesk/QA_ModelDel.asp", {{"ModelID", std::to_string(model_)},
                                                         {"QAID", std::to_string(theirs)}});
  EXPECT_EQ(foreign.location, box("../MessageBoxURl.asp", "对不起，您要删除的工作点已经不存在。", stepList("故障处理")));
  EXPECT_EQ(count("QA_FileModelDetail", "QAID = ?", {theirs}), 1);
  // A key of letters and a missing ModelID both give an empty page instead of a message.
  for (const Fields& f : {Fields{{"QAID", "x"}, {"ModelID", "1"}}, Fields{{"QAID", "1"}}})
    EXPECT_EQ(get("/HelpDesk/QA_ModelDel.asp", f).body, "");
}

}  // namespace
}  // namespace lumora
