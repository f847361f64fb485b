// The user form, its save and the two picture pages: what the form shows
// and hides, which saves go through, and the pictures' round trip.
#include <gmock/gmock.h>

#include "runtime/access/password.h"
#include "testkit/page_test.h"
#include "tests/core/users/users_fixture.h"

namespace lumora::core::users {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Fields;
using testkit::FilePart;
using testkit::Rights;

// Exercises the user form, its multipart save and the two pages that send back the stored
// pictures. SetUp supplies positions, dictionary entries, three accounts and one résumé whose text
// contains markup. Most tests take a complete post from form(), change single values through
// with(), send it by save() and read the tables with row(), since one save can touch the account,
// résumé and picture tables.
class UserForm : public UsersTest {
 protected:
  void SetUp() override {
    UsersTest::SetUp();
    exec("INSERT INTO ZQ_DutyPower (ZQID, Department, DutyName, FunList)"
         " VALUES (12, 2, '会计', ''), (2, 2, '出纳', ''), (15, 3, '主管', '')");
    exec("INSERT INTO HR_Dictionary (HRID, ZDType, TypeName, OrderNumber)"
         " VALUES (7, '1', '北京', 1), (8, '1', '上海', 2), (9, '4', '工程师', 1)");
    addUser("clerk", "Old_pw1", "1", "12*2*", 2, "王\"<五>");
    addUser("gone", "pw", "3", "", 2, "离职");
    addUser("far", "pw", "1", "", 3, "远");
    exec("INSERT INTO HR_UserResume (UserName, JiGuan, ZhiCheng, isMarried, UserEducation)"
         " VALUES ('clerk', 8, NULL, '是', 'a<b>\nc')");
  }
  // Gives values that differ from clerk's seeded record, such as JiGuan 7 instead of 8, so that a
  // save is visible. AccountState must stay the third pair, because a later test removes it by
  // position.
  Fields form(const std::string& mode, const std::string& name, const std::string& dept,
              const std::string& duty) {
    return {{"AddOrEdit", mode}, {"UserName", name},     {"AccountState", "1"},
            {"TureName", "新"},   {"UserPassWord", ""},   {"PassWord", ""},
            {"birthday", ""},    {"DepartMentID", dept}, {"Duty", duty},
            {"sex", "女"},        {"Zip", "200000"},      {"JiGuan", "7"},
            {"ZhiCheng", "0"},   {"SWorkDate", ""},      {"isMarried", "否"}};
  }
  testkit::Reply save(const Fields& f, const std::vector<FilePart>& files = {}) {
    return postMultipart("/PepoleInforDo.asp", f, files);
  }
  // A table name cannot be bound as a parameter, so it is joined into the statement; callers pass
  // fixed names, and the account name is bound.
  db::Recordset row(const std::string& table, const std::string& name) {
    return query("SELECT * FROM " + table + " WHERE UserName = ?", {name});
  }
};

// The request names clerk, but add must ignore that: nothing of the stored name 王 may appear. With
// CHKHRS04 in department 2, the form offers the positions and the department of that branch alone.
TEST_F(UserForm, AddFormShowsNoPasswordAndOnlyTheScopesPositions) {
  signIn("admin", {"CHKHRS04"}, 2);
  const auto r = get("/PeopleInfor.asp", {{"AddOrEdit", "add"}, {"UserName", "clerk"}});
  EXPECT_THAT(r.body, HasSubstr("新建用户"));
  EXPECT_THAT(r.body, HasSubstr("value=\"1\" checked>系统账号"));
  EXPECT_THAT(r.body, HasSubstr("images/photo_none.gif"));
  EXPECT_THAT(r.body, HasSubstr("<option selected value=\"\"></option><option value=\"2*2*\">出纳</option><option value=\"12*2*\">会计</option>"));
  EXPECT_THAT(r.body, Not(HasSubstr("15*3*")));
  EXPECT_THAT(r.body, Not(HasSubstr("kadeb")));
  EXPECT_THAT(r.body, Not(HasSubstr("王")));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"\">----选择部门----</option><option value=\"2\">财务部</option></select>"));
}

