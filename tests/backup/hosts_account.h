// The account the tools and the hosts run as in the backup's tests: this
// one, or, for a test run as root (who reads every folder), the account the
// run made for its tests (the CTest fixture hosts_account), taken by its
// number. The fixture's setting, the file LUMORA_TEST_HOSTS_ACCOUNT names,
// also says where that account reaches the build's programs and the source
// tree's files: in the checkout, or where the run placed them for it.
#pragma once

#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace lumora::backup::testing_backup {

namespace fs = std::filesystem;

// Where the processes of this test take the checkout's programs and files
// from: set once the test has taken the account (HostsAccount::get).
struct Reach {
  std::string checkoutSource, checkoutBuild, source, build;
};
inline std::optional<Reach>& reachOfThisTest() {
  static std::optional<Reach> reach;
  return reach;
}

// A path of the checkout (a program of the build, a file of the source
// tree) where the account this test acts as reaches it; the path itself
// until the test has taken the account, or where that is the checkout.
inline std::string reached(const std::string& path) {
  const auto& r = reachOfThisTest();
  if (!r) return path;
  std::error_code ec;
  const std::string real = fs::weakly_canonical(path, ec).string();  // as the fixture wrote the checkout's
  // The build first: it may lie inside the source tree.
  for (const auto& [from, to] : {std::pair{r->checkoutBuild, r->build}, std::pair{r->checkoutSource, r->source}})
    if (real == from || real.rfind(from + "/", 0) == 0) return to + real.substr(from.size());
  return path;
}

struct HostsAccount {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;
  bool own = false;  // not this process's account

  // The run's account, from the fixture's setting (a failure of the test,
  // and none, for a test run as root outside the fixture); from then on
  // this test's programs are taken where it reaches them, the schema too.
  static std::optional<HostsAccount> get() {
    HostsAccount a;
    const char* setting = std::getenv("LUMORA_TEST_HOSTS_ACCOUNT");
    if (!setting) {
      if (::geteuid() == 0) {
        ADD_FAILURE() << "run as root, this test acts as the hosts' account the run makes: run it through ctest "
                         "(the fixture hosts_account), or name its setting in LUMORA_TEST_HOSTS_ACCOUNT";
        return std::nullopt;
      }
      a.uid = ::geteuid();
      a.gid = ::getegid();
      const passwd* pw = ::getpwuid(a.uid);
      a.name = pw ? pw->pw_name : std::to_string(a.uid);
      return a;
    }
    std::map<std::string, std::string> values;
    std::ifstream in(setting);
    for (std::string line; std::getline(in, line);)
      if (const auto blank = line.find(' '); blank != std::string::npos)
        values[line.substr(0, blank)] = line.substr(blank + 1);
    for (const char* key : {"uid", "gid", "source", "build", "checkout-source", "checkout-build"})
      if (values[key].empty()) {
        ADD_FAILURE() << "the hosts account's setting " << setting << " is not there or not whole";
        return std::nullopt;
      }
    a.uid = static_cast<uid_t>(std::stoul(values["uid"]));
    a.gid = static_cast<gid_t>(std::stoul(values["gid"]));
    const passwd* pw = ::getpwuid(a.uid);
    if (!pw) {
      ADD_FAILURE() << "the run's account " << a.uid << " is gone";
      return std::nullopt;
    }
    a.name = pw->pw_name;
    a.own = a.uid != ::geteuid();
    reachOfThisTest() = Reach{values["checkout-source"], values["checkout-build"], values["source"], values["build"]};
    if (values["source"] != values["checkout-source"])
      ::setenv("LUMORA_SCHEMA_DIR", (values["source"] + "/schema").c_str(), 1);
    return a;
  }
  // In a child, before it runs a program.
  void become() const {
    if (!own) return;
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
  }
  // The folder and all it holds given to the account.
  void give(const fs::path& folder) const {
    if (!own) return;
    ::chown(folder.c_str(), uid, gid);
    for (const auto& e : fs::recursive_directory_iterator(folder))
      ::lchown(e.path().c_str(), uid, gid);
  }
};

}  // namespace lumora::backup::testing_backup
