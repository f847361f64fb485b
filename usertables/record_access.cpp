// Record tables and the record-level rules of the user-defined tables.
#include "usertables/record_access.h"

#include "platform/value/vb.h"
#include "runtime/rights.h"
#include "runtime/trees.h"

namespace lumora::usertables {

std::optional<RecordTable> recordTableOf(runtime::PageContext& ctx, std::string_view type,
                                         const Value& currentUsrID) {
  const std::string t(type);
  if (t == "C") return RecordTable{t, "ZQ_Customer", "UserName"};
  if (t == "S") return RecordTable{t, "Assets", "OAID"};
  if (t == "CAR") return RecordTable{t, "OA_Car_Apply", "OAID", 0, false, true};
  if (t == "MeetingRoom") return RecordTable{t, "OA_MeetingRoom_Apply", "OAID", 0, false, true};
  const std::string text = vb::trim(currentUsrID.toText());
  if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const db::Recordset row = ctx.db().query("SELECT UsrID, TableType FROM Usr_Table WHERE UsrID = ?",
                                           {std::stoll(text)});
  if (row.eof()) return std::nullopt;
  RecordTable r{t, db::userTableName(row["UsrID"].toInt64()), "UsrID", row["UsrID"].toInt64()};
  r.info = t == "I" || row["TableType"].toText() == "I";
  r.application = !r.info && t == "A";
  return r;
}

bool isChangeableState(const Value& workStag) {
  const std::string s = vb::trim(workStag.toText());
  return s.empty() || s == "0" || s == "9999";
}

bool mayChangeApplication(runtime::PageContext& ctx, const db::Row& row) {
  return iequals(row["UserName"].toText(), ctx.session.get("UserName").toText()) &&
         isChangeableState(row["WorkStag"]);
}

bool assetInScope(runtime::PageContext& ctx, const Value& oaid) {
  if (runtime::haspower(ctx, Value("CHKASS01"))) return true;
  ctx.departmentChildList.clear();
  runtime::departmentchild(ctx, ctx.session.get("DepartMentID"));
  std::string marks;
  std::vector<Value> departments;
  for (const std::string& d : vb::split(ctx.departmentChildList, ",")) {
    if (vb::trim(d).empty()) continue;
    marks += marks.empty() ? "?" : ", ?";
    departments.emplace_back(vb::trim(d));
  }
  if (departments.empty()) return false;
  std::vector<Value> params{oaid};
  std::vector<Value> numbers;
  for (const Value& d : departments) numbers.emplace_back(d.toInt64());
  params.insert(params.end(), numbers.begin(), numbers.end());
  params.insert(params.end(), departments.begin(), departments.end());
  return !ctx.db()
              .scalar("SELECT a.AssetID FROM AssetAssignment a WHERE a.AssetID = ? AND ("
                      "(a.OwnerType = '1' AND a.OwnerValue IN"
                      " (SELECT UserName FROM ZQ_UserInfor WHERE DepartMentID IN (" + marks + ")))"
                      " OR (a.OwnerType = '2' AND a.OwnerValue IN (" + marks + ")))",
                      params)
              .isEmpty();
}

}  // namespace lumora::usertables
