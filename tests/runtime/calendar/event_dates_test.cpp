// The date grammar of schedule events: parts to instants, units, lead
// counts, the reminder rule at its boundaries, and the sharing rule against
// a real schedule table.
#include "runtime/calendar/event_dates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/db/schema.h"
#include "runtime/setup/install.h"
#include "testkit/calendar_shares.h"
#include "testkit/page_test.h"

namespace lumora::runtime::calendar::events {
namespace {

using ::testing::ElementsAre;

// Shortens the tables below; seconds are 0 unless a case is about them.
Date at(int y, int mo, int d, int h, int mi, int s = 0) { return Date{y, mo, d, h, mi, s}; }

// The parts are Values because they may come as numbers or as text, and may be null or empty.
struct PartsCase {
  const char* name;
  Value y, mo, d, h, mi;
  bool valid;
};

TEST(EventDates, PartsNameARealMomentOrNone) {
  // Parts are never carried over: minute 60 and 31 April give no moment instead of the next hour
  // or 1 May. Text counts as a number even with a leading zero or blank, as in "03" and " 9",
  // while 1.5 and an empty part are refused.
  const PartsCase cases[] = {
      {"plain", 2026, 3, 7, 9, 5, true},
      {"text parts", "2026", "03", "7", " 9", "5", true},
      {"leap day", 2024, 2, 29, 0, 0, true},
      {"no leap day", 2025, 2, 29, 0, 0, false},
      {"31 April", 2026, 4, 31, 10, 0, false},
      {"month 13", 2026, 13, 1, 10, 0, false},
      {"hour 24", 2026, 1, 1, 24, 0, false},
      {"minute 60", 2026, 1, 1, 23, 60, false},
      {"day 0", 2026, 1, 0, 1, 1, false},
      {"letters", "abc", 1, 1, 1, 1, false},
      {"fraction", 2026, 1.5, 1, 1, 1, false},
      {"null part", Value::null(), 1, 1, 1, 1, false},
      {"empty part", 2026, 1, 1, "", 1, false},
      {"text parts, no leap day", "2026", "2", "29", "0", "0", false},
      {"leap day of 2028", 2028, 2, 29, 0, 0, true},
      {"minute 59", 2026, 1, 5, 9, 59, true},
  };
  for (const PartsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument is the second. It is 59 here so that the check below can tell that it was
    // passed through and not set to 0. The ASSERT guards the dereference of m.
    const auto m = moment(c.y, c.mo, c.d, c.h, c.mi, 59);
    ASSERT_EQ(m.has_value(), c.valid);
    if (c.valid) EXPECT_EQ(m->second, 59);
  }
}

// A code written for a unit must read back as that unit. Upper-case D and N are read as well, but
// a code must be a single known letter: "dd" and the empty text give no unit.
TEST(EventDates, UnitCodesBothWays) {
  for (Unit u : {Unit::Minute, Unit::Hour, Unit::Day, Unit::Month}) EXPECT_EQ(unitOf(codeOf(u)), u);
  EXPECT_EQ(unitOf("D"), Unit::Day);
  EXPECT_EQ(unitOf("N"), Unit::Minute);
  EXPECT_EQ(unitOf("s"), std::nullopt);
  EXPECT_EQ(unitOf("x"), std::nullopt);
  EXPECT_EQ(unitOf(""), std::nullopt);
  EXPECT_EQ(unitOf("dd"), std::nullopt);
}

// count is how many unit boundaries lie between from and to, negative when to is earlier.
struct CountCase {
  const char* name;
  Unit unit;
  Date from, to;
  long long count;
};

// Both moments are cut to the unit before they are subtracted, so the count is not elapsed time.
// From 09:50 to 10:10 is 20 minutes but one hour boundary, as 10 less 9 is 1, and no day boundary.
// Likewise 31 January to 1 February is one month, and noon on 28 February 2028 to 1 March is two
// days because of the leap day.
TEST(EventDates, BoundariesCutEachMomentToTheUnit) {
  const CountCase cases[] = {
      {"hours 09:50 to 10:10", Unit::Hour, at(2026, 1, 5, 9, 50), at(2026, 1, 5, 10, 10), 1},
      {"days 09:50 to 10:10", Unit::Day, at(2026, 1, 5, 9, 50), at(2026, 1, 5, 10, 10), 0},
      {"days over midnight", Unit::Day, at(2026, 1, 5, 23, 59), at(2026, 1, 6, 0, 1), 1},
      {"hours within one", Unit::Hour, at(2026, 1, 5, 9, 59, 59), at(2026, 1, 5, 10, 0), 1},
      {"minutes drop seconds", Unit::Minute, at(2026, 1, 5, 9, 0, 59), at(2026, 1, 5, 9, 1, 0), 1},
      {"months over a year", Unit::Month, at(2025, 12, 31, 23, 0), at(2026, 1, 1, 0, 0), 1},
      {"behind is negative", Unit::Day, at(2026, 1, 5, 0, 0), at(2026, 1, 3, 12, 0), -2},
      {"minutes 08:03:59 to 08:04", Unit::Minute, at(2026, 1, 5, 8, 3, 59), at(2026, 1, 5, 8, 4), 1},
      {"minutes within one", Unit::Minute, at(2026, 1, 5, 8, 3), at(2026, 1, 5, 8, 3, 59), 0},
      {"minutes behind", Unit::Minute, at(2026, 1, 5, 8, 3, 9), at(2026, 1, 5, 7, 33), -30},
      {"minutes over a year", Unit::Minute, at(2025, 12, 31, 23, 59, 59), at(2026, 1, 1, 0, 0), 1},
      {"hours over the hour", Unit::Hour, at(2026, 1, 5, 8, 59, 59), at(2026, 1, 5, 9, 0), 1},
      {"hours within the hour", Unit::Hour, at(2026, 1, 5, 8, 0), at(2026, 1, 5, 8, 59, 59), 0},
      {"days over the end of February", Unit::Day, at(2026, 2, 28, 12, 0), at(2026, 3, 1, 0, 0), 1},
      {"days over a leap day", Unit::Day, at(2028, 2, 28, 12, 0), at(2028, 3, 1, 0, 0), 2},
      {"months 31 January to 1 February", Unit::Month, at(2026, 1, 31, 0, 0), at(2026, 2, 1, 0, 0), 1},
      {"months December to 31 January", Unit::Month, at(2025, 12, 1, 0, 0), at(2026, 1, 31, 0, 0), 1},
      {"months behind", Unit::Month, at(2026, 3, 1, 0, 0), at(2026, 1, 31, 0, 0), -2},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(boundaries(c.unit, c.from, c.to), c.count);
  }
}

// Keeps endGiven in step with end, so a case without an end looks like a row that has none, not
// like one whose end could not be read.
Times event(Date start, std::optional<Date> end, std::optional<double> lead, Unit unit) {
  Times t;
  t.start = start;
  t.endGiven = end.has_value();
  t.end = end;
  t.lead = lead;
  t.unit = unit;
  return t;
}

// due means that the reminder shows now, later that its time is still to come. Both are false for
// an event that has ended or has no end.
struct RuleCase {
  const char* name;
  Times t;
  Date now;
  bool due, later;
};

// An event is due when the boundaries from now to its start are no more than the lead and its end
// has not passed. With a start at 10:05 and a lead of one hour, 09:00 is one boundary away and
// due, while 08:59:59 is two away and later. A null lead gives no reminder beforehand, so such an
// event is due just while it runs.
TEST(EventDates, ReminderRuleAtItsBoundaries) {
  // The end carries second 59 so that the event lasts through its whole last minute: it is still
  // due at 10:30:59 and over at 10:31:00.
  const Date end1030 = at(2026, 1, 5, 10, 30, 59);
  const RuleCase cases[] = {
      {"running at end minute", event(at(2026, 1, 5, 10, 0), end1030, 0, Unit::Day), at(2026, 1, 5, 10, 30, 59),
       true, false},
      {"ended after end minute", event(at(2026, 1, 5, 10, 0), end1030, 0, Unit::Day), at(2026, 1, 5, 10, 31, 0),
       false, false},
      {"day lead 0 from midnight", event(at(2026, 1, 5, 15, 0), end1030, 0, Unit::Day), at(2026, 1, 5, 0, 0),
       true, false},
      {"day lead 0 day before", event(at(2026, 1, 5, 15, 0), end1030, 0, Unit::Day), at(2026, 1, 4, 23, 59, 59),
       false, true},
      {"hour lead 1 at 09:00", event(at(2026, 1, 5, 10, 5), end1030, 1, Unit::Hour), at(2026, 1, 5, 9, 0), true,
       false},
      {"hour lead 1 at 08:59", event(at(2026, 1, 5, 10, 5), end1030, 1, Unit::Hour), at(2026, 1, 5, 8, 59, 59),
       false, true},
      {"minute lead 15", event(at(2026, 1, 5, 10, 5), end1030, 15, Unit::Minute), at(2026, 1, 5, 9, 50), true,
       false},
      {"month lead 1", event(at(2026, 3, 3, 10, 0), at(2026, 3, 3, 11, 0, 59), 1, Unit::Month),
       at(2026, 2, 1, 0, 0), true, false},
      {"month lead 1 too early", event(at(2026, 3, 3, 10, 0), at(2026, 3, 3, 11, 0, 59), 1, Unit::Month),
       at(2026, 1, 31, 23, 59), false, true},
      {"null lead before start", event(at(2026, 1, 5, 10, 0), end1030, std::nullopt, Unit::Day),
       at(2026, 1, 5, 9, 59), false, false},
      {"null lead while running", event(at(2026, 1, 5, 10, 0), end1030, std::nullopt, Unit::Day),
       at(2026, 1, 5, 10, 1), true, false},
      {"end before start never runs", event(at(2026, 1, 5, 10, 0), at(2026, 1, 5, 9, 0, 59), 0, Unit::Day),
       at(2026, 1, 5, 10, 0, 30), false, false},
      {"no end is never due", event(at(2026, 1, 5, 10, 0), std::nullopt, 5, Unit::Day), at(2026, 1, 5, 9, 0),
       false, false},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isDue(c.t, c.now), c.due);
    EXPECT_EQ(isLater(c.t, c.now), c.later);
  }
}

struct DueCase {
  const char* name;
  Date start, end;
  double lead;
  Unit unit;
  bool due;
};

// The monitor's count at 08:03:09: the lead counts unit boundaries from now.
TEST(EventDates, DueWithinItsLeadOrWhileUnderWay) {
  // The 9 seconds matter: cut to the minute, now is 08:03, so a start at 08:33 is exactly 30
  // boundaries away and 08:34 is 31. By days, a start at 23:00 tomorrow is within a lead of one
  // although it is almost 39 hours off. A large lead does not bring back an event that has ended,
  // as the case with lead 100 shows.
  const Date now = at(2026, 1, 5, 8, 3, 9);
  const DueCase cases[] = {
      {"tomorrow, lead one day", at(2026, 1, 6, 23, 0), at(2026, 1, 6, 23, 30, 59), 1, Unit::Day, true},
      {"the day after, lead one day", at(2026, 1, 7, 0, 0), at(2026, 1, 7, 1, 0, 59), 1, Unit::Day, false},
      {"tomorrow, lead zero days", at(2026, 1, 6, 0, 0), at(2026, 1, 6, 1, 0, 59), 0, Unit::Day, false},
      {"later today, lead zero days", at(2026, 1, 5, 23, 0), at(2026, 1, 5, 23, 0, 59), 0, Unit::Day, true},
      {"30 minute boundaries away, lead 30", at(2026, 1, 5, 8, 33), at(2026, 1, 5, 9, 0, 59), 30, Unit::Minute,
       true},
      {"31 minute boundaries away, lead 30", at(2026, 1, 5, 8, 34), at(2026, 1, 5, 9, 0, 59), 30, Unit::Minute,
       false},
      {"next hour, lead one hour", at(2026, 1, 5, 9, 59), at(2026, 1, 5, 10, 0, 59), 1, Unit::Hour, true},
      {"next month, lead one month", at(2026, 2, 28, 0, 0), at(2026, 2, 28, 1, 0, 59), 1, Unit::Month, true},
      {"under way, no lead", at(2026, 1, 5, 8, 0), at(2026, 1, 5, 8, 3, 59), 0, Unit::Minute, true},
      {"ended the minute before", at(2026, 1, 5, 8, 0), at(2026, 1, 5, 8, 2, 59), 100, Unit::Day, false},
      {"starts at this very second", now, at(2026, 1, 5, 8, 3, 59), 0, Unit::Minute, true},
  };
  for (const DueCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isDue(event(c.start, c.end, c.lead, c.unit), now), c.due);
  }
}

