// The work-point form of the flows: the rule radios of both flows, the
// stage select of each module's stage table, the head of a page one folder
// down, and the handler lists the form stores and shows.
#include "runtime/flows/work_point_form.h"

#include <gmock/gmock.h>

#include "runtime/frame/page_registry.h"
#include "runtime/frame/startup.h"
#include "testkit/cases.h"
#include "testkit/page_test.h"
#include "tests/support/scripted_page.h"

namespace lumora::runtime::flows::work_point {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using lumora::testkit::PrintTo;

// Each stored value is read under both defaults. The two expectations differ just where the value
// itself decides nothing.
struct FlagCase {
  std::string name;
  Value stored;
  bool onWhenDefaultOn, onWhenDefaultOff;
};

class Flags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(Flags, StoredRuleChecksItsRadio) {
  const FlagCase& c = GetParam();
  EXPECT_EQ(isFlagOn(c.stored, FlagDefault::On), c.onWhenDefaultOn);
  EXPECT_EQ(isFlagOn(c.stored, FlagDefault::Off), c.onWhenDefaultOff);
}

// Only 1 and 0 decide. A point without a stored rule, or with some other value such as 2, takes
// the default, so it is on under On and off under Off. A numeric 1 reads the same as the text.
INSTANTIATE_TEST_SUITE_P(WorkPointForm, Flags, ::testing::Values(
    FlagCase{"One", Value("1"), true, true},
    FlagCase{"Zero", Value("0"), false, false},
    FlagCase{"NewPointHasNone", Value(), true, false},
    FlagCase{"EmptyText", Value(""), true, false},
    FlagCase{"Other", Value("2"), true, false},
    FlagCase{"Number", Value(1LL), true, true}),
    [](const auto& info) { return info.param.name; });

// Writing is stricter than reading: whatever is not "1" becomes "0". A radio that was not posted
// is therefore stored as a firm no, which isFlagOn reads as off even under FlagDefault::On.
TEST(WorkPointForm, PostedRadioIsStoredAsOneOrZero) {
  EXPECT_EQ(pointFlag(Value("1")), "1");
  EXPECT_EQ(pointFlag(Value("0")), "0");
  EXPECT_EQ(pointFlag(Value("yes")), "0");
  EXPECT_EQ(pointFlag(Value()), "0");
}

TEST(WorkPointForm, StoredListSplitsAtEveryStar) {
  EXPECT_TRUE(splitHandlers("").empty());
  EXPECT_EQ(splitHandlers("a*b"), (std::vector<std::string>{"a", "b"}));
  // Two stars in a row and a star at the end each give an empty entry, so this list has four
  // entries and callers have to expect blanks.
  EXPECT_EQ(splitHandlers("a**b*"), (std::vector<std::string>{"a", "", "b", ""}));
}

// The form functions need a PageContext, so the fixture registers a page of its own and runs the
// test's code inside a real request to it.
class FormHost : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // The page is registered once, but body_ is looked up at each request, so every call of run
    // can supply different code.
    testsupport::addScriptedPage(pages_, "QuellinSystemOne.PQformhost", "/HelpDesk/form.asp",
                                 [this](PageContext& ctx) {
                                   PQdbconnI_init(ctx);
                                   body_(ctx);
                                 });
    env_.pages = &pages_;
    signIn("keeper");
    addUser("a", "pw", "1", "", 12, "甲");
    addUser("b", "pw", "1", "", 12, "乙");
    // This account shares department 12 with a and b but is not active, so it must be absent when
    // the department is expanded.
    addUser("gone", "pw", "3", "", 12, "走");
    addUser("c", "pw", "1", "", 7, "丙");
    addUser("noname", "pw", "1", "", 7);
    // The display name is blanked outright, so the case without a name does not depend on what
    // addUser stores by default.
    exec("UPDATE ZQ_UserInfor SET TureName = '' WHERE UserName = 'noname'");
  }

  // The bodies capture the test's locals by reference. That holds because get returns only when
  // the reply is there, and the stored body is not run again afterwards.
  testkit::Reply run(testsupport::PageBody body) {
    body_ = std::move(body);
    return get("/HelpDesk/form.asp");
  }

  PageRegistry pages_;
  testsupport::PageBody body_;
};

