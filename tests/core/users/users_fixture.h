// What the user administration tests share: the department tree they run
// in, and a form's fields with one value changed.
#pragma once

#include <string>

#include "testkit/page_test.h"

namespace lumora::core::users {

class UsersTest : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // 1 (top) > 2 (below 1); 3 (top, elsewhere).
    exec("INSERT INTO ZQ_Department (DepartMentID, DepartName, ParentID, OrderNumber)"
         " VALUES (1, '总部', 0, 1), (2, '财务部', 1, 1), (3, '分公司', 0, 2)");
  }
  // The fields with `name` set to `value` (added when missing).
  static testkit::Fields with(testkit::Fields f, const std::string& name, const std::string& value) {
    bool found = false;
    for (auto& [k, v] : f)
      if (k == name) v = value, found = true;
    if (!found) f.emplace_back(name, value);
    return f;
  }
};

}  // namespace lumora::core::users
