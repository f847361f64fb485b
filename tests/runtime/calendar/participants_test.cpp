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

class Participants : public testkit::PageTest {
 protected:
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (const auto& r : query("SELECT MeetingID, Account, EndDay FROM OA_MeetingParticipant ORDER BY MeetingID, Account"))
      out.push_back(r["MeetingID"].toText() + ":" + r["Account"].toText() + "@" +
                    (r["EndDay"].isNull() ? "NULL" : r["EndDay"].toText()));
    return out;
  }
};

TEST_F(Participants, OneRowPerAccountOfTheList) {
  runtime::setParticipants(db(), 5, "*u1-0-0-0*U1-1-0-0*u2-0-0-0**12#*" + std::string(51, 'x') + "-0-0-0*", 20260131);
  EXPECT_THAT(rows(), ElementsAre("5:u1@20260131", "5:u2@20260131"));
  runtime::setParticipants(db(), 5, "*u3-0-0-0*", std::nullopt);
  EXPECT_THAT(rows(), ElementsAre("5:u3@NULL"));
  runtime::setParticipants(db(), 5, "*", 20260131);
  EXPECT_THAT(rows(), IsEmpty());
}

TEST_F(Participants, TheDayKeyOrdersDaysAndKeepsAnImpossibleOne) {
  EXPECT_EQ(runtime::dayKey(Value(2026), Value(2), Value(31)), 20260231);
  EXPECT_LT(*runtime::dayKey(Value("2026"), Value("1"), Value("31")), *runtime::dayKey(Value(2026), Value(2), Value(1)));
  EXPECT_FALSE(runtime::dayKey(Value("x"), Value(1), Value(1)));
  EXPECT_FALSE(runtime::dayKey(Value::null(), Value(1), Value(1)));
}

// A database from before the rows gets them on start, from the stored lists.
TEST_F(Participants, StartUpFillsTheRowsOfStoredMeetings) {
  exec("INSERT INTO OA_MeetingReg (OAID, CanYuRen, EYear, EMonth, EDay) VALUES (1, '*a-0-0-0*b-1-1-0*', 2026, 3, 4),"
       " (2, NULL, 2026, 3, 4), (3, '*c-0-0-0*', NULL, NULL, NULL)");
  exec("INSERT INTO OA_MeetingParticipant (MeetingID, Account, EndDay) VALUES (9, 'stale', 1)");
  exec("UPDATE OA_SchemaVersion SET Version = 8");
  runtime::prepareDatabase(db());
  EXPECT_THAT(rows(), ElementsAre("1:a@20260304", "1:b@20260304", "3:c@NULL"));
}

}  // namespace
}  // namespace lumora
