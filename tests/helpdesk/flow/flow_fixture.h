// The requests of the flow tests: R0 waiting at 0 with points 1, 2 and 4,
// RUN standing at the second of three points, END at -1, BARE unstarted
// without points; the templates "三步" (steps 1, 2 and 4 handled by "a*b")
// and "空" (no steps); the staff author, a, b, c and the departed d.
#pragma once

#include "tests/helpdesk/helpdesk_fixture.h"

namespace lumora::testkit {

class FlowTest : public HelpDeskTest {
 protected:
  void SetUp() override {
    HelpDeskTest::SetUp();
    for (const char* u : {"author", "a", "b", "c"}) addUser(u, "pw");
    addUser("d", "pw", "3");
    typeKey = type("硬件");
    accept = stage("受理", 1);
    handle = stage("处理", 2);
    request("R0", typeKey, "cust", "author");
    r0 = {point("R0", 1, "a", accept, "1", "1"), point("R0", 2, "b", handle), point("R0", 4, "c", handle)};
    request("RUN", typeKey, "cust", "author");
    run = {point("RUN", 1, "a", accept, "1", "1"), point("RUN", 2, "b*c", handle), point("RUN", 3, "c", handle)};
    exec("UPDATE QA_Manage SET CurrentStag = ? WHERE QANumber = 'RUN'", {run[1]});
    request("END", typeKey, "cust", "author", -1);
    end = {point("END", 1, "a", accept), point("END", 2, "b", handle)};
    request("BARE", typeKey, "cust", "author");
    threeSteps = flowTemplate("三步", "1", 1);
    for (long long order : {1, 2, 4}) templateStep(threeSteps, order, handle, "a*b", "1", "0");
    noSteps = flowTemplate("空", "0", 2);
  }
  long long stagOf(const std::string& number) {
    return scalar("SELECT CurrentStag FROM QA_Manage WHERE QANumber = ?", {number}).toInt64();
  }
  std::vector<long long> ordersOf(const std::string& number) {
    std::vector<long long> orders;
    for (const auto& r : query("SELECT OrderNumber FROM QA_Sequence WHERE QANumber = ? ORDER BY OrderNumber, QAID",
                               {number}))
      orders.push_back(r["OrderNumber"].toInt64());
    return orders;
  }

 public:
  long long typeKey = 0, accept = 0, handle = 0, threeSteps = 0, noSteps = 0;
  std::vector<long long> r0, run, end;
};

}  // namespace lumora::testkit
