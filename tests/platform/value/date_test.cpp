// The date value: serials on both sides of the base date, day numbers and
// the date texts the server reads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/value/value.h"
#include "testkit/cases.h"

namespace lumora {
namespace {

// Checks that Date converts to and from serials, day numbers and text without loss. Two tables
// drive parameterised suites, one for serials and one for texts, and the lambda that closes each
// table turns the row's name into the test name. Those names must therefore be unique within a
// table and made of letters, digits or underscores. Plain tests cover rounding, a sweep of day
// numbers and the padded ISO text.
struct SerialCase {
  std::string name;
  Date date;
  double serial;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
class DateSerial : public ::testing::TestWithParam<SerialCase> {};

// The serial is compared within a few units in the last place, but the way back must give exactly
// the same Date, so fromSerial has to absorb the tiny error that a fraction such as 86399 / 86400
// brings.
TEST_P(DateSerial, RoundTrips) {
  const SerialCase& c = GetParam();
  EXPECT_DOUBLE_EQ(c.date.serial(), c.serial);
  EXPECT_EQ(Date::fromSerial(c.serial), c.date);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, DateSerial,
    ::testing::Values(SerialCase{"Base", {1899, 12, 30}, 0},
                      SerialCase{"BaseNoon", {1899, 12, 30, 12}, 0.5},
                      SerialCase{"Modern", {2004, 3, 7}, 38053},
                      SerialCase{"ModernTime", {2004, 3, 7, 6, 0, 0}, 38053.25},
                      // Before the base date the time of day still counts forwards.
                      SerialCase{"BeforeBase", {1899, 12, 29, 6, 0, 0}, -1.25},
                      SerialCase{"LeapDay", {2000, 2, 29}, 36585},
                      SerialCase{"Year100", {100, 1, 1}, -657434},
                      SerialCase{"Year9999", {9999, 12, 31, 23, 59, 59}, 2958465 + 86399 / 86400.0}),
    [](const auto& info) { return info.param.name; });

TEST(Date, FromSerialRoundsToTheSecondAndCarriesMidnight) {
  EXPECT_EQ(Date::fromSerial(38053 + 0.4 / 86400), (Date{2004, 3, 7}));
  // 86399.6 seconds round to 86400, a full day, so the carry must move the date on to the 8th and
  // not leave an hour of 24.
  EXPECT_EQ(Date::fromSerial(38053 + 86399.6 / 86400), (Date{2004, 3, 8}));
  EXPECT_EQ(Date::fromSerial(-1.99999999999), (Date{1899, 12, 28}));
}

// The sweep starts below day -657434 (year 100) and ends above 2958465 (the end of 9999), so the
// calendar arithmetic is tested beyond both outermost serial rows.
TEST(Date, DayNumbersRoundTrip) {
  for (long long n = -800000; n <= 3000000; n += 997) {
    EXPECT_EQ(Date::fromDayNumber(n).dayNumber(), n) << n;
  }
  EXPECT_EQ(Date::fromDayNumber(1), (Date{1899, 12, 31}));
  EXPECT_EQ((Date{1900, 3, 1}).dayNumber(), 61);  // 1900 was no leap year
}

TEST(Date, IsoIsZeroPadded) {
  EXPECT_EQ((Date{2004, 3, 7, 9, 5, 0}).iso(), "2004-03-07 09:05:00");
}

struct ParseCase {
  std::string name, text;
  std::optional<Date> date;
};
class DateParse : public ::testing::TestWithParam<ParseCase> {};

// Comparing optionals checks refusal and result together: nullopt means that parse must reject the
// text.
TEST_P(DateParse, ReadsTheServerForms) {
  const ParseCase& c = GetParam();
  EXPECT_EQ(Date::parse(c.text), c.date) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DateParse,
    ::testing::Values(
        ParseCase{"DateAlone", "2004-3-7", Date{2004, 3, 7}},
        ParseCase{"Padded", "2004-03-07", Date{2004, 3, 7}},
        ParseCase{"WithMinutes", "2004-3-7 9:05", Date{2004, 3, 7, 9, 5, 0}},
        ParseCase{"WithSeconds", "2004-3-7 9:05:03", Date{2004, 3, 7, 9, 5, 3}},
        ParseCase{"Slashes", "2005/3/7 23:59:59", Date{2005, 3, 7, 23, 59, 59}},
        ParseCase{"IsoT", "2024-01-05T09:05:07", Date{2024, 1, 5, 9, 5, 7}},
        ParseCase{"StoredFraction", "2024-01-05 09:05:07.123", Date{2024, 1, 5, 9, 5, 7}},
        ParseCase{"Chinese", "2026年1月5日", Date{2026, 1, 5}},
        ParseCase{"Blanks", "  2004-3-7  ", Date{2004, 3, 7}},
        ParseCase{"TimeAlone", "9:05:00", Date{1899, 12, 30, 9, 5, 0}},
        ParseCase{"LeapDay", "2024-2-29", Date{2024, 2, 29}},
        ParseCase{"NoLeapDay", "2023-2-29", std::nullopt},
        ParseCase{"Month13", "2004-13-1", std::nullopt},
        ParseCase{"Hour24", "2004-3-7 24:00", std::nullopt},
        ParseCase{"MixedSeparators", "2004-3/7", std::nullopt},
        ParseCase{"TimeWithoutBlank", "2004-3-179:05", std::nullopt},
        ParseCase{"IsoWithoutTime", "2004-3-7T", std::nullopt},
        ParseCase{"Trailing", "2004-3-7x", std::nullopt},
        ParseCase{"ShortYear", "04-3-7", std::nullopt},
        ParseCase{"Number", "38053", std::nullopt},
        ParseCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumora
