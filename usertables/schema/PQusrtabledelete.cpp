// Drops one field (its definition and its column) or a whole
// information-centre table (its data table, definitions and Usr_Table row),
// each in one transaction, on a POST only; then back to the list.
#include "usertables/schema/pages.h"

#include "platform/value/vb.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "usertables/engine_tables.h"
#include "platform/value/whole.h"
#include "runtime/files/panoramas.h"

namespace lumora::usertables::schema {
namespace {

void deleteField(runtime::PageContext& ctx, const SchemaTable& t) {
  const std::optional<long long> id = ctx.request.number("id");
  const std::string back = "Usr_Table.asp?CurrentUsrID=" + url::param(t.currentUsrID) + "&TableType=" +
                           url::param(t.type);
  if (!id) ctx.response.redirect(back);
  const db::Recordset f =
      ctx.db().query("SELECT TableName, zdmc FROM Usr_Fields WHERE UsrID = ?", {*id});
  if (f.eof() || !iequals(f["TableName"].toText(), t.table)) ctx.response.redirect(back);
  const std::string column = f["zdmc"].toText();
  {
    auto tx = ctx.db().begin();
    // Read before the field goes: what it held leaves the panoramas.
    const std::vector<std::string> panoramas = runtime::everyPanoramaValue(ctx.db(), t.table, column);
    ctx.db().execute("DELETE FROM Usr_Fields WHERE UsrID = ?", {*id});
    // A column already gone leaves only its definition to remove.
    for (const auto& c : ctx.db().columnsOf(t.table))
      if (iequals(c, column)) {
        ctx.db().dropColumn(t.table, c);
        break;
      }
    runtime::unlistPanoramas(ctx.db(), panoramas, ctx.universalNow());
    tx.commit();
  }
  ctx.response.redirect(back);
}

void deleteTable(runtime::PageContext& ctx, const std::string& type) {
  // Only information-centre tables: an application form goes with its
  // process set, which this page does not unbind.
  if (type != "I") runtime::endPage();
  const std::optional<SchemaTable> t = schemaTableOf(ctx, type, ctx.request["deletetable"]);
  if (!t) runtime::endPage();
  {
    auto tx = ctx.db().begin();
    const std::vector<std::string> panoramas = runtime::everyPanoramaValue(ctx.db(), t->table);
    if (ctx.db().tableExists(t->table)) ctx.db().dropTable(t->table);
    ctx.db().execute("DELETE FROM Usr_Fields WHERE TableName = ?", {t->table});
    ctx.db().execute("DELETE FROM Usr_Table WHERE UsrID = ?", {whole::read(t->currentUsrID, whole::kFormKey).value_or(0)});
    runtime::unlistPanoramas(ctx.db(), panoramas, ctx.universalNow());
    tx.commit();
  }
  ctx.response.redirect("Usr_Table.asp?TableType=" + url::param(type));
}

}  // namespace

void PQusrtabledelete::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const std::string type = ctx.request["TableType"].toText();
  if (!hasSchemaRight(ctx, type)) runtime::endPage();
  // The list posts its deletes; a link followed by itself changes nothing.
  if (ctx.request.method() != "POST") runtime::endPage();
  const std::string source = ctx.request["source"].toText();
  if (source == "custtable") {
    const std::optional<SchemaTable> t = schemaTableOf(ctx, type, ctx.request["CurrentUsrID"]);
    if (!t) runtime::endPage();
    deleteField(ctx, *t);
  }
  if (source == "custtabledelete") deleteTable(ctx, type);
}

}  // namespace lumora::usertables::schema
