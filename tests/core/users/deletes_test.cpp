// The user delete, the application delete and the forgotten-password queue
// with its reset and its delete: what each may act on, and what it leaves.
#include <gmock/gmock.h>

#include "runtime/access/password.h"
#include "testkit/page_test.h"
#include "tests/core/users/users_fixture.h"

namespace lumora::core::users {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Rights;

// The accounts are placed around department 1, where the admins of these tests sit: sub2 is in
// department 2 below it, far3 in department 3 outside it, and apply1 and apply2 wait as applicants
// in 1 and 2. UsersTest::SetUp runs first and these accounts are added on top.
class UserDeletes : public UsersTest {
 protected:
  void SetUp() override {
    UsersTest::SetUp();
    addUser("sub2", "pw", "1", "", 2, "王二");
    addUser("far3", "pw", "3", "", 3, "李三");
    addUser("apply1", "pw", "0", "", 1, "孙申");
    addUser("apply2", "pw", "0", "", 2, "钱申");
    addUser("active1", "pw", "1", "", 1, "赵");
  }
  bool exists(const std::string& user) {
    return !query("SELECT UserName FROM ZQ_UserInfor WHERE UserName = ?", {user}).eof();
  }
};

// removed serves twice: as the state expected in the table, and as the choice between an answer
// with a redirect and one without.
struct DeleteCase {
  const char* name;
  Rights rights;
  const char* account;
  bool removed;
};

// CHKHRS04 reaches the admin's own department and those below it, CHKHRS03 reaches all. So sub2
// goes with the first, while far3 needs the second. The refusals come before the deletes because
// each relies on its account still being there.
TEST_F(UserDeletes, UserDeleteStaysInsideTheScope) {
  const DeleteCase cases[] = {
      {"NoRight", {"CHKHRS05"}, "sub2", false},
      {"OwnDepartmentOutside", {"CHKHRS04"}, "far3", false},
      {"OwnDepartmentBelow", {"CHKHRS04"}, "sub2", true},
      {"AllDepartments", {"CHKHRS03"}, "far3", true},
  };
  int n = 0;
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new admin name for every case keeps the rights of one case from adding to those of the
    // next.
    signIn("admin" + std::to_string(++n), c.rights, 1);
    // After a delete the message page leads back to the address held in the session, so the test
    // sets it and looks for it in the redirect.
    session().set("CurrentURL", "PeopleQuitList.asp");
    const auto r = get("/PeopleDel.asp", {{"UserName", c.account}});
    EXPECT_EQ(!exists(c.account), c.removed);
    if (c.removed) {
      ASSERT_TRUE(r.location);
      EXPECT_EQ(*r.location, "MessageBoxURL.asp?msg=" + urlEncode("用户删除成功！") +
                                 "&url=PeopleQuitList.asp");
    } else {
      EXPECT_EQ(r.body, "");
      EXPECT_FALSE(r.location);
    }
  }
}

// Pictures live in two other tables, and a delete that took only the account row would leave them
// behind. The account sa can't be deleted even by sa, in either case of its name, and an empty
// name yields the same empty page.
TEST_F(UserDeletes, UserDeleteTakesThePicturesAndNeverSa) {
  signIn("sa");
  exec("INSERT INTO HR_UserPhoto (UserName, photoImg) VALUES ('sub2', ?)", {Value::bytes("\x89PNG")});
  exec("INSERT INTO HR_QianMing (UserName, qianmingImg) VALUES ('sub2', ?)", {Value::bytes("GIF8")});
  get("/PeopleDel.asp", {{"UserName", "sub2"}});
  EXPECT_FALSE(exists("sub2"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM HR_UserPhoto").toInt64(), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM HR_QianMing").toInt64(), 0);
  for (const char* name : {"sa", "SA", ""}) {
    const auto r = get("/PeopleDel.asp", {{"UserName", name}});
    EXPECT_EQ(r.body, "");
  }
  EXPECT_TRUE(exists("sa"));
}

