// A schedule with its owner, two colleagues and a departed account, and a
// helper that stores one event.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/calendar/event_dates.h"
#include "testkit/calendar_shares.h"
#include "testkit/page_test.h"

namespace lumora::desk::schedule {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;

// Stores events straight into the database, so that tests can hold rows the pages would refuse. A
// test names the EventSpec fields that differ from a one-hour event of me on 5 January 2026.
// addEvent writes the row together with its share rows, and TearDown checks at the end of each
// test that the two still agree.
struct EventSpec {
  std::string owner = "me", subject = "会议";
  int y = 2026, mo = 1, d = 5, h = 10, mi = 0;
  // The end and the lead are Value so that a test can store NULL in them.
  Value ey = 2026, emo = 1, ed = 5, eh = 11, emi = 0;
  Value lead = 1, unit = "h";
  std::string isPublic = "0";
  Value lists = Value::null();
};

class Schedule : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    addUser("bob", "x", "1", "", 1, "鲍勃");
    addUser("carl", "x", "1", "", 1, "卡尔");
    // Its state is 3 where the others have 1, which keeps it out of a saved list.
    addUser("gone", "x", "3", "", 1, "离职");
  }
  long long addEvent(const EventSpec& e) {
    exec("INSERT INTO ZQ_Calendar (UserName, Subject, Message, Year, Month, Day, Hour, Minute, EYear, EMonth, EDay,"
         " EHour, EMinute, AwareTime, AwareUnit, IsPublic, UserLists)"
         " VALUES (?, ?, 'body', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {e.owner, e.subject, e.y, e.mo, e.d, e.h, e.mi, e.ey, e.emo, e.ed, e.eh, e.emi, e.lead, e.unit,
          e.isPublic, e.lists});
    const long long key = scalar("SELECT MAX(ZQID) FROM ZQ_Calendar").toInt64();
    // The list text alone is not enough: without matching share rows the check in TearDown fails.
    runtime::events::setShares(db(), key, e.lists.toText());
    return key;
  }
  // Every page writes the share rows with the lists.
  void TearDown() override {
    EXPECT_SHARE_ROWS_MATCH(db());
    PageTest::TearDown();
  }
  long long events() { return scalar("SELECT COUNT(*) FROM ZQ_Calendar").toInt64(); }
};

}  // namespace lumora::desk::schedule
