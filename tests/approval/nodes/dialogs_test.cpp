// The two dialogs of the node form: the position chooser's data and the
// condition builder's lists.
#include "tests/approval/support/approval_fixture.h"

namespace lumora::approval::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Fills departments and positions, then reads the two dialog pages as users with different rights.
// The chooser puts its data into script strings and asks for a set-up right, while the builder
// writes HTML options for a signed-in user without one. The same rows therefore appear in two
// escapings.
class Dialogs : public ApprovalTest {
 protected:
  void SetUp() override {
    ApprovalTest::SetUp();
    // Three levels, 60 over 61 over 62, give the department list indents of none, one and two.
    // Position 91 names department 999, which does not exist.
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES"
         " (60, '总部', 0, 2), (61, '财<务>', 60, 1), (62, '审计', 61, 1)");
    exec("INSERT INTO ZQ_DutyPower (ZQID, DutyName, Department, FunList) VALUES"
         " (90, '经\"理', 61, ''), (91, '孤', 999, '')");
  }
};

TEST_F(Dialogs, ThePositionChooserCarriesEveryPosition) {
  const std::string body = get("/sysadmin/OA_NodeDuty.asp").body;
  EXPECT_THAT(body, HasSubstr("<title>选择职位</title>"));
  EXPECT_THAT(body, HasSubstr("\"90#61\""));
  // Inside a script string the quote gets a backslash and the angle brackets become hex escapes,
  // so a name can end neither the string nor the script block.
  EXPECT_THAT(body, HasSubstr("\"经\\\"理(财\\x3C务\\x3E)\""));
  EXPECT_THAT(body, HasSubstr("\"孤()\""));
  EXPECT_THAT(body, HasSubstr("<option value=\"60\">总部</option>"));
  EXPECT_THAT(body, HasSubstr("|--财&lt;务&gt;"));
  EXPECT_THAT(body, HasSubstr("|--|--审计"));
  EXPECT_THAT(body, HasSubstr("ids += idOf(dst.options[i].value) + \"*\""));
}

TEST_F(Dialogs, ThePositionChooserNeedsASetupRight) {
  signIn("clerk", {"CHKAPP02"});
  const std::string body = get("/sysadmin/OA_NodeDuty.asp").body;
  EXPECT_THAT(body, HasSubstr("<title>选择职位</title>"));
  EXPECT_THAT(body, Not(HasSubstr("DutyArray")));
  // The right for the room process is enough; the office right is not required.
  signIn("room", {"CHKHYS04"});
  EXPECT_THAT(get("/sysadmin/OA_NodeDuty.asp").body, HasSubstr("DutyArray"));
}

TEST_F(Dialogs, TheConditionBuilderOffersPositionsWithDepartments) {
  signIn("clerk");
  const std::string body = get("/sysadmin/OA_NodeEnterCondition.asp").body;
  EXPECT_THAT(body, HasSubstr("<option value=\"90\">经&quot;理【财&lt;务&gt;】</option>"));
  // The builder leaves out a position without a department, whereas the chooser shows it with
  // empty brackets.
  EXPECT_THAT(body, Not(HasSubstr("孤")));
  EXPECT_THAT(body, HasSubstr("<option value=\"all\">所有部门</option>\n<option value=\"60\">总部</option>"));
  EXPECT_THAT(body, HasSubstr("machine += \" \" + list.options[i].value + \" \""));
  newSession();
  EXPECT_THAT(get("/sysadmin/OA_NodeEnterCondition.asp").body, Not(HasSubstr("定义条件")));
}

}  // namespace
}  // namespace lumora::approval::testing
