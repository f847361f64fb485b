// The lunar table against published conversions (leap months included),
// and the calendar's client script run under node: its conversion agrees
// with the table on every day from 31 January 1900 to 31 December 2100,
// and its month object places terms, pillars, Easter and festivals.
#include <gmock/gmock.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "desk/calendar/calendar_script.h"
#include "desk/calendar/lunar_table.h"

namespace lumora::desk::calendar {
namespace {

struct Conversion {
  int y, m, d;
  LunarDate lunar;
};

// Several rows stand on both sides of a month's edge, where a wrong month length shows first. In
// 2020 the ordinary 4th month ends with day 30 on 22 May; 23 May is day 1 of the leap 4th month,
// 20 June its day 29, and 21 June opens the 5th month. Month and day alone would not tell the two
// 4th months apart, so the leap flag is compared too.
TEST(LunarTable, AgreesWithPublishedConversions) {
  const Conversion cases[] = {
      {1900, 1, 31, {1900, 1, 1, false}},
      {1906, 5, 23, {1906, 4, 1, true}},    // leap 4th month of 30 days
      {1906, 6, 22, {1906, 5, 1, false}},
      {1949, 10, 1, {1949, 8, 10, false}},
      {1976, 9, 9, {1976, 8, 16, false}},
      {1984, 11, 23, {1984, 10, 1, true}},
      {2000, 1, 1, {1999, 11, 25, false}},
      {2000, 2, 5, {2000, 1, 1, false}},
      {2001, 5, 23, {2001, 4, 1, true}},
      {2008, 8, 8, {2008, 7, 8, false}},
      {2017, 7, 23, {2017, 6, 1, true}},
      {2020, 5, 22, {2020, 4, 30, false}},
      {2020, 5, 23, {2020, 4, 1, true}},
      {2020, 6, 20, {2020, 4, 29, true}},   // leap month of 29 days
      {2020, 6, 21, {2020, 5, 1, false}},
      {2021, 2, 12, {2021, 1, 1, false}},
      {2023, 3, 22, {2023, 2, 1, true}},
      {2024, 2, 10, {2024, 1, 1, false}},
      {2025, 1, 29, {2025, 1, 1, false}},
      {2025, 7, 25, {2025, 6, 1, true}},
      {2033, 12, 22, {2033, 11, 1, true}},  // the leap month after the 11th
      {2034, 1, 20, {2033, 12, 1, false}},
      {2057, 9, 28, {2057, 8, 30, false}},  // new moon a minute before midnight
      {2057, 9, 29, {2057, 9, 1, false}},
      {2100, 2, 9, {2100, 1, 1, false}},
      {2100, 12, 31, {2100, 12, 1, false}},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    const auto got = toLunar(c.y, c.m, c.d);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, c.lunar);
  }
}

TEST(LunarTable, LengthsAndRange) {
  // 384 days is a year of thirteen months, 354 one of twelve. 31 January 1900 plus 384 days is 19
  // February 1901, the date the walk below sets out from.
  EXPECT_EQ(lunarYearDays(1900), 384);
  EXPECT_EQ(lunarYearDays(2000), 354);
  EXPECT_EQ(leapMonth(1900), 8);
  EXPECT_EQ(leapDays(1906), 30);
  // Zero stands for a year without a leap month.
  EXPECT_EQ(leapMonth(1907), 0);
  EXPECT_EQ(leapDays(2020), 29);
  EXPECT_EQ(leapMonth(2099), 2);
  EXPECT_EQ(leapDays(2099), 29);
  EXPECT_EQ(leapMonth(2100), 0);
  // Outside the table there is no lunar date.
  EXPECT_FALSE(toLunar(1900, 1, 30));
  EXPECT_FALSE(toLunar(1899, 12, 31));
  // The range ends with the solar year, not with lunar year 2100: 31 December 2100 is day 1 of its
  // 12th month, and the very next day is refused.
  EXPECT_FALSE(toLunar(2101, 1, 1));
  // Every year's days add up to the next new year.
  int y = 1901, m = 2, d = 19;  // lunar new year 1901
  // The date carries over from round to round, so one wrong year length moves the new years after
  // it. The fatal checks stop at the first year that is off, which points at the length of the
  // year before.
  for (int year = 1901; year <= 2100; ++year) {
    const auto l = toLunar(y, m, d);
    ASSERT_TRUE(l);
    ASSERT_EQ(*l, (LunarDate{year, 1, 1, false})) << year;
    // Going through sys_days leaves month ends and Gregorian leap years to chrono: 5 February 2000
    // plus 354 days comes out as 24 January 2001.
    std::chrono::sys_days next = std::chrono::sys_days{std::chrono::year{y} / m / d} + std::chrono::days{lunarYearDays(year)};
    const std::chrono::year_month_day ymd{next};
    y = static_cast<int>(ymd.year());
    m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    d = static_cast<int>(static_cast<unsigned>(ymd.day()));
  }
}

// Runs the calendar script followed by `harness` under node; "" when node
// is not there.
std::optional<std::string> runScript(const std::string& script, const std::string& harness) {
  // A missing node gives an empty optional, which the tests turn into a skip. A script that breaks
  // gives text instead, and so fails them.
  if (std::system("node --version > /dev/null 2>&1") != 0) return std::nullopt;
  const auto dir = std::filesystem::temp_directory_path() / ("lumora-cal-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream js(dir / "cal.js");
    // Node has no document, so a stub whose lookups find nothing is declared ahead of the script.
    // The harness goes last because it uses names the script defines.
    js << "var document = {getElementById: function () { return null; }};\n" << script << "\n" << harness;
  }
  const std::string cmd = "node " + (dir / "cal.js").string() + " > " + (dir / "out.txt").string() + " 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream in(dir / "out.txt");
  std::stringstream ss;
  ss << in.rdbuf();
  std::filesystem::remove_all(dir);
  if (rc != 0) return "node failed: " + ss.str();
  return ss.str();
}

TEST(CalendarScript, ConvertsEveryDayAsTheTableDoes) {
  // The loop steps in whole days of UTC milliseconds, so no clock change can skip or repeat a day,
  // then builds a local date from the UTC parts. A date prints as one line, such as 1900 1 1 0 for
  // 31 January 1900.
  const std::string harness = R"JS(
var out = [];
for (var t = Date.UTC(1900, 0, 31); t <= Date.UTC(2100, 11, 31); t += 86400000) {
  var u = new Date(t);
  var dt = new Date(u.getUTCFullYear(), u.getUTCMonth(), u.getUTCDate());
  var l = new Lunar(dt);
  out.push(l.year + ' ' + l.month + ' ' + l.day + ' ' + (l.isLeap ? 1 : 0));
}
var before = new Lunar(new Date(1900, 0, 30));
out.push(before.outside ? 'outside' : 'inside');
console.log(out.join('\n'));
)JS";
  const auto out = runScript(calendarScript("", ""), harness);
  if (!out) GTEST_SKIP() << "node is not installed";
  std::istringstream lines(*out);
  // The printed lines carry no Gregorian date, so this walk must start, step and end exactly as
  // the harness loop does; line and day are matched by position alone.
  std::chrono::sys_days day = std::chrono::sys_days{std::chrono::year{1900} / 1 / 31};
  const std::chrono::sys_days last = std::chrono::sys_days{std::chrono::year{2100} / 12 / 31};
  std::string line;
  int mismatches = 0;
  for (; day <= last; day += std::chrono::days{1}) {
    ASSERT_TRUE(std::getline(lines, line)) << *out;
    const std::chrono::year_month_day ymd{day};
    const auto l = toLunar(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                           static_cast<int>(static_cast<unsigned>(ymd.day())));
    ASSERT_TRUE(l);
    const std::string want = std::to_string(l->year) + " " + std::to_string(l->month) + " " +
                             std::to_string(l->day) + " " + (l->isLeap ? "1" : "0");
    // The count rises on a mismatch only, because of the short-circuit. The first four are spelled
    // out and the rest just counted, so a shifted table does not flood the log.
    if (line != want && ++mismatches < 5) ADD_FAILURE() << static_cast<int>(ymd.year()) << "-" << static_cast<unsigned>(ymd.month()) << "-" << static_cast<unsigned>(ymd.day()) << ": script " << line << ", table " << want;
  }
  EXPECT_EQ(mismatches, 0);
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "outside");
}

