// The set-up window reads the keys every terminal sends: each form of the
// cursor keys, Home, End and Delete edits every field as the key does,
// a sequence the window does not use types nothing, and the stored text
// is what was chosen; Esc and Ctrl-C end the window in every field as
// 取消 does, storing nothing; the terminal is left as it was found.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "config/dblinksetup_cli.h"
#include "config/dblinksetup_core.h"
#include "config/terminal.h"
#include "config/quellin.h"
#include "platform/db/db.h"
#ifdef LUMORA_WITH_POSTGRESQL
#include "platform/db/pg_driver.h"
#endif
#include "platform/sys/registry.h"
#include "tests/config/config_test_util.h"
#include "tests/support/tmux_window.h"

namespace lumora::config::dblink {
namespace {
namespace fs = std::filesystem;
using testing_config::quoted;
using testing_config::TempFolder;
using testsupport::TmuxWindow;

// What one terminal sends for the keys the window uses.
struct KeyForms {
  std::string name;
  std::string up, down, right, left, home, end, del;
};
const std::vector<KeyForms>& keyForms() {
  static const std::vector<KeyForms> forms = {
      {"Csi", "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1b[H", "\x1b[F", "\x1b[3~"},
      {"Ss3", "\x1bOA", "\x1bOB", "\x1bOC", "\x1bOD", "\x1bOH", "\x1bOF", "\x1b[3~"},
      {"Modified", "\x1b[1;2A", "\x1b[1;5B", "\x1b[1;5C", "\x1b[1;3D", "\x1b[1;5H", "\x1b[1;2F", "\x1b[3;5~"},
      {"Numbered", "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1b[1~", "\x1b[4~", "\x1b[3~"},
      {"Rxvt", "\x1b[a", "\x1b[b", "\x1b[c", "\x1b[d", "\x1b[7~", "\x1b[8~", "\x1b[3$"},
  };
  return forms;
}
// Sequences of keys the window does not use: Page Up, Insert, F1, F5, a
// paste's ends, focus in and out, the keypad's 5, an unknown one.
const std::vector<std::string> kUnused = {"\x1b[5~", "\x1b[2~", "\x1bOP", "\x1b[15~", "\x1b[200~", "\x1b[201~",
                                          "\x1b[I",  "\x1b[O",  "\x1b[E", "\x1bOZ"};

// The terminfo entry decides which forms curses knows itself and which the
// window's own reading takes: xterm knows ESC O C, the Linux console ESC [ C.
const std::vector<std::string> kTerms = {"xterm-256color", "linux"};

constexpr const char* kAltO = "\x1bo";
constexpr const char* kEsc = "\x1b";
constexpr const char* kCtrlC = "\x03";

class DbLinkKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxWindow::available()) GTEST_SKIP() << "tmux is not installed";
    system_ = dir_.path() / "Lumora";
    fs::create_directories(system_ / "registry");
    sys::RegistryStore(root()).write(std::string(kQuellinKey) + "syspath", system_.string());
    stored_ = "driver={sqlite};server=" + system_.string() + ";database=LumoraOASample;uid=;pwd=";
    quellin(root()).writeConnectString(stored_);
    folder_ = dir_.path() / "prod" / "data";
    fs::create_directories(folder_);
  }
  fs::path root() const { return system_ / "registry"; }
  void open(const std::string& term) {
    window_ = std::make_unique<TmuxWindow>(dir_.path() / "pane", "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=" + term +
                                                                     " LUMORA_REGISTRY_ROOT=" + quoted(root().string()) +
                                                                     " " + quoted(DBLINKSETUP_PATH),
                                           24, 80);
    ASSERT_TRUE(window_->started());
    ASSERT_TRUE(window_->waitFor(kLabelFolder)) << window_->screen();
  }
  // Sends a key and one the window does not use after it.
  void key(const std::string& bytes) { window_->send(bytes + kUnused[unused_++ % kUnused.size()]); }
  // Makes the field that has the focus hold `value` (four characters at
  // least) from `had`, by every key of the form: emptied with Home and
  // Delete; the first and third quarters typed, Home, Right past the
  // first, the second typed with an extra letter, Left, Delete that
  // letter, End, the last typed.
  void edit(const KeyForms& k, const std::string& had, const std::string& value) {
    key(k.home);
    for (std::size_t i = 0; i < term::widen(had).size(); ++i) key(k.del);
    const std::size_t q = value.size() / 4;
    const std::string a = value.substr(0, q), b = value.substr(q, q), c = value.substr(2 * q, q),
                      d = value.substr(3 * q);
    window_->type(a + c);
    key(k.home);
    for (std::size_t i = 0; i < a.size(); ++i) key(k.right);
    window_->type(b + "Q");
    key(k.left);
    key(k.del);
    key(k.end);
    window_->type(d);
    key(k.right);  // at the end: nothing
  }
  // After OK: the switch's notice if there is one, the restart question
  // answered No by Esc, and the outcome closed.
  void answerTheBoxes() {
    const std::string question = "是否需要重新启动 Web 服务？";
    const int first = window_->waitForOneOf({"即将改用另一个数据库", question});
    ASSERT_GE(first, 0) << window_->screen();
    if (first == 0) {
      window_->send("\r");
      ASSERT_TRUE(window_->waitFor(question)) << window_->screen();
    }
    window_->send(kEsc);
    ASSERT_GE(window_->waitForOneOf({kDoneNotRestarted, "无法读取数据库"}), 0) << window_->screen();
    // Read before any key sent after it: the box takes this one alone.
    window_->send("\r");
  }
  std::string stored() { return quellin(root()).ConnectString(); }

  TempFolder dir_;
  fs::path system_, folder_;
  std::string stored_;
  std::unique_ptr<TmuxWindow> window_;
  std::size_t unused_ = 0;
};

