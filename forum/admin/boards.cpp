// The shared rules of the forum's administration.
#include "forum/admin/boards.h"

#include "platform/value/vb.h"
#include "runtime/access/rights.h"

namespace lumora::forum::admin {

bool mayAdminister(runtime::PageContext& ctx) { return runtime::haspower(ctx, Value("CHKSYS10")); }

long long decimal(const Value& v) {
  const std::string t = v.isNull() || v.isEmpty() ? std::string() : vb::trim(v.toText());
  if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos)
    throw VbError(vberr::kTypeMismatch, "类型不匹配");
  return std::stoll(t);
}

long long removeBoards(db::Connection& db, const std::vector<long long>& boards) {
  if (boards.empty()) return 0;
  std::string marks;
  std::vector<Value> params;
  for (const long long b : boards) {
    marks += marks.empty() ? "?" : ", ?";
    params.push_back(b);
  }
  db.execute("DELETE FROM OA_ForumDetail WHERE fdTypeNo IN (" + marks + ")", params);
  return db.execute("DELETE FROM OA_forumtype WHERE fdTypeNo IN (" + marks + ")", params);
}

}  // namespace lumora::forum::admin