TEST_F(UserForm, EditFormShowsTheStoredRecordEncoded) {
  signIn("sa");
  // One byte is enough for the form to link to the photo page. No signature is stored, so that
  // picture falls back to its placeholder image.
  exec("INSERT INTO HR_UserPhoto (UserName, photoImg) VALUES ('clerk', ?)", {Value::bytes("x")});
  const auto r = get("/PeopleInfor.asp", {{"AddOrEdit", "edit"}, {"UserName", "clerk"}});
  EXPECT_THAT(r.body, HasSubstr("修改用户"));
  EXPECT_THAT(r.body, HasSubstr("value=\"王&quot;&lt;五&gt;\""));
  EXPECT_THAT(r.body, HasSubstr("showPhoto.asp?UserName=clerk"));
  EXPECT_THAT(r.body, HasSubstr("images/qianming.gif"));
  EXPECT_THAT(r.body, HasSubstr("<option selected value=\"12*2*\">会计</option>"));
  EXPECT_THAT(r.body, HasSubstr("<option selected value=\"8\">上海</option>"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"9\">工程师</option>"));  // empty title: placeholder
  EXPECT_THAT(r.body, HasSubstr("value=\"是\" checked>是"));
  EXPECT_THAT(r.body, HasSubstr("<textarea name=\"UserEducation\" rows=\"6\" cols=\"105\">a&lt;b&gt;\nc</textarea>"));
  EXPECT_THAT(r.body, Not(HasSubstr("$argon2")));
  EXPECT_THAT(r.body, Not(HasSubstr("Old_pw1")));
}

// State 3 matches neither radio button tested here, so neither may be checked; a wrongly checked
// one would change the state on the next save. For sa the state is a hidden field fixed at 1.
TEST_F(UserForm, FormOfADepartedAccountAndOfSa) {
  signIn("sa");
  auto r = get("/PeopleInfor.asp", {{"AddOrEdit", "edit"}, {"UserName", "gone"}});
  EXPECT_THAT(r.body, Not(HasSubstr("\" checked>账号禁用")));
  EXPECT_THAT(r.body, Not(HasSubstr("value=\"1\" checked>系统账号")));
  r = get("/PeopleInfor.asp", {{"AddOrEdit", "edit"}, {"UserName", "sa"}});
  EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" name=\"AccountState\" value=\"1\">系统账号"));
}

