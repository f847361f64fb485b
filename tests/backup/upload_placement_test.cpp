// Where the upload folder lies (under the data folder; a link to another
// file system; a mount point of its own; named by LUMORA_UPLOAD_DIR on
// another file system) × what the tool does (a backup beside a restore's
// leftovers, a restore, a restore killed after its first commit and
// settled, an installation left by an earlier build's failed renames across
// file systems, a restore that cannot place its staging beside the folder,
// nor inside it): every restore ends with the archive's databases and files
// or refuses before any change, the staging lies on the upload folder's own
// file system and is never packed.
// /dev/shm is the other file system; the mount point is a tmpfs mounted in
// a user namespace of the test's own, where the machine allows one, and
// so is a bind mount of a folder of the data folder's file system.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <linux/capability.h>

#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

#include "backup/cli.h"
#include "backup/restore_journal.h"
#include "tests/backup/archive_util.h"
#include "tests/backup/restore_fixture.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

enum class Layout {
  UnderTheDataFolder,
  ALinkToAnotherFileSystem,
  AMountPoint,
  ABindMountOfTheSameFileSystem,  // one device, two mounts: a rename fails across them too
  NamedByLUMORA_UPLOAD_DIR
};
constexpr const char* kLayoutNames[] = {"UnderTheDataFolder", "ALinkToAnotherFileSystem", "AMountPoint",
                                        "ABindMountOfTheSameFileSystem", "NamedByLUMORA_UPLOAD_DIR"};
enum class Action { Backup, Restore, RestoreKilledAfterItsFirstCommit, LeftByTheEarlierBuildsError, NoRoomForTheStaging };
constexpr const char* kActionNames[] = {"Backup", "Restore", "RestoreKilledAfterItsFirstCommit",
                                        "LeftByTheEarlierBuildsError", "NoRoomForTheStaging"};

dev_t deviceOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_dev : 0;
}

void writeText(const char* path, const std::string& text) {
  std::ofstream(path) << text;
}

// This process in a mount namespace of its own (in a user namespace where
// that is what allows it); why not, when it cannot be.
std::string enterOwnMounts() {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
    writeText("/proc/self/setgroups", "deny");
    writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
  } else if (::unshare(CLONE_NEWNS) != 0) {
    return std::string("no mount namespace: ") + std::strerror(errno);
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("mounts not private: ") + std::strerror(errno);
  return "";
}

// Every file below `from` moved to `to`, across file systems.
void moveContents(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  for (const auto& e : fs::directory_iterator(from)) fs::remove_all(e.path());
}

class UploadPlacement : public RestoreFailure, public ::testing::WithParamInterface<std::tuple<Layout, Action>> {
 protected:
  void TearDown() override {
    std::error_code ec;
    if (!shm_.empty()) {
      fs::permissions(shm_, fs::perms::owner_all, fs::perm_options::add, ec);
      fs::remove_all(shm_, ec);
    }
    RestoreFailure::TearDown();
  }

