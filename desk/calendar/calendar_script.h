// The client script of the perpetual calendar: the lunar table and name
// tables, the conversions, the festival lists with the user's remembered
// days behind their fixed rows, the month drawing, the navigation and the
// day detail. It is written into the calendar page's head.
#pragma once

#include <string>
#include <string_view>

namespace lumora::desk::calendar {

// One entry of a festival list: "MMDD" (or the lunar month and day), a
// blank and the name, as a single-quoted script string whose text is
// exactly `monthDay + " " + name`, with a leading comma.
std::string festivalEntry(std::string_view monthDay, std::string_view name);

// The whole script; `solarEntries` and `lunarEntries` are festivalEntry
// texts appended to sFtv and lFtv.
std::string calendarScript(std::string_view solarEntries, std::string_view lunarEntries);

}  // namespace lumora::desk::calendar
