// The pending-work rules: the date rules against a fixed clock, and each
// count over a small fixture with the rows that must and must not count.
#include <gmock/gmock.h>

#include "runtime/pending_work.h"
#include "tests/core/support/menu_fixture.h"

namespace lumora::testkit {
namespace {

namespace pw = runtime::pending;
using ::testing::HasSubstr;
using ::testing::Not;

const Date kNow{2026, 1, 5, 8, 3, 9};

struct BoundaryCase {
  const char* unit;
  Date from, to;
  long long expected;
};

TEST(PendingDateRules, BoundariesDropTheSmallerParts) {
  const BoundaryCase cases[] = {
      {"n", {2026, 1, 5, 8, 3, 59}, {2026, 1, 5, 8, 4, 0}, 1},
      {"n", {2026, 1, 5, 8, 3, 0}, {2026, 1, 5, 8, 3, 59}, 0},
      {"n", {2026, 1, 5, 8, 3, 9}, {2026, 1, 5, 7, 33, 0}, -30},
      {"n", {2025, 12, 31, 23, 59, 59}, {2026, 1, 1, 0, 0, 0}, 1},
      {"h", {2026, 1, 5, 8, 59, 59}, {2026, 1, 5, 9, 0, 0}, 1},
      {"h", {2026, 1, 5, 8, 0, 0}, {2026, 1, 5, 8, 59, 59}, 0},
      {"d", {2026, 1, 5, 23, 59, 59}, {2026, 1, 6, 0, 0, 0}, 1},
      {"d", {2026, 2, 28, 12, 0, 0}, {2026, 3, 1, 0, 0, 0}, 1},
      {"d", {2028, 2, 28, 12, 0, 0}, {2028, 3, 1, 0, 0, 0}, 2},
      {"m", {2026, 1, 31, 0, 0, 0}, {2026, 2, 1, 0, 0, 0}, 1},
      {"m", {2025, 12, 1, 0, 0, 0}, {2026, 1, 31, 0, 0, 0}, 1},
      {"m", {2026, 3, 1, 0, 0, 0}, {2026, 1, 31, 0, 0, 0}, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " " + c.from.iso() + " -> " + c.to.iso());
    EXPECT_EQ(pw::boundaries(*pw::unitOf(c.unit), c.from, c.to), c.expected);
  }
  EXPECT_FALSE(pw::unitOf("s"));
  EXPECT_FALSE(pw::unitOf(""));
  EXPECT_FALSE(pw::unitOf("N"));
}

TEST(PendingDateRules, StoredPartsFormADateOrNothing) {
  EXPECT_EQ(pw::moment(2026, 1, 5, 9, 7, 59), (Date{2026, 1, 5, 9, 7, 59}));
  EXPECT_EQ(pw::moment("2026", "2", "29", "0", "0", 0), std::nullopt);  // not a leap year
  EXPECT_EQ(pw::moment(2028, 2, 29, 0, 0, 0), (Date{2028, 2, 29, 0, 0, 0}));
  EXPECT_EQ(pw::moment(2026, 4, 31, 0, 0, 0), std::nullopt);
  EXPECT_EQ(pw::moment(2026, 13, 1, 0, 0, 0), std::nullopt);
  EXPECT_EQ(pw::moment(2026, 1, 1, 24, 0, 0), std::nullopt);
  EXPECT_EQ(pw::moment(2026, 1, 1, 0, 60, 0), std::nullopt);
  EXPECT_EQ(pw::moment(Value(), 1, 1, 0, 0, 0), std::nullopt);
  EXPECT_EQ(pw::moment("x", 1, 1, 0, 0, 0), std::nullopt);
}

struct DueCase {
  const char* what;
  Date start, end;
  double lead;
  const char* unit;
  bool due;
};

TEST(PendingDateRules, AnEventIsDueWithinItsLeadOrWhileUnderWay) {
  const DueCase cases[] = {
      {"tomorrow, lead one day", {2026, 1, 6, 23, 0, 0}, {2026, 1, 6, 23, 30, 59}, 1, "d", true},
      {"the day after, lead one day", {2026, 1, 7, 0, 0, 0}, {2026, 1, 7, 1, 0, 59}, 1, "d", false},
      {"tomorrow, lead zero days", {2026, 1, 6, 0, 0, 0}, {2026, 1, 6, 1, 0, 59}, 0, "d", false},
      {"later today, lead zero days", {2026, 1, 5, 23, 0, 0}, {2026, 1, 5, 23, 0, 59}, 0, "d", true},
      {"30 minute boundaries away, lead 30", {2026, 1, 5, 8, 33, 0}, {2026, 1, 5, 9, 0, 59}, 30, "n", true},
      {"31 minute boundaries away, lead 30", {2026, 1, 5, 8, 34, 0}, {2026, 1, 5, 9, 0, 59}, 30, "n", false},
      {"next hour, lead one hour", {2026, 1, 5, 9, 59, 0}, {2026, 1, 5, 10, 0, 59}, 1, "h", true},
      {"next month, lead one month", {2026, 2, 28, 0, 0, 0}, {2026, 2, 28, 1, 0, 59}, 1, "m", true},
      {"under way, no lead", {2026, 1, 5, 8, 0, 0}, {2026, 1, 5, 8, 3, 59}, 0, "n", true},
      {"ended the minute before", {2026, 1, 5, 8, 0, 0}, {2026, 1, 5, 8, 2, 59}, 100, "d", false},
      {"starts at this very second", {2026, 1, 5, 8, 3, 9}, {2026, 1, 5, 8, 3, 59}, 0, "n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pw::isDue({c.start, c.end, c.lead, *pw::unitOf(c.unit)}, kNow), c.due);
  }
}

TEST(PendingDateRules, AMeetingEndingAtTenCountsUntilTenExactly) {
  const Date end{2026, 1, 5, 10, 0, 0};
  EXPECT_TRUE(pw::isNotEnded(end, {2026, 1, 5, 10, 0, 0}));
  EXPECT_FALSE(pw::isNotEnded(end, {2026, 1, 5, 10, 0, 1}));
}

class PendingCounts : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    clock_.set(kNow);
  }
  // Runs fn with a page context on the fixture's session and database.
  template <class F>
  auto inPage(F&& fn) {
    Request request;
    Response response;
    Server server(webRoot_, "/");
    runtime::PageContext ctx{env_, request, response, session(), env_.application, server,
                             "QuellinSystemThree", "PQsysmonitor"};
    ctx.conn = env_.dbFactory->open(connectString_);
    return fn(ctx);
  }
  pw::DueEvents due(const std::string& account) {
    return inPage([&](runtime::PageContext& ctx) { return pw::dueEvents(ctx, account, kNow); });
  }
  void message(const std::string& to, const std::string& looked) {
    exec("INSERT INTO OA_ShortMsg (Sender, Receiver, MsgContent, IsLooked) VALUES ('x', ?, 'hi', ?)", {to, looked});
  }
  void mail(const std::string& to, const std::string& status) {
    exec("INSERT INTO ZQ_Email (EmailSubject, EmailTo, EmailStatus) VALUES ('s', ?, ?)", {to, status});
  }
  void event(const std::string& owner, const std::string& shared, Date s, Date e, const Value& lead,
             const std::string& unit, const std::string& again = "1") {
    exec("INSERT INTO ZQ_Calendar (UserName, UserLists, Year, Month, Day, Hour, Minute,"
         " EYear, EMonth, EDay, EHour, EMinute, AwareTime, AwareUnit, AwareAgain)"
         " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {owner, shared, s.year, s.month, s.day, s.hour, s.minute, e.year, e.month, e.day, e.hour, e.minute,
          lead, unit, again});
  }
};

