// The approval set-up store: rights, node numbers and the cascades.
#include "approval/process_store.h"

#include <string>

#include "platform/value/vb.h"
#include "runtime/flows/form_waiting.h"
#include "runtime/access/rights.h"
#include "runtime/files/panoramas.h"
#include "platform/value/whole.h"

namespace lumora::approval {
namespace {

// The form of a set: the decisions on its applications, its field
// definitions, its data table and its Usr_Table row.
void deleteForm(db::Connection& db, long long table) {
  const std::string name = db::userTableName(table);
  // What its panorama fields held leaves the panoramas with it.
  const std::vector<std::string> panoramas = runtime::everyPanoramaValue(db, name);
  db.execute("DELETE FROM OA_CheckProcess WHERE CurrentUsrID = ?", {table});
  db.execute("DELETE FROM Usr_Fields WHERE TableName = ?", {name});
  if (db.query("SELECT UsrID FROM Usr_Table WHERE UsrID = ?", {table}).eof()) return;
  // A data table already gone leaves only its definition to remove.
  if (db.tableExists(name)) db.dropTable(name);
  runtime::waiting::forgetTable(db, name);
  db.execute("DELETE FROM Usr_Table WHERE UsrID = ?", {table});
  runtime::unlistPanoramas(db, panoramas, db::databaseUniversalNow());
}

}  // namespace

std::string_view setupRightOf(long long process) {
  if (process == kVehicleProcess) return kVehicleSetup;
  if (process == kRoomProcess) return kRoomSetup;
  return kOfficeSetup;
}

bool hasAnySetupRight(runtime::PageContext& ctx) {
  for (std::string_view code : {kOfficeSetup, kVehicleSetup, kRoomSetup})
    if (runtime::haspower(ctx, std::string(code))) return true;
  return false;
}

long long storedNumberOr0(const Value& v) { return whole::read(v, whole::kKindKey).value_or(0); }

bool processExists(db::Connection& db, long long process) {
  if (process == kVehicleProcess || process == kRoomProcess) return true;
  return !db.query("SELECT a.OAID FROM OA_CheckProSet a JOIN OA_ApplyType b ON a.ApplyType = b.OAID"
                   " WHERE a.OAID = ?",
                   {process})
              .eof();
}

long long nextNodeNumber(db::Connection& db, long long process) {
  // The counter row is written before it is read, so a second save of the
  // same process waits for this transaction and then counts on from it.
  db.execute("INSERT INTO OA_ProcessNodeSeq (CheckProcessID, LastNumber) VALUES (?, 0)"
             " ON CONFLICT (CheckProcessID) DO NOTHING",
             {process});
  db.execute("UPDATE OA_ProcessNodeSeq SET LastNumber = LastNumber + 1 WHERE CheckProcessID = ?", {process});
  const long long last =
      storedNumberOr0(db.scalar("SELECT LastNumber FROM OA_ProcessNodeSeq WHERE CheckProcessID = ?", {process}));
  // Nodes stored before the counter (or by hand) are never numbered over.
  const long long highest =
      storedNumberOr0(db.scalar("SELECT MAX(NodeNumber) FROM OA_ProcessNode WHERE CheckProcessID = ?", {process}));
  if (last > highest) return last;
  db.execute("UPDATE OA_ProcessNodeSeq SET LastNumber = ? WHERE CheckProcessID = ?", {highest + 1, process});
  return highest + 1;
}

bool deleteProcessSet(db::Connection& db, long long set) {
  auto tx = db.begin();
  const db::Recordset row = db.query("SELECT CurrentUsrID FROM OA_CheckProSet WHERE OAID = ?", {set});
  if (row.eof()) {
    tx.commit();
    return false;
  }
  const long long table = storedNumberOr0(row["CurrentUsrID"]);
  // The fixed processes' nodes are never a set's, whatever a row says.
  if (set > 0) {
    db.execute("DELETE FROM OA_ProcessNode WHERE CheckProcessID = ?", {set});
    db.execute("DELETE FROM OA_ProcessNodeSeq WHERE CheckProcessID = ?", {set});
  }
  if (table > 0) deleteForm(db, table);
  db.execute("DELETE FROM OA_CheckProSet WHERE OAID = ?", {set});
  tx.commit();
  return true;
}

bool deleteApplyType(db::Connection& db, long long type) {
  auto tx = db.begin();
  if (db.query("SELECT OAID FROM OA_ApplyType WHERE OAID = ?", {type}).eof()) {
    tx.commit();
    return false;
  }
  for (const auto& set : db.query("SELECT OAID FROM OA_CheckProSet WHERE ApplyType = ?", {type}))
    deleteProcessSet(db, storedNumberOr0(set["OAID"]));
  db.execute("DELETE FROM OA_ApplyType WHERE OAID = ?", {type});
  tx.commit();
  return true;
}

}  // namespace lumora::approval
