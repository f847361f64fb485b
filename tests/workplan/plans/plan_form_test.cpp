// The plan form: its modes, the values it hands back encoded, the editor's
// content through the session, and the attachment groups the save reads.
#include <gmock/gmock.h>

#include "tests/workplan/support/plan_fixture.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Opens the plan form in its modes and checks the HTML fields, which must carry the names and
// values the save handler reads. One stored plan holds awkward data: a name with markup, a user
// without an account name, and gaps in the attachment numbers. The editor's text does not travel
// in the form but in the session entry MyEditContent, so the tests read that after the request.
class PlanForm : public PlanTest {
 protected:
  void SetUp() override {
    PlanTest::SetUp();
    plan(12, 0, "A\"<b>");
    exec("UPDATE OA_Work_Plan SET TypeID = 8, UserList = 'u1;gone', SDate = '2026-3-7', Content = '<p>旧</p>'"
         " WHERE ZQID = 12");
    // Two entries are of kind '4', which the form offers as plan types; the third is of kind '3'
    // and must stay out of the list.
    exec("INSERT INTO OA_Dictionary (OAID, ZDType, TypeName) VALUES (7, '4', '年度'), (8, '4', '月<度'), (9, '3', '别的')");
    addUser("u1", "pw", "1", "", 1, "张三");
    attachment(12, "1", 2, "12-1-2.doc");
    attachment(12, "1", 5, "12-1-5.doc");
    signInLists("boss", {"CHKPMM07*"});
  }
  Reply form(const Fields& q) { return get("/workplan/CatLog.asp", q); }
};

TEST_F(PlanForm, ModesOtherThanAddAndEditShowNothing) {
  // The mode is compared with its case, so \"ADD\" opens nothing.
  for (const std::string mode : {"ADD", "", "delete"}) {
    const Reply r = form({{"AddOrEdit", mode}, {"ParentID", "0"}});
    EXPECT_THAT(r.body, Not(HasSubstr("form1"))) << mode;
  }
}

TEST_F(PlanForm, AddUnderAPlanNamesItAndStartsEmpty) {
  // Text left over from another plan must be cleared, or the new plan would open with it.
  session().set("MyEditContent", "<p>别人的</p>");
  const Reply r = form({{"AddOrEdit", "add"}, {"ParentID", "12"}});
  EXPECT_THAT(r.body, HasSubstr("新建计划(A&quot;&lt;b&gt;)子计划"));
  // The blank ZQID with a filled ParentID is what makes the save create a plan.
  EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"ZQID\" value=\"\"><input type=\"hidden\" name=\"ParentID\" value=\"12\">"));
  EXPECT_THAT(r.body, HasSubstr("name=\"SDate\" maxlength=\"25\" class=\"longtext\" value=\"2026-01-05\""));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"7\">年度</option>"));
  EXPECT_THAT(r.body, Not(HasSubstr("别的")));
  EXPECT_THAT(r.body, Not(HasSubstr("DelAttach")));
  EXPECT_EQ(session().get("MyEditContent").toText(), "");
}

TEST_F(PlanForm, EditShowsTheStoredValuesAndAttachmentGroups) {
  const Reply r = form({{"AddOrEdit", "edit"}, {"ZQID", "12"}});
  EXPECT_THAT(r.body, HasSubstr(">修改计划</font>"));
  EXPECT_THAT(r.body, HasSubstr("value=\"A&quot;&lt;b&gt;\""));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"8\" selected>月&lt;度</option>"));
  // A stored date comes back exactly as stored, while the add form presets one with leading zeros.
  EXPECT_THAT(r.body, HasSubstr("value=\"2026-3-7\""));
  // u1 appears by name; gone has none and leaves an empty place before its separator.
  EXPECT_THAT(r.body, HasSubstr(">张三；；</textarea>"));
  // The fields are numbered by position and the serial number travels separately: the second
  // attachment has group number 2 but XuHaoID2 is 5.
  EXPECT_THAT(r.body, HasSubstr("<input type=\"checkbox\" name=\"DelAttach2\" value=\"1\">删除附件2<input type=\"hidden\""
                                " name=\"DelFile2\" value=\"12-1-5.doc\"><input type=\"hidden\" name=\"DelID2\" value=\"12\">"
                                "<input type=\"hidden\" name=\"XuHaoID2\" value=\"5\">"));
  EXPECT_EQ(session().get("MyEditContent").toText(), "<p>旧</p>");
}

TEST_F(PlanForm, AKeyThatIsNoNumberReportsAndWritesNoForm) {
  const Reply r = form({{"AddOrEdit", "edit"}, {"ZQID", "12 OR 1=1"}});
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQWorkplancatlog.I_init"));
  EXPECT_THAT(r.body, Not(HasSubstr("form1")));
}

}  // namespace
}  // namespace lumora::testkit
