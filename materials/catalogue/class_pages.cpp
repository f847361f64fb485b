// Class deletes: the children test, the class row and its bill lines in
// one transaction, so a failure between them leaves everything in place.
#include "materials/catalogue/class_pages.h"

#include "materials/material_codes.h"
#include "platform/value/vb.h"
#include "runtime/text/html.h"

namespace lumora::materials::catalogue {

// Holds the shared parts of the class pages, chiefly a delete driven by the names in ClassDelete.
// The request's id must pass an emptiness test, a form test, an existence test and a children
// test, in that order, before anything is deleted. The steps rely on endPage and redirect not
// returning.
void checkClassName(std::string_view name) {
  if (vb::len(name) > 25) throw db::DbError(db::kProviderError, "String or binary data would be truncated.");
}

std::string secondClassHead(ClassScripts scripts) {
  return std::string(R"~(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>物资小类</title>
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript" src="../pqquellin.js"></script>
<script language="javascript" src="../type.js"></script>
)~") + (scripts == ClassScripts::WithMyse ? "<script language=\"javascript\" src=\"myse.js\"></script>\n" : "") +
         "</head>\n";
}

void deleteClass(runtime::PageContext& ctx, const ClassDelete& d) {
  const std::string id = ctx.request[d.idColumn].toText();
  if (id.empty()) runtime::endPage();
  // Table and column names cannot be bound as parameters, so they are joined into the SQL and must
  // be constants of the calling page; only the id is bound.
  const std::string table(d.table), column(d.idColumn);
  const std::string back = std::string(d.list) + "?titlebar=" + url::param(d.listTitle);
  // Any column other than FirstClassID gets the second-class test.
  const bool inForm = d.idColumn == "FirstClassID" ? isFirstClassId(id) : isSecondClassId(id);
  if (!inForm) ctx.response.redirect(back);
  {
    auto tx = ctx.db().begin();
    if (ctx.db().query("SELECT " + column + " FROM " + table + " WHERE " + column + " = ?", {id}).eof())
      ctx.response.redirect(back);
    // One child row is enough to refuse; leaving here skips the commit.
    if (!ctx.db()
             .query("SELECT " + std::string(d.childColumn) + " FROM " + std::string(d.childTable) + " WHERE " +
                        std::string(d.childColumn) + " = ?",
                    {id})
             .eof())
      ctx.response.redirect("MessageBox.asp?source=" + std::string(d.source) + "&msg=" + url::param(d.refusal));
    // A two-character id also removes the lines of every longer code that starts with it.
    ctx.db().execute("DELETE FROM " + table + " WHERE " + column + " = ?", {id});
    // The id's length is 2 or 4, fixed by the form test above.
    ctx.db().execute("DELETE FROM CS_MaterialVar WHERE SUBSTR(CS_Number, 1, " + std::to_string(id.size()) +
                         ") = ?",
                     {id});
    tx.commit();
  }
  ctx.response.redirect(back);
}

}  // namespace lumora::materials::catalogue
