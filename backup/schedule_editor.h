// The schedule editor `ouSchedule` apart from its screen: the controls'
// values, which of them are enabled, and the mapping between them and a
// schedule element. The terminal form draws and edits these.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/schedule.h"

namespace lumora::backup {

// Captions of the editor, with their access keys in brackets.
inline constexpr std::string_view kFrameOccur = "发生频率";
inline constexpr std::string_view kOptOccurs[3] = {"每天[&D]", "每周[&W]", "每月[&M]"};
inline constexpr std::string_view kFrameOccurs[3] = {"每天", "每周", "每月"};
inline constexpr std::string_view kDayNames[8] = {"", "星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
inline constexpr std::string_view kFrameDailyFrequency = "发生周期";
inline constexpr std::string_view kOptFreq[2] = {"一次发生于：", "发生周期："};
inline constexpr std::string_view kLabelStartsAt = "起始于:";
inline constexpr std::string_view kLabelEndsAt = "终止于:";
inline constexpr std::string_view kFrameDuration = "持续时间";
inline constexpr std::string_view kLabelStartDate = "开始日期[&S]:";
inline constexpr std::string_view kOpDurationEnd[2] = {"结束日期[&E]:", "无结束日期[&A]"};
inline constexpr std::string_view kOptMonthly[2] = {"第[&Y]", "第[&T]"};
inline constexpr std::string_view kMonthlyDaysLabel = " 天，每              月";
inline constexpr std::string_view kMonthlyEveryLabel = "     ，每";
inline constexpr std::string_view kMonthsLabel = "个月";
inline constexpr std::string_view kEveryLabel = "每";
inline constexpr std::string_view kEveryWeekLabel = "每[&V]";
inline constexpr std::string_view kDayLabel = "天";
inline constexpr std::string_view kWeekOnLabel = "周，在:";
inline constexpr std::string_view kUnitHours = "小时";
inline constexpr std::string_view kUnitMinutes = "分";
const std::vector<std::string>& monthlyWeekItems();     // 一个 ... 末个
const std::vector<std::string>& monthlyWeekDayItems();  // 星期天 ... 周末
const std::vector<std::string>& freqIntervalItems();    // 小时, 分
std::vector<std::string> numberItems(int from, int to);

struct TimeOfDay {
  int hour = 0, minute = 0;
};

// What the controls show. Lists with an editable text keep their text;
// the others a position (-1 when nothing is chosen).
struct EditorControls {
  int optOccurs = 0;
  std::string txtNumofDays = "1";
  std::string txtOccursWeek = "1";
  int chkDay[8] = {};  // 1 Sunday .. 7 Saturday
  int optMonthly = 0;
  std::string lstMonthlyDays;
  std::string txtNumofMonths = "1";
  int clstMonthlyWeek = -1;
  int clstMonthlyWeekDay = -1;
  std::string lstMonthlyEvery;
  std::vector<std::string> lstMonthlyEveryItems;
  std::vector<std::string> lstMonthlyDaysItems;
  int optFreq = 0;
  TimeOfDay dtpFreqTime;
  std::string lstFreqEvery;
  std::vector<std::string> lstFreqEveryItems;
  int clstFreqInterval = -1;
  std::string clstFreqIntervalText;
  TimeOfDay dtpFreqIntervalStart, dtpFreqIntervalEnd;
  Date dtpDurationStart, dtpDurationEnd;
  int opDurationEnd = 1;
};

// Which controls take input, as the chosen options decide.
struct EnabledControls {
  bool dtpFreqTime, lstFreqEvery, clstFreqInterval, dtpFreqIntervalStart, dtpFreqIntervalEnd;
  bool lstMonthlyDays, txtNumofMonths, clstMonthlyWeek, clstMonthlyWeekDay, lstMonthlyEvery;
  bool dtpDurationEnd;
};
EnabledControls enabledOf(const EditorControls& c);

class ScheduleEditor {
 public:
  // InitScheduleControls: the lists filled and the defaults chosen.
  explicit ScheduleEditor(const Date& now);
  // Shows the element (an `error` element shows the defaults).
  void ScheduleXML_Open(const XmlElement& element, const Date& now);
  // A new element of what is shown, its next run computed.
  XmlElement ScheduleXML_Save(const Date& now);
  // The unit's text changed: the count's items become "0"-"12" for hours,
  // "0"-"60" otherwise; the count's own text stays.
  void setUnitText(const std::string& text);
  void chooseUnit(int position);

  EditorControls controls;
  const ScheduleRecord& record() const { return record_; }

 private:
  void ControlsToSchedule();
  void ScheduleToControls();
  ScheduleRecord record_;
};

// The number boxes' key filter: codes up to 25 (control keys) and the
// digits pass; every other key is swallowed.
bool numberBoxTakes(int code);

// What the number boxes of the occurrences take: every N days, weeks or
// months, N from 1 to the bound (a year at most between two runs).
inline constexpr int kMostDays = 365, kMostWeeks = 52, kMostMonths = 12;
// Why the number box of the chosen occurrence cannot be saved (empty, 0 or
// past its bound), in one line; nullopt when it can.
// A weekly one with no day ticked is refused with them.
std::optional<std::string> numberBoxProblem(const EditorControls& controls);
inline constexpr std::string_view kNoWeekDay = "每周的调度没有选任何一天（星期日到星期六）：";
// Why a schedule as the file holds it can never run when due (every 0 days,
// weeks or months, a week with no day): one line; nullopt when it can.
std::optional<std::string> neverRuns(const ScheduleRecord& record);

// An hour of a time picker as the file keeps it: 14 -> 2 with the flag 1,
// 12 -> 12 with 0.
std::pair<int, int> splitHour(int hour);

}  // namespace lumora::backup
