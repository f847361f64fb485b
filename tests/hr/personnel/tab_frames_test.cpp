// The two tab frames of the personnel folder: static pages whose frames hold
// the dictionary editors and, in the employee frame, the user record form
// with the request's values whole.
#include <gmock/gmock.h>

#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Needs no rows of its own: the tests request the two frame pages and compare tab captions, tab
// order and the addresses the inner frames load.
class TabFrames : public testkit::PageTest {};

TEST_F(TabFrames, DictionaryFrameHoldsTheFourEditorsWithTabZeroOpen) {
  const Reply r = get("/hr/hr_DMain.asp", {{"anything", "<x>"}});
  EXPECT_EQ(r.status, 200);
  // Each caption is paired with the CurrentType its editor must be opened with.
  const char* tabs[][2] = {{"籍贯字典", "1"}, {"民族字典", "2"}, {"政治面貌字典", "3"}, {"职称字典", "4"}};
  std::size_t last = 0;
  for (const auto& t : tabs) {
    const auto at = r.body.find(std::string(">") + t[0] + "</td>");
    ASSERT_NE(at, std::string::npos) << t[0];
    EXPECT_GT(at, last);
    last = at;
    EXPECT_THAT(r.body, HasSubstr(std::string("src=\"HR_DictionaryEdit.asp?CurrentType=") + t[1] + "\""));
  }
  // Tab 0 carries the class of the open tab and tab 3 that of a closed one.
  EXPECT_THAT(r.body, HasSubstr("<td class=\"sec2\" width=\"10%\" align=\"center\" onclick=\"secBoard(0)\">籍贯字典</td>"));
  EXPECT_THAT(r.body, HasSubstr("<td class=\"sec1\" width=\"10%\" align=\"center\" onclick=\"secBoard(3)\">职称字典</td>"));
  EXPECT_THAT(r.body, HasSubstr("<tbody style=\"display:\">"));
  EXPECT_THAT(r.body, HasSubstr("<tbody style=\"display:none\">"));
  EXPECT_THAT(r.body, HasSubstr("bodies[n].style.display = \"\";"));
  // The first request carried a stray parameter and this one none; equal bodies show that the
  // query does not reach the page.
  EXPECT_EQ(get("/hr/hr_DMain.asp").body, r.body);
}

TEST_F(TabFrames, EmployeeFrameCarriesTheAccountWholeToTheRecordForm) {
  struct Case {
    const char* name;
    testkit::Fields query;
    std::string source;
  };
  // The account is URL-encoded first, so its own &, # and = cannot split the address: a&b#c=d e"
  // becomes a%26b%23c%3Dd+e%22. The ampersand that really separates the two parameters is then
  // HTML-encoded for the attribute. Absent values leave both parameters present but empty.
  const Case cases[] = {
      {"no values", {}, "../PeopleInfor.asp?AddOrEdit=&amp;UserName="},
      {"edit", {{"AddOrEdit", "edit"}, {"UserName", "lina"}}, "../PeopleInfor.asp?AddOrEdit=edit&amp;UserName=lina"},
      {"awkward account", {{"AddOrEdit", "edit"}, {"UserName", "a&b#c=d e\""}},
       "../PeopleInfor.asp?AddOrEdit=edit&amp;UserName=a%26b%23c%3Dd+e%22"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply r = get("/hr/hr_InfoMain.asp", c.query);
    EXPECT_THAT(r.body, HasSubstr("src=\"" + c.source + "\""));
    EXPECT_THAT(r.body, HasSubstr(">基本信息</td>"));
    EXPECT_THAT(r.body, HasSubstr(">合同信息</td>"));
    EXPECT_THAT(r.body, HasSubstr("src=\"HR_DictionaryEdit.asp?CurrentType=2\""));
    EXPECT_THAT(r.body, Not(HasSubstr("CurrentType=1\"")));
  }
}

}  // namespace
}  // namespace lumora
