// Who handles which forgotten-password request.
#include "core/users/password_queue.h"

#include <cmath>

#include "platform/value/vb.h"
#include "runtime/access/rights.h"

namespace lumora::core::users {

// Decides who may handle a forgotten-password request. queueViewer turns the session's rights into
// a viewer, requestKey reads the key, queuedRequest loads the row, and mayHandle compares the two
// departments. A request whose account has gone is left to viewers of all departments.
bool QueueViewer::mayHandle(const db::Row& request) const {
  if (all) return true;
  const Value& dept = request["DepartMentID"];
  return !request["Account"].isNull() && !dept.isBlank() && !department.isBlank() &&
         vb::isNumeric(department) && dept.toInt64() == department.toInt64();
}

std::optional<QueueViewer> queueViewer(runtime::PageContext& ctx) {
  QueueViewer v;
  v.all = runtime::haspower(ctx, "CHKHRS01");
  if (!v.all && !runtime::haspower(ctx, "CHKHRS02")) return std::nullopt;
  v.department = ctx.session.get("DepartMentID");
  return v;
}

std::optional<Value> requestKey(const Value& text) {
  if (text.isBlank() || !vb::isNumeric(text)) return std::nullopt;
  const double d = text.toDouble();
  // Up to 9e15 a double holds whole numbers exactly and the cast cannot overflow; 12.5 becomes key
  // 0.
  if (d != std::floor(d) || std::fabs(d) > 9e15) return Value(0LL);
  return Value(static_cast<long long>(d));
}

std::optional<db::Row> queuedRequest(runtime::PageContext& ctx, const Value& key) {
  const db::Recordset rs = ctx.db().query(
      "SELECT r.ZQID, r.UserName, r.Remark, u.UserName AS Account, u.DepartMentID"
      " FROM ZQ_LosePassword r LEFT JOIN ZQ_UserInfor u ON u.UserName = r.UserName"
      " WHERE r.ZQID = ?",
      {key});
  if (rs.eof()) return std::nullopt;
  return rs.row();
}

}  // namespace lumora::core::users
