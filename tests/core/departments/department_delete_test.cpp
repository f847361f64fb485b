// The three steps of the department delete: the confirm and wait pages,
// and the cascade with its scope, its keys that name nothing, the account
// "sa", the users' files, a loop in the tree and a failure midway.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "testkit/mail_rows.h"
#include "tests/core/departments/org_fixture.h"
#include "testkit/cases.h"

namespace lumora::testkit {
namespace {

namespace fs = std::filesystem;
// Adds nothing to OrgTest. Its tests reach the first two steps without signIn, since those pages
// only pass on what they receive and the last page does the deleting.
class DepartmentConfirm : public lumora::testkit::OrgTest {};
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

TEST_F(DepartmentConfirm, ConfirmPageShowsAndPostsTheNameAsReceivedWithoutALogin) {
  // The name holds an ampersand, a space, a double quote, a tag and a single quote, and must
  // survive two contexts. In running text the single quote stays as it is, while inside the value
  // attribute it becomes &#39;.
  const Reply reply = get("/DelDepartMent.asp", {{"DepartMentID", "3"}, {"DepartName", std::string(kOddName)}});
  EXPECT_THAT(reply.body, HasSubstr("您确信要删除部门：R&amp;D &quot;&lt;b&gt;'吗？"));
  EXPECT_THAT(reply.body, HasSubstr(R"(<form id="info" name="info" method="POST" action="DelDepartWait.asp">)"));
  EXPECT_THAT(reply.body, HasSubstr(R"(<input type="hidden" name="DepartmentID" value="3">)"));
  EXPECT_THAT(reply.body, HasSubstr(R"(<input type="hidden" name="DepartName" value="R&amp;D &quot;&lt;b&gt;&#39;">)"));
  EXPECT_THAT(reply.body, HasSubstr("<font color=#ffffff>Lumora移动办公系统提示</font>"));
  EXPECT_THAT(reply.body, HasSubstr("该部门所有用户的日程安排。"));
}

TEST_F(DepartmentConfirm, WaitPageHandsThePostedKeyOnUnderTheDeletePagesName) {
  // The key is deliberately no number: this page does not judge it, it only encodes it for the
  // address. "3 &x" becomes "3+%26x", the space as a plus and the ampersand as %26, so it cannot
  // start a second parameter. The posted field is spelled DepartmentID, the one handed on
  // DepartMentID.
  const Reply reply = post("/DelDepartWait.asp", {{"DepartmentID", "3 &x"}, {"DepartName", "n"}});
  EXPECT_THAT(reply.body, HasSubstr(R"(<meta http-equiv="refresh" content="0;url=DepartMentDel.asp?DepartMentID=3+%26x">)"));
  EXPECT_THAT(reply.body, HasSubstr("<title>Loading ...</title>"));
}

// Users: u1 in 1, u3 in 3 (with files), u4 in 4, sa in 3, u2 in 2.
class DepartmentDelete : public OrgTest {
 protected:
  // An override replaces the base version, so OrgTest::SetUp has to be called by hand, and first,
  // because the inserts below need its database. Every user gets a calendar entry, so the tests
  // can tell whose data went and whose stayed.
  void SetUp() override {
    OrgTest::SetUp();
    for (const auto& [user, department] : std::vector<std::pair<std::string, int>>{
             {"u1", 1}, {"u3", 3}, {"u4", 4}, {"sa", 3}, {"u2", 2}}) {
      addUser(user, "pw", "1", "", department);
      exec("INSERT INTO ZQ_Calendar (UserName, Subject) VALUES (?, 's')", {user});
    }
    // u2 lies outside the subtree of department 1, so its photo is the row that must outlive the
    // delete.
    exec("INSERT INTO HR_UserPhoto (UserName) VALUES ('u3'), ('u2')");
    exec("INSERT INTO HR_QianMing (UserName) VALUES ('u3')");
    // The sender u2 stays and the only recipient u3 goes, so this mail shows what happens to a
    // message once its recipient has been removed.
    exec("INSERT INTO ZQ_Email (ZQID, EmailFrom, EmailTo) VALUES (1, 'u2', '*u3-0-0-0*')");
    // The mail was written with plain SQL, so the recipient rows have to be built from it
    // afterwards. Without this step the later EXPECT_RECIPIENT_ROWS_MATCH would start from rows
    // that do not fit the mail.
    runtime::rebuildRecipients(db());
    exec("INSERT INTO ZQ_EmailAttachments (EmailID, FileName) VALUES (1, 'mail.doc')");
    // The directories must exist before the streams open: an ofstream creates a file but no
    // folder, and it fails silently. One file belongs to a mail attachment and lies in the upload
    // root, the other lies in the user's own folder.
    fs::create_directories(uploadDir_ / "u3");
    std::ofstream(uploadDir_ / "mail.doc") << "x";
    std::ofstream(uploadDir_ / "u3" / "in.eml") << "x";
  }
  // Calls the last step directly, so the tests do not depend on the confirm and wait pages.
  Reply remove(const std::string& key) { return get("/DepartMentDel.asp", {{"DepartMentID", key}}); }
  // Sorted, because ElementsAre compares position by position; the numbers come back as text and
  // are compared with strings.
  std::vector<std::string> departmentIds() {
    return column("SELECT DepartMentID FROM ZQ_Department ORDER BY DepartMentID");
  }
  // Leaves out "admin", the account these tests sign in with, so that the expected lists name just
  // the users added in SetUp.
  std::vector<std::string> accounts() {
    return column("SELECT UserName FROM ZQ_UserInfor WHERE UserName <> 'admin' ORDER BY UserName");
  }
  void failDeletesOfPostsOf(int department) {
    // PostgreSQL needs a separate trigger function, while the other branch can put the RAISE into
    // the trigger body. The department number is joined into the text because CREATE TRIGGER takes
    // no bound parameters. Both triggers fire per row, so the department must have at least one
    // post for the delete to fail.
    if (db().engine() == "postgresql") {
      exec("CREATE FUNCTION fail_post() RETURNS trigger LANGUAGE plpgsql AS"
           " $$ BEGIN RAISE EXCEPTION 'post locked'; END $$");
      exec("CREATE TRIGGER fail_post BEFORE DELETE ON ZQ_DutyPower FOR EACH ROW WHEN (OLD.Department = " +
           std::to_string(department) + ") EXECUTE FUNCTION fail_post()");
      return;
    }
    // RAISE(ABORT) undoes the failing statement alone and leaves the transaction open, so the
    // earlier deletes vanish only if the page itself rolls back.
    exec("CREATE TRIGGER fail_post BEFORE DELETE ON ZQ_DutyPower WHEN OLD.Department = " +
         std::to_string(department) + " BEGIN SELECT RAISE(ABORT, 'post locked'); END");
  }
};

TEST_F(DepartmentDelete, RemovesTheSubtreeItsPostsAndItsUsersWithTheirData) {
  // The account's own department is 2, outside the deleted subtree, so it is CHKHRS01 and not the
  // own department that opens the way.
  signIn("admin", {"CHKHRS01"}, 2);
  // Department 1 holds 3, and 3 holds 4. The cascade therefore takes 1, 3 and 4 with the users u1,
  // u3 and u4.
  const Reply reply = remove("1");
  EXPECT_EQ(reply.location, box("部门删除成功！", "departmentlist.asp"));
  EXPECT_THAT(departmentIds(), ElementsAre("2", "5"));
  EXPECT_THAT(column("SELECT ZQID FROM ZQ_DutyPower WHERE ZQID IN (10, 11)"), ElementsAre());
  EXPECT_THAT(accounts(), ElementsAre("sa", "u2"));
  // "sa" keeps its row, its department number and its data.
  EXPECT_EQ(scalar("SELECT DepartMentID FROM ZQ_UserInfor WHERE UserName = 'sa'").toInt64(), 3);
  EXPECT_THAT(column("SELECT UserName FROM ZQ_Calendar ORDER BY UserName"), ElementsAre("sa", "u2"));
  // The removed users' photos, signatures, mail and upload folders go too.
  EXPECT_THAT(column("SELECT UserName FROM HR_UserPhoto"), ElementsAre("u2"));
  EXPECT_THAT(column("SELECT UserName FROM HR_QianMing"), ElementsAre());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_Email").toInt64(), 0);
  EXPECT_RECIPIENT_ROWS_MATCH(db());
  EXPECT_FALSE(fs::exists(uploadDir_ / "mail.doc"));
  EXPECT_FALSE(fs::exists(uploadDir_ / "u3"));
}

TEST_F(DepartmentDelete, AKeyThatNamesNoDepartmentChangesNothingAndSaysSo) {
  // Gives the missing keys something to hit. A cascade that went by number without looking for the
  // department first would remove u2 and post 13 for key 42, and post 12 for key 0.
  exec("UPDATE ZQ_UserInfor SET DepartMentID = 42 WHERE UserName = 'u2'");
  exec("INSERT INTO ZQ_DutyPower (ZQID, Department, DutyName) VALUES (12, 0, 'top'), (13, 42, 'gone')");
  signIn("admin", {"CHKHRS01"}, 2);
  for (const std::string key : {"", "0", "42"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(remove(key).location, box("该部门不存在，可能已被删除！", "departmentlist.asp"));
  }
  // A missing parameter must give the same answer as an empty one.
  EXPECT_EQ(get("/DepartMentDel.asp").location, box("该部门不存在，可能已被删除！", "departmentlist.asp"));
  EXPECT_THAT(departmentIds(), ElementsAre("1", "2", "3", "4", "5"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_DutyPower WHERE ZQID IN (12, 13)").toInt64(), 2);
  EXPECT_THAT(accounts(), ElementsAre("sa", "u1", "u2", "u3", "u4"));
}

// One sign-in and one key; deleted tells whether the page answers with a redirect or stays empty.
struct DeleteScopeCase {
  std::string name;
  Rights rights;
  std::string key;
  bool deleted;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
// GoogleTest finds PrintTo through the namespace of its argument, so the overload must stand in
// the same namespace as the struct.
void PrintTo(const DeleteScopeCase& c, std::ostream* os) { *os << c.name; }
class DeleteScope : public DepartmentDelete, public ::testing::WithParamInterface<DeleteScopeCase> {};

TEST_P(DeleteScope, DeletesOnlyWhatTheRightsReach) {
  const DeleteScopeCase& c = GetParam();
  signIn("admin", c.rights, 1);
  const Reply reply = remove(c.key);
  // A refusal is silent: no redirect and no text. That sets it apart from an unknown key under
  // CHKHRS01, which gets a message.
  EXPECT_EQ(reply.location.has_value(), c.deleted);
  if (!c.deleted) {
    EXPECT_EQ(reply.body, "");
    EXPECT_THAT(departmentIds(), ElementsAre("1", "2", "3", "4", "5"));
  }
}

// The account belongs to department 1. CHKHRS02 reaches what lies below it, such as 3, but not 1
// itself. With that right an empty key gives an empty page, not the message that the department is
// gone. "3 OR 1=1" is refused as a whole even under CHKHRS01; its leading 3 is not used.
INSTANTIATE_TEST_SUITE_P(
    Departments, DeleteScope,
    ::testing::Values(DeleteScopeCase{"OwnRightBelowOwn", {"CHKHRS02"}, "3", true},
                      DeleteScopeCase{"OwnRightOwnDepartment", {"CHKHRS02"}, "1", false},
                      DeleteScopeCase{"OwnRightOutside", {"CHKHRS02"}, "2", false},
                      DeleteScopeCase{"OwnRightNothingNamed", {"CHKHRS02"}, "", false},
                      DeleteScopeCase{"PersonnelRightOnly", {"CHKHRS03", "CHKHRS04"}, "3", false},
                      DeleteScopeCase{"KeyIsNoNumber", {"CHKHRS01"}, "3 OR 1=1", false}),
    [](const auto& info) { return info.param.name; });

TEST_F(DepartmentDelete, FailureMidwayRollsEverythingBackAndKeepsTheFiles) {
  failDeletesOfPostsOf(3);  // department 1 and its users are gone when this fails
  signIn("admin", {"CHKHRS01"}, 2);
  const Reply reply = remove("1");
  EXPECT_FALSE(reply.location);
  EXPECT_THAT(reply.body, HasSubstr(" Routine : PQdepartmentdel.deletedepart"));
  EXPECT_THAT(reply.body, Not(HasSubstr("部门删除成功")));
  EXPECT_THAT(departmentIds(), ElementsAre("1", "2", "3", "4", "5"));
  EXPECT_THAT(accounts(), ElementsAre("sa", "u1", "u2", "u3", "u4"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_Email").toInt64(), 1);
  EXPECT_RECIPIENT_ROWS_MATCH(db());
  // A rollback cannot bring files back, so they may be removed only once the database work has
  // succeeded. Both files still being here after the failure holds the page to that order.
  EXPECT_TRUE(fs::exists(uploadDir_ / "mail.doc"));
  EXPECT_TRUE(fs::exists(uploadDir_ / "u3" / "in.eml"));
}

TEST_F(DepartmentDelete, LoopInStoredParentsIsDeletedOnce) {
  // Each of the two departments is the other's parent. A walk that did not remember where it had
  // been would go from 8 to 9 and back to 8 without end; here both go and the other five stay.
  exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID) VALUES (8, '甲', 9), (9, '乙', 8)");
  signIn("admin", {"CHKHRS01"}, 2);
  EXPECT_EQ(remove("8").location, box("部门删除成功！", "departmentlist.asp"));
  EXPECT_THAT(departmentIds(), ElementsAre("1", "2", "3", "4", "5"));
}

}  // namespace
}  // namespace lumora::testkit