// Names are compared whole and without regard to letter case, so "C" finds c but "bo" does not
// find bob. The empty name is shared with nothing, although the list begins and ends with a
// separator, and % is an ordinary character. An empty set of names gives the empty text, not a
// lone semicolon.
TEST(EventDates, ShareListsAreItemsOfWholeNames) {
  EXPECT_THAT(shareItems(";b;c;"), ElementsAre("b", "c"));
  EXPECT_THAT(shareItems(""), ElementsAre());
  EXPECT_EQ(shareListOf({"b", "c"}), ";b;c;");
  EXPECT_EQ(shareListOf({}), "");
  EXPECT_TRUE(isSharedWith(";b;c;", "C"));
  EXPECT_FALSE(isSharedWith(";bob;", "bo"));
  EXPECT_FALSE(isSharedWith(";b;", ""));
  EXPECT_FALSE(isSharedWith(";a_b;", "a%"));
}

class EventRows : public testkit::PageTest {};

TEST_F(EventRows, TimesOfAStoredRowCostOnlyThatRow) {
  // The second row is wrong in every way that timesOf must bear: 31 April, no end parts, a null
  // lead and an unknown unit. No share rows are built, since owners see their own events without
  // them.
  exec("INSERT INTO ZQ_Calendar (UserName, Subject, Year, Month, Day, Hour, Minute, EYear, EMonth, EDay, EHour,"
       " EMinute, AwareTime, AwareUnit) VALUES ('u', 'ok', 2026, 1, 5, 9, 0, 2026, 1, 5, 10, 0, 1, 'h'),"
       " ('u', 'bad', 2026, 4, 31, 9, 0, NULL, NULL, NULL, NULL, NULL, NULL, 'x')");
  const std::vector<db::Row> rows = visibleEvents(db(), "u");
  ASSERT_EQ(rows.size(), 2u);
  const Times ok = timesOf(rows[0]);
  ASSERT_TRUE(ok.start && ok.end);
  // The stored end has no second; timesOf sets it to 59, so the event lasts to the end of its last
  // minute.
  EXPECT_EQ(*ok.end, at(2026, 1, 5, 10, 0, 59));
  EXPECT_EQ(ok.lead, 1.0);
  EXPECT_EQ(ok.unit, Unit::Hour);
  // Each unreadable field is left empty by itself and nothing is thrown, so one bad row does not
  // keep the others from being shown.
  const Times bad = timesOf(rows[1]);
  EXPECT_FALSE(bad.start);
  EXPECT_FALSE(bad.endGiven);
  EXPECT_FALSE(bad.lead);
  EXPECT_FALSE(bad.unit);
}

