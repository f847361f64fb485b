// The user-tables test fixture: an administrator with the four schema
// rights, a process set, and helpers that make engine tables and field
// definitions the way the schema pages do.
#pragma once

#include <gmock/gmock.h>

#include <string>

#include "testkit/form_waiting.h"
#include "testkit/page_test.h"

namespace lumora::usertables::testing {

using testkit::Fields;
using testkit::Reply;

inline const testkit::Rights kSchemaRights{"CHKAPP03", "CHKINF00", "CHKQAA09", "CHKASS05"};

class UserTablesTest : public testkit::PageTest {
 protected:
  // Every writer of an application's stage keeps its waiting count.
  void TearDown() override {
    if (!HasFatalFailure()) EXPECT_WAITING_COUNTS_MATCH(db());
    PageTest::TearDown();
  }

  // A table of type A or I through the table page; returns its number.
  long long makeTable(const std::string& type, const std::string& name = "表") {
    if (type == "A") {
      exec("INSERT INTO OA_CheckProSet (ProcessName, CurrentUsrID) VALUES (?, 0)", {name});
      const long long set = db().lastInsertId("OA_CheckProSet").toInt64();
      post("/Usr_Table.asp", {{"TableType", "A"}, {"action", "add"}, {"CurrentUsrID", "0"},
                              {"OAID", std::to_string(set)}});
      return scalar("SELECT CurrentUsrID FROM OA_CheckProSet WHERE OAID = ?", {set}).toInt64();
    }
    post("/Usr_Table.asp", {{"TableType", type}, {"action", "add"}, {"tablenameDis", name}});
    return scalar("SELECT MAX(UsrID) FROM Usr_Table").toInt64();
  }

  // The field form's post for a new field, with changes.
  Fields fieldForm(const std::string& type, const std::string& table, const std::string& name,
                   const std::string& zdlx, Fields changes = {}) {
    Fields f{{"TableType", type}, {"CurrentUsrID", table}, {"addoredit", "add"}, {"UsrID", ""},
             {"zdmc", name},      {"xsmc", name},          {"DisSize", "30"},    {"zdlx", zdlx},
             {"plsx", "1"},       {"zdcd", "10"},          {"zfxqsz", ""},       {"bzxqsz", ""},
             {"LBZSFXS", "on"},   {"CXZSFXS", "on"},       {"CXJGXS", "on"},     {"cszly0", "0"},
             {"xllbz", ""},       {"SQLxz", ""},           {"ljxone", ""},       {"ljxtwo", ""},
             {"tpxwidth", ""},    {"tpxheight", ""},       {"bhrq", "on"}};
    for (const auto& [k, v] : changes) {
      bool found = false;
      for (auto& [fk, fv] : f)
        if (fk == k) fv = v, found = true;
      if (!found) f.emplace_back(k, v);
    }
    return f;
  }

  Reply addField(const std::string& type, const std::string& table, const std::string& name,
                 const std::string& zdlx, Fields changes = {}) {
    return post("/Usr_FieldCreateUpdate.asp", fieldForm(type, table, name, zdlx, std::move(changes)));
  }

  // Whether the column takes a text of n characters.
  bool takes(const std::string& table, const std::string& column, std::size_t n) {
    try {
      auto tx = db().begin();
      exec("INSERT INTO " + table + " (" + db().driver().quoteIdent(column) + ") VALUES (?)",
           {std::string(n, 'x')});
      return true;  // rolled back
    } catch (const db::DbError&) {
      return false;
    }
  }
};

}  // namespace lumora::usertables::testing
