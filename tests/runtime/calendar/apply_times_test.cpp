// The date keys of typed application times: what each typed form reads as,
// and the filling of stored rows.
#include "runtime/calendar/apply_times.h"

#include <gmock/gmock.h>

#include "runtime/setup/install.h"
#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using lumora::testkit::PrintTo;

// A key of nullopt means that the text must give a null Value, not an empty text.
struct KeyCase {
  std::string name, typed;
  std::optional<std::string> key;
};

class TimeKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TimeKeys, TypedTextReadsAsItsKey) {
  const KeyCase& c = GetParam();
  const Value key = runtime::applyTimeKey(c.typed);
  // Returns before the comparison below, which may dereference key only when one is expected. The
  // message shows what an unreadable text was wrongly read as.
  if (!c.key) {
    EXPECT_TRUE(key.isNull()) << key.toText();
    return;
  }
  EXPECT_EQ(key.toText(), *c.key);
}

// Missing seconds become 00 and a missing time becomes midnight, so the keys all have the same
// width. Text that reads well up to a point is still refused as a whole: "2005-3-7 9:05" has a
// key, but with a word after it there is none.
INSTANTIATE_TEST_SUITE_P(Calendar, TimeKeys, ::testing::Values(
    KeyCase{"HintForm", "2005-3-7 9:05", "2005-03-07 09:05:00"},
    KeyCase{"SlashesAndSeconds", "2005/03/07 09:05:00", "2005-03-07 09:05:00"},
    KeyCase{"BlanksAround", "  2005-3-7 9:05 ", "2005-03-07 09:05:00"},
    KeyCase{"BareDateIsItsMidnight", "2005-3-7", "2005-03-07 00:00:00"},
    KeyCase{"ChineseDate", "2005年3月7日 9:05", "2005-03-07 09:05:00"},
    KeyCase{"IsoWithT", "2005-03-07T09:05", "2005-03-07 09:05:00"},
    KeyCase{"NoSuchDay", "2005-2-30 9:00", std::nullopt},
    KeyCase{"NoSuchHour", "2005-3-7 24:00", std::nullopt},
    KeyCase{"Empty", "", std::nullopt},
    KeyCase{"Words", "明天上午", std::nullopt},
    KeyCase{"TrailingText", "2005-3-7 9:05 左右", std::nullopt}),
    [](const auto& info) { return info.param.name; });

class TimeKeyRows : public testkit::PageTest {};

// Rows of a database from before the keys get them on start, from their text.
TEST_F(TimeKeyRows, StartUpFillsTheKeysOfStoredRowsOfBothTables) {
  // Lowers the stored version so that prepareDatabase takes the database for an older one and
  // fills the keys.
  exec("UPDATE OA_SchemaVersion SET Version = 6");
  exec("INSERT INTO OA_MeetingRoom_Apply (Sdate, Edate) VALUES ('2005-3-7 9:05', 'x'), (NULL, '2005/3/8')");
  exec("INSERT INTO OA_Car_Apply (SDate, EDate) VALUES ('2006-1-2 7:00', '2006-1-2 19:00')");
  // Puts wrong keys in place first, so the test shows that filling overwrites them, also with null
  // where the text is "x" or null.
  exec("UPDATE OA_MeetingRoom_Apply SET SDateKey = 'stale', EDateKey = 'stale'");
  runtime::prepareDatabase(db());
  std::vector<std::string> keys;
  // Rows are compared in the order of OAID, which follows the order of the inserts. Null is
  // spelled out as NULL so that it cannot pass for an empty key.
  for (const std::string table : {"OA_MeetingRoom_Apply", "OA_Car_Apply"})
    for (const auto& r : query("SELECT SDateKey, EDateKey FROM " + table + " ORDER BY OAID"))
      keys.push_back((r["SDateKey"].isNull() ? "NULL" : r["SDateKey"].toText()) + "|" +
                     (r["EDateKey"].isNull() ? "NULL" : r["EDateKey"].toText()));
  EXPECT_THAT(keys, ::testing::ElementsAre("2005-03-07 09:05:00|NULL", "NULL|2005-03-08 00:00:00",
                                           "2006-01-02 07:00:00|2006-01-02 19:00:00"));
}

}  // namespace
}  // namespace lumora
