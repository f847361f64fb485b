// The approval test fixture: vehicle process -1 with a small node graph,
// approvers holding its positions, and one application waiting in it.
#pragma once

#include <gmock/gmock.h>

#include <string>

#include "testkit/form_waiting.h"
#include "testkit/page_test.h"

namespace lumora::approval::testing {

using testkit::Fields;
using testkit::Reply;

// The redirect to the message box "申请单审批成功！", as the response sends it.
inline constexpr const char* kSuccess =
    "MsgURL.asp?msg=%E7%94%B3%E8%AF%B7%E5%8D%95%E5%AE%A1%E6%89%B9%E6%88%90%E5%8A%9F%EF%BC%81";

inline std::size_t count(const std::string& body, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t p = body.find(what); p != std::string::npos; p = body.find(what, p + 1)) ++n;
  return n;
}

class ApproveTest : public testkit::PageTest {
 protected:
  // Every writer of an application's stage keeps its waiting count.
  void TearDown() override {
    if (!HasFatalFailure()) EXPECT_WAITING_COUNTS_MATCH(db());
    PageTest::TearDown();
  }

  void SetUp() override {
    PageTest::SetUp();
    // Position 100 decides at nodes 1, 3 and 5; position 200 at node 2.
    addUser("wang", "x", "1", "100*1*");
    addUser("li", "x", "1", "100*1*,200*1*");
    addUser("chen", "x", "1", "200*1*");
    addUser("zhao", "x", "0", "200*1*");  // departed
    addUser("zhou", "x", "1", "");        // the applicant
    // 1 (one approver) -agree-> 2 (all approvers) -agree-> approved;
    // 1 -disagree-> 3 (ends either way); 2 -disagree-> 5 -disagree-> 2 (loop).
    node(-1, 1, 0, 0, "*100*", "1", "0", "0");
    node(-1, 2, 1, 5, "*200*", "0", "0", "0");
    node(-1, 3, 0, 1, "*100*", "1", "1", "1");
    node(-1, 5, 0, 2, "*100*", "1", "0", "0");
    exec("INSERT INTO OA_Car_Apply (OAID, UserName, WorkStag) VALUES (7, 'zhou', 1)");
  }

  void node(long long process, long long number, long long agree, long long notAgree, const std::string& duty,
            const std::string& type, const std::string& agreeEnds, const std::string& disagreeEnds) {
    exec("INSERT INTO OA_ProcessNode (CheckProcessID, NodeNumber, NodeName, AgreeNode, NotAgreeNode, AuthorDuty,"
         " ProcessType, AgreeFinished, DisAgreeFinished) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {process, number, "点" + std::to_string(number), agree, notAgree, duty, type, agreeEnds, disagreeEnds});
  }

  // Signs the approver in with a vehicle-approval right, keeping the
  // positions the fixture gave.
  void as(const std::string& user, const std::string& right = "CHKCAR05") {
    const Value duty = scalar("SELECT Duty FROM ZQ_UserInfor WHERE UserName = ?", {user});
    signIn(user, {right});
    exec("UPDATE ZQ_UserInfor SET Duty = ? WHERE UserName = ?",
         {duty.toText() + "," + scalar("SELECT Duty FROM ZQ_UserInfor WHERE UserName = ?", {user}).toText(), user});
  }

  Reply decide(const std::string& kind, long long key, long long at, const std::string& agree,
               const std::string& operate, const std::string& idea = "") {
    return post("/OA_CheckDo.asp", {{"CurrentUsrID", kind},
                                    {"UsrID", std::to_string(key)},
                                    {"CurrentStag", std::to_string(at)},
                                    {"agree", agree},
                                    {"OAIdea", idea},
                                    {"operate", operate}});
  }

  long long stage(long long key = 7) {
    return scalar("SELECT WorkStag FROM OA_Car_Apply WHERE OAID = ?", {key}).toInt64();
  }
  long long notices() { return scalar("SELECT COUNT(*) FROM ZQ_Email").toInt64(); }
};

}  // namespace lumora::approval::testing