TEST_F(PendingCounts, UnreadShortMessagesOfTheReceiverOnly) {
  EXPECT_EQ(pw::unreadShortMessages(db(), "li").count, 0);
  EXPECT_EQ(pw::unreadShortMessages(db(), "li").firstKey, 0);
  message("ali", "0");
  message("li", "1");
  message("li", "0");
  message("li", "0");
  const auto u = pw::unreadShortMessages(db(), "li");
  EXPECT_EQ(u.count, 2);
  EXPECT_EQ(u.firstKey, 3);
}

TEST_F(PendingCounts, UnreadMailMatchesTheAccountsOwnItem) {
  mail("*ali-0-0-0*", "1");       // contains "li-0-" but is another account
  mail("*li-x-0-0-0*", "1");      // an account that starts with "li-"
  mail("*li-1-0-0*", "1");        // read
  mail("*li-0-0-0*", "0");        // never sent
  mail("*lin-0-0-0*li-0-0-0*", "1");
  mail("*li%-0-0-0*", "1");       // a wildcard in the stored list is text
  const auto u = pw::unreadMail(db(), "li");
  EXPECT_EQ(u.count, 1);
  EXPECT_EQ(u.firstKey, 5);
  EXPECT_EQ(pw::unreadMail(db(), "li%").count, 1);
  EXPECT_EQ(pw::unreadMail(db(), "l_").count, 0);
}

TEST_F(PendingCounts, DueEventsOwnedOrSharedRingingOnlyWhenAcknowledgedNot) {
  signIn("li");
  event("li", "", {2026, 1, 6, 15, 0}, {2026, 1, 6, 16, 0}, 1, "d");           // due, rings
  event("wang", ";zhao;li;", {2026, 1, 5, 8, 0}, {2026, 1, 5, 9, 0}, 0, "n", "0");  // under way, silent
  event("wang", ";ali;", {2026, 1, 5, 8, 0}, {2026, 1, 5, 9, 0}, 0, "n");      // another account
  event("li", ";li;", {2026, 1, 5, 8, 0}, {2026, 1, 5, 9, 0}, 0, "n", "0");    // owned and shared: once
  event("li", "", {2026, 1, 9, 8, 0}, {2026, 1, 9, 9, 0}, 1, "d");            // too far
  exec("INSERT INTO ZQ_Calendar (UserName, Year, Month, Day, Hour, Minute, AwareTime, AwareUnit)"
       " VALUES ('li', 2026, 1, 5, 8, 4, 10, 'n')");                          // no end: never due
  const auto d = due("li");
  EXPECT_EQ(d.due, 3);
  EXPECT_EQ(d.ringing, 1);
}

TEST_F(PendingCounts, ABadEventCostsOnlyItselfAndIsLoggedOnce) {
  signIn("li");
  event("li", "", {2026, 4, 31, 8, 0}, {2026, 5, 1, 9, 0}, 1, "d");  // 31 April
  event("li", "", {2026, 1, 5, 8, 10}, {2026, 1, 5, 9, 0}, 1, "s");  // no such unit
  event("li", "", {2026, 1, 5, 8, 10}, {2026, 1, 5, 9, 0}, 1, "h");
  EXPECT_EQ(due("li").due, 1);
  const auto lines = log_.errors().size();
  EXPECT_EQ(due("li").due, 1);
  EXPECT_EQ(log_.errors().size(), lines);
}

}  // namespace
}  // namespace lumora::testkit
