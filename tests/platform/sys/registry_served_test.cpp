// The store's list of the folders its hosts serve: a host's record replaces
// its own line and those of its machine and data folder whose host no
// longer runs, and keeps every other (a running host's of the same data
// folder too), paths of any bytes come back as written, writers at once
// lose no line, a list at its bound drops its oldest lines and says which,
// lines no writer writes are no entries, and what is no regular file is no
// list.
#include "platform/sys/registry_served.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/temp_folder.h"

namespace lumora::sys {
namespace {

namespace fs = std::filesystem;

class Served : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(root()); }
  fs::path root() const { return dir_.path() / "registry"; }
  fs::path data(const std::string& name) {
    fs::create_directories(dir_.path() / name);
    return dir_.path() / name;
  }
  std::vector<ServedEntry> entries() { return ServedList(root()).read().value_or(std::vector<ServedEntry>{}); }
  const ServedEntry* entryOf(const std::vector<ServedEntry>& all, const fs::path& d) {
    for (const ServedEntry& e : all)
      if (e.data == d) return &e;
    return nullptr;
  }
  void writeList(const std::string& text) { std::ofstream(ServedList(root()).file(), std::ios::binary) << text; }
  testsupport::TempFolder dir_;
};

TEST_F(Served, AHostsRecordReplacesItsOwnLineAndKeepsTheOthers) {
  EXPECT_FALSE(ServedList(root()).read().has_value()) << "no list before a host records";
  const fs::path one = data("host-1"), two = data("host 2%\t\n");
  const std::time_t before = std::time(nullptr);
  ServedList(root()).record(one, {"/srv/web", "/srv/static"});
  ServedList(root()).record(two, {"/srv/web two\tthree\r\n%0A"});
  ServedList(root()).record(one, {"/srv/web-new"});
  const std::time_t after = std::time(nullptr);
  const auto all = entries();
  ASSERT_EQ(all.size(), 2u);
  const ServedEntry* first = entryOf(all, one);
  const ServedEntry* second = entryOf(all, two);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->folders, std::vector<fs::path>{"/srv/web-new"});
  EXPECT_EQ(second->folders, std::vector<fs::path>{"/srv/web two\tthree\r\n%0A"});
  EXPECT_EQ(first->machine, thisMachine());
  EXPECT_EQ(first->host, thisProcess());
  EXPECT_GE(first->written, before);
  EXPECT_LE(first->written, after);
  EXPECT_NE(first->said().find("数据文件夹为 " + one.string() + " 的Web服务器"), std::string::npos) << first->said();
}

// A host of this machine whose data folder has gone serves nothing, and
// another machine's line is its hosts' own: the next record drops the
// first and keeps the second.
TEST_F(Served, AGoneDataFolderOfThisMachineGoesAndAnotherMachinesLineStays) {
  const fs::path gone = data("gone"), here = data("here");
  ServedList(root()).record(gone, {"/srv/a"});
  std::ifstream in(ServedList(root()).file());
  std::stringstream kept;
  kept << in.rdbuf();
  writeList(kept.str() + "elsewhere\t100\t/nowhere/data\t/srv/b\n");
  fs::remove_all(gone);
  ServedList(root()).record(here, {"/srv/c"});
  const auto all = entries();
  EXPECT_EQ(entryOf(all, gone), nullptr);
  ASSERT_NE(entryOf(all, "/nowhere/data"), nullptr);
  EXPECT_EQ(entryOf(all, "/nowhere/data")->machine, "elsewhere");
  EXPECT_NE(entryOf(all, here), nullptr);
}

TEST_F(Served, LinesNoWriterWritesAreNoEntriesAndGoWithTheNextRecord) {
  const std::string whole = "m\t5\t/d\t/w\n";
  const struct {
    std::string name, text;
  } cases[] = {
      {"TooFewFields", "m\t5\n"},
      {"NoMachine", "\t5\t/d\t/w\n"},
      {"ATimeThatIsNoNumber", "m\tsoon\t/d\t/w\n"},
      {"ARelativeDataFolder", "m\t5\td\t/w\n"},
      {"ARelativeFolder", "m\t5\t/d\tw\n"},
      {"ALineTheBoundCut", "m\t5\t/d\t/w"},
      {"Bytes", std::string("\0\x01\xff\t\t\n", 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeList(whole + c.text);
    const auto all = entries();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].data, "/d");
    ServedList(root()).record(data("h"), {"/srv/h"});
    std::ifstream in(ServedList(root()).file(), std::ios::binary);
    std::stringstream now;
    now << in.rdbuf();
    // The whole line, then the host's own: nothing else.
    const std::string text = now.str();
    EXPECT_EQ(text.substr(0, whole.size()), whole) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  }
}

