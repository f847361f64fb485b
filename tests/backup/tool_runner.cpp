// The tool's command-line mode in a process of its own, for the tests that
// kill it: as QuellinBackUp with the flags after "--", but with the test's
// databases, and killed (SIGKILL, by itself) when it reaches a named step,
// failing there when the step is given as "fail:STEP", or stopped there
// (SIGSTOP, as a run stuck on a dead mount) for "stop:STEP", or held there,
// going on, until the file BACKUP_TOOL_RELEASE names is there (a long run)
// for "hold:STEP", or sent SIGINT there for "int:STEP", or running the shell command BACKUP_TOOL_AT_STEP at every
// step that begins with PREFIX, the step in BACKUP_TOOL_STEP, for
// "at:PREFIX" (a test's change to what the run reads), or sending signal N
// to the process that watches it at STEP and going on once its run has
// heard of it, for "signal:N:STEP"; without flags, the
// window. With BACKUP_TOOL_STEPS set, every step is appended to that file,
// one a line, before anything is done at it.
//   backup_tool_runner REGISTRY DATABASE SAMPLE STEP|fail:STEP|stop:STEP|hold:STEP|int:STEP|at:PREFIX|- -- FLAG...
// Started with the flags alone (as the service that `--auto` or a unit
// starts), it takes what stands before "--" from BACKUP_TOOL_RUNNER, those
// words between "|".
// On PostgreSQL a kill at "applying:<database>" waits until psql is inside
// its transaction, holding the tables or waiting behind a lock of ours, so
// that the kill lands in the middle of it.
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "backup/cli.h"
#include "backup/hand_backup.h"
#include "backup/listed_uploads.h"
#include "backup/screen.h"
#include "backup/upload_walk.h"
#include "backup/watcher.h"
#include "platform/db/db.h"
#ifdef LUMORA_WITH_POSTGRESQL
#include <libpq-fe.h>

#include "platform/db/pg_driver.h"
#endif