TEST_F(EventRows, VisibleToOwnerAndExactItemsOnly) {
  // Event two has IsPublic 0 and is still seen by b, so the list decides and not that column. The
  // names bob and a_c are there to catch matching by part of a name or by wildcard.
  exec("INSERT INTO ZQ_Calendar (UserName, Subject, IsPublic, UserLists) VALUES"
       " ('a', 'one', '1', ';b;c;'), ('x', 'two', '0', ';b;'), ('x', 'three', '1', ';bob;'),"
       " ('x', 'four', '1', ';a_c;')");
  // A plain INSERT writes no share rows, so they must be built before accounts other than the
  // owner can find the events.
  rebuildShares(db());
  auto subjects = [&](std::string_view who) {
    std::vector<std::string> out;
    for (const db::Row& r : visibleEvents(db(), who)) out.push_back(r["Subject"].toText());
    return out;
  };
  EXPECT_THAT(subjects("a"), ElementsAre("one"));
  EXPECT_THAT(subjects("b"), ElementsAre("one", "two"));
  EXPECT_THAT(subjects("c"), ElementsAre("one"));
  EXPECT_THAT(subjects("bo"), ElementsAre());
  EXPECT_THAT(subjects("a%"), ElementsAre());
  EXPECT_THAT(subjects("a_c"), ElementsAre("four"));
  const long long one = scalar("SELECT ZQID FROM ZQ_Calendar WHERE Subject = 'one'").toInt64();
  EXPECT_TRUE(visibleEvent(db(), one, "c"));
  // x owns other events but is neither the owner of this one nor in its list, so knowing the id is
  // not enough to read it.
  EXPECT_FALSE(visibleEvent(db(), one, "x"));
}