// A link, a FIFO or a folder in the list's place holds nothing a host
// wrote: no list, read without blocking; a link is replaced by a list of
// the store's own, its target untouched.
TEST_F(Served, WhatIsNoRegularFileIsNoList) {
  const fs::path list = ServedList(root()).file();
  const fs::path target = dir_.path() / "target";
  std::ofstream(target) << "m\t5\t/d\t/w\n";
  fs::create_symlink(target, list);
  EXPECT_FALSE(ServedList(root()).read().has_value());
  ServedList(root()).record(data("h"), {"/srv/h"});
  EXPECT_FALSE(fs::is_symlink(list));
  EXPECT_EQ(entries().size(), 1u);
  std::ifstream in(target);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "m\t5\t/d\t/w");
  fs::remove(list);
  ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0);
  EXPECT_FALSE(ServedList(root()).read().has_value());
  fs::remove(list);
  fs::create_directory(list);
  EXPECT_FALSE(ServedList(root()).read().has_value());
}

TEST_F(Served, HostsRecordingAtOnceLoseNoLine) {
  constexpr int kHosts = 12;
  std::vector<pid_t> children;
  for (int i = 0; i < kHosts; ++i) {
    const fs::path d = data("host-" + std::to_string(i));
    const pid_t pid = ::fork();
    if (pid == 0) {
      for (int round = 0; round < 20; ++round) ServedList(root()).record(d, {"/srv/" + std::to_string(round)});
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto all = entries();
  std::set<fs::path> seen;
  for (const ServedEntry& e : all) {
    EXPECT_TRUE(seen.insert(e.data).second) << "two lines for " << e.data;
    EXPECT_EQ(e.folders, std::vector<fs::path>{"/srv/19"});
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kHosts));
}

// The lines of one data folder: each running host keeps its own; a host
// that no longer runs, and an earlier build's line without a process, give
// way to the next start.
TEST_F(Served, EachRunningHostOfADataFolderKeepsItsLine) {
  const fs::path d = data("shared");
  int toChild[2], fromChild[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(fromChild), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ServedList(root()).record(d, {"/srv/first"});
    char c = 'r';
    if (::write(fromChild[1], &c, 1) != 1 || ::read(toChild[0], &c, 1) != 1) ::_exit(1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(fromChild[0], &c, 1), 1);
  ServedList(root()).record(d, {"/srv/second"});
  auto all = entries();
  ASSERT_EQ(all.size(), 2u) << "a line for each running host";
  std::set<fs::path> folders;
  for (const ServedEntry& e : all) folders.insert(e.folders.at(0));
  EXPECT_EQ(folders, (std::set<fs::path>{"/srv/first", "/srv/second"}));
  // The first host ends; the second restarts (another process) with other folders.
  ASSERT_EQ(::write(toChild[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  const pid_t again = ::fork();
  if (again == 0) {
    ServedList(root()).record(d, {"/srv/third"});
    ::_exit(0);
  }
  ASSERT_EQ(::waitpid(again, &status, 0), again);
  all = entries();
  ASSERT_EQ(all.size(), 2u);
  folders.clear();
  for (const ServedEntry& e : all) folders.insert(e.folders.at(0));
  EXPECT_EQ(folders, (std::set<fs::path>{"/srv/second", "/srv/third"})) << "the ended host's line went";
  // Three more starts, each a new process: one line for their folder.
  for (int i = 0; i < 3; ++i) {
    const pid_t start = ::fork();
    if (start == 0) {
      ServedList(root()).record(d, {"/srv/third"});
      ::_exit(0);
    }
    ASSERT_EQ(::waitpid(start, &status, 0), start);
  }
  EXPECT_EQ(entries().size(), 2u);
  // An earlier build's line of the data folder gives way to this one's.
  writeList(thisMachine() + "\t5\t" + d.string() + "\t/srv/earlier\n");
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].host, HostProcess{});
  ServedList(root()).record(d, {"/srv/now"});
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].folders, std::vector<fs::path>{"/srv/now"});
  // A start that failed takes its own line out, and no other.
  ServedList(root()).withdraw(d);
  EXPECT_TRUE(entries().empty());
}

// A list at its bound: the writer drops the oldest lines first, names
// them, and the list stays within what readers read.
TEST_F(Served, AListAtItsBoundDropsItsOldestLinesAndSaysWhich) {
  std::string text;
  const std::string folder(200, 'f');
  for (int i = 0; text.size() < ServedList::kMaxListBytes; ++i)
    text += "machine-" + std::to_string(i) + "\t" + std::to_string(1000 + i) + "\t/data/" + std::to_string(i) + "\t/" +
            folder + "\n";
  writeList(text);
  const std::size_t before = entries().size();
  const auto dropped = ServedList(root()).record(data("h"), {"/srv/h"});
  ASSERT_FALSE(dropped.empty());
  EXPECT_EQ(dropped.front().machine, "machine-0");
  for (std::size_t i = 0; i < dropped.size(); ++i) EXPECT_EQ(dropped[i].written, 1000 + static_cast<int>(i));
  EXPECT_LE(fs::file_size(ServedList(root()).file()), ServedList::kMaxListBytes);
  const auto all = entries();
  EXPECT_NE(entryOf(all, data("h")), nullptr) << "the host's own line is read";
  EXPECT_GE(all.size() + dropped.size(), before + 1);
}

}  // namespace
}  // namespace lumora::sys
