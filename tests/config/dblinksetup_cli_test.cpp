// The set-up tool without its screen: flags, the window's checks and
// messages, and the program run as installed, with its restart script.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "config/dblinksetup_cli.h"
#include "config/dblinksetup_core.h"
#include "config/store_mark.h"
#include "platform/db/db.h"
#include "platform/sys/registry_hosts.h"
#include "platform/sys/registry_restarts.h"
#include "tests/support/tmux_window.h"
#include "tests/config/config_test_util.h"

namespace lumora::config::dblink {
namespace {
namespace fs = std::filesystem;
using testing_config::quoted;
using testing_config::readFile;
using testing_config::shell;
using testing_config::makeInstallation;
using testing_config::TempFolder;
using testing_config::writeFile;

class DbLinkCommandLine : public ::testing::Test {
 protected:
  void SetUp() override { makeInstallation(root(), dir_.path()); }
  fs::path root() const { return dir_.path() / "registry"; }
  fs::path script() const { return dir_.path() / "Resetweb.sh"; }
  int run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return runCommandLine(args, root(), script(), out_, err_);
  }
  std::string stored() {
    try {
      return quellin(root()).ConnectString();
    } catch (const VbError&) {
      return "<none>";
    }
  }
  TempFolder dir_;
  std::ostringstream out_, err_;
};

// The error text of a store whose marks could not be read.
const std::string kUnread = "<unread>";

struct FlagCase {
  std::string name;
  std::vector<std::string> args;
  int status;
  std::string out, err, stored;
};

TEST_F(DbLinkCommandLine, FlagsRunTheChecksOfOk) {
  const std::string done = std::string(kDoneNotRestarted) + "\n";
  const std::string data = dir_.path().string();
  const FlagCase cases[] = {
      {"EmbeddedByDefault", {"--restart", "no"}, kExitDone, done, "",
       "driver={sqlite};server=" + data + ";database=LumoraOASample;uid=;pwd="},
      {"EmbeddedFolder", {"--folder", "db", "--production"}, kExitDone, done, "",
       "driver={sqlite};server=" + data + "/db;database=LumoraOA;uid=;pwd="},
      // No server answers at db: stored, the marks unread, no success said.
      {"Server", {"--postgresql", "--server", "db", "--port", "5433", "--uid", "sa", "--pwd", "a;b", "--production"},
       kExitMarksUnread, "", kUnread, "driver={postgresql};server=db:5433;database=LumoraOA;uid=sa;pwd={a;b}"},
      {"HostNamesAServer", {"--host", "db", "--uid", "sa"}, kExitMarksUnread, "", kUnread,
       "driver={postgresql};server=db;database=LumoraOASample;uid=sa;pwd="},
      {"DatabaseOfItsOwn", {"--embedded", "--database", "SiteC"}, kExitDone, done, "",
       "driver={sqlite};server=" + data + ";database=SiteC;uid=;pwd="},
      {"NoServer", {"--postgresql", "--uid", "sa"}, kExitCheckFailed, "", std::string(kServerEmpty) + "\n", "<none>"},
      {"BadPort", {"--server", "db", "--port", "http", "--uid", "sa"}, kExitCheckFailed, "",
       std::string(kPortInvalid) + "\n", "<none>"},
      {"NoUser", {"--server", "db"}, kExitCheckFailed, "", std::string(kUserEmpty) + "\n", "<none>"},
      {"PasswordsDiffer", {"--server", "db", "--uid", "sa", "--pwd", "a", "--confirm", "b"}, kExitCheckFailed,
       "", std::string(kPasswordsDiffer) + "\n", "<none>"},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root());
    makeInstallation(root(), dir_.path());
    EXPECT_EQ(run(c.args), c.status);
    EXPECT_EQ(out_.str(), c.out);
    if (c.err == kUnread)
      EXPECT_NE(err_.str().find("无法读取数据库"), std::string::npos) << err_.str();
    else
      EXPECT_EQ(err_.str(), c.err);
    EXPECT_EQ(stored(), c.stored);
  }
}

TEST_F(DbLinkCommandLine, BadFlagsChangeNothing) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--server"}, {"--restart", "maybe"}, {"--server", "db", "--uid", "u", "--bogus"},
           {"--folder", "x", "--postgresql"}, {"--embedded", "--server", "db"}, {"--folder", "x", "--uid", "u"},
           {"--database", "a;b"}, {"--database", ""}, {"--database", "SiteC", "--production"}}) {
    EXPECT_EQ(run(args), kExitUsage);
    EXPECT_NE(err_.str().find("usage:"), std::string::npos);
  }
  EXPECT_EQ(stored(), "<none>");
}