TEST(CalendarScript, MonthObjectPlacesTermsPillarsAndFestivals) {
  // Keys are month and day as four digits. The first name holds a quote, a backslash and a closing
  // script tag, which must reach the script as text; 1001 falls on a day with fixed festivals, to
  // show where a remembered day is placed among them.
  const std::string entries =
      festivalEntry("0229", "a'b\\c</script>") + festivalEntry("0231", "never") + festivalEntry("1001", "自己的");
  // Months count from 0 and days are array indexes from 0: calendar(2000, 3)[3] is 4 April 2000,
  // and an easter with m 3 and d 23 is 23 April. sTerm numbers the terms two to a month and gives
  // the day of the month. Term 2 of 2000 falls on 4 February, so index 3 of that month has the new
  // year pillar while index 2 keeps the old one, a day ahead of the lunar new year.
  const std::string harness = R"JS(
var checks = [
  ['sTerm 1900 0', sTerm(1900, 0) == 6],
  ['sTerm 2000 2', sTerm(2000, 2) == 4],
  ['sTerm 2000 6', sTerm(2000, 6) == 4],
  ['Qingming red', new calendar(2000, 3)[3].color == 'red'],
  ['Jan 2000 month pillar', new calendar(2000, 0)[4].cMonth == '丙子' && new calendar(2000, 0)[5].cMonth == '丁丑'],
  ['Jan 2000 year pillar', new calendar(2000, 0)[30].cYear == '己卯'],
  ['Feb 2000 pillars', new calendar(2000, 1)[2].cYear == '己卯' && new calendar(2000, 1)[3].cYear == '庚辰' && new calendar(2000, 1)[3].cMonth == '戊寅'],
  ['1 Jan 1900 day pillar', new calendar(1900, 0)[0].cDay == '甲戌'],
  ['before the table', new calendar(1900, 0)[29].outside && !new calendar(1900, 0)[30].outside && new calendar(1900, 0)[30].lDay == 1],
  ['Easter 2000', new easter(2000).m == 3 && new easter(2000).d == 23],
  ['Easter 2019', new easter(2019).m == 3 && new easter(2019).d == 21],
  ['Easter 2024', new easter(2024).m == 2 && new easter(2024).d == 31],
  ['Easter 2025', new easter(2025).m == 3 && new easter(2025).d == 13],
  ['Chuxi 2000', new calendar(2000, 1)[3].lunarFestival.indexOf('除夕') == 0],
  ['Chuxi 2014', new calendar(2014, 0)[29].lunarFestival.indexOf('除夕') == 0 && new calendar(2014, 0)[30].lunarFestival.indexOf('春节') == 0],
  ['Chuxi 2003 shown nowhere', new calendar(2003, 0)[30].lunarFestival == '' && new calendar(2003, 1)[0].lunarFestival == '春节 '],
  ['Mothers day 2000', new calendar(2000, 4)[13].solarFestival == '国际母亲节 '],
  ['last Sunday Jan 2000', new calendar(2000, 0)[29].solarFestival == '世界麻风日 '],
  ['Thanksgiving 2000', new calendar(2000, 10)[22].solarFestival == '感恩节 '],
  ['Friday 13th 2000', new calendar(2000, 9)[12].solarFestival.indexOf('黑色星期五') >= 0 && new calendar(2000, 5)[12].solarFestival == ''],
  ['leap month day', new calendar(2020, 4)[22].isLeap && new calendar(2020, 4)[22].lDay == 1],
  ['no lunar festival on a leap day', new calendar(2020, 5)[19].lunarFestival == ''],
  ['neutral rows', new calendar(2000, 2)[11].solarFestival == '植树节 纪念日 ' && new calendar(2000, 10)[11].solarFestival == '纪念日 '],
  ['remembered 29 Feb', new calendar(2000, 1)[28].solarFestival == "a'b\\c</script> " && new calendar(2001, 1)[27].solarFestival == ''],
  ['remembered after fixed', new calendar(2000, 9)[0].solarFestival == '国庆节 世界音乐日 国际老人节 国际音乐日 自己的 ' && new calendar(2000, 9)[0].color == 'red'],
  ['cDay', cDay(1) == '初一' && cDay(10) == '初十' && cDay(15) == '十五' && cDay(20) == '二十' && cDay(21) == '廿一' && cDay(30) == '三十'],
];
var failed = [];
for (var i = 0; i < checks.length; i++) if (!checks[i][1]) failed.push(checks[i][0]);
console.log(failed.length ? 'failed: ' + failed.join(', ') : 'ok');
)JS";
  const auto out = runScript(calendarScript(entries, ""), harness);
  if (!out) GTEST_SKIP() << "node is not installed";
  EXPECT_EQ(*out, "ok\n");
}

}  // namespace
}  // namespace lumora::desk::calendar