TEST_F(EventRows, ReadsOnlyEventsWhoseStoredDaysMayMeetTheSpan) {
  // The span is 5 to 6 January, compared by whole days with both ends included. An end at 00:00 on
  // the 5th still meets it, and so does a start at 23:00 on the 6th, although the span is passed
  // as ending at 00:00 that day. An event without an end is left out, and the list ;uu; does not
  // let u in.
  exec("INSERT INTO ZQ_Calendar (UserName, UserLists, Subject, Year, Month, Day, Hour, Minute, EYear, EMonth, EDay,"
       " EHour, EMinute) VALUES"
       " ('u', '', 'spans', 2025, 12, 30, 9, 0, 2026, 2, 1, 9, 0),"
       " ('u', '', 'ended', 2026, 1, 1, 9, 0, 2026, 1, 4, 23, 59),"
       " ('u', '', 'ends first day', 2026, 1, 4, 9, 0, 2026, 1, 5, 0, 0),"
       " ('u', '', 'starts last day', 2026, 1, 6, 23, 0, 2026, 1, 7, 1, 0),"
       " ('u', '', 'later', 2026, 1, 7, 0, 0, 2026, 1, 7, 1, 0),"
       " ('u', '', 'no end', 2026, 1, 5, 9, 0, NULL, NULL, NULL, NULL, NULL),"
       " ('x', ';u;', 'shared', 2026, 1, 5, 9, 0, 2026, 1, 5, 10, 0),"
       " ('x', ';uu;', 'other', 2026, 1, 5, 9, 0, 2026, 1, 5, 10, 0)");
  rebuildShares(db());
  std::vector<std::string> subjects;
  for (const db::Row& r : visibleEventsMeeting(db(), "u", at(2026, 1, 5, 0, 0), at(2026, 1, 6, 0, 0)))
    subjects.push_back(r["Subject"].toText());
  EXPECT_THAT(subjects, ElementsAre("spans", "ends first day", "starts last day", "shared"));
}

