// A check for tests that write application rows: the kept waiting counts
// are exactly the GROUP BY WorkStag of every application table.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "runtime/flows/form_waiting.h"

namespace lumora::testkit {

// One line per count that is not 0, "table number|stage|rows", sorted.
inline std::vector<std::string> storedWaitingCounts(db::Connection& db) {
  std::vector<std::string> out;
  for (const auto& r : db.query("SELECT CurrentUsrID, WorkStag, Waiting FROM OA_FormWaiting WHERE Waiting <> 0"))
    out.push_back(r["CurrentUsrID"].toText() + "|" + r["WorkStag"].toText() + "|" + r["Waiting"].toText());
  std::sort(out.begin(), out.end());
  return out;
}

inline std::vector<std::string> expectedWaitingCounts(db::Connection& db) {
  std::vector<std::string> out;
  for (long long n : runtime::waiting::countedTables(db)) {
    for (const auto& r : db.query("SELECT WorkStag, COUNT(*) AS n FROM " + db.driver().quoteIdent(db::userTableName(n)) +
                                  " WHERE WorkStag IS NOT NULL GROUP BY WorkStag"))
      out.push_back(std::to_string(n) + "|" + r["WorkStag"].toText() + "|" + r["n"].toText());
  }
  std::sort(out.begin(), out.end());
  return out;
}

#define EXPECT_WAITING_COUNTS_MATCH(db) \
  EXPECT_EQ(::lumora::testkit::storedWaitingCounts(db), ::lumora::testkit::expectedWaitingCounts(db))

}  // namespace lumora::testkit