// What the flags leave out is what the window would show, the stored
// password included; another engine starts from empty fields.
TEST_F(DbLinkCommandLine, StoredValuesFillTheFlagsLeftOut) {
  // No server answers at pg: each text is stored with its marks unread.
  quellin(root()).writeConnectString("driver={postgresql};server=pg:5432;database=LumoraOA;uid=sa;pwd={p=w}");
  EXPECT_EQ(run({"--sample"}), kExitMarksUnread);
  EXPECT_EQ(stored(), "driver={postgresql};server=pg:5432;database=LumoraOASample;uid=sa;pwd={p=w}");
  EXPECT_EQ(run({"--database", "SiteC"}), kExitMarksUnread);
  EXPECT_EQ(stored(), "driver={postgresql};server=pg:5432;database=SiteC;uid=sa;pwd={p=w}");
  // Another user's password is not this one's: none is kept.
  EXPECT_EQ(run({"--uid", "sb"}), kExitMarksUnread);
  EXPECT_EQ(stored(), "driver={postgresql};server=pg:5432;database=SiteC;uid=sb;pwd=");
  EXPECT_EQ(run({"--sample", "--uid", "sa", "--pwd", "p=w"}), kExitMarksUnread);
  EXPECT_EQ(stored(), "driver={postgresql};server=pg:5432;database=LumoraOASample;uid=sa;pwd={p=w}");
  EXPECT_EQ(run({"--pwd", ""}), kExitMarksUnread);
  EXPECT_EQ(stored(), "driver={postgresql};server=pg:5432;database=LumoraOASample;uid=sa;pwd=");
  EXPECT_EQ(run({"--embedded"}), kExitDone);
  EXPECT_EQ(stored(), "driver={sqlite};server=" + dir_.path().string() + ";database=LumoraOASample;uid=;pwd=");
  EXPECT_EQ(run({"--postgresql"}), kExitCheckFailed);
  EXPECT_EQ(err_.str(), std::string(kServerEmpty) + "\n");
}