// Empty and blank items give no row, and missing outer semicolons do no harm. A name of 51
// characters is dropped rather than cut, because a cut name could be another account's.
TEST(ShareRows, OneRowPerAccountOfTheList) {
  const std::string fifty(50, 'x');
  // The limit of 50 counts characters, not bytes: this name takes 150 bytes and must still get its
  // row.
  const std::string wide = [] {
    std::string s;
    for (int i = 0; i < 50; ++i) s += "\xe6\x9d\x8e";  // 50 characters, 150 bytes
    return s;
  }();
  struct Case {
    std::string lists;
    std::vector<std::string> rows;
  } cases[] = {
      {"", {}},
      {";", {}},
      {";a;b;", {"a", "b"}},
      {"a;b", {"a", "b"}},
      {";a;;b;", {"a", "b"}},
      // One account by the database's comparison: the first spelling stays.
      {";Li;li;li ;LI;", {"Li"}},
      {";  ;", {}},
      {";a%;b_;", {"a%", "b_"}},
      {";" + fifty + ";" + fifty + "y;", {fifty}},
      {";" + wide + ";", {wide}},
  };
  for (const Case& c : cases) EXPECT_EQ(shareRowsOf(c.lists), c.rows) << c.lists;
}

TEST_F(EventRows, ShareRowsFollowTheirWritersAndNeverDecideAlone) {
  exec("INSERT INTO ZQ_Calendar (UserName, Subject, UserLists) VALUES ('a', 'one', ';b;c;'), ('x', 'two', ';b;')");
  rebuildShares(db());
  EXPECT_SHARE_ROWS_MATCH(db());
  const long long one = scalar("SELECT ZQID FROM ZQ_Calendar WHERE Subject = 'one'").toInt64();
  const long long two = scalar("SELECT ZQID FROM ZQ_Calendar WHERE Subject = 'two'").toInt64();
  // The list and its share rows are written by separate calls, so whoever changes UserLists
  // directly must call setShares with the same text. Here b loses event one and d gains it.
  exec("UPDATE ZQ_Calendar SET UserLists = ';c;d;' WHERE ZQID = ?", {one});
  setShares(db(), one, ";c;d;");
  EXPECT_SHARE_ROWS_MATCH(db());
  EXPECT_EQ(visibleEvents(db(), "d").size(), 1u);
  EXPECT_EQ(visibleEvents(db(), "B").size(), 1u);  // account names ignore letter case
  // Removes the event together with its share rows. With event two gone, what is left belongs to
  // a's event one, so deleting a's events must bring the count to 0.
  deleteEvent(db(), two);
  EXPECT_SHARE_ROWS_MATCH(db());
  deleteEventsOf(db(), "a");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_CalendarShare").toInt64(), 0);

  // A share row its list does not back shows nothing: the list is the truth.
  exec("INSERT INTO ZQ_Calendar (UserName, Subject, UserLists) VALUES ('x', 'three', ';bob;')");
  const long long three = scalar("SELECT ZQID FROM ZQ_Calendar WHERE Subject = 'three'").toInt64();
  // Plants a row for bo on an event whose list names bob, as if the share table had gone out of
  // step. Both ways of listing events must check the list itself and show nothing.
  exec("INSERT INTO ZQ_CalendarShare (ZQID, UserName) VALUES (?, 'bo')", {three});
  EXPECT_TRUE(visibleEvents(db(), "bo").empty());
  EXPECT_TRUE(visibleEventsMeeting(db(), "bo", at(2000, 1, 1, 0, 0), at(2100, 1, 1, 0, 0)).empty());
}

