// The in-memory session store: random ids, renewal at login, visitors'
// sessions held only once written and bounded in number, and the sweep of
// sessions idle past their own timeout.
#include <list>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/http/host.h"
#include "platform/sys/random.h"

namespace lumora::http {
namespace {

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

constexpr std::size_t kIdBytes = 16;

std::string newId() { return sys::randomHex(kIdBytes); }

}  // namespace

struct SessionStore::Impl {
  struct Entry {
    std::shared_ptr<Session> session;
    // Its place among the visitors' sessions, oldest first; end() once
    // someone signed in to it.
    std::list<Session*>::iterator visitorAt;
  };

  explicit Impl(std::size_t limit) : visitorLimit(limit) {}

  const std::size_t visitorLimit;
  mutable std::shared_mutex m;
  std::unordered_map<std::string, Entry, StringHash, std::equal_to<>> byId;
  std::list<Session*> visitors;  // held visitors' sessions, oldest first
  std::string database;           // the identity of the database served

  // Called with m held.
  std::string unusedId() const {
    for (;;) {
      std::string id = newId();
      if (!byId.contains(id)) return id;
    }
  }
  // Called with m held.
  void erase(decltype(byId)::iterator it) {
    if (it->second.visitorAt != visitors.end()) visitors.erase(it->second.visitorAt);
    byId.erase(it);
  }
};

SessionStore::SessionStore(std::size_t visitorLimit) : impl_(std::make_unique<Impl>(visitorLimit)) {
  sys::startSodium();
}

SessionStore::~SessionStore() = default;

std::shared_ptr<Session> SessionStore::find(std::string_view id) {
  if (id.empty()) return nullptr;
  std::shared_lock lock(impl_->m);
  const auto it = impl_->byId.find(id);
  if (it == impl_->byId.end()) return nullptr;
  const std::shared_ptr<Session> found = it->second.session;
  if (ofAnotherDatabase(*found, impl_->database)) {
    // Signed in on a database the host no longer serves (a switch, a
    // take-over): gone, as after its timeout.
    lock.unlock();
    std::lock_guard write(impl_->m);
    if (const auto again = impl_->byId.find(id); again != impl_->byId.end() && again->second.session == found)
      impl_->erase(again);
    return nullptr;
  }
  found->touch(std::chrono::steady_clock::now());
  return found;
}

bool SessionStore::ofAnotherDatabase(const Session& session, std::string_view served) {
  if (served.empty()) return false;
  const std::string recorded = session.get(kDatabaseKey).toText();
  return !recorded.empty() && recorded != served;
}

void SessionStore::serveDatabase(std::string identity) {
  std::lock_guard lock(impl_->m);
  impl_->database = std::move(identity);
}

std::shared_ptr<Session> SessionStore::visitor() {
  // An id no held session has now; keep() makes sure of it again.
  std::shared_lock lock(impl_->m);
  return std::make_shared<Session>(impl_->unusedId());
}

void SessionStore::keep(const std::shared_ptr<Session>& s) {
  std::lock_guard lock(impl_->m);
  std::string id = s->sessionId();
  if (impl_->byId.contains(id)) {
    if (impl_->byId.find(id)->second.session == s) return;
    id = impl_->unusedId();
    s->setId(id);
  }
  impl_->visitors.push_back(s.get());
  impl_->byId.emplace(std::move(id), Impl::Entry{s, std::prev(impl_->visitors.end())});
  // A client that makes sessions faster than they time out pushes out the
  // oldest, never a signed-in one.
  while (impl_->visitors.size() > impl_->visitorLimit) {
    const auto oldest = impl_->byId.find(impl_->visitors.front()->sessionId());
    if (oldest == impl_->byId.end()) {
      impl_->visitors.pop_front();
      continue;
    }
    impl_->erase(oldest);
  }
}

void SessionStore::renew(const std::shared_ptr<Session>& s) {
  std::lock_guard lock(impl_->m);
  const auto it = impl_->byId.find(s->sessionId());
  if (it != impl_->byId.end() && it->second.session == s) impl_->erase(it);
  std::string fresh = impl_->unusedId();
  s->setId(fresh);
  impl_->byId.emplace(std::move(fresh), Impl::Entry{s, impl_->visitors.end()});
}

void SessionStore::remove(std::string_view id) {
  std::lock_guard lock(impl_->m);
  const auto it = impl_->byId.find(id);
  if (it != impl_->byId.end()) impl_->erase(it);
}

std::size_t SessionStore::sweep(std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(impl_->m);
  std::size_t evicted = 0;
  for (auto it = impl_->byId.begin(); it != impl_->byId.end();) {
    const auto& held = it->second.session;
    // A session a request still holds is in use, however long its page runs.
    const bool inUse = held.use_count() > 1;
    if (!inUse && now - held->lastUsed() > std::chrono::minutes(held->timeout())) {
      const auto next = std::next(it);
      impl_->erase(it);
      it = next;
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

std::size_t SessionStore::visitors() const {
  std::shared_lock lock(impl_->m);
  return impl_->visitors.size();
}

}  // namespace lumora::http