// A switch to a server with no password given and none stored for its user
// on that server and port (the way back a notice prints) takes the one the
// reader types; given or kept, none is asked for. With no one to ask (no
// terminal, or its input ended) none is stored, and the tool says so.
TEST_F(DbLinkCommandLine, APasswordNeitherGivenNorKeptIsAskedFor) {
  const std::string embedded = "driver={sqlite};server=" + dir_.path().string() + ";database=LumoraOA;uid=;pwd=";
  const std::string server = "driver={postgresql};server=pg:5432;database=LumoraOA;uid=sa;pwd={p=w}";
  struct Case {
    std::string name, before;
    std::vector<std::string> args;
    std::optional<std::string> typed;  // what the reader types; nullopt: no terminal
    bool asked;
    std::string stored;
    bool toldNone = false;  // says that no password was stored
  };
  const std::vector<std::string> back = {"--postgresql", "--server", "pg", "--port", "5432", "--uid", "sa",
                                         "--production"};
  std::vector<std::string> given = back;
  given.insert(given.end(), {"--pwd", "x;y"});
  const Case cases[] = {
      {"TheWayBack", embedded, back, "p=w", true, server},
      {"NoPasswordTyped", embedded, back, "", true,
       "driver={postgresql};server=pg:5432;database=LumoraOA;uid=sa;pwd="},
      {"NoTerminal", embedded, back, std::nullopt, true,
       "driver={postgresql};server=pg:5432;database=LumoraOA;uid=sa;pwd=", true},
      {"AFirstRun", "", back, "p=w", true, server},
      {"Given", embedded, given, "unused", false, "driver={postgresql};server=pg:5432;database=LumoraOA;uid=sa;pwd={x;y}"},
      {"KeptFromTheStoredServer", server, {"--sample"}, "unused", false,
       "driver={postgresql};server=pg:5432;database=LumoraOASample;uid=sa;pwd={p=w}"},
      {"TheEmbeddedDatabase", server, {"--embedded"}, "unused", false, embedded},
      // Another server's or user's password is not this one's: asked for.
      {"TheWayBackFromAnotherServer", "driver={postgresql};server=pg2:5432;database=LumoraOA;uid=sa;pwd=other", back,
       "p=w", true, server},
      {"TheWayBackFromAnotherUser", "driver={postgresql};server=PG:5432;database=LumoraOA;uid=sa2;pwd=other", back,
       "p=w", true, server},
      {"TheWayBackOnTheSameServer", "driver={postgresql};server=PG:5432;database=LumoraOASample;uid=sa;pwd={p=w}",
       back, "unused", false, server},
      {"TheWayBackFromAnotherPort", "driver={postgresql};server=pg:5433;database=LumoraOA;uid=sa;pwd=other", back,
       "p=w", true, server},
      // No terminal: the same server's is kept, another's never.
      {"TheSameServerWithoutATerminal",
       "driver={postgresql};server=PG:5432;database=LumoraOASample;uid=sa;pwd={p=w}", back, std::nullopt, false,
       server},
      {"AnotherServerWithoutATerminal", "driver={postgresql};server=pg2:5432;database=LumoraOA;uid=sa;pwd=other",
       back, std::nullopt, true, "driver={postgresql};server=pg:5432;database=LumoraOA;uid=sa;pwd=", true},
      {"AnotherUserWithoutATerminal", "driver={postgresql};server=PG:5432;database=LumoraOA;uid=sa2;pwd=other", back,
       std::nullopt, true, "driver={postgresql};server=pg:5432;database=LumoraOA;uid=sa;pwd=", true},
      {"AnotherPortWithoutATerminal", "driver={postgresql};server=pg:5433;database=LumoraOA;uid=sa;pwd=other", back,
       std::nullopt, true, "driver={postgresql};server=pg:5432;database=LumoraOA;uid=sa;pwd=", true},
      // The flags left out keep the stored port: another server and user.
      {"AnotherServerAndUserByTheirFlags",
       "driver={postgresql};server=127.0.0.1:5432;database=LumoraOA;uid=lumora;pwd=pw_A1",
       {"--server", "localhost", "--uid", "sa"}, std::nullopt, true,
       "driver={postgresql};server=localhost:5432;database=LumoraOA;uid=sa;pwd=", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root());
    makeInstallation(root(), dir_.path());
    if (!c.before.empty()) quellin(root()).writeConnectString(c.before);
    std::vector<std::string> prompts;
    out_.str("");
    err_.str("");
    runCommandLine(c.args, root(), script(), out_, err_, [&](const std::string& prompt) {
      prompts.push_back(prompt);
      return c.typed;
    });
    EXPECT_EQ(prompts.size(), c.asked ? 1u : 0u);
    if (!prompts.empty()) EXPECT_NE(prompts[0].find("sa"), std::string::npos) << prompts[0];
    EXPECT_EQ(stored(), c.stored);
    EXPECT_EQ(out_.str().find("p=w"), std::string::npos) << out_.str();
    EXPECT_EQ(out_.str().find("pw_A1"), std::string::npos) << out_.str();
    EXPECT_EQ(err_.str().find("没有保存任何密码") != std::string::npos, c.toldNone) << err_.str();
  }
}

// The installation's one host: this test's process, listed in the store's
// hosts. Once the restart script has left `signalled`, it records what its
// restart did, for the request asked or for an older one, or records
// nothing.
enum class Answer { Took, Kept, OlderRequest, Nothing };

class ListedHost {
 public:
  ListedHost(const fs::path& root, const fs::path& uploads, fs::path signalled, Answer answer)
      : record_(root, uploads),
        thread_([root, signalled = std::move(signalled), answer](std::stop_token stop) {
          if (!testsupport::waitUntil([&] { return stop.stop_requested() || fs::exists(signalled); }) ||
              stop.stop_requested() || answer == Answer::Nothing)
            return;
          sys::RestartRecords records(root);
          const std::string asked = answer == Answer::OlderRequest ? "0123" : records.asked();
          records.record({sys::thisProcess(), "", asked, answer != Answer::Kept, "http://127.0.0.1:1/", "LumoraOASample",
                          answer == Answer::Kept ? "无法打开数据库 LumoraOA（磁盘已满）" : ""});
        }) {}

 private:
  sys::HostRecord record_;
  std::jthread thread_;
};

