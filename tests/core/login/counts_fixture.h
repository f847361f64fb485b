// The sign-in tests' view of the failure counts as the pages keep them: in
// the host on the embedded database, in the table on a database server;
// and a signed-in session that a real host holds, for the tests that go
// over loopback.
#pragma once

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/http/host.h"
#include "runtime/frame/shared_values.h"
#include "testkit/page_test.h"
#include "testkit/second_host.h"

namespace lumora::testkit {

class CountsTest : public PageTest {
 protected:
  runtime::SharedValues& shared() {
    if (db().engine() == "sqlite") return env_.sharedValues;
    if (!onDb_) onDb_ = std::make_unique<runtime::DatabaseSharedValues>(db());
    return *onDb_;
  }
  // The failures a count holds ("<count> <last failure>"), 0 for none.
  long long failures(const std::string& key) {
    const std::optional<std::string> v = shared().get(key);
    return v ? std::atoll(v->c_str()) : 0;
  }
  // The account signed in, in a session `store` holds: its cookie.
  std::string heldSession(http::SessionStore& store, const std::string& account) {
    signIn(account);
    auto held = store.visitor();
    for (const std::string& key : session().keys()) held->set(key, session().get(key));
    store.renew(held);
    return "LumoraSession=" + held->sessionId();
  }
  // Another host of the installation: its own memory, the same database.
  void secondHost(runtime::Environment& other) { joinAsSecondHost(other, env_); }

 private:
  std::unique_ptr<runtime::SharedValues> onDb_;
};

}  // namespace lumora::testkit
