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
#include "runtime/frame/namespace.h"
#include "runtime/frame/page.h"
#include "runtime/frame/startup.h"

namespace lumora::runtime::frame {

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

// The answer read(keep) gives from the page's open connection, kept in
// `cache` under `key` (within the installation's database) on the embedded
// engine; on a database server read runs every time. read sets keep to
// false for an answer not to be kept (one whose reading reported a
// failure).
template <class V, class Read>
V keptOnEmbedded(PageContext& ctx, EmbeddedCache<V>& cache, std::string_view key, Read&& read) {
  bool keep = true;
  if (ctx.db().engine() != "sqlite") return read(keep);
  std::string full = ctx.application.get(kConnectStringKey).toText();
  full += '\0';
  full += key;
  const std::uint64_t writes = db::embeddedWriteCount();
  const auto now = EmbeddedCache<V>::Clock::now();
  if (std::optional<V> known = cache.find(full, writes, now)) return std::move(*known);
  V value = read(keep);
  if (keep) cache.put(std::move(full), value, writes, now);
  return value;
}

}  // namespace lumora::runtime::frame