// Seen from department 1, CHKHRS04 reaches clerk in department 2 below it but not far in
// department 3; CHKHRS03 reaches both.
TEST_F(UserForm, FormOpensOnlyForTheAdministratorsDepartments) {
  const struct {
    const char* name;
    Rights rights;
    Fields query;
    bool opens;
  } cases[] = {
      {"NoRight", {"CHKHRS01"}, {{"AddOrEdit", "add"}}, false},
      {"ModeCase", {"CHKHRS03"}, {{"AddOrEdit", "Add"}}, false},
      {"OtherDepartment", {"CHKHRS04"}, {{"AddOrEdit", "edit"}, {"UserName", "far"}}, false},
      {"BelowOwn", {"CHKHRS04"}, {{"AddOrEdit", "edit"}, {"UserName", "clerk"}}, true},
      {"AllDepartments", {"CHKHRS03"}, {{"AddOrEdit", "edit"}, {"UserName", "far"}}, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    signIn("admin" + std::to_string(++n), c.rights, 1);
    const auto r = get("/PeopleInfor.asp", c.query);
    EXPECT_EQ(r.body.find("name=\"form1\"") != std::string::npos, c.opens);
  }
}

struct SaveCase {
  const char* name;
  Rights rights;
  Fields post;
  const char* answer;  // part of the message box address; "" for no redirect
};

// The administrator sits in department 2, so department 1 is above the scope of CHKHRS04 and a
// move there is refused. The birthdays test the calendar and not just the pattern: 1981 has no 29
// February, 1984 has one. Refused edits of clerk run before Saved, and the rows are checked after
// the loop.
TEST_F(UserForm, SaveOutcomes) {
  const SaveCase cases[] = {
      {"NoRight", {"CHKHRS05"}, form("edit", "clerk", "2", "12*2*"), ""},
      {"NoMode", {"CHKHRS03"}, form("", "clerk", "2", "12*2*"), ""},
      {"AddTaken", {"CHKHRS03"}, form("add", "clerk", "2", ""), "对不起，系统已经存在该用户名"},
      {"EditGone", {"CHKHRS03"}, form("edit", "ghost", "2", ""), "对不起，您要修改的记录不存在。"},
      {"AddSa", {"CHKHRS03"}, form("add", "Sa", "2", ""), "用户账号含有非法字符"},
      {"DepartmentAboveOwn", {"CHKHRS04"}, form("edit", "clerk", "1", ""), ""},
      {"AccountOutsideScope", {"CHKHRS04"}, form("edit", "far", "2", ""), ""},
      {"PositionOfAnotherDepartment", {"CHKHRS03"}, form("edit", "clerk", "2", "15*3*"), ""},
      {"BadBirthday", {"CHKHRS03"}, with(form("edit", "clerk", "2", ""), "birthday", "1981-02-29"), "日期格式"},
      {"Saved", {"CHKHRS04"}, form("edit", "clerk", "2", "12*2*,2*2*"), "更新用户信息成功&url=PeopleList.asp"},
      {"Added", {"CHKHRS04"}, with(form("add", "newbie", "2", "2*2*"), "birthday", "1984-02-29"),
       "新建用户信息成功"},
  };
  int n = 0;
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    signIn("admin" + std::to_string(++n), c.rights, 2);
    const auto r = save(c.post);
    if (std::string(c.answer).empty()) {
      EXPECT_FALSE(r.location);
    } else {
      ASSERT_TRUE(r.location);
      EXPECT_THAT(urlDecode(*r.location), HasSubstr(c.answer));
    }
  }
  const auto clerk = row("ZQ_UserInfor", "clerk");
  EXPECT_EQ(clerk["Duty"].toText(), "12*2*,2*2*");
  EXPECT_EQ(clerk["Sex"].toText(), "女");
  EXPECT_EQ(clerk["ZIP"].toText(), "200000");
  // An empty birthday is stored as NULL, not as an empty or default date.
  EXPECT_TRUE(clerk["birthday"].isNull());
  EXPECT_TRUE(runtime::verifyPassword("old_pw1", clerk["UserPassWord"].toText()));
  EXPECT_EQ(row("HR_UserResume", "clerk")["JiGuan"].toInt64(), 7);
  EXPECT_EQ(row("ZQ_UserInfor", "far")["TureName"].toText(), "远");
  const auto added = row("ZQ_UserInfor", "newbie");
  ASSERT_FALSE(added.eof());
  EXPECT_TRUE(runtime::verifyPassword("kadeb", added["UserPassWord"].toText()));
  EXPECT_EQ(added["birthday"].toDate().year, 1984);
  EXPECT_FALSE(row("HR_UserResume", "newbie").eof());
  // A new account gets a résumé row at once, but no picture row while no picture was sent.
  EXPECT_TRUE(row("HR_UserPhoto", "newbie").eof());
}

TEST_F(UserForm, AStateTheFormDoesNotOfferSurvives) {
  signIn("sa");
  auto f = form("edit", "gone", "2", "");
  // Position 2 is AccountState in the list that form() builds; reordering that list would remove
  // another field here and the test would no longer cover a missing state.
  f.erase(f.begin() + 2);  // no AccountState posted: no radio was checked
  save(f);
  EXPECT_EQ(row("ZQ_UserInfor", "gone")["AccountState"].toText(), "3");
  save(with(form("edit", "gone", "2", ""), "AccountState", "2"));
  EXPECT_EQ(row("ZQ_UserInfor", "gone")["AccountState"].toText(), "2");
}

