// The schedule editor's mapping.
#include "backup/schedule_editor.h"

#include <algorithm>

#include <climits>

namespace lumora::backup {

namespace {

// Carries a schedule between the editor's controls and its record, and checks the numbers typed.
// ScheduleXML_Open fills record_ from an element and then the controls; ScheduleXML_Save goes the
// other way and returns a new element. record_ lives on between the two, so what the chosen
// options do not cover keeps its loaded value. numberBoxProblem judges the controls and neverRuns
// a record, both against the same limits; open and save call neither.
long long leading(const std::string& text, long long lo, long long hi) {
  // The leading decimal number of the text, 0 when there is none.
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::size_t j = i;
  if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
  while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
  return readNumber(text.substr(i, j - i), lo, hi, 0);
}
// The text is cut to the 16-bit range before the cast, so "40000" gives 32767 and does not wrap.
std::int16_t to16(const std::string& t) { return static_cast<std::int16_t>(leading(t, SHRT_MIN, SHRT_MAX)); }

TimeOfDay timeOf(const Date& d) { return {d.hour, d.minute}; }
Date timeValue(const TimeOfDay& t) { return composeTime(t.hour, t.minute, 0); }
Date dateOnly(const Date& d) { return Date{d.year, d.month, d.day, 0, 0, 0}; }

}  // namespace

// The position in this list is stored in the record and is the k of SeekMonthlyWeekday, as the
// next list's is its kind, so the order of both must not change.
const std::vector<std::string>& monthlyWeekItems() {
  static const std::vector<std::string> items = {"一个", "二个", "三个", "四个", "末个"};
  return items;
}
const std::vector<std::string>& monthlyWeekDayItems() {
  static const std::vector<std::string> items = {"星期天", "星期一", "星期二", "星期三", "星期四",
                                                 "星期五", "星期六", "天",     "工作日", "周末"};
  return items;
}
// Position 0 must stay hours: ApplyTimeOfDay takes 0 as 3600 seconds and other values as 60.
const std::vector<std::string>& freqIntervalItems() {
  static const std::vector<std::string> items = {std::string(kUnitHours), std::string(kUnitMinutes)};
  return items;
}
std::vector<std::string> numberItems(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(std::to_string(i));
  return out;
}

// The values fill the struct by position: one for a single daily time, four for an interval, two
// for a day of the month, three for a weekday of it, one for the end date.
EnabledControls enabledOf(const EditorControls& c) {
  const bool once = c.optFreq == 0, dayOfMonth = c.optMonthly == 0;
  return {once,        !once,       !once,       !once, !once, dayOfMonth, dayOfMonth, !dayOfMonth, !dayOfMonth,
          !dayOfMonth, c.opDurationEnd == 0};
}

// Codes up to 25 pass so that control keys such as backspace (8) work. That test sees the code cut
// to 16 bits, so 32768 turns negative and passes too; the digit test sees it whole.
bool numberBoxTakes(int code) {
  const auto c = static_cast<std::int16_t>(code);
  return c <= 25 || (code >= '0' && code <= '9');
}

// The inverse of composeTime: 13 gives 1 with the flag, while 12 and 0 stay as they are without
// it. 12 with the flag would read back as 24:00.
std::pair<int, int> splitHour(int hour) { return hour > 12 ? std::pair{hour - 12, 1} : std::pair{hour, 0}; }

ScheduleEditor::ScheduleEditor(const Date& now) {
  controls.lstFreqEveryItems = numberItems(1, 12);
  controls.lstMonthlyEveryItems = numberItems(1, 12);
  // Stops at 28, the last day that each month has.
  controls.lstMonthlyDaysItems = numberItems(1, 28);
  controls.optOccurs = 0;
  controls.optFreq = 0;
  controls.opDurationEnd = 1;
  controls.optMonthly = 0;
  controls.dtpDurationStart = now;
  controls.dtpDurationEnd = dateOfSeconds(secondsOf(now) + 86400);
}

void ScheduleEditor::setUnitText(const std::string& text) {
  controls.clstFreqIntervalText = text;
  controls.lstFreqEveryItems = text == kUnitHours ? numberItems(0, 12) : numberItems(0, 60);
}

// A position outside the list is kept, so a save writes it back unchanged, but its text is empty
// and the number list then runs to 60 as for minutes.
void ScheduleEditor::chooseUnit(int position) {
  const auto& items = freqIntervalItems();
  controls.clstFreqInterval = position;
  setUnitText(position >= 0 && position < static_cast<int>(items.size()) ? items[position] : "");
}

void ScheduleEditor::ScheduleXML_Open(const XmlElement& element, const Date& now) {
  record_ = ReadScheduleXml(&element, now);
  ScheduleToControls();
}

// The controls must reach record_ first. WriteScheduleXml computes the next time on its own copy,
// so record_ keeps the time it was loaded with.
XmlElement ScheduleEditor::ScheduleXML_Save(const Date& now) {
  ControlsToSchedule();
  return WriteScheduleXml(record_, now);
}

void ScheduleEditor::ScheduleToControls() {
  const ScheduleRecord& r = record_;
  EditorControls& c = controls;
  c.optOccurs = r.Occurrence;
  c.txtNumofDays = std::to_string(r.Occurs_DailyNum);
  c.txtOccursWeek = std::to_string(r.Occurs_WeeklyNum);
  for (int i = 1; i <= 7; ++i) c.chkDay[i] = r.WeekDays[i];
  // Only the controls of the stored monthly form are set; those of the other form keep what they
  // showed.
  if (r.Occurs_MonthlyOption != 0) {
    c.optMonthly = 1;
    c.clstMonthlyWeek = r.Occurs_Monthly_Every_Week;
    c.clstMonthlyWeekDay = r.Occurs_Monthly_Every_WeekDay;
    c.lstMonthlyEvery = std::to_string(r.Occurs_Monthly_Every_Num);
  } else {
    c.optMonthly = 0;
    c.lstMonthlyDays = std::to_string(r.Occurs_Monthly_Each_Day);
    c.txtNumofMonths = std::to_string(r.Occurs_Monthly_Each_Num);
  }
  c.optFreq = r.Freq_Option;
  c.dtpFreqTime = timeOf(r.Freq_Once_Time);
  c.lstFreqEvery = std::to_string(r.Freq_Every_Interval);
  chooseUnit(r.Freq_Every_Interval_HrMin);
  c.dtpFreqIntervalStart = timeOf(r.Freq_Every_StartTime);
  c.dtpFreqIntervalEnd = timeOf(r.Freq_Every_EndTime);
  c.dtpDurationStart = r.Duration_Start_Date;
  c.dtpDurationEnd = r.Duration_End_Date;
  c.opDurationEnd = r.Duration_End_Option != 0 ? 1 : 0;
}

void ScheduleEditor::ControlsToSchedule() {
  ScheduleRecord& r = record_;
  const EditorControls& c = controls;
  // Only the chosen occurrence writes its fields. Switching from weekly to daily, for example,
  // leaves the ticked days in the record.
  if (c.optOccurs == 0) {
    r.Occurrence = 0;
    r.Occurs_DailyNum = to16(c.txtNumofDays);
  } else if (c.optOccurs == 1) {
    r.Occurrence = 1;
    r.Occurs_WeeklyNum = to16(c.txtOccursWeek);
    for (int i = 1; i <= 7; ++i) r.WeekDays[i] = static_cast<std::int16_t>(c.chkDay[i]);
  } else if (c.optOccurs == 2) {
    r.Occurrence = 2;
    if (c.optMonthly == 0) {
      r.Occurs_MonthlyOption = 0;
      r.Occurs_Monthly_Each_Day = to16(c.lstMonthlyDays);
      r.Occurs_Monthly_Each_Num = to16(c.txtNumofMonths);
    } else {
      r.Occurs_MonthlyOption = 1;
      r.Occurs_Monthly_Every_Week = c.clstMonthlyWeek;
      r.Occurs_Monthly_Every_WeekDay = c.clstMonthlyWeekDay;
      r.Occurs_Monthly_Every_Num = to16(c.lstMonthlyEvery);
    }
  }
  // Sets the time and its stored parts together so that they agree: 14:30 gives minute 30, hour 2
  // and flag 1, which composeTime turns back into 14:30.
  auto fromPicker = [](const TimeOfDay& t, Date& time, std::int16_t& hr, std::int16_t& min, std::int32_t& flag) {
    time = timeValue(t);
    min = static_cast<std::int16_t>(t.minute);
    const auto [h, f] = splitHour(t.hour);
    hr = static_cast<std::int16_t>(h);
    flag = f;
  };
  if (c.optFreq == 0) {
    r.Freq_Option = 0;
    fromPicker(c.dtpFreqTime, r.Freq_Once_Time, r.Freq_Once_Hr, r.Freq_Once_Min, r.Freq_Once_AMPM);
    r.Freq_BuildStartTime = r.Freq_Once_Time;
  } else {
    r.Freq_Option = 1;
    r.Freq_Every_Interval = to16(c.lstFreqEvery);
    r.Freq_Every_Interval_HrMin = c.clstFreqInterval;
    fromPicker(c.dtpFreqIntervalStart, r.Freq_Every_StartTime, r.Freq_Every_StartHr, r.Freq_Every_StartMin,
               r.Freq_Every_Startampm);
    fromPicker(c.dtpFreqIntervalEnd, r.Freq_Every_EndTime, r.Freq_Every_EndHr, r.Freq_Every_EndMin,
               r.Freq_Every_Endampm);
    r.Freq_BuildStartTime = r.Freq_Every_StartTime;
  }
  // The picker's date can carry a time, as the constructor's `now` does. nextRun adds the run's
  // time to this date, so it has to be midnight.
  r.Duration_Start_Date = dateOnly(c.dtpDurationStart);
  r.Duration_Start_Day = static_cast<std::int16_t>(c.dtpDurationStart.day);
  r.Duration_Start_Month = static_cast<std::int16_t>(c.dtpDurationStart.month);
  // Capped so that the cast to 16 bits cannot turn a large year negative.
  r.Duration_Start_Year = static_cast<std::int16_t>(std::min(c.dtpDurationStart.year, 32767));
  r.Duration_End_Option = c.opDurationEnd == 1 ? 1 : 0;
  r.Duration_End_Date = dateOnly(c.dtpDurationEnd);
  r.Duration_End_Day = static_cast<std::int16_t>(c.dtpDurationEnd.day);
  r.Duration_End_Month = static_cast<std::int16_t>(c.dtpDurationEnd.month);
  r.Duration_End_Year = static_cast<std::int16_t>(std::min(c.dtpDurationEnd.year, 32767));
}

std::optional<std::string> numberBoxProblem(const EditorControls& c) {
  const std::string* text = nullptr;
  std::string_view unit;
  int most = 0;
  if (c.optOccurs == 0) {
    text = &c.txtNumofDays, unit = "天", most = kMostDays;
  } else if (c.optOccurs == 1) {
    text = &c.txtOccursWeek, unit = "周", most = kMostWeeks;
  } else if (c.optOccurs == 2) {
    text = c.optMonthly == 0 ? &c.txtNumofMonths : &c.lstMonthlyEvery, unit = "月", most = kMostMonths;
  } else {
    return std::nullopt;
  }
  // Stricter than to16, which would take "3x" as 3: digits only, at most nine of them so that
  // stoll cannot overflow. Anything else becomes -1 and fails the range test below.
  const bool digits = !text->empty() && text->find_first_not_of("0123456789") == std::string::npos;
  const long long n = digits && text->size() <= 9 ? std::stoll(*text) : -1;
  if (n < 1 || n > most)
    return "“每 … " + std::string(unit) + "”须是 1 到 " + std::to_string(most) + " 之间的整数，现在是“" + *text +
           "”：调度没有保存，请改正后再按“自动备份”。";
  // A week with no day ticked never comes.
  if (c.optOccurs == 1 && std::none_of(c.chkDay + 1, c.chkDay + 8, [](int d) { return d == 1; }))
    return std::string(kNoWeekDay) + "调度没有保存，请选上至少一天后再按“自动备份”。";
  return std::nullopt;
}

// Applies the limits of numberBoxProblem to a record, whose numbers may come from a file and not
// from the boxes.
std::optional<std::string> neverRuns(const ScheduleRecord& r) {
  const auto outside = [](std::string_view unit, long long n, int most) {
    return "调度中的“每 " + std::to_string(n) + " " + std::string(unit) + "”不在 1 到 " + std::to_string(most) +
           " 之间：这个调度永远不会按时运行。";
  };
  if (r.Occurrence == 0 && (r.Occurs_DailyNum < 1 || r.Occurs_DailyNum > kMostDays))
    return outside("天", r.Occurs_DailyNum, kMostDays);
  if (r.Occurrence == 1) {
    if (r.Occurs_WeeklyNum < 1 || r.Occurs_WeeklyNum > kMostWeeks) return outside("周", r.Occurs_WeeklyNum, kMostWeeks);
    if (std::none_of(r.WeekDays + 1, r.WeekDays + 8, [](std::int16_t d) { return d == 1; }))
      return std::string(kNoWeekDay) + "这个调度永远不会按时运行。";
  }
  // Either form of a month: a day of every N months, or a weekday of them.
  if (r.Occurrence == 2) {
    // Picks the same field that AdvanceMonthly steps by, so the unused form's number is not
    // judged.
    const std::int16_t months = r.Occurs_MonthlyOption == 0 ? r.Occurs_Monthly_Each_Num : r.Occurs_Monthly_Every_Num;
    if (months < 1 || months > kMostMonths) return outside("月", months, kMostMonths);
  }
  return std::nullopt;
}

}  // namespace lumora::backup
