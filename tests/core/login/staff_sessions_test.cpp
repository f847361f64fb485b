// A new password ends the account's other staff sessions: the own change,
// an administrator's, the reset of a forgotten password; an edit that
// leaves the password empty ends nothing, other accounts keep theirs, and
// hosts that share one database end each other's.
#include <gmock/gmock.h>

#include <memory>
#include <string>

#include "runtime/access/password.h"
#include "runtime/files/file_access.h"
#include "tests/core/login/sessions_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using testkit::Browser;

class StaffSessions : public testkit::SessionsTest {
 protected:
  void SetUp() override {
    SessionsTest::SetUp();
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES (1, '总部', 0, 1)");
    addUser("clerk", "Old_pw1");
    addUser("other", "Other_1");
    signIn("admin", {"CHKHRS03"});
    exec("UPDATE ZQ_UserInfor SET UserPassWord = ? WHERE UserName = 'admin'", {runtime::hashPassword("Admin_1")});
  }

  std::string ownChange(Browser& b, const std::string& password) {
    return post(b, "/MyInforDo.asp", {{"TureName", "本人"}, {"UserPassWord", password}, {"UserPassWordOK", password},
                                      {"birthday", ""}, {"Email", ""}});
  }
  std::string adminChange(Browser& b, const std::string& account, const std::string& password) {
    return postMultipart(b, "/PepoleInforDo.asp",
                         {{"AddOrEdit", "edit"}, {"UserName", account}, {"AccountState", "1"}, {"TureName", "新"},
                          {"UserPassWord", password}, {"PassWord", password}, {"birthday", ""},
                          {"DepartMentID", "1"}, {"Duty", ""}, {"sex", "女"}});
  }
};

const std::string kSaved = "MessageBoxURL.asp?msg=" + urlEncode("更新用户信息成功");
const std::string kAdminSaved = kSaved + "&url=PeopleList.asp";

TEST_F(StaffSessions, OwnChangeEndsTheOtherSessionsButNotThisOne) {
  auto desk = signedIn("clerk", "Old_pw1");
  auto phone = signedIn("CLERK", "old_PW1");
  auto colleague = signedIn("other", "Other_1");
  ASSERT_TRUE(stillIn(*desk));

  EXPECT_THAT(ownChange(*phone, "New_pw2"), HasSubstr(kSaved));
  EXPECT_TRUE(stillIn(*phone)) << "the session that changed it";
  EXPECT_TRUE(stillIn(*colleague)) << "another account";
  EXPECT_FALSE(stillIn(*desk));
  // Signed out as the logout leaves a session: no page reads its keys.
  EXPECT_EQ(desk->session.get("islongin").toText(), "false");
  EXPECT_EQ(desk->session.get("UserName").toText(), "");
  EXPECT_FALSE(stillIn(*desk)) << "it stays out";
  // The new password signs in and holds.
  auto again = signedIn("clerk", "New_pw2");
  EXPECT_TRUE(stillIn(*again));
  EXPECT_TRUE(stillIn(*phone));
}

TEST_F(StaffSessions, AdministratorsChangeEndsEveryOneOfTheTarget) {
  auto desk = signedIn("clerk", "Old_pw1");
  auto phone = signedIn("clerk", "Old_pw1");
  auto colleague = signedIn("other", "Other_1");
  auto admin = signedIn("admin", "Admin_1");

  EXPECT_EQ(adminChange(*admin, "clerk", "Set_pw3"), kAdminSaved);
  EXPECT_FALSE(stillIn(*desk));
  EXPECT_FALSE(stillIn(*phone));
  EXPECT_TRUE(stillIn(*colleague));
  EXPECT_TRUE(stillIn(*admin));
  // An administrator who sets his own password stays in as well.
  EXPECT_EQ(adminChange(*admin, "admin", "Admin_2"), kAdminSaved);
  EXPECT_TRUE(stillIn(*admin));
}

TEST_F(StaffSessions, AResetOfAForgottenPasswordEndsTheSessions) {
  exec("INSERT INTO ZQ_LosePassword (ZQID, UserName, Remark, SourceFrom) VALUES (5, 'clerk', '电话', '0')");
  auto desk = signedIn("clerk", "Old_pw1");
  Browser admin(env_);
  admin.session.set("UserName", "sa");
  admin.session.set("islongin", "true");
  EXPECT_THAT(post(admin, "/PeopLosePasswordReset.asp", {{"ZQID", "5"}, {"Reset", "重置密码"}}),
              HasSubstr("新密码："));
  EXPECT_FALSE(stillIn(*desk));
}

