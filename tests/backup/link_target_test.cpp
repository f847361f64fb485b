// A symbolic link as the archive's path, through the real tools on the
// engine under test: a link to a file and a dangling one are refused by
// --backup, --auto, 自动备份 and the due run (the saved path), before
// anything is written, in one line naming where the link leads and ending
// with the step that names that file itself; the link and the file stay as
// they were, with no partial file beside either; the step, run as printed
// from /, writes the file the link leads to.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <tuple>

#include "config/tool_command.h"
#include "platform/sys/archive_record.h"
#include "tests/backup/archive_util.h"
#include "tests/backup/service_fixture.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using config::testing_config::quoted;

enum class Link { ToAFile, Dangling };
enum class Road { Backup, Auto, AutomaticBackupWindow, DueRun };
constexpr const char* kLinkNames[] = {"ToAFile", "Dangling"};
constexpr const char* kRoadNames[] = {"Backup", "Auto", "AutomaticBackupWindow", "DueRun"};

class LinkTargets : public ServiceFixture, public ::testing::WithParamInterface<std::tuple<Link, Road>> {
 protected:
  fs::path folder() const { return tmp_.path() / "targets"; }
  fs::path link() const { return folder() / "l-reg.tar.zst"; }
  // The link, relative, into a folder beside it: to a file of old content,
  // or to a name nothing lies at.
  fs::path make(Link kind) {
    fs::create_directories(folder() / "other");
    const std::string name = kind == Link::ToAFile ? "real.tar.zst" : "missing.tar.zst";
    if (kind == Link::ToAFile) writeFile(folder() / "other" / name, "old content");
    fs::create_symlink(fs::path("other") / name, link());
    return fs::weakly_canonical(folder() / "other" / name);
  }
  std::set<std::string> names() const { return namesBelow(folder()); }
  // The line that names the link, which must end with `command`.
  static std::string lineOf(const std::string& said, const std::string& words, const std::string& command) {
    const std::size_t at = said.find(words);
    if (at == std::string::npos) return {};
    const std::size_t from = said.rfind('\n', at) == std::string::npos ? 0 : said.rfind('\n', at) + 1;
    const std::size_t end = said.find('\n', at);
    const std::string line = said.substr(from, end == std::string::npos ? std::string::npos : end - from);
    EXPECT_THAT(line, EndsWith("：" + command)) << said;
    return line;
  }
  // Runs the command as printed, from /.
  int runAsPrinted(const std::string& command) {
    return config::testing_config::shell("cd / && " + command + " >" + quoted((tmp_.path() / "step.out").string()) +
                                         " 2>" + quoted((tmp_.path() / "step.err").string()));
  }
};

TEST_P(LinkTargets, AreRefusedWithTheStepThatNamesTheFile) {
  const auto [kind, road] = GetParam();
  if (road == Road::AutomaticBackupWindow && config::testing_config::shell("command -v tmux >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "tmux is not installed";
  const fs::path target = make(kind);
  const std::string said = "备份文件 " + link().string() + " 是符号链接，指向 " + target.string() +
                           (kind == Link::Dangling ? "（它不存在）" : "") +
                           "：备份会换掉这个链接，不会写进它指向的文件，所以没有写入任何内容。";
  const std::string byHand = toolCommand(where_, "--backup " + config::shellWord(target.string()));
  const std::string scheduled = toolCommand(where_, "--auto " + config::shellWord(target.string()));
  const std::set<std::string> around = names();
  const std::string schedule = readFile(where_.scheduleFile());

  std::string line;
  switch (road) {
    case Road::Backup: {
      const ToolRun r = tool({"--backup", link().string()});
      EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
      EXPECT_THAT(r.out, Not(HasSubstr(std::string(kBackupDone))));
      line = lineOf(r.err, said, byHand);
      break;
    }
    case Road::Auto: {
      const std::string saved = savedArchive();
      const ToolRun r = tool({"--auto", link().string()});
      EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
      EXPECT_EQ(runningServiceOf(where_), 0);
      EXPECT_EQ(savedArchive(), saved);
      line = lineOf(r.err, said, scheduled);
      break;
    }
    case Road::AutomaticBackupWindow:
      saveArchive(link());
      autoBackupInANewWindow();
      if (HasFatalFailure()) return;
      EXPECT_THAT(windowSaid(), HasSubstr(boxSays(said))) << windowSaid();
      EXPECT_EQ(runningServiceOf(where_), 0);
      break;
    case Road::DueRun: {
      ASSERT_EQ(tool({"--auto"}).exit(), kExitDone);
      saveArchive(link());
      setClock("2004-7-17 2:00:01");
      ASSERT_TRUE(waitFor([&] { return state().find("last 2004-7-17 2:00:00\nresult failed\n") != std::string::npos; }))
          << state() << log();
      const std::string ran = log().substr(log().rfind(std::string(kRunBegins)));
      EXPECT_THAT(ran, HasSubstr(said)) << ran;
      const ToolRun next = tool({"--next-run"});
      EXPECT_EQ(next.exit(), kExitFailed) << next.err;
      line = lineOf(next.err, said, scheduled);
      break;
    }
  }
  EXPECT_EQ(readFile(where_.scheduleFile()), schedule);
  EXPECT_EQ(fs::read_symlink(link()), fs::path("other") / target.filename());
  if (kind == Link::ToAFile) EXPECT_EQ(readFile(target), "old content");
  EXPECT_EQ(names(), around);
  for (const fs::path& p : {link(), target}) EXPECT_FALSE(fs::exists(fs::symlink_status(sys::archivePartialOf(p))));
  if (road == Road::AutomaticBackupWindow || HasFailure()) return;

  // The step, as printed, writes the file the link leads to: at once, or
  // at the schedule's next due time.
  ASSERT_FALSE(line.empty());
  const std::string command = road == Road::Backup ? byHand : scheduled;
  ASSERT_EQ(runAsPrinted(command), 0) << readFile(tmp_.path() / "step.out") << readFile(tmp_.path() / "step.err");
  if (road != Road::Backup) {
    EXPECT_EQ(savedArchive(), target.string());
    passSeconds(24 * 3600);
    ASSERT_TRUE(waitFor([&] { return state().find("\nresult done\n") != std::string::npos; })) << state() << log();
  }
  EXPECT_TRUE(fs::is_symlink(link()));
  EXPECT_FALSE(memberText(target, where_.systemFolder.filename().string() + "/" + std::string(kManifestMember)).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkTargets,
    ::testing::Combine(::testing::Values(Link::ToAFile, Link::Dangling),
                       ::testing::Values(Road::Backup, Road::Auto, Road::AutomaticBackupWindow, Road::DueRun)),
    [](const auto& info) {
      return std::string(kLinkNames[static_cast<int>(std::get<0>(info.param))]) + "_" +
             kRoadNames[static_cast<int>(std::get<1>(info.param))];
    });

// A link in a folder above the archive is followed, as it always was.
TEST_F(LinkTargets, ALinkAboveTheArchiveIsFollowed) {
  fs::create_directories(folder() / "real");
  fs::create_symlink("real", folder() / "via");
  const ToolRun r = tool({"--backup", (folder() / "via" / "a.tar.zst").string()});
  EXPECT_EQ(r.exit(), kExitDone) << r.out << r.err;
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder() / "real" / "a.tar.zst")));
}

}  // namespace
}  // namespace lumora::backup::testing_backup
