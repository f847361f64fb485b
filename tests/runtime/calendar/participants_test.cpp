// The participant rows of meetings: one per account of the list, by the
// database's comparison, with the end day; rebuilt for stored meetings.
#include "runtime/calendar/participants.h"

#include <gmock/gmock.h>

#include "runtime/setup/install.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks that the participant rows derived from a meeting's account list stay in step with the
// meetings themselves. Rows come about in two ways, written for one meeting from its list and end
// keys, or rebuilt from the stored meetings, and both are read back through one text form. The
// last test uses the rows as an index: the count taken on them must equal the number of meetings
// found by reading each one, before and after a rebuild.
class Participants : public testkit::PageTest {
 protected:
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    // The fixed order lets the tests compare whole lists, and an absent end day is spelled out as
    // NULL.
    for (const auto& r : query("SELECT MeetingID, Account, EndDay FROM OA_MeetingParticipant ORDER BY MeetingID, Account"))
      out.push_back(r["MeetingID"].toText() + ":" + r["Account"].toText() + "@" +
                    (r["EndDay"].isNull() ? "NULL" : r["EndDay"].toText()));
    return out;
  }
};

TEST_F(Participants, OneRowPerAccountOfTheList) {
  // Only two items give rows: U1 repeats u1 in another case and the first spelling stays, while
  // the empty item, 12# and the account of 51 characters are passed over.
  runtime::setParticipants(db(), 5, "*u1-0-0-0*U1-1-0-0*u2-0-0-0**12#*" + std::string(51, 'x') + "-0-0-0*", 20260131,
                           202601311000);
  EXPECT_THAT(rows(), ElementsAre("5:u1@20260131", "5:u2@20260131"));
  // A second call for the same meeting replaces its rows instead of adding to them; without an end
  // the day is NULL.
  runtime::setParticipants(db(), 5, "*u3-0-0-0*", std::nullopt, std::nullopt);
  EXPECT_THAT(rows(), ElementsAre("5:u3@NULL"));
  runtime::setParticipants(db(), 5, "*", 20260131, 202601311000);
  EXPECT_THAT(rows(), IsEmpty());
}

TEST_F(Participants, TheDayKeyOrdersDaysAndKeepsAnImpossibleOne) {
  // The key is year * 10000 + month * 100 + day with no calendar check, so 31 February gives
  // 20260231.
  EXPECT_EQ(runtime::dayKey(Value(2026), Value(2), Value(31)), 20260231);
  // Numeric text counts as a number: 20260131 sorts before 20260201.
  EXPECT_LT(*runtime::dayKey(Value("2026"), Value("1"), Value("31")), *runtime::dayKey(Value(2026), Value(2), Value(1)));
  EXPECT_FALSE(runtime::dayKey(Value("x"), Value(1), Value(1)));
  EXPECT_FALSE(runtime::dayKey(Value::null(), Value(1), Value(1)));
}

// A database from before the rows gets them on start, from the stored lists.
TEST_F(Participants, StartUpFillsTheRowsOfStoredMeetings) {
  exec("INSERT INTO OA_MeetingReg (OAID, CanYuRen, EYear, EMonth, EDay) VALUES (1, '*a-0-0-0*b-1-1-0*', 2026, 3, 4),"
       " (2, NULL, 2026, 3, 4), (3, '*c-0-0-0*', NULL, NULL, NULL)");
  // Meeting 9 does not exist, so its row must vanish in the rebuild.
  exec("INSERT INTO OA_MeetingParticipant (MeetingID, Account, EndDay) VALUES (9, 'stale', 1)");
  // The older version number has to be set before the start, as it makes prepareDatabase fill the
  // rows again.
  exec("UPDATE OA_SchemaVersion SET Version = 8");
  runtime::prepareDatabase(db());
  // Meeting 2 has no list and gets no row; meeting 3 has no end date and keeps its row with NULL.
  EXPECT_THAT(rows(), ElementsAre("1:a@20260304", "1:b@20260304", "3:c@NULL"));
}