// A choice comes with semicolons and is stored with stars. An entry ending in # is a department:
// c;12# keeps c and puts the active a and b in place of 12. Twenty digits do not fit a 64-bit key,
// so that entry yields nothing, just like x#. Repeats stay in the list.
TEST_F(FormHost, HandlerListOfAChoice) {
  struct Case {
    std::string name, picked, stored;
  } cases[] = {
      {"Accounts", "a;b", "a*b"},
      {"DepartmentStandsForItsActiveAccounts", "c;12#", "c*a*b"},
      {"StoredListPostedBackStays", "a*b", "a*b"},
      {"OnlySeparators", ";;", ""},
      {"DepartmentThatIsNoNumber", "x#", ""},
      {"DepartmentTooLongForAKey", "12345678901234567890#", ""},
      {"RepeatsKept", "a;a", "a*a"},
  };
  std::string got;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run([&](PageContext& ctx) { got = handlerListOf(ctx.db(), c.picked); });
    EXPECT_EQ(got, c.stored);
  }
}

// With Gap, an unknown account adds no name but still gets its separator once some text is there:
// a*zz*b gives two marks in a row, while zz*a*b starts clean. With Skipped, the entry leaves no
// trace, and an account with a blank name is treated the same way.
TEST_F(FormHost, NamesTextOfAStoredList) {
  struct Case {
    std::string name, list;
    MissingName missing;
    std::string text;
  } cases[] = {
      {"TwoKnown", "a*b", MissingName::Gap, "甲、乙"},
      {"UnknownFirstLeavesNoTrace", "zz*a*b", MissingName::Gap, "甲、乙"},
      {"UnknownInsideLeavesAGap", "a*zz*b", MissingName::Gap, "甲、、乙"},
      {"UnknownInsideSkipped", "a*zz*b", MissingName::Skipped, "甲、乙"},
      {"NoNameSkipped", "noname*c", MissingName::Skipped, "丙"},
      {"CaseBlind", "A*B", MissingName::Gap, "甲、乙"},
      {"Empty", "", MissingName::Gap, ""},
  };
  std::string got;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run([&](PageContext& ctx) { got = handlerNamesText(ctx.db(), c.list, c.missing); });
    EXPECT_EQ(got, c.text);
  }
}

TEST_F(FormHost, HelpDeskFormReadsItsOwnStagesAndAssetsOneFolderUp) {
  // The stage inserted first has the highest order, and the other two share order 1, so the list
  // comes out right only if it sorts by order and then by key.
  exec("INSERT INTO QA_WorkStag (StagName, OrderNumber) VALUES ('受理', 2), ('回访<b>', 1), ('同序', 1)");
  exec("INSERT INTO OD_WorkStag (StagName, OrderNumber) VALUES ('公文的', 1)");
  const long long second = scalar("SELECT QAID FROM QA_WorkStag WHERE StagName = '受理'").toInt64();
  // The depth of 1 puts "../" before the style sheet and the scripts. The picker address already
  // has its own and must appear as given.
  constexpr WorkPointForm kForm{.action = "QA_ModelDo.asp",
                                .picker = "../PowerSelect.asp",
                                .pickerWidth = 465,
                                .pickerHeight = 385,
                                .bodyTag = "<body>",
                                .namesClass = "longtext",
                                .stages = kHelpDeskStages,
                                .depth = 1,
                                .styleTitled = true};
  const testkit::Reply r = run([&](PageContext& ctx) {
    writeWorkPointHead(ctx, kForm);
    // The two flags are the rule radios: false checks the 0 of the first, true the 1 of the
    // second.
    writeWorkPointRows(ctx, kForm, {second, Value("a*b"), "甲、乙", false, true});
  });
  EXPECT_THAT(r.body, HasSubstr("<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\" title=\"style\">"));
  EXPECT_THAT(r.body, HasSubstr("src=\"../type.js\""));
  EXPECT_THAT(r.body, HasSubstr("src=\"../picker.js\""));
  EXPECT_THAT(r.body, HasSubstr("openWin('../PowerSelect.asp')"));
  EXPECT_THAT(r.body, HasSubstr("{width: 465, height: 385}"));
  EXPECT_THAT(r.body, Not(HasSubstr("请选择工作点！")));
  EXPECT_THAT(r.body, Not(HasSubstr("公文的")));
  // By order number, then key; the stored stage marked; names encoded.
  const auto first = r.body.find("回访&lt;b&gt;");
  const auto same = r.body.find("同序");
  const auto later = r.body.find("受理");
  ASSERT_NE(first, std::string::npos);
  // A text that is not found gives npos, the largest position. If 同序 is missing the next
  // comparison fails, and a missing 受理 is caught by the option check.
  EXPECT_LT(first, same);
  EXPECT_LT(same, later);
  EXPECT_THAT(r.body, HasSubstr("<option value=\"" + std::to_string(second) + "\" selected>受理</option>"));
  EXPECT_THAT(r.body, HasSubstr("value=\"0\" checked>禁止"));
  EXPECT_THAT(r.body, HasSubstr("value=\"1\" checked>一人完成继续"));
  EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"EmailTo\" value=\"a*b\">"));
}

}  // namespace
}  // namespace lumora::runtime::flows::work_point
