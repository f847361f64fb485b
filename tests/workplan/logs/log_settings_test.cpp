// The log settings: shown and stored only with the log-settings right; the
// first save creates the single row; a value that is no number stores nothing.
#include <gmock/gmock.h>

#include "tests/workplan/support/log_fixture.h"

namespace lumora::testkit {
namespace {

using ::testing::HasSubstr;

// Drives the settings page and its save handler as a signed-in user, then checks the replies
// against OA_WorkLog_Config read straight from the database. The right comes from the list given
// to signIn, so each test signs in before its first request.
class LogSettings : public LogTest {};

TEST_F(LogSettings, EmptyTableShowsSevenAndTheFirstSaveCreatesTheRow) {
  signIn("keeper", {"CHKPMM06"});
  EXPECT_THAT(get("/workplan/OA_LogConfig.asp").body, HasSubstr("name=\"DaysEdit\" class=\"longtext\" maxlength=\"50\" value=\"7\""));
  const Reply r = post("/workplan/OA_LogConfigDo.asp", {{"DaysEdit", "3"}});
  ASSERT_TRUE(r.location);
  EXPECT_THAT(*r.location, HasSubstr("&url=workplan/OA_LogConfig.asp"));
  // The whole column is compared, so a second row fails the test just as a wrong value does.
  EXPECT_EQ(column("SELECT DaysEdit FROM OA_WorkLog_Config"), std::vector<std::string>{"3"});
  // Zero is a real setting: it must overwrite the 3 and be shown as 0, not fall back to the 7 of
  // an empty table.
  post("/workplan/OA_LogConfigDo.asp", {{"DaysEdit", "0"}});
  EXPECT_EQ(column("SELECT DaysEdit FROM OA_WorkLog_Config"), std::vector<std::string>{"0"});
  EXPECT_THAT(get("/workplan/OA_LogConfig.asp").body, HasSubstr("value=\"0\""));
}

TEST_F(LogSettings, WithoutTheRightBothPagesAreEmptyAndNothingIsStored) {
  signIn("clerk", {"CHKPMM01"});
  EXPECT_EQ(get("/workplan/OA_LogConfig.asp").body, "");
  const Reply r = post("/workplan/OA_LogConfigDo.asp", {{"DaysEdit", "3"}});
  EXPECT_EQ(r.body, "");
  EXPECT_FALSE(r.location);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_WorkLog_Config").toInt64(), 0);
}

TEST_F(LogSettings, AValueThatIsNoNumberIsReportedAndLeavesTheSetting) {
  signIn("keeper", {"CHKPMM06"});
  window(5);
  EXPECT_EQ(post("/workplan/OA_LogConfigDo.asp", {{"DaysEdit", ""}}).body, "");
  // The second value starts with a digit, so a conversion that stops at the first odd character
  // would store 1 over the 5.
  for (const char* bad : {"abc", "1 OR 1=1"}) {
    SCOPED_TRACE(bad);
    const Reply r = post("/workplan/OA_LogConfigDo.asp", {{"DaysEdit", bad}});
    EXPECT_THAT(r.body, HasSubstr("Routine : PQWoroalogconfigd.I_init"));
    EXPECT_EQ(column("SELECT DaysEdit FROM OA_WorkLog_Config"), std::vector<std::string>{"5"});
  }
}

}  // namespace
}  // namespace lumora::testkit
