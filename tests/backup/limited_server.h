// A PostgreSQL server of the test process's own (scripts/pg-test-server.sh
// with a PREPARE hook), whose pg_hba.conf limits roles as a shared
// server's administrator does, the first matching line deciding:
// lumora_own may use only OwnOA; lumora_member only a database named as a
// role it is a member of (samerole); lumora_self only the database of its
// own name (sameuser); lumora_pair is refused LumoraOASample. Started once
// a process, stopped at its end; its superuser is the server's owner, which
// signs in without a password.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>

#include "lumora/source_dir.h"
#include "tests/config/config_test_util.h"

namespace lumora::backup::testing_backup {

inline constexpr const char* kLimitedHba =
    "host OwnOA lumora_own 127.0.0.1/32 scram-sha-256\n"
    "host all lumora_own 127.0.0.1/32 reject\n"
    "host samerole lumora_member 127.0.0.1/32 scram-sha-256\n"
    "host all lumora_member 127.0.0.1/32 reject\n"
    "host sameuser lumora_self 127.0.0.1/32 scram-sha-256\n"
    "host all lumora_self 127.0.0.1/32 reject\n"
    "host LumoraOASample lumora_pair 127.0.0.1/32 reject\n";

// The password of every role the tests make there.
inline constexpr const char* kLimitedPassword = "pw of the role";

class LimitedServer {
 public:
  // The server, started at the first call; nullopt on the embedded pass,
  // and a failure when it cannot start.
  static const LimitedServer* get() {
    const char* engine = std::getenv("LUMORA_TEST_DB");
    if (!engine || std::string(engine) != "postgresql") return nullptr;
    static const std::optional<LimitedServer> server = start();
    return server ? &*server : nullptr;
  }
  std::string conninfo;  // host=127.0.0.1 port=P user=U
  std::string port, admin;

  // Runs a statement as the server's owner in `database`; its output.
  std::string sql(const std::string& statement, const std::string& database = "template1") const {
    const auto quoted = [](const std::string& s) { return config::testing_config::quoted(s); };
    const std::string out = folder_ + "/sql.out";
    const int rc = config::testing_config::shell("psql -X -qtA " + quoted(conninfo + " dbname=" + database) + " -c " +
                                                 quoted(statement) + " >" + quoted(out) + " 2>&1");
    std::ifstream in(out);
    std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rc, 0) << statement << ": " << said;
    while (!said.empty() && said.back() == '\n') said.pop_back();
    return said;
  }

 private:
  std::string folder_;

  static std::optional<LimitedServer> start() {
    const auto quoted = [](const std::string& s) { return config::testing_config::quoted(s); };
    char name[] = "/tmp/lumora-limited-XXXXXX";
    if (!::mkdtemp(name)) return std::nullopt;
    LimitedServer s;
    s.folder_ = name;
    const std::string hook = s.folder_ + "/prepare.sh";
    {
      std::ofstream h(hook);
      h << "#!/bin/sh\nset -e\n{ printf '%s' '" << kLimitedHba << "'; cat \"$1/pg_hba.conf\"; } >\"$1/pg_hba.new\"\n"
        << "mv \"$1/pg_hba.new\" \"$1/pg_hba.conf\"\n";
    }
    std::filesystem::permissions(hook, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_exec);
    const std::string script = std::string(LUMORA_SOURCE_DIR) + "/scripts/pg-test-server.sh";
    const std::string env = s.folder_ + "/env.out";
    const int rc = config::testing_config::shell("bash " + quoted(script) + " start " + quoted(s.folder_ + "/pg") + " " +
                                                 quoted(hook) + " >" + quoted(env) + " 2>&1");
    std::ifstream in(env);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch m;
    static const std::regex line(R"(LUMORA_TEST_PG=(host=\S+ port=(\d+) user=(\S+)))");
    if (rc != 0 || !std::regex_search(said, m, line)) {
      ADD_FAILURE() << "the test's own PostgreSQL server did not start: " << said;
      return std::nullopt;
    }
    s.conninfo = m[1];
    s.port = m[2];
    s.admin = m[3];
    static std::string stop;
    stop = "bash " + quoted(script) + " stop " + quoted(s.folder_ + "/pg") + " >/dev/null 2>&1; rm -rf " +
           quoted(s.folder_);
    std::atexit([] { config::testing_config::shell(stop); });
    return s;
  }
};

}  // namespace lumora::backup::testing_backup
