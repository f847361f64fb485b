// The forgotten-password queue's rules, shared by its list, its reset and
// its delete: who may handle which request.
#pragma once

#include <optional>

#include "platform/db/db.h"
#include "runtime/frame/page.h"

namespace lumora::core::users {

// An administrator of the queue: of every request, or of the requests of
// accounts in the session's own department.
struct QueueViewer {
  bool all = false;
  Value department;
  // Whether the request row (from queuedRequest) is this viewer's.
  bool mayHandle(const db::Row& request) const;
};

// The viewer when the session holds a right of the queue; nullopt otherwise.
std::optional<QueueViewer> queueViewer(runtime::PageContext& ctx);

// The key a request names: nullopt when it is no number; a number that is
// no whole number names no request (0).
std::optional<Value> requestKey(const Value& text);

// The request with its account's name and department (Null when the
// account has gone): ZQID, UserName, Remark, Account, DepartMentID.
std::optional<db::Row> queuedRequest(runtime::PageContext& ctx, const Value& key);

}  // namespace lumora::core::users
