// Deletes one application or user-defined table row together with its
// approval decisions, in one transaction, then back to the list. Only
// whoever the list offers the row to may delete it: the applicant (and,
// for vehicle and room bookings, their approvers' desks), or for an
// information-centre table the holder of its right.
#include "usertables/search/pages.h"

#include "platform/value/vb.h"
#include "runtime/frame/boxes.h"
#include "runtime/flows/form_waiting.h"
#include "runtime/access/rights.h"
#include "runtime/files/panoramas.h"
#include "runtime/frame/startup.h"
#include "usertables/record_access.h"
#include "usertables/engine_tables.h"
#include "platform/value/whole.h"

namespace lumora::usertables::search {

void PQusrrowdelete::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  const std::string tableKey = vb::trim(ctx.request["CurrentUsrID"].toText());
  const std::optional<long long> id = whole::read(ctx.request["id"], whole::kFormKey);
  const std::string back = runtime::siteAddressOrEmpty(ctx.session.get("CurrentURL").toText());
  // A key that names no record deletes nothing and goes back to the list.
  const std::optional<long long> n = whole::read(Value(tableKey), whole::kFormKey);
  if (tableKey != "-1" && tableKey != "-2" && !n) ctx.response.redirect(back.empty() ? "OA_MyToday.asp" : back);
  std::string table, deskRight;
  long long processTable = 0;
  bool info = false;
  if (tableKey == "-1" || tableKey == "-2") {
    table = tableKey == "-1" ? "OA_Car_Apply" : "OA_MeetingRoom_Apply";
    deskRight = tableKey == "-1" ? "CHKCAR03" : "CHKHYS03";
    processTable = tableKey == "-1" ? -1 : -2;
  } else {
    const db::Recordset t = ctx.db().query("SELECT UsrID, TableType FROM Usr_Table WHERE UsrID = ?", {*n});
    info = !t.eof() && t["TableType"].toText() == "I";
    if (info && !runtime::haspower(ctx, Value("CHKINF" + std::to_string(*n)))) runtime::endPage();
    table = db::userTableName(*n);
    processTable = *n;
  }
  if (id) {
    auto& db = ctx.db();
    const std::string key = processTable < 0 ? "OAID" : "UsrID";
    auto tx = db.begin();
    const db::Recordset row =
        db.query("SELECT * FROM " + db.driver().quoteIdent(table) + " WHERE " + key + " = ?", {*id});
    // An application is cancelled by its applicant (or the desk that
    // handles the kind); nobody cancels another's row by posting its key.
    if (!row.eof() && !info) {
      const bool own = iequals(row["UserName"].toText(), ctx.session.get("UserName").toText());
      if (!own && (deskRight.empty() || !runtime::haspower(ctx, Value(deskRight)))) runtime::endPage();
    }
    const std::vector<std::string> panoramas = runtime::panoramaValuesOf(db, table, key, {Value(*id)});
    if (db.execute("DELETE FROM " + db.driver().quoteIdent(table) + " WHERE " + key + " = ?", {*id}) > 0 && !info)
      runtime::waiting::moveRow(db, table, runtime::waiting::stageOf(row["WorkStag"]), std::nullopt);
    runtime::listPanoramas(ctx, {}, panoramas);
    db.execute("DELETE FROM OA_CheckProcess WHERE CurrentUsrID = ? AND UsrID = ?", {processTable, *id});
    tx.commit();
  }
  ctx.response.redirect(back.empty() ? "OA_MyToday.asp" : back);
}

}  // namespace lumora::usertables::search
