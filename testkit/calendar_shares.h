// A check for tests that write schedule events: the share rows of
// ZQ_Calendar are exactly what its UserLists texts give.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "runtime/calendar/event_dates.h"

namespace lumora::testkit {

// One line per share row, "event|account", sorted.
inline std::vector<std::string> storedShareRows(db::Connection& db) {
  std::vector<std::string> out;
  for (const auto& r : db.query("SELECT ZQID, UserName FROM ZQ_CalendarShare"))
    out.push_back(r["ZQID"].toText() + "|" + r["UserName"].toText());
  std::sort(out.begin(), out.end());
  return out;
}

// The same lines as the parse of every stored UserLists gives them.
inline std::vector<std::string> expectedShareRows(db::Connection& db) {
  std::vector<std::string> out;
  for (const auto& e : db.query("SELECT ZQID, UserLists FROM ZQ_Calendar"))
    for (const std::string& a : runtime::events::shareRowsOf(e["UserLists"].toText()))
      out.push_back(e["ZQID"].toText() + "|" + a);
  std::sort(out.begin(), out.end());
  return out;
}

#define EXPECT_SHARE_ROWS_MATCH(db) \
  EXPECT_EQ(::lumora::testkit::storedShareRows(db), ::lumora::testkit::expectedShareRows(db))

}  // namespace lumora::testkit
