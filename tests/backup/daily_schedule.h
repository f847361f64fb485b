// The schedule the service tests run: daily at 02:00 from 2000 on, without
// an end, saved as "自动备份" saves it at `now`.
#pragma once

#include <map>
#include <string>

#include "backup/schedule.h"

namespace lumora::backup {

inline XmlElement dailyAtTwoSavedAt(const Date& now) {
  XmlElement daily = CreateXmlElement("schedule");
  for (const auto& [k, v] : std::map<std::string, std::string>{{"Occurs_DailyNum", "1"},
                                                               {"Freq_Once_Hr", "2"},
                                                               {"Duration_Start_Year", "2000"},
                                                               {"Duration_Start_Month", "1"},
                                                               {"Duration_Start_Day", "1"},
                                                               {"Duration_End_Option", "1"}})
    daily.set(k, v);
  return WriteScheduleXml(ReadScheduleXml(&daily, now), now);
}

}  // namespace lumora::backup
