// The page bench's statement count: a page answers with the number of
// statements it ran, also when it closed its own connection before its end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testkit/page_test.h"

namespace lumora::testkit {
namespace {

// Read once, before the first page runs.
const bool kCountsStatements = setenv("LUMORA_COUNT_STATEMENTS", "1", 1) == 0;

class StatementCount : public PageTest {};

TEST_F(StatementCount, APageThatClosesItsConnectionStillReportsItsStatements) {
  ASSERT_TRUE(kCountsStatements);
  addUser("zhang", "pw", "1");
  signIn("zhang");
  // The first view reads the account's sign-in generation on a server
  // engine; the views after it find it kept by the host.
  get("/OnLinePeopleList.asp");
  // The presence panel reads its groups and people, then lets its
  // connection go before it writes its end.
  const Reply reply = get("/OnLinePeopleList.asp");
  ASSERT_EQ(reply.status, 200);
  EXPECT_GT(std::stoll(reply.header("X-Lumora-Statements")), 2);
  // The count is the page's own, not what the thread ran before it.
  const long long again = std::stoll(get("/OnLinePeopleList.asp").header("X-Lumora-Statements"));
  EXPECT_EQ(again, std::stoll(reply.header("X-Lumora-Statements")));
}

}  // namespace
}  // namespace lumora::testkit
