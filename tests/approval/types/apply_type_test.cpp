// The application types page: add, rename and delete in place, each only
// by a POST, every action answered with the list; and its dialog frame.
#include "tests/approval/support/approval_fixture.h"

namespace lumora::approval::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Drives one page that lists, adds, renames and deletes types, and checks the table after each
// request. The submit value selects adding or renaming, DeleteOAID asks for a delete, and an OAID
// in a GET opens that row for editing. Each change is tried by GET or with a dead key too, to show
// that the table stays as it was.
class ApplyTypes : public ApprovalTest {};

TEST_F(ApplyTypes, AddStoresTheNameAsSentAndListsIt) {
  const std::string body = post("/sysadmin/OA_ApplyType.asp", {{"submit", "增加"}, {"TypeNameA", " <请假> "}}).body;
  // The name keeps its spaces and brackets in the table; escaping happens only when the list is
  // written.
  EXPECT_EQ(scalar("SELECT TypeName FROM OA_ApplyType").toText(), " <请假> ");
  EXPECT_THAT(body, HasSubstr("<td> &lt;请假&gt; </td>"));
  EXPECT_THAT(body, HasSubstr("name=\"TypeNameA\" class=\"middletext\" maxlength=\"50\""));
  // A query string asks for nothing.
  get("/sysadmin/OA_ApplyType.asp", {{"submit", "增加"}, {"TypeNameA", "再"}});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM OA_ApplyType"), 1);
}

TEST_F(ApplyTypes, EditModeAndRename) {
  const long long a = addType("请假");
  const long long b = addType("报销");
  // The chosen row turns into an input with its key in the hidden OAID, while the other rows stay
  // text.
  const std::string edit = get("/sysadmin/OA_ApplyType.asp", {{"OAID", std::to_string(b)}}).body;
  EXPECT_THAT(edit, HasSubstr("id=\"TypeName\" name=\"TypeName\" class=\"middletext\" value=\"报销\""));
  EXPECT_THAT(edit, HasSubstr("<td>请假</td>"));
  EXPECT_THAT(edit, HasSubstr("name=\"OAID\" value=\"" + std::to_string(b) + "\""));
  // Keys are compared as text: a zero in front selects nothing.
  EXPECT_THAT(get("/sysadmin/OA_ApplyType.asp", {{"OAID", "0" + std::to_string(b)}}).body,
              Not(HasSubstr("id=\"TypeName\"")));
  const std::string renamed =
      post("/sysadmin/OA_ApplyType.asp", {{"OAID", std::to_string(b)}, {"submit", "改"}, {"TypeName", "报<销>"}}).body;
  EXPECT_EQ(scalar("SELECT TypeName FROM OA_ApplyType WHERE OAID = ?", {b}).toText(), "报<销>");
  EXPECT_EQ(scalar("SELECT TypeName FROM OA_ApplyType WHERE OAID = ?", {a}).toText(), "请假");
  EXPECT_THAT(renamed, Not(HasSubstr("id=\"TypeName\"")));
  // After the rename the hidden key is back at 0 and no row is open, so the next submit cannot
  // rename the same type again by accident.
  EXPECT_THAT(renamed, HasSubstr("name=\"OAID\" value=\"0\""));
  // A key that has gone renames nothing and adds nothing.
  post("/sysadmin/OA_ApplyType.asp", {{"OAID", "999"}, {"submit", "改"}, {"TypeName", "x"}});
  // Two types as before: an unknown key must not fall through to an insert.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM OA_ApplyType"), 2);
}

TEST_F(ApplyTypes, DeleteIsAPostThatTheListAsksFor) {
  const long long a = addType("请假");
  const std::string list = get("/sysadmin/OA_ApplyType.asp").body;
  // The link only names the address with the key; the script of the list sends it as a POST, since
  // a plain GET deletes nothing.
  EXPECT_THAT(list, HasSubstr("AlertMsg('OA_ApplyType.asp?DeleteOAID=" + std::to_string(a) + "')"));
  EXPECT_THAT(list, HasSubstr("f.method = \"post\""));
  get("/sysadmin/OA_ApplyType.asp", {{"DeleteOAID", std::to_string(a)}});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM OA_ApplyType"), 1);
  // The key goes in the third argument, apart from the form fields, because the list's script has
  // it in the address.
  for (const char* key : {"999", "x"}) post("/sysadmin/OA_ApplyType.asp", {}, {{"DeleteOAID", key}});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM OA_ApplyType"), 1);
  const std::string after = post("/sysadmin/OA_ApplyType.asp", {}, {{"DeleteOAID", std::to_string(a)}}).body;
  EXPECT_EQ(rows("SELECT COUNT(*) FROM OA_ApplyType"), 0);
  EXPECT_THAT(after, HasSubstr("申请类型维护"));
}

TEST_F(ApplyTypes, NeedsTheOfficeRight) {
  addType("请假");
  signIn("driver", {"CHKCAR06"});
  EXPECT_EQ(post("/sysadmin/OA_ApplyType.asp", {{"submit", "增加"}, {"TypeNameA", "x"}}).body, "");
  // The type made before signing in as the other user is still the only one.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM OA_ApplyType"), 1);
}

TEST_F(ApplyTypes, TheFrameHoldsTheListAndThePicker) {
  // The frame itself is served without a login.
  newSession();
  const std::string frame = get("/sysadmin/OA_ApplyTypeTab.asp").body;
  EXPECT_THAT(frame, HasSubstr("<iframe src=\"OA_ApplyType.asp\""));
  EXPECT_THAT(frame, HasSubstr("picker.js"));
}

}  // namespace
}  // namespace lumora::approval::testing
