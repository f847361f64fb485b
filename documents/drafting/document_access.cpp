// Who may see an official document.
#include "documents/drafting/document_access.h"

#include <string>

#include "runtime/access/accounts.h"

namespace lumora::documents::drafting {

bool maySeeDocument(db::Connection& conn, const Value& number, std::string_view account) {
  const std::string user(account);
  if (user.empty()) return false;
  if (!conn.query("SELECT ODID FROM OD_Manage WHERE ODNumber = ? AND Author = ?", {number, user}).eof()) return true;
  if (!conn.query("SELECT ODID FROM OD_Accept WHERE ODNumber = ? AND Acceptor = ?", {number, user}).eof())
    return true;
  return !conn.query("SELECT ODID FROM OD_Sequence WHERE ODNumber = ? AND " +
                         runtime::listHoldsSql("UserList", runtime::ListForm::Star),
                     {number, runtime::listHoldsPattern(user, runtime::ListForm::Star)})
              .eof();
}

}  // namespace lumora::documents::drafting
