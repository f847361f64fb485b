// The video-call page: the staff by department in the walk's order, each
// user with the address or "NONE", and the page written whole around a
// broken branch of the stored tree.
#include <gmock/gmock.h>

#include <optional>
#include <string>

#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using lumora::testkit::PrintTo;

// Builds small department trees with users and compares the options of the call list on the
// meeting page. The fixture cuts the options out of the page, so most tests can check order,
// indentation and values as one text. The bar defined here is the indent of one level, repeated
// for deeper ones. Most tests sign in with department 99, which they do not create, so the
// signed-in user stays out of the list.
const std::string kBar = "|&nbsp;&nbsp;";

class WebMeeting : public PageTest {
 protected:
  std::string options() {
    const Reply r = get("/WebMeeting.asp");
    // The searched text is 11 characters long, so from points just behind the opening select tag.
    const std::size_t from = r.body.find("width=\"10\">") + 11;
    return r.body.substr(from, r.body.find("</select>") - from);
  }
  // Parent 0 makes a top-level department, where the walk over the tree begins.
  void dept(long long key, const std::string& name, long long parent, int order = 0) {
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES (?, ?, ?, ?)",
         {key, name, parent, order});
  }
};

TEST_F(WebMeeting, DepartmentThenUsersThenSubDepartments) {
  dept(10, "D", 0);
  dept(11, "S", 10);
  addUser("u1", "pw", "1", "", 10, "U1");
  addUser("u2", "pw", "2", "", 11, "U2");
  exec("UPDATE ZQ_UserInfor SET IPAddress = '10.0.0.5' WHERE UserName = 'u1'");
  signIn("me", {}, 99);
  // D stands at level 0, its user and its sub-department S at level 1 with one bar, and the user
  // of S at level 2 with two. Users come before sub-departments, and u2, without an address, gets
  // NONE.
  EXPECT_EQ(options(), "<option value='NONE'>D</OPTION> <OPTION VALUE='10.0.0.5'>" + kBar + "*U1</OPTION> "
                       "<OPTION value='NONE'>" + kBar + "S</OPTION><OPTION VALUE='NONE'>" + kBar + kBar +
                       "*U2</OPTION> ");
}

// Keys 1, 2, 3 carry the order numbers 2, 1, 3, so the expected A, B, C differs from both key
// order and insertion order.
TEST_F(WebMeeting, TopDepartmentsByOrderNumber) {
  dept(1, "B", 0, 2);
  dept(2, "A", 0, 1);
  dept(3, "C", 0, 3);
  signIn("me", {}, 99);
  EXPECT_EQ(options(), "<option value='NONE'>A</OPTION> <option value='NONE'>B</OPTION> <option value='NONE'>C</OPTION> ");
}

struct AddressCase {
  std::string name;
  Value address;
  std::string value;
};

class CallAddresses : public WebMeeting, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(CallAddresses, AddressOrNone) {
  const AddressCase& c = GetParam();
  dept(10, "D", 0);
  addUser("u1", "pw", "1", "", 10, "U1");
  exec("UPDATE ZQ_UserInfor SET IPAddress = ? WHERE UserName = 'u1'", {c.address});
  signIn("me", {}, 99);
  EXPECT_THAT(options(), HasSubstr("<OPTION VALUE='" + c.value + "'>" + kBar + "*U1</OPTION> "));
}

// Only an empty text and NULL turn into NONE; three blanks are passed on unchanged. The value
// stands between single quotes in the markup, so a quote in it has to be encoded.
INSTANTIATE_TEST_SUITE_P(Tools, CallAddresses,
                         ::testing::Values(AddressCase{"Address", "10.0.0.5", "10.0.0.5"},
                                           AddressCase{"Empty", "", "NONE"}, AddressCase{"Null", Value::null(), "NONE"},
                                           AddressCase{"Blanks", "   ", "   "},
                                           AddressCase{"Quote", "a'b<", "a&#39;b&lt;"}),
                         [](const auto& info) { return info.param.name; });

// States 1 and 2 are listed, 0 and 3 are not. The four accounts share one department, so the state
// alone makes the difference.
TEST_F(WebMeeting, OnlyStaffAccountsAreListed) {
  dept(10, "D", 0);
  addUser("s1", "pw", "1", "", 10, "系统");
  addUser("s2", "pw", "2", "", 10, "非系统");
  addUser("s0", "pw", "0", "", 10, "申请");
  addUser("s3", "pw", "3", "", 10, "离职");
  signIn("me", {}, 99);
  const std::string list = options();
  EXPECT_THAT(list, HasSubstr("*系统</OPTION>"));
  EXPECT_THAT(list, HasSubstr("*非系统</OPTION>"));
  EXPECT_THAT(list, Not(HasSubstr("申请")));
  EXPECT_THAT(list, Not(HasSubstr("离职")));
}

// With one parent per department a loop cannot hang below a top-level
// department; the departments of a loop are not reached and the page is
// written whole.
TEST_F(WebMeeting, DepartmentsOfALoopAreNotReached) {
  dept(10, "D", 0);
  // Departments 20 and 21 name each other as parent. Neither has parent 0, so a walk that starts
  // at the top level does not enter the loop, and user u1 in 20 stays unlisted.
  dept(20, "A", 21);
  dept(21, "B", 20);
  addUser("u1", "pw", "1", "", 20, "U1");
  signIn("me", {}, 99);
  const Reply r = get("/WebMeeting.asp");
  EXPECT_THAT(r.body, HasSubstr("<option value='NONE'>D</OPTION> </select>"));
  // The object tag closes further down the page, which shows that writing went on after the list.
  EXPECT_THAT(r.body, HasSubstr("</OBJECT>"));
  EXPECT_THAT(r.body, Not(HasSubstr("U1")));
}

TEST_F(WebMeeting, WritesTheControlAndButtons) {
  signIn("me");
  const Reply r = get("/WebMeeting.asp");
  EXPECT_THAT(r.body, HasSubstr("<title>网络视频会议</title>"));
  // No department is created here, so the select must be written with nothing between its tags.
  EXPECT_THAT(r.body, HasSubstr("<select name=\"CallToAddress\" id=\"CallToAddress\" class=\"pt9\" scrollleft=\"0\" "
                                "width=\"10\"></select>"));
  EXPECT_THAT(r.body, HasSubstr("alert(\"对不起，您所呼叫的用户没有设置 IP地址或机器名\");"));
  EXPECT_THAT(r.body, HasSubstr("classid=\"CLSID:3E9BAF2D-7A79-11d2-9334-0000F875AE17\" VIEWASTEXT"));
  EXPECT_THAT(r.body, HasSubstr("<!--唤醒本地界面"));
}

}  // namespace
}  // namespace lumora::testkit