// The PostgreSQL server the second half stores: the engine's test server
// when the tests run on it, else a server that answers nowhere (the text
// is stored all the same, its marks unread).
struct Server {
  std::string host, port, user;
};
Server serverUnderTest() {
#ifdef LUMORA_WITH_POSTGRESQL
  if (const auto pg = db::pg::testServerFromEnvironment()) {
    try {
      db::pg::runOnServer(*pg, "CREATE DATABASE \"LumoraOA\" TEMPLATE template0");
    } catch (const db::DbError&) {
      // there already, made by another run
    }
    const std::size_t colon = pg->server.rfind(':');
    return {pg->server.substr(0, colon), colon == std::string::npos ? "5432" : pg->server.substr(colon + 1), pg->uid};
  }
#endif
  return {"127.0.0.1", "1023", "lumora_keys"};
}

class EveryField : public DbLinkKeys, public ::testing::WithParamInterface<std::tuple<KeyForms, std::string>> {};

// The folder, then the server's five fields, each edited by the form's
// keys and left by its Down; the options chosen by its arrows; OK stores
// what was chosen, and Esc ends the window.
TEST_P(EveryField, EditsAndMovesAsTheKeysDoAndStoresWhatWasChosen) {
  const auto& [k, term] = GetParam();
  open(term);
  if (HasFatalFailure()) return;
  edit(k, system_.string(), folder_.string());
  key(k.down);   // the sample database
  key(k.right);  // the production one, chosen
  window_->send(kAltO);
  answerTheBoxes();
  if (HasFatalFailure()) return;
  EXPECT_EQ(stored(), "driver={sqlite};server=" + folder_.string() + ";database=LumoraOA;uid=;pwd=");

  // From OK up past the database options and the folder to the engine.
  for (int i = 0; i < 5; ++i) key(k.up);
  key(k.left);  // the server, chosen
  ASSERT_TRUE(window_->waitFor(kLabelServer)) << window_->screen();
  const Server server = serverUnderTest();
  const std::string password = "pw;of=keys";
  key(k.down);
  for (const std::string& value : {server.host, server.port, server.user, password, password}) {
    ASSERT_GE(value.size(), 4u) << value;
    edit(k, "", value);
    key(k.down);
  }
  window_->send(kAltO);
  answerTheBoxes();
  if (HasFatalFailure()) return;
  EXPECT_EQ(stored(), "driver={postgresql};server=" + server.host + ":" + server.port + ";database=LumoraOA;uid=" +
                          server.user + ";pwd={" + password + "}");
  window_->send(kEsc);
  EXPECT_EQ(window_->ended(), 0) << window_->screen();
  EXPECT_EQ(window_->modesNow(), window_->modesBefore());
}

INSTANTIATE_TEST_SUITE_P(Terminals, EveryField, ::testing::Combine(::testing::ValuesIn(keyForms()),
                                                                   ::testing::ValuesIn(kTerms)),
                         [](const auto& info) {
                           return std::get<0>(info.param).name + "_" + testsupport::testNameOf(std::get<1>(info.param));
                         });

// Esc and Ctrl-C in each field, after a change typed there: the window
// ends at once with status 0, nothing is stored, the terminal is as it was.
struct Stop {
  std::string name;
  int downs;  // from the folder, the server engine chosen when above 0
};
class EndKeys : public DbLinkKeys,
                public ::testing::WithParamInterface<std::tuple<Stop, std::string, std::string>> {};

