// How long the tools' statements wait on another session's lock on a
// database server, and what they say when one waited past that: the
// table, read from pg_locks on a connection of its own, and that another
// session holds it. The hosts set no bound.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "platform/db/db.h"

namespace lumora::config {

// The set-up tool's look and the backup tool's tellers answer at once:
// within this bound.
inline constexpr long long kLookLockWaitSeconds = 10;

// For its life, every connection this process opens from then on waits on
// another session's lock at most `seconds` a statement (the database
// programs a tool starts take lockWaitMs()); the bound before it comes
// back when it goes. LUMORA_TEST_LOCK_WAIT_MS, for the tests, stands for
// every bound (throws sys::SettingRefused for a value it cannot take).
class LockWaitBound {
 public:
  explicit LockWaitBound(long long seconds);
  ~LockWaitBound();
  LockWaitBound(const LockWaitBound&) = delete;
  LockWaitBound& operator=(const LockWaitBound&) = delete;

 private:
  std::chrono::milliseconds before_{0};
};

// The bound in force, in milliseconds; 0 for none.
long long lockWaitMs();

// A statement that waited past the bound, in the tool's words.
class LockWaited : public db::DbError {
 public:
  using db::DbError::DbError;
};

// Whether the failure is a lock not granted within the bound.
bool lockWaitedPast(const db::DbError& e);

// What another session holds in the database the connection text names,
// read from pg_locks on a connection of its own: "数据库 D 的表 T 被另一个
// 会话锁住（…），本程序等了 60 秒仍没有等到它放开". Only that table when
// `table` names one (schema-qualified or not); nullopt when no other
// session holds it (or, without a table, any table of the database), or
// when pg_locks cannot be read.
std::optional<std::string> heldLockWords(const std::string& connectString, const std::string& table = {});

// The line of a statement that waited past the bound: heldLockWords, or,
// where the other session has let go since, the same without the table.
std::string lockWaitWords(const std::string& connectString);

// `work`, with a lock waited on past the bound told as LockWaited in the
// words of lockWaitWords for the database the text names.
template <class Work>
auto toldLockWaits(const std::string& connectString, Work&& work) -> decltype(work()) {
  try {
    return std::forward<Work>(work)();
  } catch (const LockWaited&) {
    throw;
  } catch (const db::DbError& e) {
    if (!lockWaitedPast(e)) throw;
    throw LockWaited(db::kProviderError, lockWaitWords(connectString), e.attemptStates());
  }
}

}  // namespace lumora::config
