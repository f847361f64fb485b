// The in-memory session store: random ids, renewal at login, and the sweep
// of sessions idle past their own timeout.
#include <sodium.h>

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/http/host.h"

namespace lumora::http {
namespace {

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

constexpr std::size_t kIdBytes = 16;

std::string newId() {
  unsigned char raw[kIdBytes];
  randombytes_buf(raw, sizeof raw);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id(2 * kIdBytes, '0');
  for (std::size_t i = 0; i < kIdBytes; ++i) {
    id[2 * i] = kHex[raw[i] >> 4];
    id[2 * i + 1] = kHex[raw[i] & 15];
  }
  return id;
}

}  // namespace

struct SessionStore::Impl {
  mutable std::shared_mutex m;
  std::unordered_map<std::string, std::shared_ptr<Session>, StringHash, std::equal_to<>> byId;

  // Called with m held.
  std::string unusedId() const {
    for (;;) {
      std::string id = newId();
      if (!byId.contains(id)) return id;
    }
  }
};

SessionStore::SessionStore() : impl_(std::make_unique<Impl>()) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
}

SessionStore::~SessionStore() = default;

std::shared_ptr<Session> SessionStore::findOrCreate(std::string_view id, bool* created) {
  const auto now = std::chrono::steady_clock::now();
  if (!id.empty()) {
    std::shared_lock lock(impl_->m);
    const auto it = impl_->byId.find(id);
    if (it != impl_->byId.end()) {
      it->second->touch(now);
      if (created) *created = false;
      return it->second;
    }
  }
  std::unique_lock lock(impl_->m);
  // An unknown id is never adopted: the new session gets an id of our own.
  std::string fresh = impl_->unusedId();
  auto s = std::make_shared<Session>(fresh);
  impl_->byId.emplace(std::move(fresh), s);
  if (created) *created = true;
  return s;
}

std::shared_ptr<Session> SessionStore::find(std::string_view id) {
  std::shared_lock lock(impl_->m);
  const auto it = impl_->byId.find(id);
  if (it == impl_->byId.end()) return nullptr;
  it->second->touch(std::chrono::steady_clock::now());
  return it->second;
}

void SessionStore::renew(const std::shared_ptr<Session>& s) {
  std::lock_guard lock(impl_->m);
  const auto it = impl_->byId.find(s->sessionId());
  if (it != impl_->byId.end() && it->second == s) impl_->byId.erase(it);
  std::string fresh = impl_->unusedId();
  s->setId(fresh);
  impl_->byId.emplace(std::move(fresh), s);
}

void SessionStore::remove(std::string_view id) {
  std::lock_guard lock(impl_->m);
  const auto it = impl_->byId.find(id);
  if (it != impl_->byId.end()) impl_->byId.erase(it);
}

std::size_t SessionStore::sweep(std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(impl_->m);
  std::size_t evicted = 0;
  for (auto it = impl_->byId.begin(); it != impl_->byId.end();) {
    const Session& s = *it->second;
    // A session a request still holds is in use, however long its page runs.
    const bool inUse = it->second.use_count() > 1;
    if (!inUse && now - s.lastUsed() > std::chrono::minutes(s.timeout())) {
      it = impl_->byId.erase(it);
      ++evicted;
    } else {
      ++it;
    }
  }
  return evicted;
}

std::size_t SessionStore::size() const {
  std::shared_lock lock(impl_->m);
  return impl_->byId.size();
}

}  // namespace lumora::http
