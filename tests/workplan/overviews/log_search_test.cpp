// The overview's search dialog: the department list of the view's scope,
// the staff table for the browser with its values escaped, the dates.
#include <gmock/gmock.h>

#include "tests/workplan/support/overview_fixture.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Requests the search dialog for either view and checks the HTML it writes: the department
// options, the script table of staff, and the preset dates. The fixture's manager supplies the
// right, and the action picks the scope.
class LogSearch : public OverviewTest {};

TEST_F(LogSearch, TheDepartmentViewListsTheDepartmentsBelowTheManagers) {
  manager({"CHKPMM04"});
  const Reply r = get("/workplan/Log_Search.asp", {{"action", "sub"}});
  // The options do not follow the keys, as 12 stands before 11. 一组 comes right after 北区 with a |--
  // prefix that marks its level.
  EXPECT_THAT(r.body, HasSubstr("<option value=\"ALL\">----所有部门----</option><option value=\"12\">南区</option>"
                                "<option value=\"11\">北区</option><OPTION value=13>|--一组</OPTION></select>"));
  EXPECT_THAT(r.body, Not(HasSubstr(">销售部<")));
  EXPECT_THAT(r.body, Not(HasSubstr(">财务部<")));
  // The dialog presets a range that starts seven days before its end, whereas the overview without
  // dates shows a single day.
  EXPECT_THAT(r.body, HasSubstr("name=\"SDate\" class=\"txtinput\" style=\"width:80px\" value=\"2025-12-29\""));
  EXPECT_THAT(r.body, HasSubstr("name=\"EDate\" class=\"txtinput\" style=\"width:80px\" value=\"2026-1-5\""));
}

TEST_F(LogSearch, TheAllStaffViewListsTheWholeTreeAndTheTableEveryActiveUser) {
  manager({"CHKPMM05"});
  // The quote, the closing script tag and the line break would each end the string or the script
  // early if written raw.
  exec("UPDATE ZQ_UserInfor SET TureName = ? WHERE UserName = 'money'", {"会\"计</script>\n"});
  const Reply r = get("/workplan/Log_Search.asp", {{"action", "total"}});
  EXPECT_THAT(r.body, HasSubstr(">销售部</option>"));
  EXPECT_THAT(r.body, HasSubstr(">财务部</option>"));
  // Index 1 holds the account joined to its department key by #, index 2 the name at the same
  // position, so the two must stay in step.
  EXPECT_THAT(r.body, HasSubstr("UserArray[1][5] = \"north#11\"; UserArray[2][5] = \"北\\x3C人\\x3E\";"));
  EXPECT_THAT(r.body, Not(HasSubstr("\"gone#11\"")));
  EXPECT_THAT(r.body, Not(HasSubstr("会\"计</script>")));
  EXPECT_EQ(r.body.find("</script>\n\""), std::string::npos);
}

}  // namespace
}  // namespace lumora::testkit
