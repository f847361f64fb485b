// Shared by the log-overview tests: a department tree with staff in every
// state and a manager in the middle of it.
#pragma once

#include <string>

#include "tests/workplan/support/log_fixture.h"

namespace lumora::testkit {

class OverviewTest : public LogTest {
 protected:
  // 10 销售部 (manager's) with children 11 北区 (OrderNumber 2, child 13
  // 一组) and 12 南区 (OrderNumber 1); 20 财务部 beside it.
  void SetUp() override {
    LogTest::SetUp();
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber) VALUES"
         " (10, '销售部', 0, 1), (11, '北区', 10, 2), (12, '南区', 10, 1), (13, '一组', 11, 1), (20, '财务部', 0, 2)");
    addUser("north", "pw", "1", "", 11, "北<人>");
    addUser("group", "pw", "2", "", 13, "组员");
    addUser("gone", "pw", "3", "", 11, "离职");
    addUser("money", "pw", "1", "", 20, "会计");
    addUser("nodept", "pw", "1", "", 99, "无部门");
  }
  void manager(const Rights& rights) { signIn("boss", rights, 10); }
};

}  // namespace lumora::testkit
