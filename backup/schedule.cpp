// The schedule file and the next run time.
#include "backup/schedule.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "backup/judged_file.h"
#include "platform/sys/account_files.h"
#include "platform/value/vb.h"

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

// Turns the schedule element into a record and back, and finds the run after a given one. The
// loaders give an element, with a failed parse carried as an `error` element; ReadScheduleXml
// makes a record of it, and WriteScheduleXml puts a record with its new next time into an element
// for SaveXmlFile. In between, nextRun moves NextActionDateTime on by one run: ApplyTimeOfDay must
// go first, since it sets the time of day and AdvanceDay, which decides whether the date moves
// too.
constexpr long long kDay = 86400;
constexpr long long kI16Min = std::numeric_limits<std::int16_t>::min();
constexpr long long kI16Max = std::numeric_limits<std::int16_t>::max();
constexpr long long kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr long long kI32Max = std::numeric_limits<std::int32_t>::max();
// Dates the calendar can hold; a year field of 32767 still fits.
constexpr long long kFirstYear = 100, kLastYear = 32767;

// Rounds down where C++ rounds toward zero: -1 by 12 gives -1, not 0, so a remainder taken from it
// is not negative.
long long floorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

Date midnightOf(const Date& d) { return Date{d.year, d.month, d.day, 0, 0, 0}; }

Date plusSeconds(const Date& d, long long s) { return dateOfSeconds(secondsOf(d) + s); }

// Months count from 0 here, so the year carry is one division: November plus 3 gives m = 13, one
// year on and month 13 - 12 + 1 = 2. The time of day is kept.
Date plusMonths(const Date& firstOfMonth, long long months) {
  const long long m = firstOfMonth.month - 1 + months;
  Date out = firstOfMonth;
  out.year = static_cast<int>(std::clamp(firstOfMonth.year + floorDiv(m, 12), kFirstYear, kLastYear));
  out.month = static_cast<int>(m - floorDiv(m, 12) * 12 + 1);
  out.day = 1;
  return out;
}

std::string general(const Date& d) { return vb::formatGeneral(d); }

Date readDate(const XmlElement* e, const char* name, const Date& now) {
  const std::string text = GetXmlAttribute(e, name, general(now));
  // A text that does not parse reads as the default, the current time.
  const auto d = Date::parse(text);
  return d ? *d : now;
}

// A missing attribute reads as `def`; a text that is no number as well.
std::int16_t read16(const XmlElement* e, const char* name, const char* def = "") {
  // The default is read first so that it is the fallback as well. With default "1", a missing
  // attribute and "abc" both give 1, but an attribute that is present and empty gives 0.
  const long long fallback = readNumber(def, kI16Min, kI16Max, 0);
  return static_cast<std::int16_t>(readNumber(GetXmlAttribute(e, name, def), kI16Min, kI16Max, fallback));
}
std::int32_t read32(const XmlElement* e, const char* name) {
  return static_cast<std::int32_t>(readNumber(GetXmlAttribute(e, name, ""), kI32Min, kI32Max, 0));
}

std::string fromXml(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

XmlElement errorElement(const std::string& msg, int id) {
  XmlElement e = CreateXmlElement("error");
  e.set("msg", msg);
  e.set("id", std::to_string(id));
  return e;
}

// Takes over the document and frees it after copying names and values. The root must exist, which
// loadWith checks; child elements are not read.
XmlElement fromDocument(xmlDocPtr doc) {
  const xmlNodePtr root = xmlDocGetRootElement(doc);
  XmlElement e = CreateXmlElement(fromXml(root->name));
  for (xmlAttrPtr a = root->properties; a; a = a->next) {
    xmlChar* v = xmlNodeListGetString(doc, a->children, 1);
    e.attributes.emplace_back(fromXml(a->name), fromXml(v));
    xmlFree(v);
  }
  xmlFreeDoc(doc);
  return e;
}

// Reports libxml2's last error, so callers reset that before they parse; otherwise the reason of
// an earlier failure could appear here. Owns doc on both paths.
XmlElement loadWith(xmlDocPtr doc) {
  if (!doc || !xmlDocGetRootElement(doc)) {
    const xmlError* err = xmlGetLastError();
    std::string msg = err && err->message ? err->message : "the document is empty";
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    const int id = err ? err->code : 1;
    if (doc) xmlFreeDoc(doc);
    return errorElement(msg, id);
  }
  return fromDocument(doc);
}

}  // namespace

