// A document in its flow for the handling tests: stages, a document with
// work points inserted directly, handler accounts and their records.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testkit/page_test.h"

namespace lumora::testkit {

// Seeds the handling tests' data straight into the tables, so a test can start from a state
// without going through the pages that would lead there. SetUp adds two stages, document() adds a
// row standing at CurrentStag 0, and point() returns the key that at() writes as the document's
// position and that record() takes as its point. A record's key is in turn the owner of its
// attachments. The points should exist before at() or record() names them, unless a test wants a
// position that matches no point.
class HandlingTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO OD_WorkStag (ODID, StagName, OrderNumber) VALUES (1, '审核', 1), (2, '签发', 2)");
  }
  void document(const std::string& number, const std::string& subject = "通知", const std::string& author = "clerk") {
    exec("INSERT INTO OD_Manage (ODNumber, ODSubject, ODContent, Author, ImpDegree, CurrentStag, ODDate)"
         " VALUES (?, ?, '<p>原文</p>', ?, 'B', 0, ?)",
         {number, subject, author, Value(Date{2026, 1, 4, 9, 5, 0})});
  }
  // The account list is one string with "*" between the names, as in "li*wang". ContinueType "0"
  // holds the document until each listed handler has passed it on; with "1" the first one to do so
  // moves it.
  long long point(const std::string& number, long long order, const std::string& users, const std::string& continueType = "0",
                  long long stage = 1) {
    exec("INSERT INTO OD_Sequence (ODNumber, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
         " VALUES (?, ?, ?, '0', ?, ?)",
         {number, stage, users, continueType, order});
    return db().lastInsertId("OD_Sequence").toInt64();
  }
  // Takes a point's key, 0 for a flow not yet started or -1 for a finished one; nothing checks
  // that the point exists.
  void at(const std::string& number, long long stag) {
    exec("UPDATE OD_Manage SET CurrentStag = ? WHERE ODNumber = ?", {stag, number});
  }
  long long stag(const std::string& number) {
    return scalar("SELECT CurrentStag FROM OD_Manage WHERE ODNumber = ?", {number}).toInt64();
  }
  // A next of "1" marks the revision as passed on, "0" as saved only.
  long long record(const std::string& number, const std::string& acceptor, long long stag, const std::string& next,
                   const std::string& subject = "改稿") {
    exec("INSERT INTO OD_Accept (ODNumber, ODSubject, ODContent, ODIdea, Acceptor, ImpDegree, CurrentStag, ContinueNext, ODDate)"
         " VALUES (?, ?, '<p>改</p>', '同意', ?, 'C', ?, ?, ?)",
         {number, subject, acceptor, stag, next, Value(Date{2026, 1, 4, 10, 0, 0})});
    return db().lastInsertId("OD_Accept").toInt64();
  }
  void handlers(const std::vector<std::string>& accounts, const std::string& state = "1") {
    for (const std::string& a : accounts) addUser(a, "pw", state, "", 1, "名" + a);
  }
  // Rows of different modules may share an owner key, so a test passes "QA" to get a row that must
  // not count as the record's own. With onDisk a one-byte file "x" is written too, which stored()
  // can then look for.
  void attachment(long long owner, long long serial, const std::string& name, const std::string& module = "OD",
                  bool onDisk = true, const std::string& title = "附件") {
    exec("INSERT INTO OA_XingWenAttach (XingWenID, SendOrAccept, SerialNumber, FileName, FileTitle, Module)"
         " VALUES (?, 'A', ?, ?, ?, ?)",
         {owner, serial, name, title, module});
    if (onDisk) std::ofstream(uploadDir_ / name) << "x";
  }
  bool stored(const std::string& name) const { return std::filesystem::exists(uploadDir_ / name); }
};

}  // namespace lumora::testkit
