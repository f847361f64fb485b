// Two writers on connections of their own, each taking numbers of one
// counter name in transactions held open a moment, as two saves at once.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "materials/named_counter.h"
#include "testkit/page_test.h"

namespace lumora::materials::testing {

// The numbers both writers took; `write` runs after each take, inside the
// transaction, with the number.
inline std::multiset<long long> numbersOfTwoWriters(
    runtime::Environment& env, const std::string& connectString, const std::string& name, int each,
    const std::function<void(db::Connection&, long long)>& write = {}) {
  std::multiset<long long> taken[2];
  auto writer = [&](int w) {
    std::unique_ptr<db::Connection> conn = env.dbFactory->open(connectString);
    for (int i = 0; i < each; ++i) {
      auto tx = conn->begin();
      const long long n = nextNumber(*conn, name, [](db::Connection&) { return 0LL; });
      if (write) write(*conn, n);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      tx.commit();
      taken[w].insert(n);
    }
  };
  std::thread a(writer, 0), b(writer, 1);
  a.join();
  b.join();
  taken[0].insert(taken[1].begin(), taken[1].end());
  return taken[0];
}

}  // namespace lumora::materials::testing
