// The files of official documents as the /file/ guard sees them: a
// document's own files and its revision records' files open to whoever may
// see the document (its author, its handlers, the holders of a record).
#include "documents/drafting/file_rules.h"

#include <string>

#include "documents/drafting/document_access.h"
#include "documents/drafting/document_files.h"

namespace lumora::documents {

runtime::FileAnswer documentFileAnswer(runtime::PageContext& ctx, std::string_view storedName) {
  const db::Recordset rows = ctx.db().query(
      "SELECT COALESCE(m.ODNumber, a.ODNumber) AS ODNumber FROM OA_XingWenAttach f"
      " LEFT JOIN OD_Manage m ON f.SendOrAccept = 'S' AND m.ODID = f.XingWenID"
      " LEFT JOIN OD_Accept a ON f.SendOrAccept = 'A' AND a.ODID = f.XingWenID"
      " WHERE f.FileName = ? AND f.Module = ?",
      {std::string(storedName), std::string(kDocumentModule)});
  if (rows.eof()) return runtime::FileAnswer::NotListed;
  const std::string me = ctx.session.get("UserName").toText();
  for (const auto& row : rows)
    if (!row["ODNumber"].isNull() && maySeeDocument(ctx.db(), row["ODNumber"], me)) return runtime::FileAnswer::Open;
  return runtime::FileAnswer::Closed;
}

}  // namespace lumora::documents