// The save by another administrator goes through with a redirect, but the posted password and
// state 0 are ignored. Comparing the stored hash as text shows that it was not even written anew.
TEST_F(UserForm, OnlySaSetsSasPasswordAndState) {
  addUser("sa", "Sa_pw", "1", "", 1);
  const std::string before = row("ZQ_UserInfor", "sa")["UserPassWord"].toText();
  signIn("admin", {"CHKHRS03"}, 1);
  auto f = with(with(with(form("edit", "sa", "1", ""), "UserPassWord", "Mine_1"), "PassWord", "Mine_1"),
                "AccountState", "0");
  const auto r = save(f);
  ASSERT_TRUE(r.location);
  EXPECT_EQ(row("ZQ_UserInfor", "sa")["UserPassWord"].toText(), before);
  EXPECT_EQ(row("ZQ_UserInfor", "sa")["AccountState"].toText(), "1");
}

TEST_F(UserForm, PhotoRoundTripOfFiveMegabytes) {
  signIn("sa");
  std::string png = "\x89PNG\r\n\x1A\n";
  png.reserve(5 * 1024 * 1024);
  // Since 131 is odd, the products run through all 256 byte values before repeating: 0, 131, 6 and
  // so on. Zero bytes and high bytes are therefore in the upload, and a path that treats it as
  // text would alter or cut it.
  for (std::size_t i = 0; png.size() < 5 * 1024 * 1024; ++i) png += static_cast<char>((i * 131) & 0xFF);
  // The count constructor is needed for the zero bytes, because a literal converted to a string
  // would end at the first one.
  const std::string gif = "GIF89a" + std::string(100, '\0');
  auto r = save(form("edit", "clerk", "2", "12*2*"),
                {{"photoimg", "me.png", "image/png", png}, {"qianming", "s.gif", "image/gif", gif}});
  ASSERT_TRUE(r.location);

  r = get("/showPhoto.asp", {{"UserName", "clerk"}});
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body.size(), png.size());
  // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of five megabytes.
  EXPECT_TRUE(r.body == png);
  EXPECT_THAT(r.contentType, HasSubstr("image/png"));
  EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");

  // A save without a new picture keeps the stored ones.
  save(form("edit", "clerk", "2", "12*2*"));
  r = get("/showqianming.asp", {{"UserName", "clerk"}});
  EXPECT_TRUE(r.body == gif);
  EXPECT_THAT(r.contentType, HasSubstr("image/gif"));
  EXPECT_EQ(get("/showPhoto.asp", {{"UserName", "clerk"}}).body.size(), png.size());
}

// The row is inserted directly, with no content type beside the bytes. Data that is not a picture
// must be sent as a download with sniffing turned off, so that the browser does not run it as a
// page.
TEST_F(UserForm, PictureThatIsNoPictureAndMissingPictures) {
  signIn("admin");
  exec("INSERT INTO HR_UserPhoto (UserName, photoImg) VALUES ('far', ?)",
       {Value::bytes("<script>alert(1)</script>")});
  auto r = get("/showPhoto.asp", {{"UserName", "far"}});
  EXPECT_THAT(r.contentType, HasSubstr("application/octet-stream"));
  EXPECT_EQ(r.header("Content-Disposition"), "attachment");
  EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
  // Three ways to have no signature: an account without one, an empty name and an unknown account.
  // Each must give the same 404.
  for (const char* who : {"clerk", "", "ghost"}) {
    SCOPED_TRACE(who);
    EXPECT_EQ(get("/showqianming.asp", {{"UserName", who}}).status, 404);
  }
  // The picture just served is requested again without a login, and the answer must lead to the
  // start page.
  newSession();
  r = get("/showPhoto.asp", {{"UserName", "far"}});
  EXPECT_THAT(r.body, HasSubstr("default.htm"));
}

}  // namespace
}  // namespace lumora::core::users
