// The letter-case-blind listing of a folder: read once, it follows what
// the kernel tells of each change (this process's own, another's) without
// reading the folder again; after a change nothing told it reads the folder
// once; many threads asking at once wait for one reading. The readings are
// the listing's own count.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <future>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/folder_calls.h"
#include "platform/http/folder_listing.h"

extern char** environ;

namespace lumora::http {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& p) { std::ofstream(p) << "x"; }

std::string toUpper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Runs a shell line in another process and waits for its end.
void elsewhere(const std::string& line) {
  pid_t pid = 0;
  const char* argv[] = {"/bin/sh", "-c", line.c_str(), nullptr};
  ASSERT_EQ(::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << line;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

using Asked = std::vector<std::pair<std::string, std::optional<std::string>>>;

class Listing : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("lumora_listing_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    afresh();
  }
  void TearDown() override {
    detail::watchFolders(true);
    detail::judgeFoldersShared(false);
    detail::untoldNames("");
    forgetListing(dir_);
    fs::remove_all(dir_);
  }
  // The folder as it began, and no listing of it yet.
  void afresh() {
    forgetListing(dir_);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* name : {"Report.DOC", "photo.png", "a.gif", "A.GIF"}) touch(dir_ / name);
  }
  std::uint64_t reads() const { return folderListing(dir_).reads; }
  // The folder's time is coarse: within one tick a change may not move it.
  // Moved an hour on, it stands for any change that did.
  void timeMovesElsewhere() {
    elsewhere("touch -m -d @$(( $(stat -c %Y " + quoted(dir_) + ") + 3600 )) " + quoted(dir_));
  }
  void expectAnswers(const Asked& asked) {
    for (const auto& [name, found] : asked) {
      SCOPED_TRACE(name);
      EXPECT_EQ(caselessEntry(dir_, name), found);
    }
  }
  fs::path dir_;
};

TEST_F(Listing, AnswersInAnyLetterCaseFromOneReading) {
  expectAnswers({{"report.doc", "Report.DOC"},
                 {"PHOTO.PNG", "photo.png"},
                 {"photo.png", "photo.png"},
                 {"a.gif", "a.gif"},
                 {"A.gif", "A.GIF"},  // of two spellings the smaller
                 {"missing.gif", std::nullopt},
                 {"report.do", std::nullopt},
                 {"", std::nullopt}});
  EXPECT_EQ(reads(), 1u);
  EXPECT_TRUE(folderListing(dir_).held);
  EXPECT_EQ(folderListing(dir_).names, 4u);
  EXPECT_EQ(caselessEntry(dir_ / "none", "a.gif"), std::nullopt);
  EXPECT_EQ(caselessEntry(dir_ / "a.gif", "x"), std::nullopt);  // no folder
}

struct Change {
  const char* what;
  bool outside;  // another process makes it
  std::function<void(const fs::path&)> make;
  Asked asked;
};

const Change kChanges[] = {
    {"a new file", false, [](const fs::path& d) { touch(d / "New.GIF"); },
     {{"new.gif", "New.GIF"}, {"report.doc", "Report.DOC"}}},
    {"a file removed", false, [](const fs::path& d) { fs::remove(d / "photo.png"); },
     {{"PHOTO.png", std::nullopt}, {"photo.png", std::nullopt}}},
    {"a file renamed", false, [](const fs::path& d) { fs::rename(d / "Report.DOC", d / "Summary.doc"); },
     {{"report.doc", std::nullopt}, {"SUMMARY.DOC", "Summary.doc"}}},
    {"one of two spellings removed", false, [](const fs::path& d) { fs::remove(d / "A.GIF"); },
     {{"A.gif", "a.gif"}}},
    {"a file made and removed before anyone asks", false,
     [](const fs::path& d) {
       touch(d / "Brief.txt");
       fs::remove(d / "Brief.txt");
     },
     {{"brief.txt", std::nullopt}}},
    {"a file replaced by a rename over it", false,
     [](const fs::path& d) {
       touch(d / ".upload-tmp");
       fs::rename(d / ".upload-tmp", d / "photo.png");
     },
     {{"PHOTO.PNG", "photo.png"}, {".UPLOAD-TMP", std::nullopt}}},
    {"another program's new file", true,
     [](const fs::path& d) { elsewhere("touch " + quoted(d / "Other.TXT")); },
     {{"other.txt", "Other.TXT"}}},
    {"another program's removal and rename", true,
     [](const fs::path& d) {
       elsewhere("rm " + quoted(d / "photo.png") + " && mv " + quoted(d / "Report.DOC") + " " +
                 quoted(d / "Moved.doc"));
     },
     {{"Photo.png", std::nullopt}, {"moved.DOC", "Moved.doc"}, {"REPORT.DOC", std::nullopt}}},
};