  // The live installation's upload files moved to where the layout keeps
  // them; "" or why the layout cannot be made here.
  std::string lay(Layout layout) {
    const fs::path usual = where_.uploadFolder;
    if (layout == Layout::UnderTheDataFolder) return "";
    if (layout == Layout::AMountPoint) {
      const fs::path held = tmp_.path() / "held";
      moveContents(usual, held);
      if (const std::string why = enterOwnMounts(); !why.empty()) return why;
      if (::mount("lumora-uploads", usual.c_str(), "tmpfs", 0, "mode=0700") != 0)
        return std::string("tmpfs not mounted: ") + std::strerror(errno);
      moveContents(held, usual);
      EXPECT_NE(deviceOf(usual), deviceOf(where_.systemFolder));
      return "";
    }
    if (layout == Layout::ABindMountOfTheSameFileSystem) {
      const fs::path bound = tmp_.path() / "bound";
      moveContents(usual, bound);
      if (const std::string why = enterOwnMounts(); !why.empty()) return why;
      if (::mount(bound.c_str(), usual.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return std::string("no bind mount: ") + std::strerror(errno);
      EXPECT_EQ(deviceOf(usual), deviceOf(where_.systemFolder));
      return "";
    }
    shm_ = fs::path("/dev/shm") / ("lumora-bk-" + std::to_string(::getpid()) + "-" + std::to_string(id_));
    const fs::path other = shm_ / "up";
    moveContents(usual, other);
    EXPECT_NE(deviceOf(other), deviceOf(where_.systemFolder)) << "/dev/shm is no other file system here";
    fs::remove(usual);
    if (layout == Layout::ALinkToAnotherFileSystem) {
      fs::create_directory_symlink(other, usual);
    } else {
      // As a host started with LUMORA_UPLOAD_DIR records it.
      sys::RegistryStore(where_.registryRoot)
          .write(std::string(config::kQuellinKey) + std::string(config::kUploadFolderValue), other.string());
      where_.uploadFolder = other;
    }
    return "";
  }

  // The folders where a restore's leftovers would show.
  std::vector<fs::path> placesToLook() const {
    std::vector<fs::path> out = {where_.systemFolder, where_.databaseFolder(), where_.registryRoot,
                                 fs::canonical(where_.uploadFolder), fs::canonical(where_.uploadFolder).parent_path()};
    return out;
  }
  void expectNothingLeftAnywhere() {
    EXPECT_FALSE(journalStands());
    for (const fs::path& folder : placesToLook())
      for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find("restore"), std::string::npos) << e.path();
        EXPECT_EQ(name.find("aside"), std::string::npos) << e.path();
      }
  }
  std::vector<std::string> fileMembers(const fs::path& archive) {
    std::vector<std::string> out;
    for (const auto& e : listArchive(archive))
      if (e.name.rfind("Lumora/Quellin/file/", 0) == 0) out.push_back(e.name.substr(20));
    return out;
  }
  std::string journalText() const { return readFile(RestoreJournal::pathOf(where_)); }
  void writeJournal(const std::string& text) const {
    std::ofstream(RestoreJournal::pathOf(where_), std::ios::binary | std::ios::trunc) << text;
  }

  void act(Action action);

  fs::path shm_;
};

void UploadPlacement::act(Action action) {
  const fs::path again = tmp_.path() / "again.tar.zst";
  const StagingPaths staging = stagingOf(where_);
  ASSERT_TRUE(onUploadFileSystem(where_, staging.files.parent_path()));
  switch (action) {
    case Action::Backup: {
      // What a restore left without a journal is listed, never packed.
      writeFile(staging.files / "left.doc", "staged");
      writeFile(fileAsideBase(where_) / "aside.doc", "set aside");
      const ToolRun r = runTool("-", {"--backup", again.string()});
      ASSERT_EQ(r.exit(), kExitDone) << r.out << r.err;
      EXPECT_THAT(r.out + r.err, HasSubstr(std::string(kLeftWithoutJournal)));
      std::vector<std::string> live;
      for (const auto& [name, hash] : liveFiles_) live.push_back(name);
      EXPECT_THAT(fileMembers(again), ::testing::UnorderedElementsAreArray(live));
      return;
    }
    case Action::Restore: {
      const ToolRun r = runTool("-", {"--restore", archivePath().string(), "--yes"});
      ASSERT_EQ(r.exit(), kExitDone) << r.out << r.err;
      expectWhole(true);
      expectNothingLeftAnywhere();
      return;
    }
    case Action::RestoreKilledAfterItsFirstCommit:
    case Action::LeftByTheEarlierBuildsError: {
      const bool earlier = action == Action::LeftByTheEarlierBuildsError;
      // The earlier build failed at its first rename of a file, after both
      // commits, and named the places beside the folder as named.
      ASSERT_EQ(restoreFlagKilledAt(earlier ? "file:20260101120000.doc" : stepFor("committed:{0}")), "");
      EXPECT_THAT(journalText(), HasSubstr("staging-files " + staging.files.string() + "\n"));
      EXPECT_EQ(deviceOf(staging.files / "20260101120000.doc"), deviceOf(fs::canonical(where_.uploadFolder)));
      if (earlier) {
        const fs::path oldStaging = earlierFileStaging(where_), oldAside = earlierFileAsideBase(where_);
        if (oldStaging != staging.files) {
          moveContents(staging.files, oldStaging);
          fs::remove(staging.files);
        }
        fs::create_directories(oldAside);
        std::string text = replaceAll(journalText(), staging.files.string(), oldStaging.string());
        writeJournal(replaceAll(text, fileAsideBase(where_).string(), oldAside.string()));
      }
      const ToolRun next = runTool("-", {"--backup", again.string()});
      EXPECT_EQ(next.exit(), kExitDone) << next.out << next.err;
      EXPECT_THAT(next.out + next.err, HasSubstr(std::string(kSettledForward)));
      expectWhole(true);
      expectNothingLeftAnywhere();
      EXPECT_EQ(fileMembers(again).size(), backupFiles_.size());
      return;
    }
    case Action::NoRoomForTheStaging: {
      // The folder the staging goes into cannot be written: even root's
      // process is held to the folder's mode, as the hosts' account is at
      // the top of another disk that is root's. Beside the upload folder,
      // the staging goes inside it then, as on a mount point of its own,
      // and the restore ends with the archive; where it cannot be made
      // inside either, nothing changes.
      const fs::path room = staging.files.parent_path();
      const bool besideIt = staging.files.filename() != std::string(sys::kRestoreStagingName);
      const auto restoreWithout = [&](const std::vector<fs::path>& held) {
        for (const fs::path& f : held) fs::permissions(f, fs::perms::owner_read | fs::perms::owner_exec);
        const ToolRun r = runTool("-", {"--restore", archivePath().string(), "--yes"},
                                  [] { ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0); });
        for (const fs::path& f : held) fs::permissions(f, fs::perms::owner_all);
        return r;
      };
      const fs::path inside = besideIt ? fs::canonical(where_.uploadFolder) : room;
      const ToolRun r = restoreWithout(besideIt ? std::vector<fs::path>{room, inside} : std::vector<fs::path>{room});
      EXPECT_EQ(r.exit(), kExitFailed) << r.out << r.err;
      EXPECT_THAT(r.err, HasSubstr(std::string(kStagingUnplaced) + (inside / std::string(sys::kRestoreStagingName)).string()));
      EXPECT_THAT(r.err, HasSubstr(std::string(kRestoreChangedNothing)));
      EXPECT_THAT(r.out, Not(HasSubstr(std::string(kStatusProduction))));
      expectWhole(false);
      expectNothingLeftAnywhere();
      if (!besideIt) return;
      const ToolRun within = restoreWithout({room});
      EXPECT_EQ(within.exit(), kExitDone) << within.out << within.err;
      expectWhole(true);
      expectNothingLeftAnywhere();
      return;
    }
  }
}