TEST_P(EndKeys, EndTheWindowAsCancelDoes) {
  const auto& [stop, ending, term] = GetParam();
  open(term);
  if (HasFatalFailure()) return;
  if (stop.downs > 0) {
    window_->send("\x1b[A\x1b[A\x1b[D");  // up to the engine; the server chosen
    ASSERT_TRUE(window_->waitFor(kLabelServer)) << window_->screen();
    for (int i = 0; i < stop.downs; ++i) window_->send("\x1bOB");
  }
  window_->type("typed");
  ASSERT_TRUE(window_->waitFor(stop.name == "Password" || stop.name == "Confirm" ? "*****" : "typed"))
      << window_->screen();
  window_->send(ending == "Esc" ? kEsc : kCtrlC);
  EXPECT_EQ(window_->ended(), 0) << window_->screen();
  EXPECT_EQ(window_->modesNow(), window_->modesBefore());
  EXPECT_EQ(stored(), stored_);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, EndKeys,
    ::testing::Combine(::testing::Values(Stop{"Folder", 0}, Stop{"Server", 1}, Stop{"Port", 2}, Stop{"User", 3},
                                         Stop{"Password", 4}, Stop{"Confirm", 5}),
                       ::testing::Values("Esc", "CtrlC"), ::testing::ValuesIn(kTerms)),
    [](const auto& info) {
      return std::get<0>(info.param).name + "_" + std::get<1>(info.param) + "_" +
             testsupport::testNameOf(std::get<2>(info.param));
    });

// Ctrl-C in a box ends the window too: after OK, at the restart question,
// the text OK stored stays and no restart is made.
TEST_F(DbLinkKeys, CtrlCInTheRestartQuestionEndsTheWindowWithoutARestart) {
  open("xterm-256color");
  if (HasFatalFailure()) return;
  window_->send("\x1b[H");
  for (std::size_t i = 0; i < system_.string().size(); ++i) window_->send("\x1b[3~");
  window_->type(folder_.string());
  window_->send(kAltO);
  ASSERT_TRUE(window_->waitFor("即将改用另一个数据库")) << window_->screen();
  window_->send("\r");
  ASSERT_TRUE(window_->waitFor("是否需要重新启动 Web 服务？")) << window_->screen();
  window_->send(kCtrlC);
  EXPECT_EQ(window_->ended(), 0) << window_->screen();
  EXPECT_EQ(window_->screen().find(std::string(kWaitLine)), std::string::npos);
  EXPECT_EQ(window_->modesNow(), window_->modesBefore());
  EXPECT_EQ(stored(), "driver={sqlite};server=" + folder_.string() + ";database=LumoraOASample;uid=;pwd=");
}

// 确定 whose store then fails (a folder that cannot be made): the box says
// nothing was saved, and nothing of the switch is left on the terminal
// after the window, neither the preparation nor the way back.
TEST_F(DbLinkKeys, AStoreThatFailsAfterOkLeavesNoStepOnTheTerminal) {
  const fs::path file = dir_.path() / "a file";
  testing_config::writeFile(file, "x");
  // A long path, so that the notice's commands are printed whole after the window.
  const std::string folder = (file / std::string(60, 'd')).string();
  // An outside folder is claimed, and so made, by a store with its id.
  sys::RegistryStore(root()).write(std::string(kQuellinKey) + std::string(kStoreIdValue), "aaaa");
  open("xterm-256color");
  if (HasFatalFailure()) return;
  window_->send("\x1b[H");
  for (std::size_t i = 0; i < system_.string().size(); ++i) window_->send("\x1b[3~");
  window_->type(folder);
  window_->send(kAltO);
  ASSERT_TRUE(window_->waitFor("即将改用另一个数据库")) << window_->screen();
  window_->send("\r");
  ASSERT_TRUE(window_->waitFor("没有保存任何设置")) << window_->screen();
  window_->send("\r");
  ASSERT_TRUE(window_->waitForGone("没有保存任何设置")) << window_->screen();
  window_->send(kEsc);
  EXPECT_EQ(window_->ended(), 0) << window_->screen();
  const std::string printed = window_->printed();
  EXPECT_EQ(printed.find("请运行："), std::string::npos) << printed;
  EXPECT_EQ(printed.find("DbLinkSetup --"), std::string::npos) << printed;
  EXPECT_EQ(stored(), stored_);
}