// The rights here work differently from those of the user delete: CHKHRS02 covers the own
// department only, so apply2 in department 2 is refused although that lies below department 1.
// active1 stays even for an admin with both wide rights, because it is no applicant.
TEST_F(UserDeletes, ApplicationDeleteOnlyAnApplicantOfTheQueue) {
  const DeleteCase cases[] = {
      {"NoRight", {"CHKHRS03"}, "apply1", false},
      {"OtherDepartment", {"CHKHRS02"}, "apply2", false},
      {"NoApplicant", {"CHKHRS01", "CHKHRS03"}, "active1", false},
      {"OwnDepartment", {"CHKHRS02"}, "apply1", true},
      {"AllDepartments", {"CHKHRS01", "CHKHRS03"}, "apply2", true},
  };
  int n = 0;
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.name);
    signIn("admin" + std::to_string(++n), c.rights, 1);
    const auto r = get("/PeopleRegisterDel.asp", {{"UserName", c.account}});
    EXPECT_EQ(!exists(c.account), c.removed);
    EXPECT_EQ(r.location.has_value(), c.removed);
  }
  // An application that has gone is reported.
  const auto r = get("/PeopleRegisterDel.asp", {{"UserName", "ghost"}});
  // The assertion has to stop the test here, because the next line dereferences the optional.
  ASSERT_TRUE(r.location);
  EXPECT_THAT(*r.location, HasSubstr("&url=peopleRegisterlist.asp"));
}

// Deriving from UserDeletes gives the queue its accounts. The four requests cover an account in
// department 1, a name without an account, an account in department 2, and sa. Their ZQID values
// are fixed because the tests address them by number.
class PasswordQueue : public UserDeletes {
 protected:
  void SetUp() override {
    UserDeletes::SetUp();
    exec("INSERT INTO ZQ_LosePassword (ZQID, UserName, UserPassWord, Remark, SourceFrom)"
         " VALUES (1, 'active1', '', '电话 \"1\" <&>', '1'), (2, 'gone', '', '', '1'),"
         " (3, 'sub2', '', 'x', '1'), (4, 'sa', '', '', '1')");
  }
  bool queued(int key) {
    return !query("SELECT ZQID FROM ZQ_LosePassword WHERE ZQID = ?", {key}).eof();
  }
};

// Request 2 has no account behind it. The list must show it, go on to request 3 and still write
// its closing tags. The last check makes sure that "pw", the password given to the accounts, does
// not appear on the page.
TEST_F(PasswordQueue, ARequestWhoseAccountWentDoesNotCutTheList) {
  signIn("sa");
  const auto r = get("/PeopLosePasswordlist.asp");
  EXPECT_THAT(r.body, HasSubstr("&nbsp;gone</td>"));
  EXPECT_THAT(r.body, HasSubstr("DelPassWord.asp?ZQID=3"));
  EXPECT_THAT(r.body, HasSubstr("</table></center></div>\n</form>\n</body></html>"));
  EXPECT_THAT(r.body, Not(HasSubstr("pw")));
}

TEST_F(PasswordQueue, OwnDepartmentSeesItsOwnRequests) {
  signIn("admin", {"CHKHRS02"}, 1);
  const auto r = get("/PeopLosePasswordlist.asp");
  // The closing quote in the pattern matters: without it ZQID=1 would also match a number such as
  // 10.
  EXPECT_THAT(r.body, HasSubstr("DelPassWord.asp?ZQID=1\""));
  EXPECT_THAT(r.body, Not(HasSubstr("DelPassWord.asp?ZQID=2\"")));
  EXPECT_THAT(r.body, Not(HasSubstr("DelPassWord.asp?ZQID=3\"")));  // department 2 is below, not own
}

// key is what is posted and row is the request looked up afterwards. They are separate because a
// key such as "1x" names no row of its own. deleted and answers are separate too, as a post can be
// answered without removing anything.
struct HandleCase {
  const char* name;
  Rights rights;
  const char* key;
  int row;
  bool deleted;
  bool answers;
};