// Each change, told by the kernel and on a folder whose changes it does not
// tell (one another machine shares, where the folder's time shows them):
// told, no change made on this machine reads the folder again, the host's
// own new and removed files least of all; untold, it is read once.
TEST_F(Listing, ReadsTheFolderAgainOnlyAfterAChangeNothingTold) {
  for (const bool told : {true, false}) {
    detail::watchFolders(told);
    for (const Change& c : kChanges) {
      SCOPED_TRACE(std::string(c.what) + (told ? ", told" : ", nothing told"));
      afresh();
      ASSERT_EQ(caselessEntry(dir_, "missing.gif"), std::nullopt);
      const std::uint64_t before = reads();
      c.make(dir_);
      if (!told) timeMovesElsewhere();
      expectAnswers(c.asked);
      EXPECT_EQ(caselessEntry(dir_, "missing.gif"), std::nullopt);
      const std::uint64_t cost = reads() - before;
      if (!told) {
        EXPECT_EQ(cost, 1u);
      } else if (c.outside) {
        EXPECT_LE(cost, 1u);
      } else {
        EXPECT_EQ(cost, 0u);
      }
    }
  }
}

// More changes than the kernel holds words for: the words lost, the folder
// is read once, and what was made is there.
TEST_F(Listing, LostWordsReadTheFolderOnce) {
  std::ifstream limit("/proc/sys/fs/inotify/max_queued_events");
  long long most = 0;
  if (!(limit >> most) || most <= 0 || most > 200000) GTEST_SKIP() << "the kernel's bound of words is unknown";
  ASSERT_EQ(caselessEntry(dir_, "missing.gif"), std::nullopt);
  const std::uint64_t before = reads();
  elsewhere("cd " + quoted(dir_) + " && i=0; while [ $i -le " + std::to_string(most) +
            " ]; do : > Made$i.gif; i=$((i+1)); done");
  expectAnswers({{"made0.gif", "Made0.gif"}, {"MADE" + std::to_string(most) + ".GIF", "Made" + std::to_string(most) + ".gif"}});
  EXPECT_EQ(reads() - before, 1u);
  EXPECT_EQ(folderListing(dir_).names, static_cast<std::size_t>(most) + 1 + 4);
}

// 32 requests at once for missing names: the first reads the folder, the
// others wait for that reading; so after a change nothing told.
TEST_F(Listing, ThirtyTwoAskingAtOnceShareOneReading) {
  const auto askAtOnce = [&] {
    std::latch start(32);
    std::vector<std::optional<std::string>> missing(32), found(32);
    std::vector<std::thread> threads;
    for (int i = 0; i < 32; ++i)
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        missing[i] = caselessEntry(dir_, "missing" + std::to_string(i) + ".gif");
        found[i] = caselessEntry(dir_, "REPORT.doc");
      });
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < 32; ++i) {
      EXPECT_EQ(missing[i], std::nullopt);
      EXPECT_EQ(found[i], "Report.DOC");
    }
  };
  for (const bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "told changes" : "changes nothing told");
    forgetListing(dir_);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    touch(dir_ / "Report.DOC");
    detail::watchFolders(watched);
    askAtOnce();
    EXPECT_EQ(reads(), 1u);
    touch(dir_ / "New.gif");
    timeMovesElsewhere();
    askAtOnce();
    EXPECT_EQ(reads(), watched ? 1u : 2u);
    EXPECT_EQ(caselessEntry(dir_, "NEW.GIF"), "New.gif");
  }
}

