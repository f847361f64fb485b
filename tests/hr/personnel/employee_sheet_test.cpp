// The employee file sheet: who may read whose file, the sheet of an
// account with and without its rows, the dictionary names by key, and every
// stored value written as text.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;
using lumora::testkit::PrintTo;

constexpr const char* kPage = "/hr/PeopleResume.asp";

// Departments 10 > 11 > 12 and 20 apart; 30 and 31 are each other's parent.
class EmployeeSheet : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES"
         " (10, '技术部', 0, 1), (11, '研发组', 10, 1), (12, '测试组', 11, 1), (20, '市场部', 0, 2),"
         " (30, '甲', 31, 1), (31, '乙', 30, 1)");
    exec("INSERT INTO ZQ_DutyPower (ZQID, DutyName, Department, FunList) VALUES (501, '经理', 10, ''), (502, '组长', 11, '')");
    exec("INSERT INTO HR_Dictionary (HRID, ZDType, TypeName, OrderNumber) VALUES"
         " (1, '1', '北京', 1), (2, '2', '汉族', 1), (3, '3', '群众', 1), (4, '4', '工程师', 1)");
    // The first pair is spelled out because it fixes the element type that the bare braces after
    // it are read as.
    for (auto [account, department] : {std::pair{"dev", 11}, {"tester", 12}, {"seller", 20}, {"looped", 31}})
      addUser(account, "pw", "1", "", department, std::string("名") + account);
    addUser("gone", "pw", "3", "", 20, "离职者");
  }
};

struct ScopeCase {
  std::string name;
  testkit::Rights rights;
  // The viewer's department; the account's own comes from SetUp.
  long long department;
  std::string account;
  bool shown;
};
class SheetScope : public EmployeeSheet, public ::testing::WithParamInterface<ScopeCase> {};

// A refusal must be an entirely empty body, not a page without values. A viewer in 10 opens tester
// in 12, because 12 leads up to 11 and 11 to 10. A viewer in 12 gets nothing for dev in 11, whose
// way up is 10 and then the root.
TEST_P(SheetScope, OpensOnlyWithinTheViewersScope) {
  const ScopeCase& c = GetParam();
  signIn("viewer", c.rights, c.department);
  const Reply r = get(kPage, {{"UserName", c.account}});
  if (c.shown) {
    EXPECT_THAT(r.body, HasSubstr("<title>员工档案查看</title>"));
    EXPECT_THAT(r.body, HasSubstr("名" + c.account + "档案"));
  } else {
    EXPECT_EQ(r.body, "");
  }
}

// The looped account sits in 31 under a viewer in 30, so the answer must arrive although the two
// departments circle. A missing account gives an empty body under CHKHRS04, whereas sa gets the
// bare sheet in a later test.
INSTANTIATE_TEST_SUITE_P(
    Rights, SheetScope,
    ::testing::Values(ScopeCase{"NoRight", {"CHKHRS05"}, 10, "dev", false},
                      ScopeCase{"AllDepartmentsOtherDepartment", {"CHKHRS03"}, 20, "dev", true},
                      ScopeCase{"OwnDepartmentBelow", {"CHKHRS04"}, 10, "tester", true},
                      ScopeCase{"OwnDepartmentItself", {"CHKHRS04"}, 11, "dev", true},
                      ScopeCase{"OwnDepartmentAbove", {"CHKHRS04"}, 12, "dev", false},
                      ScopeCase{"OwnDepartmentElsewhere", {"CHKHRS04"}, 10, "seller", false},
                      ScopeCase{"OwnDepartmentLoopInTheTree", {"CHKHRS04"}, 30, "looped", true},
                      ScopeCase{"OwnDepartmentMissingAccount", {"CHKHRS04"}, 10, "nobody", false}),
    [](const auto& info) { return info.param.name; });

TEST_F(EmployeeSheet, AllDepartmentsSeeADepartedUserAndSaSeesAll) {
  signIn("viewer", {"CHKHRS03"}, 10);
  EXPECT_THAT(get(kPage, {{"UserName", "gone"}}).body, HasSubstr("离职者档案"));
  signIn("sa");
  EXPECT_THAT(get(kPage, {{"UserName", "seller"}}).body, HasSubstr("名seller档案"));
}

TEST_F(EmployeeSheet, AMissingAccountGivesEveryLabelAndNoValue) {
  signIn("sa");
  const Reply r = get(kPage, {{"UserName", "nobody"}});
  // The heading's word follows the tag directly, so no name was put before it. The labels below
  // show the same by closing their cell right after the colon.
  EXPECT_THAT(r.body, HasSubstr("<b><font size=\"4\">档案</font></b>"));
  EXPECT_THAT(r.body, HasSubstr("src=\"../images/photo_none.gif\" width=\"150\" height=\"180\" alt=\"相片大小为150*180.\""));
  for (const char* label : {"<td nowrap>部门：</td>", "<td nowrap>职务：</td>", "<td nowrap>籍贯：</td>",
                            "<td nowrap>职称：</td>", "<td nowrap>邮编：</td><td nowrap>专长：</td>"})
    EXPECT_THAT(r.body, HasSubstr(label)) << label;
  // Each block must start after the one before it. The ASSERT has to come first, since npos is the
  // largest position and would pass the comparison.
  std::size_t last = 0;
  for (const char* block : {"基本信息", "家庭情况", "教育情况", "合同信息", "工作经历", "备注信息"}) {
    const auto at = r.body.find(std::string(">") + block + "</font>");
    ASSERT_NE(at, std::string::npos) << block;
    EXPECT_GT(at, last);
    last = at;
  }
  EXPECT_THAT(r.body, HasSubstr("<!--开始-->"));
  EXPECT_THAT(r.body, HasSubstr("<!--结束-->"));
}

