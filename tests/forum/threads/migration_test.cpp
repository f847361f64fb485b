// An older database whose forum counters were left empty is brought
// forward with 0 in them, since the pages add to the stored value.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "runtime/setup/install.h"

namespace lumora::forumtest {
namespace {

// Only the columns that the test touches. The counters have neither a default nor NOT NULL, so
// rows can hold NULL in them.
constexpr std::string_view kOlder = R"SQL(-- version 9
CREATE TABLE ZQ_UserInfor (
  UserName VARCHAR(16),
  TureName VARCHAR(15),
  fdForumDocCount INT
);
CREATE TABLE OA_ForumDetail (
  fdid IDENTITY,
  fdsubject VARCHAR(255),
  fdhittime INT,
  fdReplyCount INT
);
)SQL";

TEST(ForumCounters, OlderEmptyCountersBecomeZero) {
  // The process id keeps test runs at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("lumora_forum_migration_" + std::to_string(::getpid()));
  // Clears what an aborted run with the same id may have left.
  std::filesystem::remove_all(folder);
  auto conn = db::defaultFactory()->open("driver={sqlite};server=" + folder.string() + ";database=Older;uid=;pwd=");
  db::applySchema(*conn, db::parseSchema(kOlder, "older"));
  conn->execute("INSERT INTO ZQ_UserInfor (UserName, TureName, fdForumDocCount) VALUES ('li', '李', NULL)");
  // A counter that already holds a number must come through unchanged.
  conn->execute("INSERT INTO ZQ_UserInfor (UserName, TureName, fdForumDocCount) VALUES ('wang', '王', 4)");
  conn->execute("INSERT INTO OA_ForumDetail (fdsubject, fdhittime, fdReplyCount) VALUES ('t', NULL, NULL)");
  runtime::prepareDatabase(*conn);
  // Comparing inside the query matters: NULL never equals 0 in SQL, so a counter still empty would
  // not be counted.
  EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM ZQ_UserInfor WHERE UserName = 'li' AND fdForumDocCount = 0").toInt64(), 1);
  EXPECT_EQ(conn->scalar("SELECT fdForumDocCount FROM ZQ_UserInfor WHERE UserName = 'wang'").toInt64(), 4);
  EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM OA_ForumDetail WHERE fdhittime = 0 AND fdReplyCount = 0").toInt64(), 1);
  // The connection is let go before the folder holding its database is removed.
  conn.reset();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace lumora::forumtest
