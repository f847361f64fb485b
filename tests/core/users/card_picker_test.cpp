// The user card with its quick mail, and the one-user picker's data.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora::core::users {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The four accounts differ in their third argument, the status: the picker is expected to offer
// "1" and "2" and to leave out "0" and "3".
class CardAndPicker : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber)"
         " VALUES (1, '总部', 0, 1), (2, '财务部', 1, 1)");
    exec("INSERT INTO ZQ_DutyPower (ZQID, Department, DutyName, FunList)"
         " VALUES (12, 2, '会计', ''), (14, 2, '出纳', '')");
    // Clerk's duty text names positions 12 and 14, both in department 2. The real name holds a
    // quote and a closing script tag, so one account tests the escaping in HTML as well as in
    // script.
    addUser("clerk", "pw", "1", "12*2*,14*2*", 2, "王\"五</script>");
    addUser("staff", "pw", "2", "", 1, "李四");
    addUser("apply", "pw", "0", "", 1, "申请人");
    addUser("left", "pw", "3", "", 1, "离职人");
    exec("UPDATE ZQ_UserInfor SET Email = 'w@x.cn' WHERE UserName = 'clerk'");
    // The signed-in viewer is a user as well and counts in the picker's total.
    signIn("viewer");
  }
};

// The account is found whatever its case, and the card writes the stored spelling: CLERK is asked
// for and clerk becomes the recipient. The two position numbers are turned into names joined by
// "、".
TEST_F(CardAndPicker, CardShowsTheStoredAccountToEverySignedInUser) {
  auto r = get("/PeopleInforDis.asp", {{"UserName", "CLERK"}, {"TypeNumber", "0"}});
  EXPECT_THAT(r.body, HasSubstr("name=\"EmailTo\" value=\"clerk\""));
  EXPECT_THAT(r.body, HasSubstr(" 财务部 "));
  EXPECT_THAT(r.body, HasSubstr("会计、出纳"));
  EXPECT_THAT(r.body, HasSubstr("王&quot;五&lt;/script&gt;信息"));
  EXPECT_THAT(r.body, HasSubstr("href=\"mailto:w@x.cn\""));
  EXPECT_THAT(r.body, HasSubstr("邮件内容<font"));
  EXPECT_THAT(r.body, HasSubstr("name=\"EmailContent\""));
  EXPECT_THAT(r.body, HasSubstr("action=\"MessageInforDo.asp\""));
  EXPECT_EQ(session()["MyEditContent"].toText(), "");

  // An unknown account still draws the mail form, with an empty recipient. This request also
  // leaves out TypeNumber, and the content label is then the shorter one.
  r = get("/PeopleInforDis.asp", {{"UserName", "ghost"}});
  EXPECT_THAT(r.body, HasSubstr("name=\"EmailTo\" value=\"\""));
  EXPECT_THAT(r.body, HasSubstr("向<font color=\"red\"></font>发送内部邮件"));
  EXPECT_THAT(r.body, HasSubstr(">内容<font"));

  // Without a UserName the page stays empty, unlike for a name that is not found.
  EXPECT_EQ(get("/PeopleInforDis.asp").body, "");
}

TEST_F(CardAndPicker, PickerOffersActiveUsersEscapedForItsScript) {
  const auto r = get("/PeopleSelect.asp");
  EXPECT_THAT(r.body, HasSubstr("<HTML><HEAD><TITLE>选择用户</TITLE>\r\n"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"ALL\" selected>----所有部门----</option>"
                                "<option value=\"1\">总部</option><OPTION value=2>|--财务部</OPTION>"));
  // The second index is the entry, the first tells account#department from real name. In the name
  // the quote gets a backslash and the angle brackets become \x3C and \x3E, since a literal
  // closing tag would end the script block early.
  EXPECT_THAT(r.body, HasSubstr("UserArray[1][1] = \"clerk#2\"; UserArray[2][1] = \"王\\\"五\\x3C/script\\x3E\""));
  EXPECT_THAT(r.body, HasSubstr("AddEntry(\"staff#1\", \"李四\")"));
  EXPECT_THAT(r.body, Not(HasSubstr("apply#")));
  EXPECT_THAT(r.body, Not(HasSubstr("left#")));
  EXPECT_THAT(r.body, HasSubstr("var TotalCount = 3;"));  // clerk, staff, viewer
  EXPECT_THAT(r.body, HasSubstr("picker.js"));
  EXPECT_THAT(r.body, Not(HasSubstr("王\"五</script>")));
}

}  // namespace
}  // namespace lumora::core::users
