// The account the tools and the hosts run as in the backup's tests: this
// one, or, for a test run as root (who reads every folder), an account of
// the test's own.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace lumora::backup::testing_backup {

namespace fs = std::filesystem;

struct HostsAccount {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;
  bool own = false;  // not this process's account

  static std::optional<HostsAccount> get() {
    HostsAccount a;
    if (::geteuid() != 0) {
      a.uid = ::geteuid();
      a.gid = ::getegid();
      const passwd* pw = ::getpwuid(a.uid);
      a.name = pw ? pw->pw_name : std::to_string(a.uid);
      return a;
    }
    constexpr const char* kName = "lumora-walk";
    if (!::getpwnam(kName))
      std::system("useradd --system --no-create-home --shell /usr/sbin/nologin lumora-walk >/dev/null 2>&1");
    const passwd* pw = ::getpwnam(kName);
    if (!pw) return std::nullopt;
    a.uid = pw->pw_uid;
    a.gid = pw->pw_gid;
    a.name = kName;
    a.own = true;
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
