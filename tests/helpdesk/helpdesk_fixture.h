// Rows of the help desk for its page tests: request types, work points,
// customers, requests with their flows, processing records and attachment
// files; a statement made to fail half-way on either engine; pages run at
// once on several connections.
#pragma once

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/flows/record_flow.h"
#include "runtime/frame/page_runner.h"
#include "runtime/text/html.h"
#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora::testkit {

class HelpDeskTest : public PageTest {
 protected:
  long long type(const std::string& name, long long parent = 0, long long order = 1) {
    exec("INSERT INTO ZQ_ReqType (ReqTypeName, ParentID, OrderNumber) VALUES (?, ?, ?)", {name, parent, order});
    return db().lastInsertId("ZQ_ReqType").toInt64();
  }
  long long stage(const std::string& name, long long order = 1) {
    exec("INSERT INTO QA_WorkStag (StagName, OrderNumber) VALUES (?, ?)", {name, order});
    return db().lastInsertId("QA_WorkStag").toInt64();
  }
  long long flowTemplate(const std::string& name, const std::string& isDefault = "0", long long order = 1) {
    exec("INSERT INTO QA_FileModel (ModelName, OrderNumber, IsDefault) VALUES (?, ?, ?)", {name, order, isDefault});
    return db().lastInsertId("QA_FileModel").toInt64();
  }
  long long templateStep(long long model, long long order, long long stageKey, const std::string& users = "a",
                         const std::string& isInsert = "1", const std::string& continueType = "0") {
    exec("INSERT INTO QA_FileModelDetail (ModelID, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
         " VALUES (?, ?, ?, ?, ?, ?)",
         {model, stageKey, users, isInsert, continueType, order});
    return db().lastInsertId("QA_FileModelDetail").toInt64();
  }
  void customer(const std::string& account, const std::string& name = "客户", const std::string& mail = "") {
    exec("INSERT INTO ZQ_Customer (UserName, TureName, EmailAddress, AccountState) VALUES (?, ?, ?, '1')",
         {account, name, mail});
  }
  long long request(const std::string& number, long long typeKey, const std::string& customerAccount = "cust",
                    const std::string& author = "clerk", long long currentStag = 0) {
    exec("INSERT INTO QA_Manage (QANumber, UserName, ReqTypeID, ODSubject, ODContent, Author, ImpDegree,"
         " CurrentStag, ODDate) VALUES (?, ?, ?, '主题', '<p>内容</p>', ?, 'A', ?, ?)",
         {number, customerAccount, typeKey, author, currentStag, Value(Date{2026, 1, 4, 9, 5, 0})});
    return db().lastInsertId("QA_Manage").toInt64();
  }
  long long point(const std::string& number, long long order, const std::string& users, long long stageKey = 0,
                  const std::string& continueType = "0", const std::string& isInsert = "0") {
    exec("INSERT INTO QA_Sequence (QANumber, WorkStag, UserList, IsInsert, ContinueType, OrderNumber)"
         " VALUES (?, ?, ?, ?, ?, ?)",
         {number, stageKey, users, isInsert, continueType, order});
    const long long key = db().lastInsertId("QA_Sequence").toInt64();
    runtime::record_flow::writeHandlers(db(), runtime::record_flow::kRequestFlow, key, users);
    return key;
  }
  long long record(const std::string& number, const std::string& acceptor, long long stag,
                   const std::string& next = "1") {
    exec("INSERT INTO QA_Accept (QANumber, Acceptor, CurrentStag, ContinueNext, ODSubject, ODContent, QAIDea,"
         " ImpDegree, ODDate) VALUES (?, ?, ?, ?, '处理', '<p>处理</p>', '小结', 'B', ?)",
         {number, acceptor, stag, next, Value(Date{2026, 1, 4, 10, 0, 0})});
    return db().lastInsertId("QA_Accept").toInt64();
  }
  // An attachment row of the letter ("S" a request's own, "A" a record's)
  // with its file in the upload folder unless onDisk is false.
  void attachment(long long owner, const std::string& letter, long long serial, const std::string& name,
                  const std::string& module = "QA", bool onDisk = true, const std::string& title = "附件") {
    exec("INSERT INTO OA_XingWenAttach (XingWenID, SendOrAccept, SerialNumber, FileName, FileTitle, Module)"
         " VALUES (?, ?, ?, ?, ?, ?)",
         {owner, letter, serial, name, title, module});
    if (onDisk) std::ofstream(uploadDir_ / name) << "x";
  }
  bool stored(const std::string& name) const { return std::filesystem::exists(uploadDir_ / name); }
  long long count(const std::string& table, const std::string& where = "1 = 1", const std::vector<Value>& p = {}) {
    return scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where, p).toInt64();
  }

  // Makes every delete from the table fail, on either engine.
  void refuseDeletesFrom(const std::string& table) { refuseOn(table, "DELETE"); }

  // Sends the same request from `n` browsers of the signed-in user at once,
  // each on its own connection.
  void sendAtOnce(int n, const Request::Init& init) {
    std::vector<std::thread> threads;
    for (int t = 0; t < n; ++t) {
      threads.emplace_back([&, t] {
        Session browser("AT-ONCE" + std::to_string(t));
        for (const char* key : {"UserName", "OADuty", "islongin", "DepartMentID", "TureName", "CurrentCustomer"})
          browser.set(key, session().get(key));
        Request request{Request::Init(init)};
        Response response;
        runtime::Dispatcher(env_, *env_.pages).run(request, response, browser);
      });
    }
    for (auto& th : threads) th.join();
  }
  void postAtOnce(int n, const std::string& path, const Fields& form) {
    Request::Init init;
    init.method = "POST";
    init.path = path;
    init.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    init.body = encodeFields(form);
    sendAtOnce(n, init);
  }

  // Makes every statement of the kind ("INSERT", "UPDATE", "DELETE") on the
  // table fail, on either engine.
  void refuseOn(const std::string& table, const std::string& kind) {
    if (db().engine() == "postgresql") {
      exec("CREATE OR REPLACE FUNCTION lumora_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$"
           " LANGUAGE plpgsql");
      exec("CREATE TRIGGER refuse_" + kind + " BEFORE " + kind + " ON " + table +
           " FOR EACH ROW EXECUTE FUNCTION lumora_refuse()");
    } else {
      exec("CREATE TRIGGER refuse_" + kind + " BEFORE " + kind + " ON " + table +
           " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
  }
};

// The address of a message box with its message and address, both encoded.
inline std::string box(std::string_view page, std::string_view msg, std::string_view url) {
  return std::string(page) + "?msg=" + urlEncode(msg) + "&url=" + urlEncode(url);
}

}  // namespace lumora::testkit