// A folder swapped at its path between a lookup's status of it and the
// open that reads it: the folder read is judged by the descriptor that
// read it, so a name the folder at the path holds is never "missing".
TEST_F(Listing, AFolderSwappedAtItsPathIsReadAsTheFolderItIs) {
  const fs::path copy = dir_.string() + ".copy", aside = dir_.string() + ".aside";
  struct Swap {
    const char* name;
    std::function<void()> make;
  };
  const Swap swaps[] = {
      {"swapped with a copy in one rename",
       [&] { ASSERT_EQ(::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, dir_.c_str(), RENAME_EXCHANGE), 0); }},
      {"renamed aside, a copy moved in",
       [&] {
         fs::rename(dir_, aside);
         fs::rename(copy, dir_);
       }},
      {"removed, a copy moved in",
       [&] {
         fs::remove_all(dir_);
         fs::rename(copy, dir_);
       }},
  };
  for (const bool watched : {true, false})
    for (const Swap& w : swaps) {
      SCOPED_TRACE(std::string(w.name) + (watched ? ", told" : ", untold"));
      detail::watchFolders(watched);
      afresh();
      fs::remove_all(copy);
      fs::remove_all(aside);
      fs::copy(dir_, copy);
      ASSERT_EQ(caselessEntry(dir_, "REPORT.DOC"), "Report.DOC");
      // Its listing to be read again at the next lookup.
      timeMovesElsewhere();
      bool made = false;
      detail::betweenStatusAndOpen([&] {
        made = true;
        w.make();
      });
      EXPECT_EQ(caselessEntry(dir_, "REPORT.DOC"), "Report.DOC");
      EXPECT_TRUE(made) << "the swap was made between";
      detail::betweenStatusAndOpen({});
      EXPECT_EQ(caselessEntry(dir_, "PHOTO.PNG"), "photo.png");
      EXPECT_EQ(caselessEntry(dir_, "missing.gif"), std::nullopt);
    }
  fs::remove_all(copy);
  fs::remove_all(aside);
}

// A listing's call that does not come back (its file server stopped) holds
// up only the lookups in its folder: no lock is held across it, so a local
// letter-case ask, a folder never read before and even another ask in the
// held folder answer while it waits, before and past the bound.
TEST_F(Listing, AHeldCallHoldsUpOnlyItsFolder) {
  const fs::path heldFolder = dir_ / "held", fresh = dir_ / "fresh";
  fs::create_directories(heldFolder);
  fs::create_directories(fresh);
  touch(heldFolder / "X.txt");
  touch(heldFolder / "Y.txt");
  touch(fresh / "New.GIF");
  std::promise<void> entered, letGo;
  std::shared_future<void> go = letGo.get_future().share();
  detail::holdFirstCallIn(heldFolder.string(), [&entered, go] {
    entered.set_value();
    go.wait();
  });
  std::optional<std::string> heldAnswer;
  std::thread asker([&] { heldAnswer = caselessEntry(heldFolder, "x.TXT"); });
  entered.get_future().wait();
  for (const bool past : {false, true}) {
    SCOPED_TRACE(past ? "past the bound" : "before the bound");
    if (past) detail::moveClock(std::chrono::seconds(6));
    EXPECT_EQ(caselessEntry(dir_, "REPORT.doc"), "Report.DOC");
    EXPECT_EQ(caselessEntry(fresh, "new.gif"), "New.GIF");
    EXPECT_EQ(caselessEntry(heldFolder, "y.TXT"), "Y.txt");
  }
  EXPECT_TRUE(notAnswering((heldFolder / "x.TXT").string()));
  EXPECT_FALSE(notAnswering((dir_ / "a.gif").string()));
  letGo.set_value();
  asker.join();
  detail::moveClock(-std::chrono::seconds(6));
  EXPECT_EQ(heldAnswer, "X.txt");
  EXPECT_FALSE(notAnswering((heldFolder / "x.TXT").string()));
  forgetListing(heldFolder);
  forgetListing(fresh);
}

