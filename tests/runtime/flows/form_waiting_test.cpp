// The waiting counts of the application tables: the writer's moves, the
// tables that are counted, the recount and the start-up backfill.
#include "runtime/flows/form_waiting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/db/schema.h"
#include "runtime/setup/install.h"
#include "testkit/form_waiting.h"
#include "testkit/page_test.h"

namespace lumora::runtime::flows::waiting {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class FormWaiting : public testkit::PageTest {
 protected:
  // Table n with the given stages; bound to a process set, or a type-A
  // definition when `defined`.
  void form(long long n, const std::string& stages, bool defined = false) {
    if (defined)
      exec("INSERT INTO Usr_Table (UsrID, Name, TableType) VALUES (?, 'f', 'A')", {n});
    else
      exec("INSERT INTO OA_CheckProSet (ApplyType, ProcessName, CurrentUsrID) VALUES (1, 'p', ?)", {n});
    db().createTable(db::userTableName(n), {{"UsrID", db::ColumnType::Identity}, {"WorkStag", db::ColumnType::Int}});
    if (!stages.empty()) exec("INSERT INTO " + db::userTableName(n) + " (WorkStag) VALUES " + stages);
  }
  std::vector<std::string> stored() { return testkit::storedWaitingCounts(db()); }
};

TEST(FormWaitingTables, OnlyTheRunTimeTablesAreCounted) {
  const std::pair<std::string, std::optional<long long>> cases[] = {
      {"OA_Lumora_7", 7},           {"OA_Lumora_123", 123},       {"OA_Lumora_", std::nullopt},
      {"OA_Lumora_7x", std::nullopt}, {"OA_Car_Apply", std::nullopt}, {"OA_MeetingRoom_Apply", std::nullopt},
  };
  for (const auto& [table, counted] : cases) EXPECT_EQ(countedNumber(table), counted) << table;
}

TEST_F(FormWaiting, MovesAddTakeAndLeaveOtherTablesAlone) {
  form(3, "");
  moveRow(db(), "OA_Lumora_3", std::nullopt, 0);  // a new row saved
  moveRow(db(), "OA_Lumora_3", std::nullopt, 1);
  moveRow(db(), "OA_Lumora_3", std::nullopt, 1);
  moveRow(db(), "OA_Lumora_3", 1, 2);             // a decision moved it on
  moveRow(db(), "OA_Lumora_3", 2, 2);             // saved again where it stood
  moveRow(db(), "OA_Lumora_3", 0, std::nullopt);  // deleted
  moveRow(db(), "OA_Car_Apply", std::nullopt, 1);
  EXPECT_THAT(stored(), ElementsAre("3|1|1", "3|2|1"));
  forgetTable(db(), "OA_Lumora_3");
  EXPECT_THAT(stored(), IsEmpty());
}

// The recount reads every bound or defined form that exists with a WorkStag
// column: a set naming a gone table, an information table and NULL stages
// cost nothing, and counts that no longer hold are dropped.
TEST_F(FormWaiting, RebuildCountsEveryFormFromItsRows) {
  form(3, "(1), (1), (2), (NULL), (9998)");
  form(4, "(5)", true);
  exec("INSERT INTO OA_CheckProSet (ApplyType, ProcessName, CurrentUsrID) VALUES (1, 'gone', 8)");
  exec("INSERT INTO Usr_Table (UsrID, Name, TableType) VALUES (9, 'i', 'I')");
  db().createTable(db::userTableName(9), {{"UsrID", db::ColumnType::Identity}});
  exec("INSERT INTO OA_FormWaiting (CurrentUsrID, WorkStag, Waiting) VALUES (8, 1, 4), (3, 7, 2)");
  rebuild(db());
  EXPECT_THAT(stored(), ElementsAre("3|1|2", "3|2|1", "3|9998|1", "4|5|1"));
  EXPECT_WAITING_COUNTS_MATCH(db());
}

// A database from before the counts gets them on start, once.
TEST_F(FormWaiting, StartUpFillsTheCountsOfAnOlderDatabase) {
  exec("UPDATE OA_SchemaVersion SET Version = 5");
  form(3, "(1), (1), (2)");
  ASSERT_THAT(stored(), IsEmpty());
  prepareDatabase(db());
  EXPECT_THAT(stored(), ElementsAre("3|1|2", "3|2|1"));
  EXPECT_EQ(scalar("SELECT Version FROM OA_SchemaVersion").toInt64(), db::loadSchema(db::defaultSchemaDir()).version);
  exec("INSERT INTO OA_Lumora_3 (WorkStag) VALUES (1)");
  prepareDatabase(db());
  EXPECT_THAT(stored(), ElementsAre("3|1|2", "3|2|1"));
}

}  // namespace
}  // namespace lumora::runtime::flows::waiting
