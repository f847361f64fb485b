// Who may see an official document.
#include "documents/drafting/document_access.h"

#include <string>

#include "runtime/access/accounts.h"

namespace lumora::documents::drafting {

// Decides whether an account may see a document, as a direct check and as an SQL condition for
// larger queries. Both test author, revision record and handler list, so a change to the rule
// belongs in both. The direct check refuses an empty account before any query.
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

// numberSql is pasted in as SQL, so pass a column, never input. The alternatives come back without
// outer brackets: a caller that adds AND must bracket them, and must turn away an empty account
// itself, as documentReaders does.
std::string seesDocumentSql(db::Connection& conn, std::string_view numberSql, std::string_view account,
                            std::vector<Value>& params) {
  const std::string n(numberSql), user(account);
  params.insert(params.end(), {Value(user), Value(user), Value(user)});
  // The handlers' lists are "*"-lists: an account matches only a whole item.
  return "EXISTS (SELECT 1 FROM OD_Manage m WHERE m.ODNumber = " + n + " AND m.Author = ?)" +
         " OR EXISTS (SELECT 1 FROM OD_Accept a WHERE a.ODNumber = " + n + " AND a.Acceptor = ?)" +
         " OR EXISTS (SELECT 1 FROM OD_Sequence s WHERE s.ODNumber = " + n + " AND " +
         conn.holdsTextSql("'*' || s.UserList || '*'", "'*' || ? || '*'") + ")";
}

}  // namespace lumora::documents::drafting
