// The borrower dialog: the active staff as script data, encoded for the
// script, and the department options, whose tree walk stops on a loop.
#include <gmock/gmock.h>

#include "tests/library/borrow_fixture.h"

namespace lumora::borrowtest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

TEST_F(BorrowTest, DialogOffersActiveStaffOnly) {
  for (const auto& [account, state] : {std::pair{"act1", "1"}, {"act2", "2"}, {"apply0", "0"}, {"gone3", "3"}})
    addUser(account, "pw", state, "", 1, std::string("名") + account);
  signIn("q");
  const Reply r = get("/book/Book_SearchTJ.asp");
  EXPECT_THAT(r.body, HasSubstr("\"act1#1\""));
  EXPECT_THAT(r.body, HasSubstr("\"act2#1\""));
  EXPECT_THAT(r.body, Not(HasSubstr("apply0")));
  EXPECT_THAT(r.body, Not(HasSubstr("gone3")));
  EXPECT_THAT(r.body, HasSubstr("<title>选择用户</title>"));
  EXPECT_THAT(r.body, HasSubstr("<option value=\"ALL\">----所有部门----</option>"));
}

TEST_F(BorrowTest, DialogNamesAreScriptDataAndDepartmentLoopsStop) {
  addUser("odd", "pw", "1", "", 1, "a\"b'c#d</script>");
  // Department 0 under 0 is its own child: the walk must stop.
  exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES"
       " (70, '环<甲>', 0, 1), (73, '下级', 70, 1), (0, '零', 0, 2)");
  signIn("q");
  const Reply r = get("/book/Book_SearchTJ.asp");
  EXPECT_THAT(r.body, Not(HasSubstr("a\"b'c#d</script>")));
  EXPECT_THAT(r.body, HasSubstr("环&lt;甲&gt;"));
  EXPECT_THAT(r.body, HasSubstr("|--下级"));
  EXPECT_THAT(r.body, HasSubstr("function SaveAndExit()"));
}

TEST_F(BorrowTest, DialogNeedsALogin) {
  const Reply r = get("/book/Book_SearchTJ.asp");
  EXPECT_THAT(r.body, HasSubstr("default.htm"));
  EXPECT_THAT(r.body, Not(HasSubstr("选择用户")));
}

}  // namespace
}  // namespace lumora::borrowtest
