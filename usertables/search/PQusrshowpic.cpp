// Streams one picture field of one engine record. The field must be a
// picture definition of the record's own table; customers and assets are
// shown only to whoever their lists show them to, and a customer of the
// portal sees the pictures of his own row.
#include "usertables/search/pages.h"

#include "platform/value/vb.h"
#include "runtime/access/customer_session.h"
#include "runtime/text/account_lists.h"
#include "runtime/access/rights.h"
#include "runtime/files/picture_type.h"
#include "runtime/frame/startup.h"
#include "usertables/engine_tables.h"
#include "usertables/record_access.h"

namespace lumora::usertables::search {
namespace {

constexpr std::size_t kMaxBytes = 7500000;

}  // namespace

void PQusrshowpic::I_init(runtime::PageContext& ctx) {
  const std::string customer = runtime::currentCustomer(ctx);
  const bool ownCustomerRow = ctx.request["TableType"].toText() == "C" && !customer.empty() &&
                              runtime::sameAccount(ctx.request["UsrID"].toText(), customer);
  if (ownCustomerRow) {
    runtime::PQSysdbconn2I_init(ctx);
  } else {
    runtime::PQdbconnI_init(ctx);
  }
  auto& out = ctx.response;
  out.setExpires(0);
  out.setBuffer(true);
  out.clear();
  const std::string type = ctx.request["TableType"].toText();
  const std::optional<RecordTable> table = recordTableOf(ctx, type, ctx.request["CurrentUsrID"]);
  if (!table) throw VbError(vberr::kTypeMismatch, "Type mismatch");
  const std::string column = "PQ" + vb::trim(ctx.request["zdmc"].toText());
  const Value defined = ctx.db().scalar(
      "SELECT zdmc FROM Usr_Fields WHERE TableName = ? AND zdmc = ? AND zdlx = '图片型'", {table->table, column});
  if (defined.isEmpty()) throw db::DbError(db::kNoSuchField, "Item cannot be found in the collection corresponding to the requested name or ordinal.");
  const Value key = ownCustomerRow ? Value(customer)
                    : table->key == "UserName" ? ctx.request["UsrID"]
                                               : Value(ctx.request.number("UsrID").value_or(0));
  if (type == "C" && !ownCustomerRow && !runtime::haspower(ctx, Value("CHKQAA02")) && !runtime::haspower(ctx, Value("CHKQAA10")))
    runtime::endPage();
  if (type == "S" && !assetInScope(ctx, key)) runtime::endPage();
  auto& d = ctx.db().driver();
  const db::Recordset rs = ctx.db().query("SELECT " + d.quoteIdent(defined.toText()) + " FROM " +
                                              d.quoteIdent(table->table) + " WHERE " + table->key + " = ?",
                                          {key});
  if (rs.eof()) throw db::DbError(db::kNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted.");
  const Value& v = rs[0];
  const std::string bytes = v.isNull() || v.isEmpty()       ? std::string()
                            : v.kind() == Value::Kind::Bytes ? std::string(v.rawBytes())
                                                             : v.toText();
  // A picture goes as "image/*", as the page has always named it; other
  // bytes a user put into a picture field go as a download, like any file.
  runtime::sendStoredPicture(out, std::string_view(bytes).substr(0, kMaxBytes), {.ownType = false});
}

}  // namespace lumora::usertables::search
