// Shared by the meeting tests: rooms, room bookings, meetings, answers and
// files as rows, and the upload folder as a list.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testkit/page_test.h"

namespace lumora::testkit {

// How often `part` stands in `text`.
inline long long occurrences(const std::string& text, const std::string& part) {
  long long n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class MeetingTest : public PageTest {
 protected:
  long long room(const std::string& name, const std::string& address = "", const Value& contain = Value::null()) {
    exec("INSERT INTO OA_MeetingRoom_Infor (Name, Address, Contain) VALUES (?, ?, ?)", {name, address, contain});
    return db().lastInsertId("OA_MeetingRoom_Infor").toInt64();
  }
  // A booking as the record save stores it: the typed times and their keys.
  void booking(long long room, const std::string& user, const std::string& start, const std::string& end,
               const Value& stag = Value(0LL), const std::string& reason = "例会");
  // A meeting row; the ten time parts from "Y-M-D H:M" texts.
  struct Meeting {
    std::string title = "会议";
    std::string regMan = "org";
    std::string list = "*";
    std::string start = "2026-1-10 9:0", end = "2026-1-10 11:30";
    std::string degree = "C";
    std::string recorder = "", host = "主持", inOrOut = "1", address = "外面";
    Value scope = Value::null();
  };
  long long meeting(const Meeting& m);
  void answer(long long meeting, const std::string& user, const std::string& agree, const std::string& remark = "") {
    exec("INSERT INTO OA_MeetingFeedback (MeetingID, Username, IsAgree, FeedDis) VALUES (?, ?, ?, ?)",
         {meeting, user, agree, remark});
  }
  void attachment(long long meeting, const std::string& type, long long serial, const std::string& file,
                  bool onDisk = true) {
    exec("INSERT INTO OA_MeetingRegAttachments (MeetingID, Type, SerialNumber, FileName, FileTitle)"
         " VALUES (?, ?, ?, ?, ?)",
         {meeting, type, serial, file, "t-" + file});
    if (onDisk) std::ofstream(uploadDir_ / file) << "old-" << file;
  }
  std::string content(const std::string& file) const {
    std::ifstream in(uploadDir_ / file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(uploadDir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string list(long long meeting) {
    return scalar("SELECT CanYuRen FROM OA_MeetingReg WHERE OAID = ?", {meeting}).toText();
  }
  long long count(const std::string& sql, const std::vector<Value>& params = {}) {
    return scalar(sql, params).toInt64();
  }
};

}  // namespace lumora::testkit