// The count on the participant rows against the meetings read one by one:
// the item's flags, an end that names no moment, the end minute and its
// second 0, the account's letter case, after a save and after the rebuild.
struct AttendCase {
  std::string name, list;
  Value eyear, emonth, eday, ehour, eminute;
};

TEST_F(Participants, TheCountOnTheRowsIsTheCountOfTheMeetingsToAttend) {
  const AttendCase cases[] = {
      {"flags", "*u1-0-0-0*", 2026, 1, 5, 10, 0},
      {"two flags are enough", "*u1-1-1*", 2026, 1, 6, 9, 0},
      {"one flag is not", "*u1-1*", 2026, 1, 6, 9, 0},
      {"bare account", "*u1*", 2026, 1, 6, 9, 0},
      {"first item decides", "*u1*U1-0-0-0*", 2026, 1, 6, 9, 0},
      {"blank before the account", "* u1-0-0-0*", 2026, 1, 6, 9, 0},
      {"upper case", "*U1-0-1-0*", 2026, 2, 1, 0, 0},
      {"ended a minute ago", "*u1-0-0-0*", 2026, 1, 5, 9, 59},
      {"ended yesterday", "*u1-0-0-0*", 2026, 1, 4, 23, 59},
      {"no such day", "*u1-0-0-0*", 2026, 2, 30, 9, 0},
      {"no end hour", "*u1-0-0-0*", 2026, 1, 6, Value::null(), 0},
      {"next year, earlier month", "*u1-0-0-0*", 2027, 1, 1, 0, 0},
      {"someone else", "*u2-0-0-0*", 2026, 1, 6, 9, 0},
  };
  long long key = 0;
  for (const AttendCase& c : cases) {
    ++key;
    exec("INSERT INTO OA_MeetingReg (OAID, Title, CanYuRen, SYear, SMonth, SDay, SHour, SMinute,"
         " EYear, EMonth, EDay, EHour, EMinute) VALUES (?, ?, ?, 2026, 1, 1, 8, 0, ?, ?, ?, ?, ?)",
         {key, c.name, c.list, c.eyear, c.emonth, c.eday, c.ehour, c.eminute});
    // The plain insert above writes no participant rows, so they are set here from the same list
    // and end.
    runtime::setParticipants(db(), key, c.list, runtime::dayKey(c.eyear, c.emonth, c.eday),
                             runtime::minuteKey(c.eyear, c.emonth, c.eday, c.ehour, c.eminute));
  }
  auto oneByOne = [&](const std::string& account, const Date& now) {
    return static_cast<long long>(runtime::meetingsToAttend(db(), account, now, [](const std::string&) {}).size());
  };
  // The first three moments lie around the 10:00 end of the "flags" case, a minute before, on it
  // and a second after.
  const Date moments[] = {Date{2026, 1, 5, 9, 59, 0}, Date{2026, 1, 5, 10, 0, 0}, Date{2026, 1, 5, 10, 0, 1},
                          Date{2026, 1, 6, 9, 0, 0}, Date{2026, 12, 31, 23, 59, 59}};
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "saved" : "rebuilt");
    for (const Date& now : moments)
      for (const std::string account : {"u1", "U1", "u2", "u3"}) {
        SCOPED_TRACE(now.iso() + " " + account);
        EXPECT_EQ(runtime::countMeetingsToAttend(db(), account, now), oneByOne(account, now));
      }
    // After the first pass this replaces the saved rows, so the second pass compares rebuilt ones.
    runtime::rebuildParticipants(db());
  }
  // A fixed number, since two counts that were both zero would also agree: "flags", "two flags are
  // enough", "upper case" and "next year, earlier month" make 4.
  EXPECT_EQ(runtime::countMeetingsToAttend(db(), "u1", Date{2026, 1, 5, 10, 0, 0}), 4);
}

}  // namespace
}  // namespace lumora