// The switch's boxes, each answered by each key: the warning by 确定,
// 取消, Esc and Ctrl-C, and after 确定 the restart question by 是, 否, Esc
// and Ctrl-C. Nothing is stored unless 确定 was pressed, and then the way
// back is on the terminal once the window has ended, however it ended, and
// runs as printed from another folder, storing the text the window found.
struct BoxAnswer {
  std::string name, bytes;
};
const BoxAnswer kConfirm{"Ok", "\r"};
class SwitchBoxes : public DbLinkKeys, public ::testing::WithParamInterface<std::tuple<BoxAnswer, BoxAnswer>> {};

TEST_P(SwitchBoxes, StoreTheSwitchOnlyWhenConfirmedAndPrintTheWayBackOnceStored) {
  const auto& [warning, restart] = GetParam();
  open("xterm-256color");
  if (HasFatalFailure()) return;
  window_->send("\x1b[B");  // the sample database
  window_->send("\x1b[C");  // the production one, chosen
  window_->send(kAltO);
  ASSERT_TRUE(window_->waitFor("即将改用另一个数据库")) << window_->screen();
  EXPECT_EQ(stored(), stored_) << "stored before its warning was answered";
  window_->send(warning.bytes);
  const bool saved = warning.name == kConfirm.name;
  const bool ended = (saved ? restart.name : warning.name) == "CtrlC";
  if (saved) {
    ASSERT_TRUE(window_->waitFor("是否需要重新启动 Web 服务？")) << window_->screen();
    EXPECT_EQ(stored(), "driver={sqlite};server=" + system_.string() + ";database=LumoraOA;uid=;pwd=");
    window_->send(restart.bytes);
    if (!ended) {
      // The restart's outcome (no host runs here) or the change without it.
      const std::string said = restart.name == "Yes" ? "没有找到本安装在本机运行的Web服务器" : std::string(kDoneNotRestarted);
      ASSERT_TRUE(window_->waitFor(said)) << window_->screen();
      window_->send("\r");
    }
  } else if (!ended) {
    ASSERT_TRUE(window_->waitFor(kNothingSaved)) << window_->screen();
    window_->send("\r");
    ASSERT_TRUE(window_->waitForGone(kNothingSaved)) << window_->screen();
  }
  if (!ended) window_->send(kEsc);
  EXPECT_EQ(window_->ended(), 0) << window_->screen();
  EXPECT_EQ(window_->modesNow(), window_->modesBefore());
  const std::string printed = window_->printed();
  const std::string words = "要回到现在的数据库并重新启动Web服务，请运行：";
  const auto at = printed.find(words);
  if (!saved) {
    EXPECT_EQ(stored(), stored_);
    EXPECT_EQ(at, std::string::npos) << printed;
    if (ended) EXPECT_NE(printed.find("DbLinkSetup: " + std::string(kNothingSaved)), std::string::npos) << printed;
    return;
  }
  ASSERT_NE(at, std::string::npos) << printed;
  if (ended) EXPECT_NE(printed.find("DbLinkSetup: " + std::string(kDoneNotRestarted)), std::string::npos) << printed;
  // Its command ends its line; run from another folder it goes back.
  const std::size_t end = printed.find('\n', at);
  const std::string command = printed.substr(at + words.size(), end - at - words.size());
  EXPECT_TRUE(command.ends_with(" --embedded --folder . --sample --restart yes")) << command;
  const fs::path elsewhere = dir_.path() / "elsewhere";
  fs::create_directories(elsewhere);
  EXPECT_EQ(testing_config::shell("cd " + quoted(elsewhere.string()) + " && env -u LUMORA_REGISTRY_ROOT sh -c " +
                                  quoted(command) + " >/dev/null 2>&1"),
            kExitRestartFailed)
      << command;
  EXPECT_EQ(stored(), stored_);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, SwitchBoxes,
    ::testing::Values(std::tuple{BoxAnswer{"Cancel", "\t\r"}, BoxAnswer{"None", ""}},
                      std::tuple{BoxAnswer{"Esc", kEsc}, BoxAnswer{"None", ""}},
                      std::tuple{BoxAnswer{"CtrlC", kCtrlC}, BoxAnswer{"None", ""}},
                      std::tuple{kConfirm, BoxAnswer{"Yes", "y"}}, std::tuple{kConfirm, BoxAnswer{"No", "n"}},
                      std::tuple{kConfirm, BoxAnswer{"Esc", kEsc}}, std::tuple{kConfirm, BoxAnswer{"CtrlC", kCtrlC}}),
    [](const auto& info) { return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name; });

}  // namespace
}  // namespace lumora::config::dblink
