// Who may see an official document.
#include "documents/drafting/document_access.h"

#include <string>

#include "runtime/output/search_bar.h"

namespace lumora::documents {

bool maySeeDocument(db::Connection& conn, const Value& number, std::string_view account) {
  const std::string user(account);
  if (user.empty()) return false;
  if (!conn.query("SELECT ODID FROM OD_Manage WHERE ODNumber = ? AND Author = ?", {number, user}).eof()) return true;
  if (!conn.query("SELECT ODID FROM OD_Accept WHERE ODNumber = ? AND Acceptor = ?", {number, user}).eof())
    return true;
  // UserList joins the handlers' accounts with "*".
  return !conn.query("SELECT ODID FROM OD_Sequence WHERE ODNumber = ? AND '*' || UserList || '*' LIKE ? ESCAPE '\\'",
                     {number, "%*" + runtime::search::escapeLike(user) + "*%"})
              .eof();
}

}  // namespace lumora::documents
