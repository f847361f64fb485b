// What the tests with real hash helpers share: waiting for a condition
// the host reaches, and the helper processes alive, to hold and release.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/host.h"
#include "platform/sys/eventlog.h"
#include "runtime/access/password.h"
#include "tests/support/proc_files.h"

namespace lumora::testkit {

// Waits, within a bound a loaded machine keeps, for the condition.
template <class F>
bool eventually(F&& condition, std::chrono::seconds within = std::chrono::seconds(60)) {
  const auto until = std::chrono::steady_clock::now() + within;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The hash helpers this process started that are alive.
inline std::set<int> helperPids() {
  std::set<int> pids;
  for (const testsupport::ChildProcess& c : testsupport::childProcesses())
    if (c.state != 'Z') pids.insert(c.pid);
  return pids;
}

// Starts the process's `count` helpers, once; the limit is their number.
inline void startHashHelpers(int count) {
  static sys::MemoryEventLog* log = new sys::MemoryEventLog;
  static const int started = runtime::startPasswordHashers(count, *log);
  ASSERT_EQ(started, count);
  runtime::setPasswordHashLimit(count);
}

// The helpers stopped where they are: the hashes they hold wait, and so do
// all after them, until they are released.
class HeldHelpers {
 public:
  ~HeldHelpers() { release(); }
  void hold(int count) {
    pids_ = helperPids();
    ASSERT_EQ(pids_.size(), static_cast<std::size_t>(count));
    for (const int pid : pids_) ::kill(pid, SIGSTOP);
  }
  void release() {
    for (const int pid : pids_) ::kill(pid, SIGCONT);
    pids_.clear();
  }
  // For a failure's message: each held helper and its state now ('T' while
  // still stopped, '-' when it is gone), and the helpers alive.
  std::string states() const {
    std::string out;
    const std::vector<testsupport::ChildProcess> now = testsupport::childProcesses();
    for (const int pid : pids_) {
      const auto it = std::find_if(now.begin(), now.end(), [&](const auto& c) { return c.pid == pid; });
      out += std::to_string(pid) + ":" + (it == now.end() ? '-' : it->state) + " ";
    }
    return out + "of " + std::to_string(helperPids().size()) + " alive";
  }

 private:
  std::set<int> pids_;
};

// A host of the test on a free loopback port, with few threads; it trusts
// loopback as its balancer, so a request may name its client in X-Real-IP.
inline http::HostOptions loopbackHostOptions() {
  http::HostOptions options;
  options.port = 0;
  options.workerThreads = 2;
  options.ioThreads = 1;
  options.trustedProxies = {"127.0.0.1"};
  return options;
}

}  // namespace lumora::testkit