// Success is said once every listed host recorded that its restart took
// the text; a host that kept its database is named with its reason, one
// that answered nothing (or an older request) as not answering, and the
// way back follows.
TEST_F(DbLinkCommandLine, RestartReportsWhatEveryHostDid) {
  storeId(root());
  const fs::path signalled = dir_.path() / "signalled";
  const fs::path uploads = dir_.path() / "file";
  fs::create_directories(uploads);
  writeFile(script(), "#!/bin/sh\ntouch " + quoted(signalled.string()) + "\n", 0755);
  const std::string self = "进程 " + std::to_string(::getpid());
  struct Case {
    std::string name;
    std::vector<std::string> flags;
    Answer answer;
    int status;
    std::vector<std::string> said;  // in standard error
  };
  const Case cases[] = {
      {"Took", {"--embedded", "--production"}, Answer::Took, kExitDone, {}},
      {"Kept", {"--embedded", "--sample"}, Answer::Kept, kExitMarksUnread,
       {"Web服务器 http://127.0.0.1:1/（" + self + "）继续使用原来的数据库 LumoraOASample：无法打开数据库 LumoraOA（磁盘已满）",
        "注册表存储中保存的是数据库 LumoraOASample 的连接字符串：在运行下面回到现在的数据库的命令之前，"
        "以后每次启动Web服务器和每次备份都会使用它。",
        "要回到现在的数据库", "--production --restart yes"}},
      {"NoAnswer", {"--embedded", "--production"}, Answer::Nothing, kExitMarksUnread,
       {self + " 的Web服务器在 300 毫秒内没有回应重新启动", "以后每次启动Web服务器和每次备份都会使用它"}},
      {"AnOlderRequest", {"--embedded", "--sample"}, Answer::OlderRequest, kExitMarksUnread,
       {self + " 的Web服务器在 300 毫秒内没有回应重新启动"}},
      // A server whose marks cannot be read, kept by the host: both said.
      {"MarksUnreadAndKept", {"--server", "db", "--uid", "sa"}, Answer::Kept, kExitMarksUnread,
       {"本程序无法读取数据库 LumoraOASample", "继续使用原来的数据库"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(signalled);
    const auto wait = restartWait;
    restartWait = std::chrono::milliseconds(300);
    std::vector<std::string> args = c.flags;
    args.insert(args.end(), {"--restart", "yes"});
    int status = 0;
    {
      const ListedHost host(root(), uploads, signalled, c.answer);
      status = run(args);
    }
    restartWait = wait;
    EXPECT_EQ(status, c.status) << err_.str();
    EXPECT_TRUE(out_.str().ends_with(std::string(kWaitLine) + "\n" +
                                     (c.status == kExitDone ? std::string(kDoneRestarted) + "\n" : "")))
        << out_.str();
    for (const std::string& w : c.said) EXPECT_NE(err_.str().find(w), std::string::npos) << w << "\n" << err_.str();
    if (c.status != kExitDone) EXPECT_EQ((out_.str() + err_.str()).find(kDoneRestarted), std::string::npos);
  }
}

// The test seam left set in a deployed environment: a path that never
// comes, or a FIFO nobody writes, is waited for only up to seamWait; then
// one line names the setting and the restart goes on.
TEST_F(DbLinkCommandLine, ATestSeamNeverHoldsTheRestartBack) {
  const fs::path signalled = dir_.path() / "signalled";
  writeFile(script(), "#!/bin/sh\ntouch " + quoted(signalled.string()) + "\nexit 3\n", 0755);
  const fs::path fifo = dir_.path() / "seam fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const fs::path& seam : {dir_.path() / "never", fifo}) {
    SCOPED_TRACE(seam.string());
    fs::remove(signalled);
    ::setenv("LUMORA_TEST_BEFORE_RESTART", seam.c_str(), 1);
    const auto wait = seamWait;
    seamWait = std::chrono::milliseconds(200);
    const int status = run({"--embedded", "--production", "--restart", "yes"});
    seamWait = wait;
    ::unsetenv("LUMORA_TEST_BEFORE_RESTART");
    EXPECT_EQ(status, kExitRestartFailed) << err_.str();
    EXPECT_TRUE(fs::exists(signalled)) << "the restart did not go on";
    const std::string said = err_.str();
    const std::string line = "LUMORA_TEST_BEFORE_RESTART（只供测试使用）指定的 " + seam.string() +
                             " 在 200 毫秒内没有出现或写完，本程序不再等它，按没有设置它继续重新启动Web服务。\n";
    EXPECT_EQ(said.substr(0, line.size()), line) << said;
  }
}

// After a switch the hosts kept away from, the database now is the one
// they serve by their records: the next switch names it, and its way back
// leads there, not to the text stored.
TEST_F(DbLinkCommandLine, AfterAKeptSwitchNowIsWhatTheHostsServe) {
  storeId(root());
  const std::string data = dir_.path().string();
  const fs::path uploads = dir_.path() / "file";
  fs::create_directories(uploads);
  ASSERT_EQ(run({"--embedded", "--production", "--restart", "no"}), kExitDone) << err_.str();
  const sys::HostRecord host(root(), uploads);
  sys::RestartRecords(root()).record({sys::thisProcess(), "", "", false, "http://127.0.0.1:1/",
                                      "LumoraOASample（文件夹 " + data + "）", "无法打开数据库 LumoraOA"});
  fs::create_directories(dir_.path() / "other");
  ASSERT_EQ(run({"--embedded", "--folder", (dir_.path() / "other").string(), "--production", "--restart", "no"}),
            kExitDone)
      << err_.str();
  const std::string said = out_.str();
  EXPECT_NE(said.find("它不是现在的嵌入式数据库 " + data + "/LumoraOASample.db"), std::string::npos) << said;
  EXPECT_NE(said.find("DbLinkSetup --embedded --folder . --sample --restart yes\n"), std::string::npos) << said;
  EXPECT_EQ(said.find("它不是现在的嵌入式数据库 " + data + "/LumoraOA.db"), std::string::npos) << said;
}

TEST_F(DbLinkCommandLine, RestartRunsTheScriptAndReportsItsFailure) {
  ASSERT_EQ(run({"--embedded", "--production", "--restart", "no"}), kExitDone) << err_.str();
  writeFile(script(), "#!/bin/sh\nexit 5\n", 0755);
  EXPECT_EQ(run({"--server", "db2", "--uid", "sa", "--restart", "yes"}), kExitRestartFailed);
  EXPECT_NE(err_.str().find("退出码为 5"), std::string::npos);
  EXPECT_EQ(out_.str().find(kDoneRestarted), std::string::npos);
  // The switch to another database is said first, then the wait.
  EXPECT_EQ(out_.str().find("即将改用另一个数据库"), 0u) << out_.str();
  // The text was stored before the restart was asked for.
  EXPECT_EQ(stored(), "driver={postgresql};server=db2;database=LumoraOA;uid=sa;pwd=");
}

// The installed program: its restart script is the one beside it, never
// the one in the folder it is started from.
class DbLinkProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(bin());
    fs::create_directories(work());
    fs::copy_file(DBLINKSETUP_PATH, bin() / "DbLinkSetup");
    makeInstallation(dir_.path() / "registry", dir_.path());
    makeInstallation(work() / "data" / "registry", work() / "data");
    writeFile(work() / "Resetweb.sh", "#!/bin/sh\ntouch " + quoted((dir_.path() / "decoy-ran").string()) + "\n",
              0755);
  }
  fs::path bin() const { return dir_.path() / "bin"; }
  fs::path work() const { return dir_.path() / "work"; }
  int run(const std::string& flags) {
    return shell("cd " + quoted(work().string()) + " && LUMORA_REGISTRY_ROOT=" +
                 quoted((dir_.path() / "registry").string()) + " " + quoted((bin() / "DbLinkSetup").string()) +
                 " " + flags + " >" + quoted((dir_.path() / "out").string()) + " 2>" +
                 quoted((dir_.path() / "err").string()));
  }
  TempFolder dir_;
};

