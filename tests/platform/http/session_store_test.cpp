// The session store: fresh random ids, renewal at login, the idle sweep.
#include <gtest/gtest.h>

#include <set>

#include "platform/http/host.h"

namespace lumora::http {
namespace {

using std::chrono::minutes;

TEST(SessionStore, UnknownIdsAreNeverAdopted) {
  SessionStore store;
  bool created = false;
  auto s = store.findOrCreate("attacker-chosen-id", &created);
  EXPECT_TRUE(created);
  EXPECT_NE(s->sessionId(), "attacker-chosen-id");
  EXPECT_EQ(s->sessionId().size(), 32u);
  EXPECT_EQ(s->sessionId().find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(store.findOrCreate(s->sessionId(), &created), s);
  EXPECT_FALSE(created);

  std::set<std::string> ids;
  for (int i = 0; i < 200; ++i) ids.insert(store.findOrCreate("")->sessionId());
  EXPECT_EQ(ids.size(), 200u);
}

TEST(SessionStore, RenewKeepsTheKeysUnderANewId) {
  SessionStore store;
  auto s = store.findOrCreate("");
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
}

TEST(SessionStore, SweepEvictsEachByItsOwnTimeout) {
  SessionStore store;
  std::string shortId, longId, busyId;
  const auto start = std::chrono::steady_clock::now();
  {
    auto a = store.findOrCreate("");
    a->setTimeout(1);
    a->touch(start);
    shortId = a->sessionId();
    auto b = store.findOrCreate("");
    b->setTimeout(999);
    b->touch(start);
    longId = b->sessionId();
  }
  auto busy = store.findOrCreate("");  // a request still holds it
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
  EXPECT_EQ(store.sweep(start + minutes(1000)), 1u);
  EXPECT_EQ(store.size(), 0u);
}

TEST(SessionStore, RemoveForgetsTheSession) {
  SessionStore store;
  const std::string id = store.findOrCreate("")->sessionId();
  store.remove(id);
  bool created = false;
  EXPECT_NE(store.findOrCreate(id, &created)->sessionId(), id);
  EXPECT_TRUE(created);
}

}  // namespace
}  // namespace lumora::http
