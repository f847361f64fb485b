// Answers read from the embedded database, kept in this process's memory
// while it has committed no write since their reading began, and a few
// seconds at most (for a writer outside this process, or an answer that
// reads the clock). Only for the embedded engine: a database server may be
// written by other hosts, whose writes this count never sees, so answers
// read from one are read every time.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/db/db.h"

namespace lumora::runtime::inline frame {

template <class V>
class EmbeddedCache {
 public:
  using Clock = std::chrono::steady_clock;

  EmbeddedCache(Clock::duration lifetime, std::size_t maxEntries) : lifetime_(lifetime), maxEntries_(maxEntries) {}

  // The answer kept under key, when nothing was written since its reading
  // began (writes: db::embeddedWriteCount() now) and it is young enough.
  std::optional<V> find(const std::string& key, std::uint64_t writes, Clock::time_point now) const {
    std::shared_lock lock(m_);
    const auto it = entries_.find(key);
    if (it == entries_.end() || it->second.writes != writes || now - it->second.at > lifetime_) return std::nullopt;
    return it->second.value;
  }

  // Keeps the answer whose reading began at `writes` and `now` (read both
  // before the database).
  void put(std::string key, V value, std::uint64_t writes, Clock::time_point now) {
    std::unique_lock lock(m_);
    if (entries_.size() >= maxEntries_) entries_.clear();
    entries_.insert_or_assign(std::move(key), Entry{std::move(value), writes, now});
  }

 private:
  struct Entry {
    V value;
    std::uint64_t writes;
    Clock::time_point at;
  };
  const Clock::duration lifetime_;
  const std::size_t maxEntries_;
  mutable std::shared_mutex m_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace lumora::runtime::inline frame
