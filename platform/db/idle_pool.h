// The idle engine handles that both drivers keep between pages: newest
// handed out first, the oldest closed when too many lie idle or when those
// beyond a few have lain idle a while, and every handle that leaves the
// pool closed outside its lock. Beside them, the bound on the handles the
// process keeps open, which both pools share.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/db/db.h"

namespace lumora::db {

// How many handles each pool keeps idle however long they lie, and how
// long the others may lie idle (setIdleLinger).
inline constexpr std::size_t kQuietIdleHandles = 4;
std::chrono::steady_clock::duration idleLinger();

// The handles this thread holds now, through all its connections.
int handlesHeldOnThisThread();

// The seats of the process's open handles. A pool takes a seat before it
// opens a handle and the handle gives it back when it closes; at the bound
// a pool first reuses or closes idle handles, then waits for a change.
class HandleBudget {
 public:
  static HandleBudget& process();

  class Seat {
   public:
    Seat() = default;
    explicit Seat(HandleBudget* b) : budget_(b) {}
    Seat(Seat&& o) noexcept : budget_(std::exchange(o.budget_, nullptr)) {}
    Seat& operator=(Seat&& o) noexcept {
      if (this != &o) {
        leave();
        budget_ = std::exchange(o.budget_, nullptr);
      }
      return *this;
    }
    ~Seat() { leave(); }

   private:
    void leave() {
      if (budget_) std::exchange(budget_, nullptr)->free();
    }
    HandleBudget* budget_ = nullptr;
  };

  void setMost(std::size_t most);
  std::size_t most();
  std::size_t open();
  // Whether every seat is taken; whether more than every one is (a page's
  // second connection), so that a handle given back closes instead.
  bool full();
  bool over();
  // A seat under the bound, or past it for a thread that holds a handle.
  std::optional<Seat> trySeat();
  // Counts every change that may let a waiter go on: a handle kept idle or
  // closed. A waiter reads it before it looks, and waits for it to move.
  std::uint64_t changes();
  void changed();
  // False when `until` came first.
  bool waitPast(std::uint64_t seen, std::chrono::steady_clock::time_point until);
  // How long a page waits at the bound before it fails.
  static constexpr auto kLongestWait = std::chrono::seconds(30);

 private:
  void free();
  std::mutex m_;
  std::condition_variable moved_;
  std::size_t most_ = 0, open_ = 0;
  std::uint64_t changes_ = 0;
};

template <class Handle>
class IdleHandles {
 public:
  enum class Choice { skip, take, drop };
  using Clock = std::chrono::steady_clock;

  explicit IdleHandles(std::size_t most) : most_(most) {}

  void keep(std::unique_ptr<Handle> handle) {
    std::vector<std::unique_ptr<Handle>> closing;  // declared first: closed after the lock
    {
      std::lock_guard lock(m_);
      idle_.push_back({std::move(handle), Clock::now()});
      if (idle_.size() > most_) {
        closing.push_back(std::move(idle_.front().handle));
        idle_.pop_front();
      }
      lingered(closing);
    }
    HandleBudget::process().changed();
  }

  struct Taken {
    std::unique_ptr<Handle> handle;  // null when none was chosen
    std::size_t dropped = 0;
  };

  // Walks the idle handles newest first; choose(handle, found) says whether
  // to pass a handle by, take it (the first taken is handed out) or close it.
  template <class Choose>
  Taken take(Choose&& choose) {
    Taken out;
    std::vector<std::unique_ptr<Handle>> closing, old;
    {
      std::lock_guard lock(m_);
      lingered(old);
      for (auto it = idle_.end(); it != idle_.begin();) {
        --it;
        const Choice c = choose(*it->handle, out.handle != nullptr);
        if (c == Choice::skip) continue;
        if (c == Choice::take && !out.handle)
          out.handle = std::move(it->handle);
        else
          closing.push_back(std::move(it->handle));
        it = idle_.erase(it);
      }
    }
    out.dropped = closing.size();
    return out;
  }

  // Closes the oldest handles beyond `most` and lets `each` work on the rest.
  template <class Each>
  void shrink(std::size_t most, Each&& each) {
    std::deque<Idle> closing;  // declared first: closed after the lock
    std::lock_guard lock(m_);
    while (idle_.size() > most) {
      closing.push_back(std::move(idle_.front()));
      idle_.pop_front();
    }
    for (const auto& h : idle_) each(*h.handle);
  }

  // Closes the handles beyond the few that have lain idle past the linger.
  void closeLingering() {
    std::vector<std::unique_ptr<Handle>> closing;  // declared first: closed after the lock
    std::lock_guard lock(m_);
    lingered(closing);
  }

  // Closes every idle handle that matches.
  template <class Matches>
  void drop(Matches&& matches) {
    take([&](const Handle& h, bool) { return matches(h) ? Choice::drop : Choice::skip; });
  }

  // Closes the oldest idle handle that matches; false when none does.
  template <class Matches>
  bool dropOldest(Matches&& matches) {
    std::unique_ptr<Handle> closing;
    {
      std::lock_guard lock(m_);
      const auto it = std::find_if(idle_.begin(), idle_.end(), [&](const Idle& i) { return matches(*i.handle); });
      if (it == idle_.end()) return false;
      closing = std::move(it->handle);
      idle_.erase(it);
    }
    return true;
  }

 private:
  struct Idle {
    std::unique_ptr<Handle> handle;
    Clock::time_point since;
  };
  // Under m_: the oldest beyond the few that have lain idle past the
  // linger go to `closing`.
  void lingered(std::vector<std::unique_ptr<Handle>>& closing) {
    const Clock::time_point before = Clock::now() - idleLinger();
    while (idle_.size() > kQuietIdleHandles && idle_.front().since < before) {
      closing.push_back(std::move(idle_.front().handle));
      idle_.pop_front();
    }
  }
  const std::size_t most_;
  std::mutex m_;
  std::deque<Idle> idle_;  // oldest first
};

// A handle for a page within the bound: an idle one `reuse` finds, else a
// new one that `open` makes on a free seat, else, at the bound, a seat that
// `reclaim` frees by closing an idle handle the page cannot use; failing
// all, it waits for a handle to come back or close. Throws DbError when
// none has within HandleBudget::kLongestWait.
template <class Handle, class Reuse, class Open, class Reclaim>
std::unique_ptr<Handle> handleWithinBound(Reuse&& reuse, Open&& open, Reclaim&& reclaim) {
  HandleBudget& budget = HandleBudget::process();
  const auto until = std::chrono::steady_clock::now() + HandleBudget::kLongestWait;
  for (;;) {
    const std::uint64_t seen = budget.changes();
    if (std::unique_ptr<Handle> idle = reuse()) return idle;
    if (std::optional<HandleBudget::Seat> seat = budget.trySeat()) return open(std::move(*seat));
    if (reclaim()) continue;
    if (!budget.waitPast(seen, until))
      throw DbError(kProviderError, "The database could not be opened: all " + std::to_string(budget.most()) +
                                        " connections of this host are in use");
  }
}

// A Connection on a handle that goes back to its pool when the Connection
// dies, as long as the pool lives.
template <class Pool>
std::unique_ptr<Connection> pooledConnection(std::unique_ptr<Driver> d, std::weak_ptr<Pool> pool) {
  auto conn = std::make_unique<Connection>(std::move(d));
  conn->setReleaseHook([pool](std::unique_ptr<Driver> driver) {
    if (auto p = pool.lock()) p->giveBack(std::move(driver));
  });
  return conn;
}

}  // namespace lumora::db
