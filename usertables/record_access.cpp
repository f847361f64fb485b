// Record tables and the record-level rules of the user-defined tables.
#include "usertables/record_access.h"

#include "platform/value/vb.h"
#include "runtime/access/asset_scope.h"
#include "runtime/access/rights.h"
#include "runtime/access/scope.h"
#include "runtime/output/trees.h"
#include "runtime/flows/application_states.h"
#include "usertables/engine_tables.h"
#include "platform/value/whole.h"

namespace lumora::usertables {

std::optional<RecordTable> recordTableOf(runtime::PageContext& ctx, std::string_view type,
                                         const Value& currentUsrID) {
  const std::string t(type);
  // The four fixed types return before currentUsrID is read, so their number stays 0 and no query
  // runs.
  if (t == "C") return RecordTable{t, "ZQ_Customer", "UserName"};
  if (t == "S") return RecordTable{t, "Assets", "OAID"};
  if (t == "CAR") return RecordTable{t, "OA_Car_Apply", "OAID", 0, false, true};
  if (t == "MeetingRoom") return RecordTable{t, "OA_MeetingRoom_Apply", "OAID", 0, false, true};
  const std::optional<long long> key = whole::read(currentUsrID, whole::kFormKey);
  if (!key) return std::nullopt;
  const db::Recordset row = ctx.db().query("SELECT UsrID, TableType FROM Usr_Table WHERE UsrID = ?", {*key});
  if (row.eof()) return std::nullopt;
  RecordTable r{t, db::userTableName(row["UsrID"].toInt64()), "UsrID", row["UsrID"].toInt64()};
  r.info = t == "I" || row["TableType"].toText() == "I";
  r.application = !r.info && t == "A";
  return r;
}

bool isChangeableState(const Value& workStag) {
  // Blank text counts as not submitted, just as 0 does; a state such as 1 fails the test and locks
  // the row.
  const std::string s = vb::trim(workStag.toText());
  return s.empty() || s == std::to_string(runtime::kNotSubmitted) || s == std::to_string(runtime::kRejected);
}

bool mayChangeApplication(runtime::PageContext& ctx, const db::Row& row) {
  // The applicant's name is matched without regard to letter case.
  return iequals(row["UserName"].toText(), ctx.session.get("UserName").toText()) &&
         isChangeableState(row["WorkStag"]);
}

std::optional<runtime::search::Condition> assetScope(runtime::PageContext& ctx,
                                                    std::string_view keyColumn) {
  std::optional<runtime::AssetCondition> rule = runtime::assetScopeCondition(ctx, keyColumn);
  // An empty result means no restriction applies, so callers must not read it as "no assets".
  if (!rule) return std::nullopt;
  runtime::search::Condition scope;
  scope.add(rule->sql, std::move(rule->params));
  return scope;
}

bool assetInScope(runtime::PageContext& ctx, const Value& oaid) {
  // The column is qualified with the alias a, which the query below must keep for the scope's SQL
  // to fit it.
  const std::optional<runtime::search::Condition> scope = assetScope(ctx, "a.AssetID");
  if (!scope) return true;
  // The asset key goes first because its placeholder stands before those in the scope's SQL.
  std::vector<Value> params{oaid};
  params.insert(params.end(), scope->params.begin(), scope->params.end());
  return !ctx.db()
              .scalar("SELECT a.AssetID FROM AssetAssignment a WHERE a.AssetID = ? AND " + scope->sql, params)
              .isEmpty();
}

}  // namespace lumora::usertables
