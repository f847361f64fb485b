// What the personal work-log pages and the log overviews share: the day key
// of OA_WorkLog.LogDate, the edit window of the log settings, the bounded
// date range of a list request, the stamp that tells a stale day form, and
// the generated names of log attachments.
#pragma once

#include <string>
#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::workplan::logs {

// "20050308": the year, the month and the day, zero-padded, no separators.
std::string dayKey(const Date& d);

// "2005年03月08日".
std::string dayLabel(const Date& d);

// "星期天" ... "星期六".
std::string_view weekdayText(const Date& d);

// DaysEdit of the first settings row; 7 when there is none (or it is blank).
long long daysEdit(runtime::PageContext& ctx);

// Whether a day with items may still be changed: today minus the day, in
// whole calendar days, is smaller than the window.
bool insideEditWindow(const Date& today, const Date& day, long long window);

// Whether the user's day may be written: a day without items always, a day
// with items only inside the edit window.
bool mayChangeDay(runtime::PageContext& ctx, const std::string& user, const Date& day);

// The text the form and the save show for a day past the edit window.
inline constexpr std::string_view kPastWindow = "对不起，该日的工作日志已超过可修改的期限！";

// One log item as the lists show it: hours, plan (other work when there
// is no plan row), attachment link and the text as displaytext renders it.
struct LogItem {
  Value sTime, eTime, planName, content, fileName, fileTitle;
};
std::string logItemTable(runtime::PageContext& ctx, const LogItem& item);

// The blank rows that fill the last page of a list of `rows` day rows.
long long fillerRows(long long rows, long long perPage);

// A list request covers at most a year: a start further back than one year
// before the end is moved up to the day after that.
Date boundedStart(const Date& start, const Date& end);

// A digest of the user's items of one day (keys and every stored column),
// written into the form and compared by the save, so a form opened before
// another save of the same day cannot silently undo it.
std::string dayStamp(runtime::PageContext& ctx, const std::string& user, const std::string& key);

// account_Log_key_<random>.ext: the account and the item's key as the
// stored name always had them, and a random part so that a name cannot be
// guessed from the item. An empty extension keeps the trailing point.
std::string logFileName(const std::string& account, long long item, const std::string& ext);

// The date part of a request date text; a text that is not a date throws
// the type mismatch (the page's error report).
Date requestDay(const Value& v);

}  // namespace lumora::workplan::logs