// Another machine's changes (never told here; the names "far-...") before a
// look-up, with or without a change of this machine told meanwhile, asked
// in the spelling that lies in the folder and in another letter case: a
// folder on a file system others write always answers what it holds; a
// local one does when nothing was told since, and a told change explains a
// moved time there, as the kernel tells every change made on its machine.
TEST_F(Listing, AFolderOthersWriteAnswersWhatItHoldsAfterEveryChange) {
  // A change, and a name asked after it with what the folder holds then.
  struct Step {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* asked;
    std::optional<std::string> found;
  };
  const Step untold[] = {
      {"a new file", [](const fs::path& d) { touch(d / "far-sa_b3.gif"); }, "far-sa_b3.gif", "far-sa_b3.gif"},
      {"a removal", [](const fs::path& d) { fs::remove(d / "far-Photo.gif"); }, "far-Photo.gif", std::nullopt},
      {"a rename", [](const fs::path& d) { fs::rename(d / "far-Photo.gif", d / "far-Moved.gif"); }, "far-Moved.gif",
       "far-Moved.gif"},
      {"a rename over another", [](const fs::path& d) { fs::rename(d / "far-Photo.gif", d / "far-Other.gif"); },
       "far-Photo.gif", std::nullopt},
      {"the smaller of two spellings removed", [](const fs::path& d) { fs::remove(d / "far-A.GIF"); }, "far-a.gif",
       "far-a.gif"},
  };
  const Step told[] = {
      {"nothing told", [](const fs::path&) {}, "report.doc", "Report.DOC"},
      {"a new file told", [](const fs::path& d) { touch(d / "Told.gif"); }, "TOLD.GIF", "Told.gif"},
      {"a removal told", [](const fs::path& d) { fs::remove(d / "Report.DOC"); }, "report.doc", std::nullopt},
      {"a rename told", [](const fs::path& d) { fs::rename(d / "Report.DOC", d / "Summary.doc"); }, "SUMMARY.DOC",
       "Summary.doc"},
  };
  detail::untoldNames("far-");
  for (const bool shared : {false, true})
    for (const Step& u : untold)
      for (const Step& t : told)
        for (const bool otherCase : {false, true}) {
          SCOPED_TRACE(std::string(shared ? "shared, " : "local, ") + u.what + ", " + t.what +
                       (otherCase ? ", another letter case" : ", its spelling"));
          afresh();
          for (const char* name : {"far-Photo.gif", "far-Other.gif", "far-a.gif", "far-A.GIF"}) touch(dir_ / name);
          detail::judgeFoldersShared(shared);
          ASSERT_EQ(caselessEntry(dir_, "missing.gif"), std::nullopt);
          u.make(dir_);
          timeMovesElsewhere();
          t.make(dir_);
          const std::string asked = otherCase ? toUpper(u.asked) : std::string(u.asked);
          if (shared || std::string_view(t.what) == "nothing told") {
            EXPECT_EQ(caselessEntry(dir_, asked), u.found);
          }
          EXPECT_EQ(caselessEntry(dir_, t.asked), t.found);
          EXPECT_EQ(caselessEntry(dir_, "missing.gif"), std::nullopt);
        }
}

// A task's listing goes with the task unless the process held one before.
TEST_F(Listing, ATasksListingGoesWithItUnlessHeldBefore) {
  {
    const ListingForATask task(dir_);
    EXPECT_EQ(caselessEntry(dir_, "REPORT.DOC"), "Report.DOC");
    EXPECT_TRUE(folderListing(dir_).held);
  }
  EXPECT_FALSE(folderListing(dir_).held);
  EXPECT_EQ(caselessEntry(dir_, "REPORT.DOC"), "Report.DOC");
  {
    const ListingForATask task(dir_);
    EXPECT_EQ(caselessEntry(dir_, "PHOTO.PNG"), "photo.png");
  }
  EXPECT_TRUE(folderListing(dir_).held);
  EXPECT_EQ(folderListing(dir_).reads, 1u);
}

}  // namespace
}  // namespace lumora::http
