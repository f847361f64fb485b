// Shared by the work-log tests: log items as rows, the edit window, and the
// day stamp the daily form writes (read back from the form itself).
#pragma once

#include <string>

#include "tests/workplan/support/plan_fixture.h"

namespace lumora::testkit {

class LogTest : public PlanTest {
 protected:
  // The fixture's clock stands on Monday 2026-01-05.
  long long item(const std::string& user, const std::string& day, const std::string& content,
                 const std::string& file = "", long long plan = 0) {
    exec("INSERT INTO OA_WorkLog (UserName, LogDate, ProID, STime, ETime, Content, FileName, FileTitle)"
         " VALUES (?, ?, ?, 9, 17, ?, ?, ?)",
         {user, day, plan, content, file, file.empty() ? "" : "说明" + file});
    if (!file.empty()) std::ofstream(uploads() / file) << file;
    return db().lastInsertId("OA_WorkLog").toInt64();
  }
  void window(long long days) { exec("INSERT INTO OA_WorkLog_Config (DaysEdit) VALUES (?)", {days}); }
  // The stamp the daily form of the day carries now.
  std::string stamp(const std::string& logDay) {
    const Reply r = get("/workplan/OA_WorkLog.asp", {{"LogDay", logDay}});
    const std::string marker = "name=\"DayStamp\" value=\"";
    const std::size_t at = r.body.find(marker);
    if (at == std::string::npos) return "";
    return r.body.substr(at + marker.size(), 16);
  }
};

}  // namespace lumora::testkit
