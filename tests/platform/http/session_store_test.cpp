// The session store: fresh random ids, visitors' sessions held only when
// kept and bounded, renewal at login, the idle sweep, the end of sessions
// signed in on a database the host no longer serves.
#include <gtest/gtest.h>

#include <set>

#include "platform/http/host.h"

namespace lumora::http {
namespace {

using std::chrono::minutes;

TEST(SessionStore, UnknownIdsAreNeverAdopted) {
  SessionStore store;
  EXPECT_EQ(store.find("attacker-chosen-id"), nullptr);
  EXPECT_EQ(store.find(""), nullptr);
  auto s = store.visitor();
  EXPECT_EQ(s->sessionId().size(), 32u);
  EXPECT_EQ(s->sessionId().find_first_not_of("0123456789abcdef"), std::string::npos);
  // A visitor's session is not held until it is kept.
  EXPECT_EQ(store.find(s->sessionId()), nullptr);
  EXPECT_EQ(store.size(), 0u);
  store.keep(s);
  EXPECT_EQ(store.find(s->sessionId()), s);
  store.keep(s);
  EXPECT_EQ(store.size(), 1u);

  std::set<std::string> ids;
  for (int i = 0; i < 200; ++i) ids.insert(store.visitor()->sessionId());
  EXPECT_EQ(ids.size(), 200u);
}

TEST(SessionStore, RenewKeepsTheKeysUnderANewId) {
  SessionStore store;
  auto s = store.visitor();
  store.keep(s);
  s->set("UserName", Value("sa"));
  s->renewId();
  const std::string old = s->sessionId();
  store.renew(s);
  EXPECT_NE(s->sessionId(), old);
  EXPECT_FALSE(s->wantsNewId());
  EXPECT_EQ(store.find(old), nullptr);
  ASSERT_EQ(store.find(s->sessionId()), s);
  EXPECT_EQ(store.find(s->sessionId())->get("username").toText(), "sa");
  EXPECT_EQ(store.size(), 1u);
  EXPECT_EQ(store.visitors(), 0u);
  // A visitor's session never held is held once someone signs in to it.
  auto fresh = store.visitor();
  store.renew(fresh);
  EXPECT_EQ(store.find(fresh->sessionId()), fresh);
}

// Sessions made faster than they time out push out the oldest visitors'
// sessions, never one somebody signed in to.
TEST(SessionStore, VisitorsAreBoundedOldestFirst) {
  SessionStore store(3);
  auto staff = store.visitor();
  store.keep(staff);
  store.renew(staff);
  std::vector<std::string> ids;
  for (int i = 0; i < 5; ++i) {
    auto v = store.visitor();
    store.keep(v);
    ids.push_back(v->sessionId());
  }
  EXPECT_EQ(store.visitors(), 3u);
  EXPECT_EQ(store.size(), 4u);
  EXPECT_EQ(store.find(ids[0]), nullptr);
  EXPECT_EQ(store.find(ids[1]), nullptr);
  for (int i = 2; i < 5; ++i) EXPECT_NE(store.find(ids[i]), nullptr) << i;
  EXPECT_EQ(store.find(staff->sessionId()), staff);
  // A visitor who signs in leaves the visitors' count.
  auto v = store.find(ids[2]);
  store.renew(v);
  EXPECT_EQ(store.visitors(), 2u);
  store.remove(ids[3]);
  EXPECT_EQ(store.visitors(), 1u);
  EXPECT_EQ(store.size(), 3u);
}

TEST(SessionStore, SweepEvictsEachByItsOwnTimeout) {
  SessionStore store;
  std::string shortId, longId, busyId;
  const auto start = std::chrono::steady_clock::now();
  {
    auto a = store.visitor();
    store.keep(a);
    a->setTimeout(1);
    a->touch(start);
    shortId = a->sessionId();
    auto b = store.visitor();
    store.renew(b);
    b->setTimeout(999);
    b->touch(start);
    longId = b->sessionId();
  }
  auto busy = store.visitor();  // a request still holds it
  store.keep(busy);
  busy->setTimeout(1);
  busy->touch(start);
  busyId = busy->sessionId();

  EXPECT_EQ(store.sweep(start + std::chrono::seconds(50)), 0u);
  EXPECT_EQ(store.sweep(start + minutes(2)), 1u);
  EXPECT_EQ(store.find(shortId), nullptr);
  EXPECT_NE(store.find(longId), nullptr);
  EXPECT_NE(store.find(busyId), nullptr);
  busy.reset();
  EXPECT_EQ(store.sweep(std::chrono::steady_clock::now() + minutes(2)), 1u);
  EXPECT_EQ(store.visitors(), 0u);
  EXPECT_EQ(store.sweep(start + minutes(1000)), 1u);
  EXPECT_EQ(store.size(), 0u);
}

TEST(SessionStore, RemoveForgetsTheSession) {
  SessionStore store;
  auto s = store.visitor();
  store.keep(s);
  const std::string id = s->sessionId();
  store.remove(id);
  EXPECT_EQ(store.find(id), nullptr);
  EXPECT_EQ(store.visitors(), 0u);
}

// A session signed in on another database than the one served is gone at
// its next request, as after its timeout; one of the database served, one
// nobody signed in to, and every one while no database is named, stay.
TEST(SessionStore, SessionsOfAnotherDatabaseEnd) {
  struct Case {
    const char* name;
    std::string served;    // the identity the host serves when the request comes
    std::string recorded;  // the session's; empty: none
    bool stays;
  };
  const Case cases[] = {
      {"the database it signed in on", "id1 LumoraOA", "id1 LumoraOA", true},
      {"another database", "id2 LumoraOA", "id1 LumoraOA", false},
      {"the same id under another name", "id1 LumoraOASample", "id1 LumoraOA", false},
      {"a visitor's session", "id2 LumoraOA", "", true},
      {"no database named yet", "", "id1 LumoraOA", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionStore store;
    store.serveDatabase("id1 LumoraOA");
    auto s = store.visitor();
    store.keep(s);
    if (!c.recorded.empty()) s->set(SessionStore::kDatabaseKey, Value(c.recorded));
    const std::string id = s->sessionId();
    s.reset();
    store.serveDatabase(c.served);
    EXPECT_EQ(store.find(id) != nullptr, c.stays);
    EXPECT_EQ(store.size(), c.stays ? 1u : 0u);
    // The same database again: what stayed stays.
    store.serveDatabase(c.served);
    EXPECT_EQ(store.find(id) != nullptr, c.stays);
  }
}

}  // namespace
}  // namespace lumora::http