namespace {

using namespace lumora;

#ifdef LUMORA_WITH_POSTGRESQL
void waitInsidePsql(const std::string& database) {
  const auto server = db::pg::testServerFromEnvironment();
  if (!server) return;
  const db::pg::ServerLogin login = db::pg::loginOf(*server);
  const char* keys[] = {"host", "port", "user", "password", "dbname", nullptr};
  const char* values[] = {login.host.c_str(), login.port.c_str(), login.user.c_str(), login.password.c_str(),
                          database.c_str(), nullptr};
  PGconn* c = PQconnectdbParams(keys, values, 0);
  if (PQstatus(c) != CONNECTION_OK) return;
  auto ok = [&](const char* sql) {
    PGresult* r = PQexec(c, sql);
    const ExecStatusType status = PQresultStatus(r);
    PQclear(r);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  };
  ok("BEGIN");
  // psql's first statement drops every table: one we hold makes it wait.
  const bool held = ok(
      "DO $$ DECLARE t text; BEGIN"
      " SELECT format('%I.%I', schemaname, tablename) INTO t FROM pg_tables WHERE schemaname = 'lumora' LIMIT 1;"
      " EXECUTE 'LOCK TABLE ' || t || ' IN ACCESS SHARE MODE NOWAIT'; END $$");
  while (held) {
    PGresult* r = PQexec(c,
                         "SELECT 1 FROM pg_locks WHERE NOT granted AND pid <> pg_backend_pid()"
                         " AND database = (SELECT oid FROM pg_database WHERE datname = current_database())");
    const bool waiting = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0;
    PQclear(r);
    if (waiting) break;
    ::usleep(2000);
  }
  // The connection stays: it goes with this process.
}
#endif

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  if (const char* given = std::getenv("BACKUP_TOOL_RUNNER"); given && (a.size() < 5 || a[4] != "--")) {
    std::vector<std::string> words;
    std::istringstream lines(given);
    for (std::string word; std::getline(lines, word, '|');) words.push_back(word);
    words.push_back("--");
    a.insert(a.begin(), words.begin(), words.end());
  }
  if (a.size() < 5 || a[4] != "--") {
    std::cerr << "usage: backup_tool_runner REGISTRY DATABASE SAMPLE STEP|fail:STEP|- -- FLAG...\n";
    return 2;
  }
  backup::Options options;
  options.databases = {{a[1], "QuellinOA.backup"}, {a[2], "QuellinOASample.backup"}};
  options.programSchemaVersion = 50;
  options.listedUploads = backup::listedUploadsOfThePages();
  options.listingRecords = backup::listingRecordsOfThePages();
  backup::tellersListBy(options);
  const std::string killAt = a[3];
  if (killAt.rfind("fail:", 0) == 0) {
    options.hook = [failAt = killAt.substr(5)](std::string_view step) {
      if (step == failAt) throw std::runtime_error("injected failure at " + failAt);
    };
  } else if (killAt.rfind("stop:", 0) == 0) {
    // Once: continued, it goes on.
    options.hook = [stopAt = killAt.substr(5), stopped = false](std::string_view step) mutable {
      if (step != stopAt || stopped) return;
      stopped = true;
      ::raise(SIGSTOP);
    };
  } else if (killAt.rfind("hold:", 0) == 0) {
    options.hook = [holdAt = killAt.substr(5)](std::string_view step) {
      const char* release = std::getenv("BACKUP_TOOL_RELEASE");
      if (step != holdAt || !release) return;
      while (!std::filesystem::exists(release)) ::usleep(10000);
    };
  } else if (killAt.rfind("at:", 0) == 0) {
    options.hook = [prefix = killAt.substr(3)](std::string_view step) {
      const char* command = std::getenv("BACKUP_TOOL_AT_STEP");
      if (step.substr(0, prefix.size()) != prefix || !command) return;
      ::setenv("BACKUP_TOOL_STEP", std::string(step).c_str(), 1);
      if (std::system(command) != 0) throw std::runtime_error("the test's command failed at " + std::string(step));
    };
  } else if (killAt.rfind("signal:", 0) == 0) {
    // As a signal from outside comes to the tool while its run goes on:
    // sent to the process that watches the run, which passes it on; the
    // run goes on once it has heard of it.
    const auto colon = killAt.find(':', 7);
    options.hook = [signal = std::atoi(killAt.substr(7, colon - 7).c_str()),
                    at = killAt.substr(colon + 1)](std::string_view step) {
      if (step != at) return;
      ::kill(::getppid(), signal);
      for (int i = 0; i < 12000 && backup::backupCutBy() == 0; ++i) ::usleep(10000);
    };
  } else if (killAt.rfind("int:", 0) == 0) {
    // As Ctrl-C on the terminal would cut it there.
    options.hook = [intAt = killAt.substr(4)](std::string_view step) {
      if (step == intAt) ::kill(::getpid(), SIGINT);
    };
  } else if (killAt != "-") {
    options.hook = [killAt](std::string_view step) {
      if (step != killAt) return;
#ifdef LUMORA_WITH_POSTGRESQL
      if (step.rfind("applying:", 0) == 0) waitInsidePsql(std::string(step.substr(9)));
#endif
      std::cout << "killed at " << step << std::endl;
      ::kill(::getpid(), SIGKILL);
    };
  }
  if (const char* steps = std::getenv("BACKUP_TOOL_STEPS"); steps && *steps) {
    options.hook = [file = std::string(steps), then = std::move(options.hook)](std::string_view step) {
      std::ofstream(file, std::ios::app) << step << std::endl;
      if (then) then(step);
    };
  }
  // Watched as the tool is: the work in a child.
  const std::vector<std::string> flags(a.begin() + 5, a.end());
  return backup::runWatched(flags, [&] {
    if (flags.empty()) {
      // The window draws its texts in the terminal's UTF-8, as the tool does.
      std::setlocale(LC_ALL, "");
      return backup::runScreen(a[0], std::filesystem::read_symlink("/proc/self/exe"), options);
    }
    return backup::runCommandLine(flags, a[0], std::cout, std::cerr, options);
  });
}
