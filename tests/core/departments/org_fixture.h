// The organisation the department and folder tests work on: a small
// department tree with posts, a folder tree, and readers of single columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/text/html.h"
#include "testkit/page_test.h"

namespace lumora::testkit {

// Departments: 2 "R&D..." (order 1) and 1 总部 (order 2) at the top; 3 会计科
// under 1 and 4 出纳组 under 3; 5 names a parent that does not exist.
// Posts 10 (of 1) and 11 (of 3).
class OrgTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber, Remark) VALUES"
         " (1, '总部', 0, 2, ''), (2, ?, 0, 1, 'x'), (3, '会计科', 1, 0, '记账'),"
         " (4, '出纳组', 3, 0, ''), (5, '孤儿', 99, 0, '')",
         {kOddName});
    exec("INSERT INTO ZQ_DutyPower (ZQID, Department, DutyName) VALUES (10, 1, '经理'), (11, 3, ?)",
         {kOddName});
  }

  std::vector<std::string> column(std::string_view sql, const std::vector<Value>& params = {}) {
    std::vector<std::string> out;
    for (const auto& row : query(sql, params)) out.push_back(row[0].isNull() ? "(null)" : row[0].toText());
    return out;
  }

  // A name with every character that must be encoded where it lands.
  static constexpr std::string_view kOddName = "R&D \"<b>'";

  // The message box a save or delete ends in.
  static std::string box(std::string_view msg, std::string_view url) {
    return "MessageBoxURL.asp?msg=" + url::param(msg) + "&url=" + std::string(url);
  }
};

}  // namespace lumora::testkit