TEST_P(UploadPlacement, EveryRestoreEndsWithTheArchiveOrChangesNothing) {
  const auto [layout, action] = GetParam();
  if (layout != Layout::AMountPoint && layout != Layout::ABindMountOfTheSameFileSystem) {
    ASSERT_EQ(lay(layout), "");
    act(action);
    return;
  }
  // The mount lives in a child of ours, which runs the row there; its
  // failures are printed as its own.
  int told[2];
  ASSERT_EQ(::pipe(told), 0);
  std::fflush(stdout);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(told[0]);
    const std::string why = lay(layout);
    if (!why.empty()) {
      (void)!::write(told[1], why.data(), why.size());
      ::_exit(77);
    }
    act(action);
    std::fflush(stdout);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  ::close(told[1]);
  std::string why;
  char buf[256];
  for (ssize_t n; (n = ::read(told[0], buf, sizeof buf)) > 0;) why.append(buf, static_cast<std::size_t>(n));
  ::close(told[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
    GTEST_SKIP() << "left out: the " << kLayoutNames[static_cast<int>(layout)] << " row (" << why << ")";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the row failed in its mount namespace (above)";
}

// Every layout with every action; but a staging's folder that cannot be
// written where it is the data folder itself, which the databases need too.
std::vector<std::tuple<Layout, Action>> placementCases() {
  std::vector<std::tuple<Layout, Action>> out;
  for (const Layout l : {Layout::UnderTheDataFolder, Layout::ALinkToAnotherFileSystem, Layout::AMountPoint,
                         Layout::ABindMountOfTheSameFileSystem, Layout::NamedByLUMORA_UPLOAD_DIR})
    for (const Action a : {Action::Backup, Action::Restore, Action::RestoreKilledAfterItsFirstCommit,
                           Action::LeftByTheEarlierBuildsError, Action::NoRoomForTheStaging})
      if (l != Layout::UnderTheDataFolder || a != Action::NoRoomForTheStaging) out.emplace_back(l, a);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Uploads, UploadPlacement, ::testing::ValuesIn(placementCases()),
                         [](const auto& info) {
                           return std::string(kLayoutNames[static_cast<int>(std::get<0>(info.param))]) + "_" +
                                  kActionNames[static_cast<int>(std::get<1>(info.param))];
                         });

}  // namespace
}  // namespace lumora::backup::testing_backup