// The order carries meaning. "Again" posts key 1 once more after "OwnDepartment" removed it and
// still expects an answer. "1.5" passes as a number but matches no request, so it is answered and
// row 1 stays. Request 2 belongs to no department, as its account is gone, so CHKHRS02 can't
// remove it while CHKHRS01 can.
TEST_F(PasswordQueue, DeleteOfAHandledRequest) {
  const HandleCase cases[] = {
      {"NoRight", {"CHKHRS03"}, "1", 1, false, false},
      {"NotANumber", {"CHKHRS01"}, "1x", 1, false, false},
      {"OtherDepartment", {"CHKHRS02"}, "3", 3, false, false},
      {"AccountGoneOwnDepartment", {"CHKHRS02"}, "2", 2, false, false},
      {"Fraction", {"CHKHRS01"}, "1.5", 1, false, true},
      {"OwnDepartment", {"CHKHRS02"}, "1", 1, true, true},
      {"Again", {"CHKHRS02"}, "1", 1, true, true},
      {"All", {"CHKHRS01"}, "2", 2, true, true},
  };
  int n = 0;
  for (const HandleCase& c : cases) {
    SCOPED_TRACE(c.name);
    signIn("admin" + std::to_string(++n), c.rights, 1);
    const auto r = post("/PassWordDel.asp", {{"ZQID", c.key}});
    EXPECT_EQ(!queued(c.row), c.deleted);
    EXPECT_EQ(r.location.has_value(), c.answers);
    // A refusal leaves an empty page; an answered post is checked by its redirect alone.
    if (!c.answers) EXPECT_EQ(r.body, "");
  }
}

// Opening the window by GET only shows the request; the password changes when the Reset field is
// posted. The stored text is compared before and after both steps to tell them apart.
TEST_F(PasswordQueue, ResetShowsANewPasswordOnce) {
  signIn("admin", {"CHKHRS01"}, 1);
  const std::string before =
      scalar("SELECT UserPassWord FROM ZQ_UserInfor WHERE UserName = 'active1'").toText();
  auto r = get("/PeopLosePasswordReset.asp", {{"ZQID", "1"}});
  EXPECT_THAT(r.body, HasSubstr("用户账号：active1"));
  EXPECT_THAT(r.body, HasSubstr("联系方式：电话 &quot;1&quot; &lt;&amp;&gt;"));
  EXPECT_THAT(r.body, HasSubstr("name=\"Reset\""));
  // Opening the window changes nothing.
  EXPECT_EQ(scalar("SELECT UserPassWord FROM ZQ_UserInfor WHERE UserName = 'active1'").toText(), before);

  r = post("/PeopLosePasswordReset.asp", {{"ZQID", "1"}, {"Reset", "重置密码"}});
  const std::size_t at = r.body.find("新密码：");
  ASSERT_NE(at, std::string::npos);
  // size() counts the bytes of the UTF-8 label, which is the offset substr needs. The ten
  // characters behind it are taken as the password, so a change of its length would break the
  // check below.
  const std::string shown = r.body.substr(at + std::string("新密码：").size(), 10);
  const std::string stored =
      scalar("SELECT UserPassWord FROM ZQ_UserInfor WHERE UserName = 'active1'").toText();
  EXPECT_NE(stored, before);
  // The shown password must match the stored text through verifyPassword and yet not occur in it,
  // which proves that the column holds a derived value and not the password itself.
  EXPECT_TRUE(runtime::verifyPassword(shown, stored));
  EXPECT_EQ(stored.find(shown), std::string::npos);
}

// Even CHKHRS01 can't reset a request whose account is gone, nor the one for sa. Only sa gets that
// one through, and needs no rights in the list to do so.
TEST_F(PasswordQueue, ResetStaysWithTheQueuesRules) {
  const struct {
    const char* name;
    const char* user;
    Rights rights;
    const char* key;
    bool resets;
  } cases[] = {
      {"OtherDepartment", "a1", {"CHKHRS02"}, "3", false},
      {"AccountGone", "a2", {"CHKHRS01"}, "2", false},
      {"SaByAnother", "a3", {"CHKHRS01"}, "4", false},
      {"SaBySa", "sa", {}, "4", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    signIn(c.user, c.rights, 1);
    const auto r = post("/PeopLosePasswordReset.asp", {{"ZQID", c.key}, {"Reset", "1"}});
    // The label before the new password is the sign that a reset took place; a refused post must
    // not contain it.
    EXPECT_EQ(r.body.find("新密码：") != std::string::npos, c.resets);
  }
}

}  // namespace
}  // namespace lumora::core::users
