// Shared by the work-plan tests: plans, reports and attachments as rows,
// and sign-ins whose positions hold given right lists.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/access/plan_users.h"
#include "testkit/page_test.h"

namespace lumora::testkit {

class PlanTest : public PageTest {
 protected:
  // A plan row with the columns the progress pages read.
  void plan(long long key, long long parent, const std::string& name, const std::string& sponsor = "boss",
            const std::string& userList = "", const std::string& state = "0") {
    exec("INSERT INTO OA_Work_Plan (ZQID, ParentID, Name, TypeID, Content, SDate, EDate, Fdate, NumberTime,"
         " UserList, Sponsor, IsCheck) VALUES (?, ?, ?, 1, '<p>c</p>', '2026-1-1', '2026-1-10', '2025-12-30', 10,"
         " ?, ?, ?)",
         {key, parent, name, userList, sponsor, state});
    runtime::setPlanUsers(db(), key, userList);
  }
  // The responsible rows, "plan|account", in order.
  std::vector<std::string> planUsers() {
    return column("SELECT PlanID || '|' || UserName FROM OA_Work_PlanUser ORDER BY PlanID, UserName");
  }
  void report(long long key, long long plan, const Value& manDays, const std::string& author = "clerk",
              const std::string& date = "2026-01-02 00:00:00") {
    exec("INSERT INTO OA_WorkPlan_Report (ZQID, CatNumber, ProSubject, UserName, ProDate, NumberTime)"
         " VALUES (?, ?, ?, ?, ?, ?)",
         {key, plan, "报告" + std::to_string(key), author, date, manDays});
  }
  void attachment(long long owner, const std::string& type, long long serial, const std::string& file,
                  bool onDisk = true) {
    exec("INSERT INTO OA_ProAttachments (ProID, type, SerialNumber, FileName, FileTitle) VALUES (?, ?, ?, ?, ?)",
         {owner, type, serial, file, "t-" + file});
    if (onDisk) std::ofstream(uploads() / file) << file;
  }
  std::filesystem::path uploads() const { return uploadDir_; }
  bool stored(const std::string& file) const { return std::filesystem::exists(uploads() / file); }
  std::string content(const std::string& file) const {
    std::ifstream in(uploads() / file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Files in the upload folder, sorted.
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(uploads())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  // Signs in with one position per right list, written as given; the menus
  // have found the user to maintain plans when `author` is set.
  void signInLists(const std::string& user, const std::vector<std::string>& funLists, bool author = true) {
    signIn(user);
    std::string duty;
    for (const std::string& funList : funLists) {
      exec("INSERT INTO ZQ_DutyPower (Department, DutyName, FunList) VALUES (1, ?, ?)", {user, funList});
      if (!duty.empty()) duty += ",";
      duty += db().lastInsertId("ZQ_DutyPower").toText() + "*1";
    }
    exec("UPDATE ZQ_UserInfor SET Duty = ? WHERE UserName = ?", {duty, user});
    session().set("OADuty", duty);
    if (author) session().set("WorkPlanAuthor", "yes");
  }

  std::vector<std::string> column(std::string_view sql, const std::vector<Value>& params = {}) {
    std::vector<std::string> out;
    for (const auto& row : query(sql, params)) out.push_back(row[0].isNull() ? "(null)" : row[0].toText());
    return out;
  }
  std::vector<std::string> plans() { return column("SELECT ZQID FROM OA_Work_Plan ORDER BY ZQID"); }

};

inline constexpr std::string_view kNoRightBox = "../MessageboxNone.asp?Msg=";

}  // namespace lumora::testkit
