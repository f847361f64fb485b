// The mail wizard's recipient step: the department tree, the staff who may
// receive mail as script data, and the template key handed on.
#include "tests/messaging/mail/mail_lists_fixture.h"

namespace lumora::messaging::mail {
namespace {

// Departments sort by OrderNumber among their siblings, so 21 comes before 20, and children follow
// their parent. Each level below the top adds one `|--`, which gives 23 two of them. Department 24
// has a parent that does not exist and is never reached.
TEST_F(MailListTest, RecipientStepOffersActiveStaffByDepartment) {
  exec("DELETE FROM ZQ_Department");
  exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES"
       " (20, '后排', 0, 2), (21, '前排', 0, 1), (22, '子部', 21, 1), (23, '孙部', 22, 1), (24, '孤儿', 99, 1)");
  // The third argument is the account state: "0" keeps x out of the list, while "1" lets the next
  // user in.
  addUser("x", "pw", "0", "", 22, "申请人");
  addUser("evil", "pw", "1", "", 22, "</script><b>\"'&");
  const Reply r = post("/PepoleSelect.asp", {{"model", "7\"><b>"}});
  EXPECT_THAT(r.body, HasSubstr("<input type=\"hidden\" id=\"model\" name=\"model\" value=\"7&quot;&gt;&lt;b&gt;\">"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"ALL\">----所有部门----</option><option value=\"21\">前排</option>"
                                "<OPTION value=22>|--子部</OPTION><OPTION value=23>|--|--孙部</OPTION>"
                                "<option value=\"20\">后排</option></select>"));
  EXPECT_THAT(r.body, Not(HasSubstr("孤儿")));
  EXPECT_THAT(r.body, HasSubstr("[\"u2#12\",\"王二\"]"));
  EXPECT_THAT(r.body, HasSubstr("[\"u3#12\",\"张三\"]"));
  EXPECT_THAT(r.body, HasSubstr("[\"evil#22\",\"\\u003c/script\\u003e\\u003cb\\u003e\\\"'\\u0026\"]"));
  for (const char* left : {"gone#", "x#", "申请人", "离职"}) EXPECT_THAT(r.body, Not(HasSubstr(left)));
  EXPECT_THAT(r.body, HasSubstr("<form id=\"powersearch\" name=\"powersearch\" action=\"MessageInfoModel.asp\" method=\"post\">"));
  EXPECT_THAT(r.body, HasSubstr("邮件向导：选择收件人(2/3)"));
  for (const char* routine : {"function ChangeDepart()", "function SaveSubmit()", "function doSeleOne()",
                              "function doDeSeleOne()", "function doSeleAll()", "function doDeSeleAll()"})
    EXPECT_THAT(r.body, HasSubstr(routine));
  // The page must end with its script's closing tag, so nothing may be written after it.
  EXPECT_EQ(r.body.rfind("</script>"), r.body.size() - std::string("</script>\r\n").size());
}

// With no active staff the script still needs a valid empty array, and a request without a
// template key gets an empty hidden field.
TEST_F(MailListTest, RecipientStepWithoutUsersOrDepartments) {
  exec("DELETE FROM ZQ_Department");
  exec("DELETE FROM ZQ_UserInfor WHERE UserName <> 'u1'");
  exec("UPDATE ZQ_UserInfor SET AccountState = '3'");
  const Reply r = get("/PepoleSelect.asp");
  EXPECT_THAT(r.body, HasSubstr("<option value=\"ALL\">----所有部门----</option></select>"));
  EXPECT_THAT(r.body, HasSubstr("var PickerUsers = [];"));
  EXPECT_THAT(r.body, HasSubstr("name=\"model\" value=\"\""));
}

}  // namespace
}  // namespace lumora::messaging::mail
