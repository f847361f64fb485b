// The backup schedule: the `schedule` element of sysconfig.xml, its record
// in memory, and the next run time. Pure functions of the element and a
// clock handed in, so the scheduler, the editor and the tests share them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/value/value.h"

namespace lumora::backup {

// One XML element with its attributes in order: what the schedule file
// holds (a `schedule` element) or the `error` element of a file that did
// not load.
struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  void set(const std::string& attribute, const std::string& value);
};

// A new element of the given name. There is no document to append it to:
// each element stands alone, as the loaders' results do.
XmlElement CreateXmlElement(const std::string& name);
// The root element of the file or text, or an `error` element with the
// parser's reason in `msg` and its code in `id`. A file that is not a
// regular one within the bound of a schedule is not read: its `error`
// says so in one line, with the id kRefusedScheduleId.
inline constexpr std::size_t kScheduleBytes = 64 * 1024;
inline constexpr std::string_view kRefusedScheduleId = "-2";
XmlElement LoadXmlFile(const std::filesystem::path& file);
XmlElement LoadXmlText(const std::string& text);
// The attribute's text, or the default when it is missing or "---".
std::string GetXmlAttribute(const XmlElement* element, const std::string& attribute, const std::string& def);
// The element's markup, UTF-8 without an XML declaration.
std::string XmlText(const XmlElement& element);
// Writes the markup whole under a temporary name of its own and renames it
// in; throws std::runtime_error with the reason in one line.
void SaveXmlFile(const std::filesystem::path& file, const XmlElement& element);

struct ScheduleRecord {
  Date LastActionDateTime;
  Date NextActionDateTime;
  std::int32_t Occurrence = 0;
  std::int16_t Occurs_DailyNum = 0;
  std::int16_t Occurs_WeeklyNum = 0;
  std::int16_t WeekDays[8] = {};  // 1 Sunday .. 7 Saturday; [0] unused
  std::int32_t Occurs_MonthlyOption = 0;
  std::int16_t Occurs_Monthly_Each_Day = 0;
  std::int16_t Occurs_Monthly_Each_Num = 0;
  std::int32_t Occurs_Monthly_Every_Week = 0;
  std::int32_t Occurs_Monthly_Every_WeekDay = 0;
  std::int16_t Occurs_Monthly_Every_Num = 0;
  std::int32_t Freq_Option = 0;
  Date Freq_Once_Time;
  std::int16_t Freq_Once_Hr = 0, Freq_Once_Min = 0;
  std::int32_t Freq_Once_AMPM = 0;
  std::int16_t Freq_Every_Interval = 0;
  std::int32_t Freq_Every_Interval_HrMin = 0;
  Date Freq_Every_StartTime;
  std::int16_t Freq_Every_StartHr = 0, Freq_Every_StartMin = 0;
  std::int32_t Freq_Every_Startampm = 0;
  Date Freq_Every_EndTime;
  std::int16_t Freq_Every_EndHr = 0, Freq_Every_EndMin = 0;
  std::int32_t Freq_Every_Endampm = 0;
  Date Freq_BuildStartTime;
  bool AdvanceDay = false;
  Date Duration_Start_Date;
  std::int16_t Duration_Start_Month = 0, Duration_Start_Day = 0, Duration_Start_Year = 0;
  std::int16_t Duration_End_Option = 0;
  Date Duration_End_Date;
  std::int16_t Duration_End_Month = 0, Duration_End_Day = 0, Duration_End_Year = 0;
};

// Date-time arithmetic of the schedule, whole seconds.
long long secondsOf(const Date& d);
Date dateOfSeconds(long long s);
// DateSerial: parts out of range carry (month 0 is December before, day 0
// the last of the month before); years 0-29 are 2000-2029, 30-99 1930-1999.
Date composeDate(long long year, long long month, long long day);
// A time of day (date part zero): hour + 12 when the flag is set, minutes;
// 24 hours or more carry into the next day.
Date composeTime(long long hour, long long minute, long long ampmFlag);

// The record an element holds; an `error` element or none gives the defaults.
ScheduleRecord ReadScheduleXml(const XmlElement* element, const Date& now);
// A new `schedule` element of the record, its NextActionDateTime computed.
XmlElement WriteScheduleXml(const ScheduleRecord& record, const Date& now);
// The next run from the record's NextActionDateTime, left there too; the
// current time minus one hour when the schedule has no run left.
Date GetNextTime(ScheduleRecord& record, const Date& now);
Date GetNextTime(const XmlElement* element, const Date& now);
// As GetNextTime, nullopt when no run is left.
std::optional<Date> nextRun(ScheduleRecord& record);

// The steps of GetNextTime, on the working time w.
void ApplyTimeOfDay(ScheduleRecord& record, Date& w);
void AdvanceWeekly(const ScheduleRecord& record, Date& w);
void AdvanceMonthly(const ScheduleRecord& record, Date& w);
// w is the first of the target month at the run's time of day; the result
// is a day of that month at that time. k: 0-3 the first to fourth, 4 the
// last (-1 the first); kind: 0-6 Sunday to Saturday, 7 a day ("天"), 8 a
// Monday to Friday ("工作日"), 9 a Saturday or Sunday ("周末"), -1 a day.
void SeekMonthlyWeekday(Date& w, std::int32_t k, std::int32_t kind);

// A number of the file or a box: its decimal text rounded half to even into
// [lo, hi]; empty is 0; a text that is no number gives `fallback`.
long long readNumber(const std::string& text, long long lo, long long hi, long long fallback);

}  // namespace lumora::backup