TEST_F(DbLinkProgram, RunsTheScriptBesideItselfAndChecksItsExit) {
  const std::string mark = quoted((dir_.path() / "beside-ran").string());
  writeFile(bin() / "Resetweb.sh", "#!/bin/sh\ntouch " + mark + "\nexit 4\n", 0755);
  EXPECT_EQ(run("--server db --uid sa --pwd 'x;y' --confirm 'x;y' --production --restart yes"),
            kExitRestartFailed);
  EXPECT_TRUE(fs::exists(dir_.path() / "beside-ran"));
  EXPECT_FALSE(fs::exists(dir_.path() / "decoy-ran"));
  EXPECT_NE(readFile(dir_.path() / "err").find("退出码为 4"), std::string::npos);
  EXPECT_EQ(quellin(dir_.path() / "registry").ConnectString(),
            "driver={postgresql};server=db;database=LumoraOA;uid=sa;pwd={x;y}");

  const fs::path signalled = dir_.path() / "signalled";
  writeFile(bin() / "Resetweb.sh", "#!/bin/sh\ntouch " + quoted(signalled.string()) + "\n", 0755);
  storeId(dir_.path() / "registry");
  fs::create_directories(dir_.path() / "file");
  const ListedHost host(dir_.path() / "registry", dir_.path() / "file", signalled, Answer::Took);
  EXPECT_EQ(run("--embedded --restart yes"), kExitDone) << readFile(dir_.path() / "err");
  EXPECT_NE(readFile(dir_.path() / "out").find(kDoneRestarted), std::string::npos);
}

