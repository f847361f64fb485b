// The set-up window itself, driven through tmux: typed fields, the choice,
// OK, the restart question and the stored text.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "config/dblinksetup_core.h"
#include "platform/db/db.h"
#include "tests/config/config_test_util.h"
#include "tests/support/tmux_window.h"

namespace lumora::config::dblink {
namespace {
namespace fs = std::filesystem;
using testing_config::quoted;
using testing_config::readFile;
using testing_config::shell;
using testing_config::holdsText;
using testing_config::makeInstallation;
using testing_config::TempFolder;

class DbLinkScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (shell("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    socket_ = "lumora-dblink-" + std::to_string(::getpid());
    makeInstallation(root(), dir_.path());
    const std::string command = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 LUMORA_REGISTRY_ROOT=" +
                                quoted(root().string()) + " " + quoted(DBLINKSETUP_PATH);
    ASSERT_EQ(tmux("new-session -d -s w -x 80 -y 24 " + quoted(command)), 0);
  }
  void TearDown() override {
    if (!socket_.empty()) tmux("kill-server");
  }
  fs::path root() const { return dir_.path() / "registry"; }
  int tmux(const std::string& args) {
    return shell("tmux -u -f /dev/null -L " + socket_ + " " + args + " >/dev/null 2>&1");
  }
  std::string screen() {
    const fs::path shot = dir_.path() / "screen";
    shell("tmux -u -f /dev/null -L " + socket_ + " capture-pane -p -t w >" + quoted(shot.string()) + " 2>/dev/null");
    return readFile(shot);
  }
  // Waits until the screen shows the text.
  bool waitFor(std::string_view text) {
    return testsupport::waitUntil([&] { return screen().find(text) != std::string::npos; });
  }
  void type(const std::string& literal) { tmux("send-keys -t w -l " + quoted(literal)); }
  void key(const std::string& name) { tmux("send-keys -t w " + name); }

  TempFolder dir_;
  std::string socket_;
};

// A folder whose embedded database another installation's hosts mark:
// refused in the message box before anything is stored.
TEST_F(DbLinkScreen, AnotherInstallationsDatabaseIsRefusedInTheMessageBox) {
  const fs::path other = dir_.path() / "other";
  {
    auto conn = db::defaultFactory()->open("driver={sqlite};server=" + other.string() + ";database=LumoraOASample;uid=;pwd=");
    conn->execute("CREATE TABLE OA_StoreMark (StoreID VARCHAR(64) NOT NULL, RefreshTime DATETIME)");
    conn->execute("INSERT INTO OA_StoreMark (StoreID, RefreshTime) VALUES ('0123abcd', oa_now())");
  }
  ASSERT_TRUE(waitFor(std::string(kLabelFolder))) << screen();
  type(other.string());  // the folder field has the focus
  key("M-o");
  ASSERT_TRUE(waitFor("属于另一个安装")) << screen();
  EXPECT_NE(screen().find(std::string(kMessageTitle)), std::string::npos);
  EXPECT_EQ(screen().find("是否需要重新启动"), std::string::npos);
  EXPECT_FALSE(holdsText(root())) << "the refused text was stored";
}

// The server engine chosen, typed fields, a refused pair of passwords, then
// OK with the production database: the stored text is what was typed.
TEST_F(DbLinkScreen, TypedFieldsAreCheckedAndStoredOnOk) {
  ASSERT_TRUE(waitFor(std::string(kLabelFolder))) << screen();
  const std::string first = screen();
  for (const std::string_view text : {kWindowCaption, kFrameCaption, kLabelEngine, kOptionEmbedded, kOptionServer,
                                      kLabelPort, kLabelUser, kLabelPassword, kLabelConfirm, kLabelDatabase,
                                      kOptionSample, kOptionProduction, std::string_view("确定(O)"),
                                      std::string_view("取消(C)"), kLabelEmail})
    EXPECT_NE(first.find(text), std::string::npos) << text;

  key("Up");     // the server option
  key("Enter");  // chosen
  ASSERT_TRUE(waitFor(std::string(kLabelServer))) << screen();
  key("Tab");
  type("srv1");
  key("Tab");
  type("5433");
  key("Tab");
  type("admin");
  key("Tab");
  type("one");
  key("Tab");
  type("two");
  key("M-o");
  ASSERT_TRUE(waitFor(std::string(kPasswordsDiffer))) << screen();
  EXPECT_NE(screen().find(std::string(kMessageTitle)), std::string::npos);
  key("Enter");
  ASSERT_TRUE(waitFor(std::string(kLabelServer)));
  EXPECT_EQ(screen().find("***"), std::string::npos) << "the passwords were not emptied";
  EXPECT_FALSE(holdsText(root()));

  type("a;b=c");  // the focus is back in the password field
  key("Tab");
  type("a;b=c");
  ASSERT_TRUE(waitFor("*****")) << screen();
  EXPECT_EQ(screen().find("a;b=c"), std::string::npos);
  key("Tab");    // the sample option
  key("Right");  // the production option, chosen
  key("Tab");    // OK
  key("Enter");
  ASSERT_TRUE(waitFor("是否需要重新启动 Web 服务？")) << screen();
  key("n");
  // No server answers at srv1: stored, but not told as a success.
  ASSERT_TRUE(waitFor("无法读取数据库")) << screen();
  EXPECT_EQ(screen().find(std::string(kDoneNotRestarted)), std::string::npos);
  key("Enter");
  key("M-c");
  for (int i = 0; i < 100 && tmux("has-session -t w") == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_NE(tmux("has-session -t w"), 0) << "the window did not close";
  EXPECT_EQ(quellin(root()).ConnectString(),
            "driver={postgresql};server=srv1:5433;database=LumoraOA;uid=admin;pwd={a;b=c}");

  // Opened again, the window shows the server but never its password.
  const std::string command = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 LUMORA_REGISTRY_ROOT=" + quoted(root().string()) +
                              " " + quoted(DBLINKSETUP_PATH);
  ASSERT_EQ(tmux("new-session -d -s w -x 80 -y 24 " + quoted(command)), 0);
  ASSERT_TRUE(waitFor("srv1")) << screen();
  EXPECT_NE(screen().find("5433"), std::string::npos);
  EXPECT_EQ(screen().find("**"), std::string::npos) << screen();
}

// A stored embedded text, and the window switched to the sample database:
// the switch is said in a box of its own before the restart question.
TEST_F(DbLinkScreen, TheSwitchToAnotherDatabaseIsSaidBeforeTheRestartQuestion) {
  tmux("kill-server");
  quellin(root()).writeConnectString("driver={sqlite};server=" + dir_.path().string() +
                                     ";database=LumoraOA;uid=;pwd=");
  const std::string command = "env LANG=C.UTF-8 LC_ALL=C.UTF-8 LUMORA_REGISTRY_ROOT=" + quoted(root().string()) +
                              " " + quoted(DBLINKSETUP_PATH);
  ASSERT_EQ(tmux("new-session -d -s w -x 80 -y 24 " + quoted(command)), 0);
  ASSERT_TRUE(waitFor(std::string(kLabelFolder))) << screen();
  key("Down");   // from the folder to the sample option
  key("Enter");  // chosen
  key("M-o");
  ASSERT_TRUE(waitFor("即将改用另一个数据库")) << screen();
  EXPECT_NE(screen().find("要回到现在的数据库"), std::string::npos) << screen();
  EXPECT_EQ(screen().find("是否需要重新启动"), std::string::npos) << screen();
  key("Enter");
  ASSERT_TRUE(waitFor("是否需要重新启动 Web 服务？")) << screen();
  key("n");
  ASSERT_TRUE(waitFor(std::string(kDoneNotRestarted))) << screen();
  EXPECT_EQ(quellin(root()).ConnectString(),
            "driver={sqlite};server=" + dir_.path().string() + ";database=LumoraOASample;uid=;pwd=");
}

}  // namespace
}  // namespace lumora::config::dblink
