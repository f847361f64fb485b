// The record of the removals handed on: what another host of the store
// recorded stays beside this one's changes, a line that would leave the
// upload folder is no removal, and a folder handed on goes whole without
// following a link out of it.
#include "platform/http/later_removals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/sys/registry.h"
#include "tests/support/temp_folder.h"

namespace lumora::http {
namespace {

namespace fs = std::filesystem;

class LaterRemovals : public ::testing::Test {
 protected:
  void SetUp() override {
    detail::forgetLaterRemovals();
    fs::create_directories(uploads_);
    fs::create_directories(record_.parent_path());
  }
  void TearDown() override { detail::forgetLaterRemovals(); }
  void recordLines(const std::vector<std::string>& lines) {
    std::ofstream out(record_);
    for (const std::string& l : lines) out << sys::escapeStoreText(l) << '\n';
  }
  std::set<std::string> recorded() {
    detail::awaitLaterRemovalsKept();
    std::set<std::string> out;
    std::ifstream in(record_);
    for (std::string line; std::getline(in, line);) out.insert(sys::unescapeStoreText(line));
    return out;
  }
  testsupport::TempFolder dir_;
  fs::path uploads_ = dir_.path() / "data" / "file";
  fs::path record_ = dir_.path() / "data" / "registry" / std::string(kLaterRemovalsFile);
};

TEST_F(LaterRemovals, AStartHandsOnWhatTheRecordNamesBelowTheUploadFolderOnly) {
  recordLines({"ok.doc", "u1/7", "../outside.doc", "u1/../../outside.doc", "/etc/hostname", "u1/./x", ""});
  keepLaterRemovals(record_, uploads_ / "");
  detail::awaitLaterRemovalsKept();
  std::vector<std::string> taken = takeLaterRemovals();
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(taken, (std::vector<std::string>{(uploads_ / "ok.doc").string(), (uploads_ / "u1/7").string()}));
}

TEST_F(LaterRemovals, ChangesKeepWhatAnotherHostOfTheStoreRecorded) {
  recordLines({"another-hosts.doc"});
  keepLaterRemovals(record_, uploads_);
  detail::awaitLaterRemovalsKept();
  (void)takeLaterRemovals();  // this host's start handed it on: its own run removes it
  removeLater((uploads_ / "mine.doc").string());
  removeLater((uploads_ / "sub" / "mine.doc").string());
  removeLater((dir_.path() / "elsewhere.doc").string());  // not the upload folder's: memory only
  EXPECT_EQ(recorded(), (std::set<std::string>{"another-hosts.doc", "mine.doc", "sub/mine.doc"}));
  // Another host adds one meanwhile.
  {
    const sys::FileLock lock(record_.string() + ".lock");
    recordLines({"another-hosts.doc", "mine.doc", "sub/mine.doc", "a-third.doc"});
  }
  removedLater(takeLaterRemovals());
  EXPECT_EQ(recorded(), (std::set<std::string>{"another-hosts.doc", "a-third.doc"}));
}

TEST_F(LaterRemovals, AFolderGoesWholeAndALinkInItIsNotFollowed) {
  const fs::path outside = dir_.path() / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "precious.doc") << "x";
  fs::create_directories(uploads_ / "u1" / "7");
  std::ofstream(uploads_ / "u1" / "7" / "got.pdf") << "x";
  fs::permissions(uploads_ / "u1" / "7" / "got.pdf", fs::perms::owner_read);
  fs::create_directory_symlink(outside, uploads_ / "u1" / "linked");
  EXPECT_EQ(removeWhole((uploads_ / "u1").string()), 0);
  EXPECT_FALSE(fs::exists(uploads_ / "u1"));
  EXPECT_TRUE(fs::exists(outside / "precious.doc"));
  EXPECT_EQ(removeWhole((uploads_ / "u1").string()), 0) << "gone already is no failure";
  fs::create_directory_symlink(outside, uploads_ / "link");
  EXPECT_EQ(removeWhole((uploads_ / "link").string()), 0);
  EXPECT_TRUE(fs::exists(outside / "precious.doc"));
}

}  // namespace
}  // namespace lumora::http
