// The schedule file and the next run time, on a clock handed in.
#include "backup/schedule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "platform/value/vb.h"
#include "testkit/cases.h"
#include "tests/support/temp_folder.h"

namespace lumora::backup {
namespace {

using lumora::testkit::PrintTo;

// Checks the calculation of the next run and the reading and writing of the schedule element
// behind it. Most tests lay a few attributes over a plain daily schedule, set the stored next run
// as the base to count from, and compare the result as text; the others check date composition,
// number reading and a round trip through a file. The current time is an argument throughout, and
// it matters to results: it replaces missing or unreadable run times, and a schedule with no run
// left yields the time one hour before it.
Date at(const char* text) { return *Date::parse(text); }
// The general format leaves out a time of midnight, and leaves out the date on day zero. Expected
// texts such as 2004-7-17 or 14:30:00 are therefore whole values, not shortened ones.
std::string shown(const Date& d) { return vb::formatGeneral(d); }

// A schedule that began long ago and never ends, once a day at 02:00,
// with the attributes of a case over it.
XmlElement schedule(const std::map<std::string, std::string>& over) {
  // Duration_End_Option 1 means no end date. Neither run time is set here, so a test that depends
  // on them must set them itself, or the reader falls back to the current time.
  std::map<std::string, std::string> a = {
      {"Occurrence", "0"},          {"Occurs_DailyNum", "1"},      {"Freq_Option", "0"},
      {"Freq_Once_Hr", "2"},        {"Freq_Once_Min", "0"},        {"Freq_Once_AMPM", "0"},
      {"Duration_Start_Year", "2000"}, {"Duration_Start_Month", "1"}, {"Duration_Start_Day", "1"},
      {"Duration_End_Option", "1"}};
  // Assignment through the index replaces a default as well as adding a new key; insert would keep
  // the default and silently ignore the case's value.
  for (const auto& [k, v] : over) a[k] = v;
  XmlElement e = CreateXmlElement("schedule");
  for (const auto& [k, v] : a) e.set(k, v);
  return e;
}

// attributes holds only what differs from the daily schedule at 02:00. The name becomes part of
// the test's name, so it must be unique and made of letters and digits.
struct NextCase {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string base;  // NextActionDateTime
  std::string expected;
};
class NextTimes : public ::testing::TestWithParam<NextCase> {};

// The end is 5 with the afternoon flag, 17:00; the start has no flag and is 8:00. The end itself
// is outside the window: from 16:00 one hour on is 17:00, so the run moves to 8:00 the next day,
// while 15:10 still gives 16:10. Freq_Every_Interval_HrMin 0 counts hours, 1 minutes.
const std::map<std::string, std::string> kHourly8To17 = {
    {"Freq_Option", "1"},        {"Freq_Every_Interval", "1"}, {"Freq_Every_Interval_HrMin", "0"},
    {"Freq_Every_StartHr", "8"}, {"Freq_Every_EndHr", "5"},     {"Freq_Every_Endampm", "1"}};

// The first map is taken by value, so the shared constants stay unchanged; on a duplicate key the
// value from more wins.
std::map<std::string, std::string> with(std::map<std::string, std::string> a,
                                        const std::map<std::string, std::string>& more) {
  for (const auto& [k, v] : more) a[k] = v;
  return a;
}

// The two-week step applies only on passing to a new week. From Monday 12 July the next run is
// Thursday the 15th of the same week; from that Thursday it is Monday the 26th, leaving out the
// 19th.
const std::map<std::string, std::string> kWeeklyMonThu = {
    {"Occurrence", "1"}, {"Occurs_WeeklyNum", "2"}, {"Monday", "1"}, {"Thursday", "1"}};
// Option 1 picks a day by its place in the month. Every_Week runs from 0 for the first to 4 for
// the last; Every_WeekDay 1 is Monday, 2 Tuesday, 7 any day, 8 a workday and 9 a weekend day.
// Weekend days count singly: in September 2004 the first is Saturday the 4th and the second Sunday
// the 5th. Hour 0 keeps a time out of the expected texts.
const std::map<std::string, std::string> kMonthlyKind = {
    {"Occurrence", "2"}, {"Occurs_MonthlyOption", "1"}, {"Occurs_Monthly_Every_Num", "1"},
    {"Freq_Once_Hr", "0"}};
// Option 0 puts the end date in force. The 31st itself still counts to its last minute, so a run
// at 23:59 that day is allowed, but one on 1 August is not.
const std::map<std::string, std::string> kEnds31July = {
    {"Duration_End_Option", "0"}, {"Duration_End_Year", "2004"}, {"Duration_End_Month", "7"},
    {"Duration_End_Day", "31"}};

TEST_P(NextTimes, FollowTheSchedule) {
  const NextCase& c = GetParam();
  XmlElement e = schedule(c.attributes);
  // The next run is kept after the last one, so a last run at the current time would push the July
  // cases past their expected dates.
  e.set("LastActionDateTime", "2000-1-1");  // missing, it would be the current time
  e.set("NextActionDateTime", c.base);
  // The cases with no run left expect 11:00 on this day, one hour before this clock.
  const Date now = at("2004-7-31 12:00:00");
  EXPECT_EQ(shown(GetNextTime(&e, now)), c.expected);
}

// A daily step counts whole days from the base's date, whatever its time: 1:00 on the 16th gives
// the 17th, although 2:00 on the 16th is still ahead. A day the month lacks runs over: 31 April
// becomes 1 May. A window that ends before it starts gives one run a day, at its start. A later
// start date replaces the base, and with no weekday ticked the run falls on that very day.
INSTANTIATE_TEST_SUITE_P(
    Schedule, NextTimes,
    ::testing::Values(
        NextCase{"DailyFromAfternoon", {}, "2004-7-16 15:00:00", "2004-7-17 2:00:00"},
        NextCase{"DailyFromBeforeTheTimeSkipsThatDay", {}, "2004-7-16 1:00:00", "2004-7-17 2:00:00"},
        NextCase{"OnceAtHalfPastTwoAfternoon",
                 {{"Freq_Once_Min", "30"}, {"Freq_Once_AMPM", "1"}}, "2004-7-16 15:00:00", "2004-7-17 14:30:00"},
        NextCase{"NoonIsTwelveWithoutTheFlag", {{"Freq_Once_Hr", "12"}}, "2004-7-16 15:00:00", "2004-7-17 12:00:00"},
        NextCase{"MidnightIsZero", {{"Freq_Once_Hr", "0"}}, "2004-7-16 15:00:00", "2004-7-17"},
        NextCase{"HourlyWithinTheWindow", kHourly8To17, "2004-7-16 15:10:00", "2004-7-16 16:10:00"},
        NextCase{"HourlyAtTheWindowsEnd", kHourly8To17, "2004-7-16 16:00:00", "2004-7-17 8:00:00"},
        NextCase{"HourlyPastTheWindow", kHourly8To17, "2004-7-16 16:10:00", "2004-7-17 8:00:00"},
        NextCase{"EveryThirtyMinutes",
                 with(kHourly8To17, {{"Freq_Every_Interval", "30"}, {"Freq_Every_Interval_HrMin", "1"}}),
                 "2004-7-16 15:10:00", "2004-7-16 15:40:00"},
        NextCase{"NoUnitChosenCountsMinutes",
                 with(kHourly8To17, {{"Freq_Every_Interval", "30"}, {"Freq_Every_Interval_HrMin", "-1"}}),
                 "2004-7-16 15:10:00", "2004-7-16 15:40:00"},
        NextCase{"WindowOverMidnightRunsOnceAtItsStart",
                 with(kHourly8To17, {{"Freq_Every_StartHr", "10"}, {"Freq_Every_Startampm", "1"},
                                     {"Freq_Every_EndHr", "2"}, {"Freq_Every_Endampm", "0"}}),
                 "2004-7-16 15:00:00", "2004-7-17 22:00:00"},
        NextCase{"WeeklyMondayToThursday", kWeeklyMonThu, "2004-7-12 3:00:00", "2004-7-15 2:00:00"},
        NextCase{"WeeklyThursdayToMondayTwoWeeksOn", kWeeklyMonThu, "2004-7-15 3:00:00", "2004-7-26 2:00:00"},
        NextCase{"WeeklyWithNoDayStaysOnTheBasesDay", {{"Occurrence", "1"}}, "2004-7-15 3:00:00",
                 "2004-7-15 2:00:00"},
        NextCase{"MonthlyDayTwenty",
                 {{"Occurrence", "2"}, {"Occurs_Monthly_Each_Day", "20"}, {"Occurs_Monthly_Each_Num", "1"},
                  {"Freq_Once_Hr", "0"}},
                 "2004-1-5", "2004-2-20"},
        NextCase{"MonthlyDayThirtyOneRunsOver",
                 {{"Occurrence", "2"}, {"Occurs_Monthly_Each_Day", "31"}, {"Occurs_Monthly_Each_Num", "1"},
                  {"Freq_Once_Hr", "0"}},
                 "2004-3-5", "2004-5-1"},
        NextCase{"SecondTuesday",
                 with(kMonthlyKind, {{"Occurs_Monthly_Every_Week", "1"}, {"Occurs_Monthly_Every_WeekDay", "2"}}),
                 "2004-6-10", "2004-7-13"},
        NextCase{"LastMonday",
                 with(kMonthlyKind, {{"Occurs_Monthly_Every_Week", "4"}, {"Occurs_Monthly_Every_WeekDay", "1"}}),
                 "2004-2-10", "2004-3-29"},
        NextCase{"ThirdDay",
                 with(kMonthlyKind, {{"Occurs_Monthly_Every_Week", "2"}, {"Occurs_Monthly_Every_WeekDay", "7"}}),
                 "2004-8-10", "2004-9-3"},
        NextCase{"LastDay",
                 with(kMonthlyKind, {{"Occurs_Monthly_Every_Week", "4"}, {"Occurs_Monthly_Every_WeekDay", "7"}}),
                 "2004-8-10", "2004-9-30"},
        NextCase{"FirstWorkday",  // 2004-9-1 is a Wednesday
                 with(kMonthlyKind, {{"Occurs_Monthly_Every_Week", "0"}, {"Occurs_Monthly_Every_WeekDay", "8"}}),
                 "2004-8-10", "2004-9-1"},
        NextCase{"SecondWeekendDay",
                 with(kMonthlyKind, {{"Occurs_Monthly_Every_Week", "1"}, {"Occurs_Monthly_Every_WeekDay", "9"}}),
                 "2004-8-10", "2004-9-5"},
        NextCase{"LastWeekendDay",
                 with(kMonthlyKind, {{"Occurs_Monthly_Every_Week", "4"}, {"Occurs_Monthly_Every_WeekDay", "9"}}),
                 "2004-8-10", "2004-9-26"},
        NextCase{"NothingChosenIsTheFirstDay",
                 with(kMonthlyKind, {{"Occurs_Monthly_Every_Week", "-1"}, {"Occurs_Monthly_Every_WeekDay", "-1"}}),
                 "2004-8-10", "2004-9-1"},
        NextCase{"ALaterStartDate",
                 {{"Duration_Start_Year", "2004"}, {"Duration_Start_Month", "8"}, {"Duration_Start_Day", "1"},
                  {"Occurrence", "1"}},
                 "2004-7-16 15:00:00", "2004-8-1 2:00:00"},
        NextCase{"TheEndDateAtOneMinuteToMidnight",
                 with(kEnds31July, {{"Freq_Once_Hr", "11"}, {"Freq_Once_Min", "59"}, {"Freq_Once_AMPM", "1"}}),
                 "2004-7-30 12:00:00", "2004-7-31 23:59:00"},
        NextCase{"PastTheEndDate", kEnds31July, "2004-7-31 12:00:00", "2004-7-31 11:00:00"},
        NextCase{"ABaseBeyondTheEnd", kEnds31July, "2004-8-2", "2004-7-31 11:00:00"},
        NextCase{"NoEndDate", {}, "2004-7-31 12:00:00", "2004-8-1 2:00:00"}),
    [](const auto& info) { return info.param.name; });

// With no run left the answer is a time already past, one hour before now, and not an error. A
// missing file and a text cut off in the middle both come back as an element named error instead
// of throwing, so callers can read attributes from it as usual.
TEST(Schedule, AnEmptyOrErrorElementHasNoRunLeft) {
  const Date now = at("2004-7-16 15:00:00");
  const XmlElement empty = LoadXmlText("<schedule/>");
  EXPECT_EQ(empty.name, "schedule");
  EXPECT_TRUE(empty.attributes.empty());
  EXPECT_EQ(shown(GetNextTime(&empty, now)), "2004-7-16 14:00:00");
  const XmlElement error = LoadXmlFile("/nonexistent/sysconfig.xml");
  EXPECT_EQ(error.name, "error");
  EXPECT_NE(GetXmlAttribute(&error, "msg", ""), "");
  EXPECT_NE(GetXmlAttribute(&error, "id", ""), "");
  EXPECT_EQ(shown(GetNextTime(&error, now)), "2004-7-16 14:00:00");
  const XmlElement broken = LoadXmlText("<schedule Occurrence=");
  EXPECT_EQ(broken.name, "error");
  // The defaults of the error element, as the editor opens them.
  const ScheduleRecord r = ReadScheduleXml(&error, now);
  // These defaults explain the result above: option 0 puts an end date in force, and that date is
  // in 1999, so the schedule has long ended.
  EXPECT_EQ(r.Occurs_DailyNum, 1);
  EXPECT_EQ(r.Duration_End_Option, 0);
  EXPECT_EQ(shown(r.Duration_End_Date), "1999-11-30");
}

// Years 0 to 29 fall in the 2000s and 30 to 99 in the 1900s. Month 13 is January of the next year,
// month 0 December of the year before, and day 0 the last day of the month before: 2004, 3, 0
// gives 29 February, as 2004 is a leap year.
TEST(Schedule, ComposedDatesCarryAsDateSerialDoes) {
  struct {
    long long y, m, d;
    const char* expected;
  } cases[] = {{0, 0, 0, "1999-11-30"}, {29, 1, 1, "2029-1-1"}, {30, 1, 1, "1930-1-1"},
               {2004, 13, 1, "2005-1-1"}, {2004, 3, 0, "2004-2-29"}, {2004, 0, 15, "2003-12-15"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(shown(composeDate(c.y, c.m, c.d)), c.expected);
  }
  // The flag adds 12 hours without a look at the hour, so 2:30 becomes 14:30. Noon must therefore
  // be stored as 12 with flag 0.
  EXPECT_EQ(shown(composeTime(2, 30, 1)), "14:30:00");
  EXPECT_EQ(shown(composeTime(12, 0, 1)), "1899-12-31");  // 24 hours carry into the next day
}

// Counted from the stored next run alone, the answer would be 17 July at 2:00, before the last run
// on the 20th. It has to come after that run, on the 21st.
TEST(Schedule, TheNextIsNeverBeforeTheLastRun) {
  XmlElement e = schedule({});
  e.set("LastActionDateTime", "2004-7-20 12:00:00");
  e.set("NextActionDateTime", "2004-7-16 15:00:00");
  EXPECT_EQ(shown(GetNextTime(&e, at("2004-7-20 12:00:00"))), "2004-7-21 2:00:00");
}

// Numbers outside the 16-bit range are held at its nearer end, text that is no number takes the
// field's default, and an unreadable date becomes the current time.
TEST(Schedule, BadDatesAndTooLargeNumbersFallBackInsteadOfFailing) {
  const Date now = at("2004-7-16 15:00:00");
  XmlElement e = schedule({{"Occurs_DailyNum", "99999"}, {"Occurrence", "abc"}, {"Freq_Once_Hr", "-99999"}});
  e.set("NextActionDateTime", "the day after tomorrow");
  const ScheduleRecord r = ReadScheduleXml(&e, now);
  EXPECT_EQ(r.NextActionDateTime, now);
  EXPECT_EQ(r.Occurs_DailyNum, 32767);
  EXPECT_EQ(r.Freq_Once_Hr, -32768);
  EXPECT_EQ(r.Occurrence, 0);
  // A step of 32767 days and an hour of -32768 go through the date arithmetic here. The result is
  // not compared; the call only has to return.
  ScheduleRecord copy = r;
  (void)GetNextTime(copy, now);  // computes without ending the program
  // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
  EXPECT_EQ(readNumber("2.5", -10, 10, 0), 2);
  EXPECT_EQ(readNumber("3.5", -10, 10, 0), 4);
  // An empty text counts as 0, not as the fallback of 7; only text that is no number takes the
  // fallback.
  EXPECT_EQ(readNumber("", -10, 10, 7), 0);
  EXPECT_EQ(readNumber("x", -10, 10, 7), 7);
}

// Writing moves the schedule on: the element carries the run after the record's base, Thursday the
// 15th, and not the base of Monday the 12th.
TEST(Schedule, AWrittenElementReadsBackAndCountsOnFromItsNextRun) {
  const Date now = at("2004-7-12 3:00:00");
  XmlElement source = schedule(kWeeklyMonThu);
  source.set("NextActionDateTime", "2004-7-12 3:00:00");
  const ScheduleRecord r = ReadScheduleXml(&source, now);
  const XmlElement written = WriteScheduleXml(r, now);
  EXPECT_EQ(written.attributes.front().first, "NextActionDateTime");
  EXPECT_EQ(GetXmlAttribute(&written, "NextActionDateTime", ""), "2004-7-15 2:00:00");
  EXPECT_EQ(GetXmlAttribute(&written, "Freq_BuildStartTime", ""), "2:00:00");
  // The last run is not written, so the lookup returns its own fallback. On reading back, the last
  // run is then the current time, which here lies before the next run and changes nothing.
  EXPECT_EQ(GetXmlAttribute(&written, "LastActionDateTime", "none"), "none");
  testsupport::TempFolder tmp;
  SaveXmlFile(tmp.path() / "sysconfig.xml", written);
  const XmlElement loaded = LoadXmlFile(tmp.path() / "sysconfig.xml");
  // The attributes are an ordered list, so this also checks that their order survives the file.
  EXPECT_EQ(loaded.attributes, written.attributes);
  const ScheduleRecord back = ReadScheduleXml(&loaded, now);
  // Weekdays are numbered from Sunday as 1, which puts Monday at 2 and Thursday at 5.
  EXPECT_EQ(back.WeekDays[2], 1);
  EXPECT_EQ(back.WeekDays[5], 1);
  EXPECT_EQ(back.Occurs_WeeklyNum, 2);
  // The occurrence after the written next run, not that run itself.
  EXPECT_EQ(shown(GetNextTime(&loaded, now)), "2004-7-26 2:00:00");
}

}  // namespace
}  // namespace lumora::backup
