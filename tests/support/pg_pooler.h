// A connection pooler in transaction mode between a test and its
// PostgreSQL server: Debian's pgbouncer, a process of the test's own on a
// port of its own, with a few server sessions (two by default) served in
// turn, so that each transaction of one client connection may reach
// another session, or with one, which every client reaches in turn. The
// startup settings the hosts send are ignored there and set on the role in
// the test's database instead, as the README tells a site to.
#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <libpq-fe.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/db.h"
#include "platform/db/pg_driver.h"
#include "tests/support/loopback_port.h"

namespace lumora::testsupport {

class PgPooler {
 public:
  // The pgbouncer program, "" when it is not installed.
  static std::string program() {
    for (const char* p : {"/usr/sbin/pgbouncer", "/usr/bin/pgbouncer"})
      if (::access(p, X_OK) == 0) return p;
    return {};
  }

  // A pooler before `direct` (a connection text naming the test's
  // database) with `sessions` server sessions, whose role there gets the
  // settings of the hosts' startup. Throws when it does not serve.
  explicit PgPooler(const db::ConnectionText& direct, int sessions = 2) : direct_(direct), sessions_(sessions) {
    static int made = 0;
    folder_ = std::filesystem::temp_directory_path() /
              ("lumora-pooler-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ::chmod(folder_.c_str(), 0755);
    const db::pg::ServerLogin login = db::pg::loginOf(direct);
    setRole(login.user);
    port_ = unusedLoopbackPort();
    std::ofstream(folder_ / "users.txt") << '"' << login.user << "\" \"" << login.password << "\"\n";
    std::ofstream(folder_ / "pgbouncer.ini")
        << "[databases]\n* = host=" << login.host << " port=" << (login.port.empty() ? "5432" : login.port)
        << (login.password.empty() ? "" : " password=" + login.password) << "\n"
        << "[pgbouncer]\nlisten_addr = 127.0.0.1\nlisten_port = " << port_
        << "\nunix_socket_dir =\nauth_type = trust\nauth_file = " << (folder_ / "users.txt").string()
        << "\npool_mode = transaction\ndefault_pool_size = " << sessions_
        << "\nserver_round_robin = 1\nmax_client_conn = 200\nadmin_users = " << login.user
        << "\nignore_startup_parameters = options,extra_float_digits\n";
    start();
  }
  ~PgPooler() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  PgPooler(const PgPooler&) = delete;
  PgPooler& operator=(const PgPooler&) = delete;

  // The connection text of the same database through the pooler.
  db::ConnectionText text() const {
    db::ConnectionText t = direct_;
    t.server = "127.0.0.1:" + std::to_string(port_);
    return t;
  }

  // The clients waiting there for a server session, by the pooler's own
  // console (-1 when it does not answer).
  int waitingClients() const {
    const db::pg::ServerLogin login = db::pg::loginOf(direct_);
    const std::string conninfo = "host=127.0.0.1 port=" + std::to_string(port_) + " dbname=pgbouncer user=" +
                                 login.user + (login.password.empty() ? "" : " password=" + login.password);
    PGconn* c = PQconnectdb(conninfo.c_str());
    int waiting = -1;
    if (PQstatus(c) == CONNECTION_OK) {
      PGresult* r = PQexec(c, "SHOW POOLS");
      const int column = r ? PQfnumber(r, "cl_waiting") : -1;
      const int database = r ? PQfnumber(r, "database") : -1;
      if (PQresultStatus(r) == PGRES_TUPLES_OK && column >= 0 && database >= 0) {
        waiting = 0;
        for (int i = 0; i < PQntuples(r); ++i)
          if (direct_.database == PQgetvalue(r, i, database)) waiting += std::atoi(PQgetvalue(r, i, column));
      }
      PQclear(r);
    }
    PQfinish(c);
    return waiting;
  }

 private:
  void setRole(const std::string& user) {
    const std::string role = "ALTER ROLE \"" + user + "\" IN DATABASE " + direct_.database + " SET ";
    auto conn = db::defaultFactory()->open(direct_.str());
    const std::string zone = conn->scalar("SELECT current_setting('TimeZone')").toText();
    std::vector<std::string> settings = {"search_path = lumora, pg_catalog, lumora_ext", "datestyle = 'ISO, YMD'",
                                         "intervalstyle = postgres", "client_min_messages = warning",
                                         "plan_cache_mode = auto", "timezone = '" + zone + "'"};
    for (const std::string& setting : settings) db::pg::runOnServer(direct_, role + setting);
  }

  // pgbouncer refuses to run as root: then as the server's own user.
  void start() {
    const std::string prog = program();
    const std::string ini = (folder_ / "pgbouncer.ini").string();
    const std::string log = (folder_ / "pgbouncer.log").string();
    const passwd* owner = ::getuid() == 0 ? ::getpwnam(db::pg::loginOf(direct_).user.c_str()) : nullptr;
    if (::getuid() == 0 && !owner) owner = ::getpwnam("nobody");
    pid_ = ::fork();
    if (pid_ == 0) {
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
      }
      if (owner && (::setgid(owner->pw_gid) != 0 || ::setuid(owner->pw_uid) != 0)) ::_exit(126);
      ::execl(prog.c_str(), prog.c_str(), ini.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Served once a query through it is answered; the bound is a safety
    // net for a pooler that never comes up.
    db::ConnectionText maintenance = text();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      try {
        db::pg::queryOnServer(maintenance, "SELECT 1");
        openAllSessions();
        return;
      } catch (const db::DbError&) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
          pid_ = -1;
          throw std::runtime_error("pgbouncer ended: " + logText(log));
        }
        if (std::chrono::steady_clock::now() > until) throw std::runtime_error("pgbouncer did not serve: " + logText(log));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  }

  // A pooler opens a server session only for a client that finds none
  // free: as many transactions at once open them all, which then serve in
  // turn.
  void openAllSessions() {
    std::vector<std::unique_ptr<db::Connection>> clients;
    std::vector<db::Transaction> open;
    for (int i = 0; i < sessions_; ++i) {
      clients.push_back(db::defaultFactory()->open(text().str()));
      open.push_back(clients.back()->begin());
      clients.back()->scalar("SELECT 1");
    }
    for (db::Transaction& t : open) t.commit();
  }

  static std::string logText(const std::string& log) {
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  db::ConnectionText direct_;
  int sessions_;
  std::filesystem::path folder_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace lumora::testsupport