// A database from before the share rows gets them on start, once.
TEST_F(EventRows, StartUpFillsTheShareRowsOfAnOlderDatabase) {
  // Marks the database as one from before the share rows, so that prepareDatabase builds them. The
  // check before it runs makes sure that the inserts left none behind.
  exec("UPDATE OA_SchemaVersion SET Version = 4");
  exec("INSERT INTO ZQ_Calendar (UserName, Subject, UserLists) VALUES ('a', 'one', ';b;c;'), ('a', 'two', NULL),"
       " ('a', 'three', ';B;b;')");
  ASSERT_TRUE(testkit::storedShareRows(db()).empty());
  prepareDatabase(db());
  EXPECT_SHARE_ROWS_MATCH(db());
  // Event one gives b and c, the null list of two gives nothing, and three gives a single row
  // because B and b are one account: 2 + 0 + 1 = 3.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_CalendarShare").toInt64(), 3);
  EXPECT_EQ(scalar("SELECT Version FROM OA_SchemaVersion").toInt64(), db::loadSchema(db::defaultSchemaDir()).version);
  // The version is now current, so the second start must not build share rows again. This event,
  // inserted without them, would gain a row for z if it did.
  exec("INSERT INTO ZQ_Calendar (UserName, Subject, UserLists) VALUES ('a', 'four', ';z;')");
  prepareDatabase(db());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM ZQ_CalendarShare WHERE UserName = 'z'").toInt64(), 0);
}

}  // namespace
}  // namespace lumora::runtime::calendar::events
