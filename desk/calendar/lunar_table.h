// The lunar year table of the perpetual calendar, 31 January 1900 to
// 31 December 2100, and the conversion of a solar date to its lunar date.
// The calendar page writes the same table into its client script, which
// converts in the browser by the same rules.
#pragma once

#include <optional>
#include <string>

namespace lumora::desk::calendar {

inline constexpr int kFirstLunarYear = 1900;
inline constexpr int kLunarYears = 201;  // 1900 to 2100

// One entry per lunar year: bits 15..4 the months 1..12 (set: 30 days),
// bits 3..0 the leap month (0 none); 0xF in the low bits means no leap
// month and a leap month of 30 days in the year before.
extern const unsigned kLunarInfo[kLunarYears];

// The leap month of a lunar year (1 to 12), 0 for none.
int leapMonth(int year);
// The days of its leap month: 0, 29 or 30.
int leapDays(int year);
// The days of regular month m (1 to 12): 29 or 30.
int monthDays(int year, int month);
// The days of the lunar year.
int lunarYearDays(int year);

struct LunarDate {
  int year = 0, month = 0, day = 0;
  bool isLeap = false;  // month then names the month the leap month follows
  bool operator==(const LunarDate&) const = default;
};

// The lunar date of a solar date (month 1 to 12); nullopt outside the
// table (before 31 January 1900 or after 31 December 2100).
std::optional<LunarDate> toLunar(int year, int month, int day);

// The table as the items of a script array ("0x4bd8,0x4ae0,...").
std::string lunarInfoScriptItems();

}  // namespace lumora::desk::calendar
