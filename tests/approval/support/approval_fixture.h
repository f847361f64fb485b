// The approval set-up test fixture: an administrator of office processes,
// and helpers that make types, process sets, their forms (through the form
// designer, so the data table is the engine's own), nodes and decisions.
#pragma once

#include <gmock/gmock.h>

#include <string>

#include "testkit/form_waiting.h"
#include "testkit/page_test.h"

namespace lumora::approval::testing {

using testkit::Fields;
using testkit::Reply;

inline std::size_t count(const std::string& body, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t p = body.find(what); p != std::string::npos; p = body.find(what, p + 1)) ++n;
  return n;
}

class ApprovalTest : public testkit::PageTest {
 protected:
  // Every writer of an application's stage keeps its waiting count.
  void TearDown() override {
    if (!HasFatalFailure()) EXPECT_WAITING_COUNTS_MATCH(db());
    PageTest::TearDown();
  }

  void SetUp() override {
    PageTest::SetUp();
    signIn("admin", {"CHKAPP03"});
  }

  long long addType(const std::string& name) {
    exec("INSERT INTO OA_ApplyType (TypeName) VALUES (?)", {name});
    return db().lastInsertId("OA_ApplyType").toInt64();
  }
  long long addSet(long long type, const std::string& name, long long form = 0) {
    exec("INSERT INTO OA_CheckProSet (ApplyType, ProcessName, CurrentUsrID, Remark) VALUES (?, ?, ?, '')",
         {type, name, form});
    return db().lastInsertId("OA_CheckProSet").toInt64();
  }
  // The set's application form through the designer, with one field, one
  // application and one decision on it; returns the form's table number.
  long long addForm(long long set) {
    post("/Usr_Table.asp", {{"TableType", "A"}, {"action", "add"}, {"CurrentUsrID", "0"},
                            {"OAID", std::to_string(set)}});
    const long long n = scalar("SELECT CurrentUsrID FROM OA_CheckProSet WHERE OAID = ?", {set}).toInt64();
    EXPECT_GT(n, 0);
    exec("INSERT INTO Usr_Fields (TableName, zdmc, xsmc, zdlx, plsx) VALUES (?, 'PQ事由', '事由', '字符型', 1)",
         {"OA_Lumora_" + std::to_string(n)});
    exec("INSERT INTO OA_Lumora_" + std::to_string(n) + " (UserName, WorkStag) VALUES ('admin', 1)");
    runtime::waiting::rebuild(db());
    exec("INSERT INTO OA_CheckProcess (CurrentUsrID, UsrID, CurrentStag, Checker) VALUES (?, 1, 1, 'admin')", {n});
    return n;
  }
  void addNode(long long process, long long number, long long agree = 0, long long notAgree = 0,
               const std::string& name = "") {
    exec("INSERT INTO OA_ProcessNode (CheckProcessID, NodeNumber, NodeName, AgreeNode, NotAgreeNode,"
         " AuthorDuty, ProcessType, AgreeFinished, DisAgreeFinished) VALUES (?, ?, ?, ?, ?, '*1*', '1', '0', '0')",
         {process, number, name.empty() ? "点" + std::to_string(number) : name, agree, notAgree});
  }
  long long rows(const std::string& sql, const std::vector<Value>& params = {}) {
    return scalar(sql, params).toInt64();
  }
};

}  // namespace lumora::approval::testing