void XmlElement::set(const std::string& attribute, const std::string& value) {
  for (auto& [k, v] : attributes)
    if (k == attribute) {
      v = value;
      return;
    }
  attributes.emplace_back(attribute, value);
}

XmlElement CreateXmlElement(const std::string& name) { return XmlElement{name, {}}; }

XmlElement LoadXmlFile(const fs::path& file) {
  const JudgedFile judged =
      readJudged(file, kScheduleBytes, "调度文件", "请删除它，在窗口中重新设定调度，再按“自动备份”。");
  if (judged.kind == JudgedFile::Kind::Refused)
    return errorElement(judged.problem, std::stoi(std::string(kRefusedScheduleId)));
  xmlResetLastError();
  // A missing file: the parser's own reason.
  if (judged.kind == JudgedFile::Kind::Missing)
    return loadWith(xmlReadFile(file.c_str(), "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  // Parses the bytes already read instead of opening the file again, so what was judged is what is
  // parsed. The flags keep the parser off the network and the terminal.
  return loadWith(xmlReadMemory(judged.text.data(), static_cast<int>(judged.text.size()), file.c_str(), "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

XmlElement LoadXmlText(const std::string& text) {
  xmlResetLastError();
  return loadWith(xmlReadMemory(text.data(), static_cast<int>(text.size()), "schedule.xml", "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

std::string GetXmlAttribute(const XmlElement* element, const std::string& attribute, const std::string& def) {
  // The marker means "not found", so a stored "---" takes the default too, while an empty value is
  // returned as it is. Of two equal names the last wins here; set changes the first.
  std::string text = "---";
  if (element)
    for (const auto& [k, v] : element->attributes)
      if (k == attribute) text = v;
  return text == "---" ? def : text;
}

// A short-lived libxml2 tree lets the library escape the values. Once the node is the root,
// freeing the document frees it too.
std::string XmlText(const XmlElement& element) {
  xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
  xmlNodePtr node = xmlNewNode(nullptr, BAD_CAST element.name.c_str());
  xmlDocSetRootElement(doc, node);
  for (const auto& [k, v] : element.attributes) xmlSetProp(node, BAD_CAST k.c_str(), BAD_CAST v.c_str());
  xmlBufferPtr buf = xmlBufferCreate();
  xmlNodeDump(buf, doc, node, 0, 0);
  std::string out(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
  xmlBufferFree(buf);
  xmlFreeDoc(doc);
  return out;
}

void SaveXmlFile(const fs::path& file, const XmlElement& element) {
  // A temporary name of its own: tools that save at once never rename
  // each other's file away.
  const std::string text = XmlText(element);
  std::string temp = file.string() + ".XXXXXX";
  int error = 0;
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    error = errno;
  } else {
    const ssize_t n = ::write(fd, text.data(), text.size());
    // A short write sets no errno, so it is reported as a full disk.
    error = n < 0 ? errno : n != static_cast<ssize_t>(text.size()) ? ENOSPC : 0;
    // mkostemp makes the file readable by its owner alone, so the mode is widened. The fsync
    // precedes the rename so that a crash does not leave the final name on unwritten contents.
    if (error == 0 && (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0)) error = errno;
    if (error == 0) sys::giveNewFileToAccount(temp, 0644, fd);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), file.c_str()) != 0) error = errno;
    // The target changes only by a rename that succeeds, so after a failure the old file still
    // stands and the temporary one is removed.
    if (error != 0) ::unlink(temp.c_str());
  }
  if (error != 0)
    throw std::runtime_error("无法写入调度文件 " + file.string() + "（" + std::strerror(error) +
                             "）：请让本程序的账户可以写入它所在的文件夹。");
}

long long secondsOf(const Date& d) { return d.dayNumber() * kDay + d.hour * 3600LL + d.minute * 60LL + d.second; }

Date dateOfSeconds(long long s) {
  // Rounding down keeps rest within 0 to 86399 even before day 0: s = -1 gives day -1 at 23:59:59.
  const long long days = floorDiv(s, kDay);
  const long long rest = s - days * kDay;
  Date d = Date::fromDayNumber(days);
  d.hour = static_cast<int>(rest / 3600);
  d.minute = static_cast<int>(rest / 60 % 60);
  d.second = static_cast<int>(rest % 60);
  return d;
}

Date composeDate(long long year, long long month, long long day) {
  // The century is added before the month carries. composeDate(24, 14, 31): 2024, then m = 13
  // leads to February 2025, and 30 days after its first is 3 March 2025.
  if (year >= 0 && year <= 29) year += 2000;
  else if (year >= 30 && year <= 99) year += 1900;
  const long long m = month - 1;
  year = std::clamp(year + floorDiv(m, 12), kFirstYear, kLastYear);
  const Date first{static_cast<int>(year), static_cast<int>(m - floorDiv(m, 12) * 12 + 1), 1, 0, 0, 0};
  return Date::fromDayNumber(first.dayNumber() + day - 1);
}

// Hour 12 with the flag set is 24:00, midnight of the next day. Noon is hour 12 without the flag,
// as splitHour in the editor gives it.
Date composeTime(long long hour, long long minute, long long ampmFlag) {
  return dateOfSeconds((hour + (ampmFlag != 0 ? 12 : 0)) * 3600 + minute * 60);
}

long long readNumber(const std::string& raw, long long lo, long long hi, long long fallback) {
  const std::string text = vb::trim(raw);
  if (text.empty()) return 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The whole text must be a number: "5x" gives the fallback. So does "1e999", which overflows to
  // infinity, while "1e9" is finite and is cut to the range below.
  if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) return fallback;
  const double r = vb::roundHalfEven(v);
  // Compared as doubles, because casting a value outside the integer's range is undefined.
  if (r < static_cast<double>(lo)) return lo;
  if (r > static_cast<double>(hi)) return hi;
  return static_cast<long long>(r);
}

ScheduleRecord ReadScheduleXml(const XmlElement* e, const Date& now) {
  ScheduleRecord r;
  r.LastActionDateTime = readDate(e, "LastActionDateTime", now);
  r.NextActionDateTime = readDate(e, "NextActionDateTime", now);
  // WriteScheduleXml stores no LastActionDateTime, so for an element it made the last time is
  // `now`, and a next time that has already passed is raised to `now`.
  if (r.NextActionDateTime < r.LastActionDateTime) r.NextActionDateTime = r.LastActionDateTime;
  r.Occurrence = read32(e, "Occurrence");
  r.Occurs_DailyNum = read16(e, "Occurs_DailyNum", "1");
  r.Occurs_WeeklyNum = read16(e, "Occurs_WeeklyNum");
  const char* days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  for (int i = 0; i < 7; ++i) r.WeekDays[i + 1] = read16(e, days[i]);
  r.Occurs_MonthlyOption = read32(e, "Occurs_MonthlyOption");
  r.Occurs_Monthly_Each_Day = read16(e, "Occurs_Monthly_Each_Day");
  r.Occurs_Monthly_Each_Num = read16(e, "Occurs_Monthly_Each_Num");
  r.Occurs_Monthly_Every_Num = read16(e, "Occurs_Monthly_Every_Num");
  r.Occurs_Monthly_Every_Week = read32(e, "Occurs_Monthly_Every_Week");
  r.Occurs_Monthly_Every_WeekDay = read32(e, "Occurs_Monthly_Every_WeekDay");
  r.Freq_Every_Interval = read16(e, "Freq_Every_Interval");
  r.Freq_Every_Interval_HrMin = read32(e, "Freq_Every_Interval_HrMin");
  r.Freq_Once_Hr = read16(e, "Freq_Once_Hr");
  r.Freq_Once_Min = read16(e, "Freq_Once_Min");
  r.Freq_Once_AMPM = read32(e, "Freq_Once_AMPM");
  r.Freq_Every_StartHr = read16(e, "Freq_Every_StartHr");
  r.Freq_Every_StartMin = read16(e, "Freq_Every_StartMin");
  r.Freq_Every_Startampm = read32(e, "Freq_Every_Startampm");
  r.Freq_Every_StartTime = composeTime(r.Freq_Every_StartHr, r.Freq_Every_StartMin, r.Freq_Every_Startampm);
  r.Freq_Option = read32(e, "Freq_Option");
  // nextRun takes the first run's time of day from Freq_BuildStartTime, so it has to follow the
  // option chosen here.
  if (r.Freq_Option == 0) {
    r.Freq_Once_Time = composeTime(r.Freq_Once_Hr, r.Freq_Once_Min, r.Freq_Once_AMPM);
    r.Freq_BuildStartTime = r.Freq_Once_Time;
  } else {
    r.Freq_BuildStartTime = r.Freq_Every_StartTime;
  }
  r.Freq_Every_EndHr = read16(e, "Freq_Every_EndHr");
  r.Freq_Every_EndMin = read16(e, "Freq_Every_EndMin");
  r.Freq_Every_Endampm = read32(e, "Freq_Every_Endampm");
  r.Freq_Every_EndTime = composeTime(r.Freq_Every_EndHr, r.Freq_Every_EndMin, r.Freq_Every_Endampm);
  r.Duration_Start_Month = read16(e, "Duration_Start_Month");
  r.Duration_Start_Day = read16(e, "Duration_Start_Day");
  r.Duration_Start_Year = read16(e, "Duration_Start_Year");
  r.Duration_Start_Date = composeDate(r.Duration_Start_Year, r.Duration_Start_Month, r.Duration_Start_Day);
  r.Duration_End_Option = read16(e, "Duration_End_Option");
  r.Duration_End_Month = read16(e, "Duration_End_Month");
  r.Duration_End_Day = read16(e, "Duration_End_Day");
  r.Duration_End_Year = read16(e, "Duration_End_Year");
  r.Duration_End_Date = composeDate(r.Duration_End_Year, r.Duration_End_Month, r.Duration_End_Day);
  return r;
}

XmlElement WriteScheduleXml(const ScheduleRecord& record, const Date& now) {
  // A copy, since GetNextTime changes NextActionDateTime and AdvanceDay; the caller's record stays
  // as it was.
  ScheduleRecord r = record;
  XmlElement e = LoadXmlText("<schedule/>");
  const Date next = GetNextTime(r, now);
  auto num = [&](const char* name, long long v) { e.set(name, std::to_string(v)); };
  e.set("NextActionDateTime", general(next));
  num("Occurrence", r.Occurrence);
  num("Occurs_DailyNum", r.Occurs_DailyNum);
  num("Occurs_WeeklyNum", r.Occurs_WeeklyNum);
  const char* days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  for (int i = 0; i < 7; ++i) num(days[i], r.WeekDays[i + 1]);
  num("Occurs_MonthlyOption", r.Occurs_MonthlyOption);
  num("Occurs_Monthly_Each_Day", r.Occurs_Monthly_Each_Day);
  num("Occurs_Monthly_Each_Num", r.Occurs_Monthly_Each_Num);
  num("Occurs_Monthly_Every_Num", r.Occurs_Monthly_Every_Num);
  num("Occurs_Monthly_Every_Week", r.Occurs_Monthly_Every_Week);
  num("Occurs_Monthly_Every_WeekDay", r.Occurs_Monthly_Every_WeekDay);
  num("Freq_Option", r.Freq_Option);
  num("Freq_Once_Hr", r.Freq_Once_Hr);
  num("Freq_Once_Min", r.Freq_Once_Min);
  num("Freq_Once_AMPM", r.Freq_Once_AMPM);
  num("Freq_Every_Interval", r.Freq_Every_Interval);
  num("Freq_Every_Interval_HrMin", r.Freq_Every_Interval_HrMin);
  num("Freq_Every_StartHr", r.Freq_Every_StartHr);
  num("Freq_Every_StartMin", r.Freq_Every_StartMin);
  num("Freq_Every_Startampm", r.Freq_Every_Startampm);
  num("Freq_Every_EndHr", r.Freq_Every_EndHr);
  num("Freq_Every_EndMin", r.Freq_Every_EndMin);
  num("Freq_Every_Endampm", r.Freq_Every_Endampm);
  // ReadScheduleXml does not read this or Freq_BuildStartTime back; it composes both from the
  // hour, minute and flag attributes.
  e.set("Freq_Every_StartTime",
        general(composeTime(r.Freq_Every_StartHr, r.Freq_Every_StartMin, r.Freq_Every_Startampm)));
  e.set("Freq_BuildStartTime", general(r.Freq_BuildStartTime));
  num("Duration_Start_Month", r.Duration_Start_Month);
  num("Duration_Start_Day", r.Duration_Start_Day);
  num("Duration_Start_Year", r.Duration_Start_Year);
  num("Duration_End_Option", r.Duration_End_Option);
  num("Duration_End_Month", r.Duration_End_Month);
  num("Duration_End_Day", r.Duration_End_Day);
  num("Duration_End_Year", r.Duration_End_Year);
  return e;
}

void ApplyTimeOfDay(ScheduleRecord& r, Date& w) {
  const Date d = midnightOf(w);
  r.AdvanceDay = false;
  if (r.Freq_Option == 0) {
    r.AdvanceDay = true;
    w = plusSeconds(d, secondsOf(composeTime(r.Freq_Once_Hr, r.Freq_Once_Min, r.Freq_Once_AMPM)));
    return;
  }
  const long long unit = r.Freq_Every_Interval_HrMin == 0 ? 3600 : 60;
  Date c = plusSeconds(w, r.Freq_Every_Interval * unit);
  const long long s = secondsOf(composeTime(r.Freq_Every_StartHr, r.Freq_Every_StartMin, r.Freq_Every_Startampm));
  const long long e = secondsOf(composeTime(r.Freq_Every_EndHr, r.Freq_Every_EndMin, r.Freq_Every_Endampm));
  // The end itself is outside the window. From 8:00 to 18:00 every 4 hours, 12:00 goes to 16:00;
  // from 16:00 the step reaches 20:00, so w returns to 8:00 of the same day and AdvanceDay makes
  // nextRun move the date.
  if (!(plusSeconds(d, e) > c)) {
    r.AdvanceDay = true;
    c = plusSeconds(d, s);
  }
  w = c;
}

void AdvanceWeekly(const ScheduleRecord& r, Date& w) {
  const int wd = vb::weekday(w);
  for (int i = wd + 1; i <= 7; ++i)
    if (r.WeekDays[i] == 1) {
      w = plusSeconds(w, (i - wd) * kDay);
      return;
    }
  for (int i = 1; i <= 7; ++i)
    if (r.WeekDays[i] == 1) {
      // No ticked day is left in this Sunday-to-Saturday week, so count from day i of it: Friday
      // (6) to Monday (2) every 2 weeks is -4 + 14 = 10 days. With no day ticked at all, w stays
      // unchanged.
      w = plusSeconds(w, (i - wd) * kDay + r.Occurs_WeeklyNum * 7LL * kDay);
      return;
    }
}

void SeekMonthlyWeekday(Date& w, std::int32_t k, std::int32_t kind) {
  if (k < 0 || k > 4) k = 0;
  if (kind < 0 || kind > 9) kind = 7;
  const Date first = w;
  const Date last = plusSeconds(plusMonths(first, 1), -kDay);
  const int lastDay = last.day;
  if (kind <= 6) {
    // The k-th weekday lies in the k-th block of seven days, the last one in the final seven.
    // Second Tuesday (k = 1, kind = 2) of a month that begins on a Friday: start is the 8th, idx
    // 5, add 7 + 2 - 5 = 4, so the 12th.
    Date start = k <= 3 ? plusSeconds(first, 7LL * k * kDay) : plusSeconds(last, -6 * kDay);
    const int idx = vb::weekday(start) - 1;
    long long add = idx > kind ? 7 : 0;
    add += kind - idx;
    w = plusSeconds(start, add * kDay);
    return;
  }
  // The k-th day of the month of the kind, or the last one of it.
  auto fits = [&](int day) {
    if (kind == 7) return true;
    const int wd = vb::weekday(plusSeconds(first, (day - 1) * kDay));
    const bool weekend = wd == 1 || wd == 7;
    return kind == 9 ? weekend : !weekend;
  };
  int chosen = 1;
  if (k == 4) {
    for (int day = lastDay; day >= 1; --day)
      if (fits(day)) {
        chosen = day;
        break;
      }
  } else {
    // Counts fitting days only. Second working day (k = 1) of a month that begins on a Saturday:
    // the 3rd is counted as 0 and the 4th matches.
    int seen = 0;
    for (int day = 1; day <= lastDay; ++day)
      if (fits(day) && seen++ == k) {
        chosen = day;
        break;
      }
  }
  w = plusSeconds(first, (chosen - 1) * kDay);
}

void AdvanceMonthly(const ScheduleRecord& r, Date& w) {
  // Months are added from the first, so a late day such as the 31st cannot spill over a shorter
  // month on the way.
  w = plusSeconds(w, -(w.day - 1) * kDay);
  if (r.Occurs_MonthlyOption == 0) {
    w = plusMonths(w, r.Occurs_Monthly_Each_Num);
    // A day past the month's end carries over: 31 in April becomes 1 May.
    w = plusSeconds(w, (r.Occurs_Monthly_Each_Day - 1LL) * kDay);
    return;
  }
  w = plusMonths(w, r.Occurs_Monthly_Every_Num);
  SeekMonthlyWeekday(w, r.Occurs_Monthly_Every_Week, r.Occurs_Monthly_Every_WeekDay);
}

std::optional<Date> nextRun(ScheduleRecord& r) {
  Date w = r.NextActionDateTime;
  // The last day counts up to 23:59:00; option 1 means the schedule has no end.
  const Date endLimit = plusSeconds(r.Duration_End_Date, 23 * 3600 + 59 * 60);
  const bool ends = r.Duration_End_Option != 1;
  if (ends && w > endLimit) return std::nullopt;
  if (r.Duration_Start_Date > w) {
    // The first run is on the start date itself, with no step by Occurrence. Freq_BuildStartTime
    // has date part zero, so its seconds are just a time of day.
    w = plusSeconds(r.Duration_Start_Date, secondsOf(r.Freq_BuildStartTime));
  } else {
    ApplyTimeOfDay(r, w);
    if (r.AdvanceDay) {
      if (r.Occurrence == 0) w = plusSeconds(w, r.Occurs_DailyNum * kDay);
      if (r.Occurrence == 1) AdvanceWeekly(r, w);
      if (r.Occurrence == 2) AdvanceMonthly(r, w);
    }
  }
  // The step may have passed the end. NextActionDateTime is stored only after this test, so
  // nullopt leaves the old one in the record.
  if (ends && w > endLimit) return std::nullopt;
  r.NextActionDateTime = w;
  return w;
}

Date GetNextTime(ScheduleRecord& r, const Date& now) {
  // With no run left, the record gets a time already past. A caller that must tell this from a
  // real run needs nextRun.
  if (const auto next = nextRun(r)) return *next;
  r.NextActionDateTime = plusSeconds(now, -3600);
  return r.NextActionDateTime;
}

Date GetNextTime(const XmlElement* element, const Date& now) {
  ScheduleRecord r = ReadScheduleXml(element, now);
  return GetNextTime(r, now);
}

}  // namespace lumora::backup
