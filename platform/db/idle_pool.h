// The idle engine handles that both drivers keep between pages: newest
// handed out first, the oldest closed when too many lie idle, and every
// handle that leaves the pool closed outside its lock.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/db/db.h"

namespace lumora::db {

template <class Handle>
class IdleHandles {
 public:
  enum class Choice { skip, take, drop };

  explicit IdleHandles(std::size_t most) : most_(most) {}

  void keep(std::unique_ptr<Handle> handle) {
    std::unique_ptr<Handle> evicted;  // declared first: closed after the lock
    std::lock_guard lock(m_);
    idle_.push_back(std::move(handle));
    if (idle_.size() > most_) {
      evicted = std::move(idle_.front());
      idle_.pop_front();
    }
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
    std::vector<std::unique_ptr<Handle>> closing;
    {
      std::lock_guard lock(m_);
      for (auto it = idle_.end(); it != idle_.begin();) {
        --it;
        const Choice c = choose(**it, out.handle != nullptr);
        if (c == Choice::skip) continue;
        if (c == Choice::take && !out.handle)
          out.handle = std::move(*it);
        else
          closing.push_back(std::move(*it));
        it = idle_.erase(it);
      }
    }
    out.dropped = closing.size();
    return out;
  }

  // Closes the oldest handles beyond `most` and lets `each` work on the rest.
  template <class Each>
  void shrink(std::size_t most, Each&& each) {
    std::deque<std::unique_ptr<Handle>> closing;  // declared first: closed after the lock
    std::lock_guard lock(m_);
    while (idle_.size() > most) {
      closing.push_back(std::move(idle_.front()));
      idle_.pop_front();
    }
    for (const auto& h : idle_) each(*h);
  }

  // Closes every idle handle that matches.
  template <class Matches>
  void drop(Matches&& matches) {
    take([&](const Handle& h, bool) { return matches(h) ? Choice::drop : Choice::skip; });
  }

 private:
  const std::size_t most_;
  std::mutex m_;
  std::deque<std::unique_ptr<Handle>> idle_;
};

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