TEST_F(EmployeeSheet, ShowsTheCardWithEveryValueWrittenAsText) {
  signIn("sa");
  // Duty holds key*department pairs split by commas. Keys 501 and 502 give the two names; 999 has
  // no row in ZQ_DutyPower and must leave neither a name nor a second separator.
  exec("UPDATE ZQ_UserInfor SET Duty = '501*10,999*1,502*11', Address = '<b>街</b>', Email = 'a@b.c', ZIP = '100080',"
       " Sex = '男' WHERE UserName = 'dev'");
  // A photo row without bytes is enough for the sheet to point at showPhoto.asp.
  exec("INSERT INTO HR_UserPhoto (UserName, photoImg) VALUES ('dev', NULL)");
  // Key 1 gives 北京, while key 0 names no row and leaves its cell as empty as NULL does. Key 4 in
  // ZZMM gives 工程师 although that row has ZDType 4, so the name is found by HRID alone.
  exec("INSERT INTO HR_UserResume (UserName, isMarried, JiGuan, MinZu, ZZMM, ZhiCheng, UserEducation, SWorkDate)"
       " VALUES ('dev', '否', 1, 0, 4, NULL, ?, '2001-07')",
       {"第一行\r\n  第二行 <i>"});
  const Reply r = get(kPage, {{"UserName", "dev"}});
  EXPECT_THAT(r.body, HasSubstr("<td nowrap>部门：研发组</td>"));
  EXPECT_THAT(r.body, HasSubstr("<td nowrap>职务：经理、组长</td>"));
  EXPECT_THAT(r.body, HasSubstr("<td nowrap colspan=\"2\">地址：&lt;b&gt;街&lt;/b&gt;</td>"));
  EXPECT_THAT(r.body, HasSubstr("<td nowrap>电子信箱：a@b.c</td>"));
  EXPECT_THAT(r.body, HasSubstr("src=\"../showPhoto.asp?UserName=dev\""));
  EXPECT_THAT(r.body, HasSubstr("<td nowrap>婚否：否</td><td nowrap>籍贯：北京</td><td nowrap>民族：</td>"
                                "<td nowrap>政治面貌：工程师</td>"));
  EXPECT_THAT(r.body, HasSubstr("<td nowrap>参加工作时间：2001-07</td><td nowrap>职称：</td>"));
  EXPECT_THAT(r.body, HasSubstr("第一行<br>\n&nbsp;&nbsp;第二行&nbsp;&lt;i&gt;"));
}

// Left raw, the ampersand would end the account at "a" and start another parameter.
TEST_F(EmployeeSheet, ThePhotoAddressCarriesTheAccountUrlEncoded) {
  signIn("sa");
  addUser("a&b c", "pw", "1", "", 10, "怪名");
  exec("INSERT INTO HR_UserPhoto (UserName, photoImg) VALUES ('a&b c', NULL)");
  EXPECT_THAT(get(kPage, {{"UserName", "a&b c"}}).body, HasSubstr("src=\"../showPhoto.asp?UserName=a%26b+c\""));
}

// The part written before the failing cell stays, the report lands inside that cell, and the later
// block 合同信息 is absent.
TEST_F(EmployeeSheet, ADictionaryKeyThatIsNoNumberCutsTheSheetAtItsCell) {
  if (db().engine() == "postgresql") GTEST_SKIP() << "an INT column of the server engine holds numbers only";
  signIn("sa");
  exec("INSERT INTO HR_UserResume (UserName, JiGuan) VALUES ('dev', 'x')");
  const Reply r = get(kPage, {{"UserName", "dev"}});
  EXPECT_THAT(r.body, HasSubstr("<td nowrap>籍贯： Error Type mismatch LINE0 Routine : PQHrpeopleresume.I_init"));
  EXPECT_THAT(r.body, Not(HasSubstr("合同信息")));
}

TEST_F(EmployeeSheet, PrintingHidesTheBarsAndRestoresThemAfter) {
  signIn("sa");
  const Reply r = get(kPage, {{"UserName", "dev"}});
  EXPECT_THAT(r.body, HasSubstr("@media print { #THeader1, #THeader2 { display: none; } }"));
  EXPECT_THAT(r.body, HasSubstr("document.getElementById(\"THeader1\").style.display = \"\";"));
  EXPECT_THAT(r.body, HasSubstr("onbeforeprint=\"window_onbeforeprint()\" onafterprint=\"window_onafterprint()\""));
}

}  // namespace
}  // namespace lumora
