// The name and department of the accounts a long list shows beside each
// row (the usage reports' applicants): read once per page for the distinct
// accounts of the rows, instead of a join per row, and found again by the
// account comparison of the database.
#pragma once

#include <string>
#include <unordered_map>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/people/namespace.h"

namespace lumora::runtime::people {

class StaffNames {
 public:
  // The accounts of column `column` of the rows (Null names nobody), with
  // their TureName and the DepartName of their DepartMentID.
  static StaffNames of(db::Connection& db, const db::Recordset& rows, int column);

  // TureName and DepartName of the account, as a left join gives them:
  // Null when the account has no user row (or the user no department).
  const Value& name(const Value& account) const;
  const Value& department(const Value& account) const;

 private:
  struct Entry {
    Value name, department;
  };
  const Entry* find(const Value& account) const;
  std::unordered_map<std::string, Entry> byKey_;
};

}  // namespace lumora::runtime::people
