// The delete of a post by the moderator of its board or "sa". A topic
// always takes its replies, and whatever hangs below the post is found by
// a walk that stops at loops and at a depth limit; the whole delete is one
// transaction, so a failure leaves every row in place. Counters stay.
#include "forum/threads/pages.h"

#include <set>

#include "forum/posts.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/text/html.h"

namespace lumora::forum::threads {
namespace {

constexpr int kDepthLimit = 64;
constexpr std::size_t kChunk = 500;

std::string marks(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += i ? ", ?" : "?";
  return s;
}

// The keys below the post, level by level (the delchild walk).
std::vector<long long> descendants(db::Connection& db, long long key) {
  std::set<long long> seen = {key};
  std::vector<long long> all, level = {key};
  for (int depth = 0; depth < kDepthLimit && !level.empty(); ++depth) {
    std::vector<long long> next;
    for (std::size_t at = 0; at < level.size(); at += kChunk) {
      const std::size_t n = std::min(kChunk, level.size() - at);
      std::vector<Value> params(level.begin() + at, level.begin() + at + n);
      for (const db::Row& r : db.query("SELECT fdid FROM OA_ForumDetail WHERE fdparent IN (" + marks(n) + ")", params))
        if (seen.insert(r["fdid"].toInt64()).second) next.push_back(r["fdid"].toInt64());
    }
    all.insert(all.end(), next.begin(), next.end());
    level = std::move(next);
  }
  return all;
}

void removeAll(db::Connection& db, const std::vector<long long>& keys) {
  for (std::size_t at = 0; at < keys.size(); at += kChunk) {
    const std::size_t n = std::min(kChunk, keys.size() - at);
    std::vector<Value> params(keys.begin() + at, keys.begin() + at + n);
    db.execute("DELETE FROM OA_ForumDetail WHERE fdid IN (" + marks(n) + ")", params);
  }
}

}  // namespace

void PQForumdelete::I_init(runtime::PageContext& ctx) {
  startUp(ctx);
  auto& db = ctx.db();
  const long long id = requireWhole(ctx.request["id"]);
  const auto post = db.query(
      "SELECT d.fdid, d.fdreplylevel, t.fdbanzhu FROM OA_ForumDetail d"
      " LEFT JOIN OA_forumtype t ON t.fdTypeNo = d.fdtypeno WHERE d.fdid = ?",
      {id});
  if (!post.eof()) {
    if (!mayDelete(ctx, post["fdbanzhu"])) runtime::endPage();
    const bool topic = post["fdreplylevel"].isNull() || post["fdreplylevel"].toInt64() == 0;
    auto tx = db.begin();
    std::vector<long long> keys = {id};
    if (topic || ctx.request["txt_deletechild"].toText() == "Yes") {
      const auto below = descendants(db, id);
      keys.insert(keys.end(), below.begin(), below.end());
    }
    std::vector<std::string> freed;
    dropPostPictures(ctx, keys, freed);
    removeAll(db, keys);
    tx.commit();
    runtime::removeUploads(ctx, freed);
  }
  ctx.response.redirect("list.asp?typeno=" + url::param(ctx.request["typeno"]));
}

}  // namespace lumora::forum::threads
