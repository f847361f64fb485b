// The shared rules of the forum's administration.
#include "forum/admin/boards.h"

#include "forum/posts.h"
#include "platform/value/vb.h"
#include "runtime/access/rights.h"
#include "platform/value/whole.h"

namespace lumora::forum::admin {

bool mayAdminister(runtime::PageContext& ctx) { return runtime::haspower(ctx, Value("CHKSYS10")); }

long long decimal(const Value& v) {
  const std::optional<long long> n = whole::read(v, whole::kFormKey32);
  if (!n) throw VbError(vberr::kTypeMismatch, "类型不匹配");
  return *n;
}

long long removeBoards(runtime::PageContext& ctx, const std::vector<long long>& boards, std::vector<std::string>& freed) {
  if (boards.empty()) return 0;
  auto& db = ctx.db();
  std::string marks;
  std::vector<Value> params;
  for (const long long b : boards) {
    marks += marks.empty() ? "?" : ", ?";
    params.push_back(b);
  }
  std::vector<long long> posts;
  for (const db::Row& r : db.query("SELECT fdid FROM OA_ForumDetail WHERE fdTypeNo IN (" + marks + ")", params))
    posts.push_back(r["fdid"].toInt64());
  dropPostPictures(ctx, posts, freed);
  db.execute("DELETE FROM OA_ForumDetail WHERE fdTypeNo IN (" + marks + ")", params);
  return db.execute("DELETE FROM OA_forumtype WHERE fdTypeNo IN (" + marks + ")", params);
}

}  // namespace lumora::forum::admin