// The script restarts the store the tool wrote: the tools' default store,
// data/registry in the working folder, is handed on as an absolute
// LUMORA_REGISTRY_ROOT. A script that reached no host (its status 3) is
// told as such: the hosts must be restarted for the change to take.
TEST_F(DbLinkProgram, TheScriptRestartsTheStoreTheToolWroteAndSaysWhenNoHostRuns) {
  const fs::path seen = dir_.path() / "seen";
  writeFile(bin() / "Resetweb.sh", "#!/bin/sh\necho \"$LUMORA_REGISTRY_ROOT\" >" + quoted(seen.string()) + "\nexit 3\n",
            0755);
  const int status = shell("cd " + quoted(work().string()) + " && env -u LUMORA_REGISTRY_ROOT " +
                           quoted((bin() / "DbLinkSetup").string()) + " --embedded --restart yes >" +
                           quoted((dir_.path() / "out").string()) + " 2>" + quoted((dir_.path() / "err").string()));
  EXPECT_EQ(status, kExitRestartFailed);
  EXPECT_EQ(readFile(seen), (work() / "data" / "registry").string() + "\n");
  EXPECT_NE(quellin(work() / "data" / "registry").ConnectString().find("driver={sqlite}"), std::string::npos);
  EXPECT_NE(readFile(dir_.path() / "err").find("没有找到本安装在本机运行的Web服务器"), std::string::npos)
      << readFile(dir_.path() / "err");
}

// Where no installation is (no store at the path the tool finds, or an
// empty folder there), the tool makes none: one line naming the store,
// status 1, nothing written, for every kind of OK.
TEST_F(DbLinkProgram, NoStoreIsMadeWhereThereIsNoInstallation) {
  fs::create_directories(dir_.path() / "empty");
  const std::string err = quoted((dir_.path() / "err").string());
  const struct {
    std::string name, store, env;
  } places[] = {
      {"DefaultStoreOfAnotherFolder", (dir_.path() / "elsewhere" / "data" / "registry").string(),
       "cd " + quoted((dir_.path() / "elsewhere").string()) + " && env -u LUMORA_REGISTRY_ROOT "},
      {"RootNamingNothing", (dir_.path() / "none" / "registry").string(),
       "LUMORA_REGISTRY_ROOT=" + quoted((dir_.path() / "none" / "registry").string()) + " "},
      {"RootAnEmptyFolder", (dir_.path() / "empty").string(),
       "LUMORA_REGISTRY_ROOT=" + quoted((dir_.path() / "empty").string()) + " "},
  };
  fs::create_directories(dir_.path() / "elsewhere");
  for (const auto& p : places)
    for (const std::string& flags : {std::string("--embedded --restart no"), "--embedded --folder " +
                                        quoted((dir_.path() / "db").string()) + " --production --restart no",
                                    std::string("--server db --uid sa --restart no")}) {
      SCOPED_TRACE(p.name + " " + flags);
      const int status =
          shell(p.env + quoted((bin() / "DbLinkSetup").string()) + " " + flags + " >/dev/null 2>" + err);
      EXPECT_EQ(status, kExitCheckFailed);
      const std::string said = readFile(dir_.path() / "err");
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
      EXPECT_NE(said.find(p.store + " 还不存在"), std::string::npos) << said;
      EXPECT_FALSE(fs::exists(dir_.path() / "elsewhere" / "data"));
      EXPECT_FALSE(fs::exists(dir_.path() / "none"));
      EXPECT_TRUE(fs::is_empty(dir_.path() / "empty"));
      EXPECT_FALSE(fs::exists(dir_.path() / "db"));
    }
}

TEST_F(DbLinkProgram, MissingScriptIsReported) {
  EXPECT_EQ(run("--server db --uid sa --restart yes"), kExitRestartFailed);
  EXPECT_NE(readFile(dir_.path() / "err").find((bin() / "Resetweb.sh").string()), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_.path() / "decoy-ran"));
}

}  // namespace
}  // namespace lumora::config::dblink