TEST_F(StaffSessions, AnEditWithoutANewPasswordEndsNothing) {
  auto desk = signedIn("clerk", "Old_pw1");
  auto phone = signedIn("clerk", "Old_pw1");
  auto admin = signedIn("admin", "Admin_1");
  EXPECT_THAT(ownChange(*phone, ""), HasSubstr(kSaved));
  EXPECT_EQ(adminChange(*admin, "clerk", ""), kAdminSaved);
  // Refused saves change nothing either.
  EXPECT_THAT(ownChange(*phone, "a-b"), HasSubstr("MessageBoxReturn.asp"));
  EXPECT_TRUE(stillIn(*desk));
  EXPECT_TRUE(stillIn(*phone));
}

// The uploads are guarded apart from the pages: an ended session fetches
// none either, not even an editor's picture, which any staff session may.
TEST_F(StaffSessions, AnEndedSessionFetchesNoUpload) {
  const std::string picture = "20260105080309clerk.png";
  recordUpload(picture, "clerk");
  auto desk = signedIn("clerk", "Old_pw1");
  auto phone = signedIn("clerk", "Old_pw1");
  EXPECT_TRUE(runtime::mayFetchUpload(env_, &desk->session, picture));
  ownChange(*phone, "New_pw2");
  EXPECT_FALSE(runtime::mayFetchUpload(env_, &desk->session, picture));
  EXPECT_TRUE(runtime::mayFetchUpload(env_, &phone->session, picture));
}

// A host answers from the generations it has read for the cache time: a
// change of another host ends its sessions once that has passed.
TEST_F(StaffSessions, HostsOnOneDatabaseEndEachOthersSessions) {
  // On the embedded database one host serves alone, its values in memory.
  if (db().engine() != "postgresql") GTEST_SKIP() << "several hosts share a database server only";
  const auto second = secondHost();
  auto desk = signedIn("clerk", "Old_pw1");
  auto phone = signedIn("clerk", "Old_pw1", second.get());
  auto admin = signedIn("admin", "Admin_1");
  ASSERT_TRUE(stillIn(*desk));  // the first host now keeps the generation

  EXPECT_THAT(ownChange(*phone, "New_pw2"), HasSubstr(kSaved));
  EXPECT_TRUE(stillIn(*desk)) << "the first host has not read the change yet";
  passCacheTime();
  EXPECT_FALSE(stillIn(*desk)) << "ended on the first host";
  EXPECT_TRUE(stillIn(*phone));
  EXPECT_EQ(adminChange(*admin, "clerk", "Set_pw3"), kAdminSaved);
  passCacheTime();
  EXPECT_FALSE(stillIn(*phone)) << "ended on the second host";
}

TEST_F(StaffSessions, WithoutACacheTimeAnotherHostsChangeEndsAtOnce) {
  if (db().engine() != "postgresql") GTEST_SKIP() << "several hosts share a database server only";
  env_.settings.signInCacheSeconds = 0;
  const auto second = secondHost();
  auto desk = signedIn("clerk", "Old_pw1");
  auto phone = signedIn("clerk", "Old_pw1", second.get());
  EXPECT_THAT(ownChange(*phone, "New_pw2"), HasSubstr(kSaved));
  EXPECT_FALSE(stillIn(*desk));
  EXPECT_TRUE(stillIn(*phone));
}

// A sign-in reads the generation afresh, not from what its host keeps: one
// that follows another host's change within the cache time holds after it.
TEST_F(StaffSessions, ASignInSoonAfterAnotherHostsChangeHolds) {
  if (db().engine() != "postgresql") GTEST_SKIP() << "several hosts share a database server only";
  const auto second = secondHost();
  auto desk = signedIn("clerk", "Old_pw1");
  auto phone = signedIn("clerk", "Old_pw1", second.get());
  ASSERT_TRUE(stillIn(*desk));  // the first host now keeps the generation
  EXPECT_THAT(ownChange(*phone, "New_pw2"), HasSubstr(kSaved));
  auto laptop = signedIn("clerk", "New_pw2");
  EXPECT_TRUE(stillIn(*laptop));
  EXPECT_FALSE(stillIn(*desk)) << "the sign-in's reading serves the host";
  passCacheTime();
  EXPECT_TRUE(stillIn(*laptop));
}

}  // namespace
}  // namespace lumora
