// What a backup packs when the upload files change after it measured them,
// through the real tool run as the hosts' account: each row changes a file
// or a folder the moment the run comes to pack it (or to measure it), and
// the archive, written once, holds each file as its manifest lists it or
// names it in its end member with why; a file a record lists is a lacking
// file; a link is never followed. Every archive then restores exactly what
// its manifest and end member say. One row also by the window's 立即备份
// and by the due run of this build's service.
#include <map>

#include "backup/archive.h"
#include "backup/hand_backup.h"
#include "tests/backup/pty_terminal.h"
#include "tests/backup/walk_fixture.h"

namespace lumora::backup::testing_backup {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string kTarget = "f/target.bin", kMeasured = "measured content";
const std::string kListed = "20260101120000.doc";
const std::string kOutsideText = "OUTSIDE-SECRET";

// A row: the shell command run as the run comes to pack `at` ("*": every
// upload file, the step in $BACKUP_TOOL_STEP), in $UP the upload folder,
// $T the file, $OUT a folder outside the upload folder that the account
// reads; or `at` removed the moment it is measured (`atMeasure`).
struct PackRow {
  std::string name;
  std::string at;
  std::string command;
  int exit;
  std::map<std::string, Changes::Why> ends;  // what the end member names, with why
  int gone = 0, links = 0;                  // counted in the log
  bool atMeasure = false;
};
enum class PackRun { ByHand, Window, DueRun };
struct PackCell {
  PackRow row;
  PackRun run;
};
void PrintTo(const PackCell& c, std::ostream* os) { *os << c.row.name; }

// The three runs of a backup, as the hosts' account: by hand, the window's
// 立即备份 and the due run of this build's service.
class PackRuns : public WalkFixture {
 protected:
  int archivesBegun() const {
    std::ifstream in(steps_);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line == "archive";
    return n;
  }
  // By the window's 立即备份, as the account on a terminal of its own,
  // until its box says the backup is done.
  void backUpInTheWindow(const fs::path& archive, const std::string& step) {
    sys::RegistryStore(where_.registryRoot).write(std::string(config::kQuellinKey) + "SysBackUp", archive.string());
    giveAll();
    // The schedule's service waits meanwhile: the window opens without a box.
    startService();
    if (HasFatalFailure()) return;
    int master = -1;
    const pid_t pid = runOnTerminal(master, {where_.registryRoot.string(), dbName(0), dbName(1), step, "--"}, [this] {
      for (const auto& [k, v] : environment_) ::setenv(k.c_str(), v.c_str(), 1);
      account_.become();
    });
    ASSERT_GE(pid, 0);
    Terminal terminal(master);
    ASSERT_TRUE(pressBackupNow(terminal)) << terminal.shown();
    EXPECT_TRUE(terminal.shows(std::string(kBackupDone))) << terminal.shown();
    terminal.type("\r");
    terminal.type("\x1b");
    terminal.drain();
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << terminal.shown();
  }

  fs::path steps_;
};

class PackTable : public PackRuns, public ::testing::WithParamInterface<PackCell> {
 protected:
  void SetUp() override {
    PackRuns::SetUp();
    if (IsSkipped()) return;
    writeFile(where_.uploadFolder / kTarget, kMeasured);
    writeFile(where_.uploadFolder / "old" / "a.bin", "in a folder");
    writeFile(where_.uploadFolder / "old" / "b" / "c.bin", "deeper");
    for (int i = 0; i < 4; ++i) {
      writeFile(where_.uploadFolder / "p" / std::to_string(i), "packed " + std::to_string(i));
      writeFile(where_.uploadFolder / "q" / std::to_string(i), "removed " + std::to_string(i));
    }
    writeFile(outside() / "secret", kOutsideText);
    writeFile(outside() / "old" / "a.bin", kOutsideText);
    writeFile(outside() / "old" / "b" / "c.bin", kOutsideText);
    list({kListed, "zhangwei/17/附件.txt"});
    steps_ = tmp_.path() / "steps";
  }
  fs::path outside() const { return tmp_.path() / "outside"; }
  // The row's change, and the steps the run passes written down.
  std::string stepFor(const PackRow& r) {
    environment_.push_back({"BACKUP_TOOL_STEPS", steps_.string()});
    environment_.push_back({"UP", where_.uploadFolder.string()});
    environment_.push_back({"T", (where_.uploadFolder / r.at).string()});
    environment_.push_back({"OUT", outside().string()});
    if (r.atMeasure) {
      removeOnRead(where_.uploadFolder / r.at);
      return "-";
    }
    environment_.push_back({"BACKUP_TOOL_AT_STEP", r.command});
    return "at:archive:Quellin/file/" + (r.at == "*" ? "" : r.at);
  }
};

// The archive's manifest, its end member and its upload members' bytes.
struct Archived {
  Manifest manifest;
  std::map<std::string, Changes::Why> ends;  // name below the upload folder, why
  std::map<std::string, std::string> records;
  std::map<std::string, std::string> uploads;
};
Archived readBack(const fs::path& archive) {
  Archived a;
  const std::vector<Entry> entries = listArchive(archive);
  EXPECT_FALSE(entries.empty());
  if (entries.empty()) return a;
  EXPECT_EQ(entries.front().name, "Lumora/" + std::string(kManifestMember)) << "the manifest leads the archive";
  std::string why;
  const auto manifest = Manifest::parse(entries.front().data, why);
  EXPECT_TRUE(manifest) << why;
  if (manifest) a.manifest = *manifest;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (e.name == "Lumora/" + std::string(kChangesMember)) {
      EXPECT_EQ(i + 1, entries.size()) << "the end member ends the archive";
      const auto changes = Changes::parse(e.data, why);
      EXPECT_TRUE(changes) << why << e.data;
      if (!changes) continue;
      for (const Changes::Entry& c : changes->entries) {
        a.ends[c.member.substr(13)] = c.why;
        a.records[c.member.substr(13)] = c.records;
      }
    } else if (e.name.rfind("Lumora/Quellin/file/", 0) == 0) {
      a.uploads[e.name.substr(20)] = e.data;
    }
  }
  return a;
}

TEST_P(PackTable, TheArchiveHoldsWhatItMeasuredOrSaysWhatChanged) {
  const PackCell& c = GetParam();
  const PackRow& r = c.row;
  const std::string step = stepFor(r);
  const std::map<std::string, std::string> before = hashesBelow(where_.uploadFolder);
  giveAll();
  fs::path archive = tmp_.path() / "out" / "hand.tar.zst";
  std::string said;
  if (c.run == PackRun::ByHand) {
    const ToolRun run = tool({"--backup", archive.string()}, step);
    said = run.out + run.err;
    EXPECT_EQ(run.exit(), r.exit) << said;
  } else if (c.run == PackRun::Window) {
    backUpInTheWindow(archive, step);
    if (HasFatalFailure()) return;
  } else {
    archive = this->archive();
    startService(step);
    if (HasFatalFailure()) return;
    EXPECT_THAT(runDue("2004-7-17 2:00:00"), HasSubstr(r.exit == 0 ? "result done\n" : "result incomplete\n"));
  }
  const std::string logged = log();
  ASSERT_TRUE(fs::exists(archive)) << said << logged;
  EXPECT_EQ(archivesBegun(), 1) << "the archive is written once";

  const Archived a = readBack(archive);
  // The manifest lists every file measured: all but one gone as it was.
  std::set<std::string> measured;
  for (const auto& [name, hash] : before)
    if (!(r.atMeasure && name == r.at)) measured.insert(name);
  std::map<std::string, const MemberInfo*> listed;
  for (const MemberInfo& m : a.manifest.members)
    if (m.name.rfind("Quellin/file/", 0) == 0) listed[m.name.substr(13)] = &m;
  std::set<std::string> listedNames;
  for (const auto& [name, m] : listed) listedNames.insert(name);
  EXPECT_EQ(listedNames, measured);
  EXPECT_EQ(a.ends, r.ends);
  // Each member is what the manifest says, or the end member names it.
  for (const auto& [name, data] : a.uploads) {
    EXPECT_FALSE(data.find(kOutsideText) != std::string::npos) << name << ": a link was followed";
    if (a.ends.count(name)) continue;
    ASSERT_TRUE(listed.count(name)) << name;
    EXPECT_EQ(sha256Hex(data), listed[name]->sha256) << name;
    EXPECT_EQ(data, name == kTarget ? kMeasured : readFile(where_.uploadFolder / name)) << name;
  }
  for (const std::string& name : measured)
    if (!a.ends.count(name)) EXPECT_TRUE(a.uploads.count(name)) << name << " is neither packed nor named";
  if (r.gone) EXPECT_THAT(logged, HasSubstr("有 " + std::to_string(r.gone) + " 个文件或文件夹已不在"));
  if (r.links) EXPECT_THAT(logged, HasSubstr("有 " + std::to_string(r.links) + " 个不是普通文件"));
  const bool lacks = r.exit == kExitIncomplete;
  if (lacks) {
    EXPECT_THAT(logged, HasSubstr("缺少文件 " + kListed + "："));
    ASSERT_TRUE(a.records.count(kListed));
    EXPECT_THAT(a.records.at(kListed), HasSubstr("OA_PictureFile Source=M"));
  }

  // The restore puts back every file the manifest lists that the end
  // member does not name, and leaves the rest as it finds it.
  for (const auto& [name, hash] : hashesBelow(where_.uploadFolder))
    if (!fs::is_symlink(where_.uploadFolder / name)) writeFile(where_.uploadFolder / name, "live");
  giveAll();
  const std::map<std::string, std::string> live = hashesBelow(where_.uploadFolder);
  const ToolRun restored = tool({"--restore", archive.string(), "--yes"});
  ASSERT_EQ(restored.exit(), kExitDone) << restored.out << restored.err;
  std::map<std::string, std::string> want = live;
  for (const auto& [name, m] : listed)
    if (!a.ends.count(name)) want[name] = m->sha256;
  EXPECT_EQ(hashesBelow(where_.uploadFolder), want);
  EXPECT_EQ(readFile(outside() / "secret"), kOutsideText);
  if (lacks) {
    EXPECT_THAT(restored.out + restored.err, HasSubstr("这个备份文件缺少数据库列出的 1 个文件"));
    EXPECT_THAT(restored.out + restored.err, HasSubstr(kListed + "："));
  }
}

const PackRow kEveryPacking{"AFileRemovedAtEveryMembersPacking",
                            "*",
                            R"(case "$BACKUP_TOOL_STEP" in *Quellin/file/p/*) rm -f "$UP/q/${BACKUP_TOOL_STEP##*/}";; esac)",
                            kExitDone,
                            {{"q/0", Changes::Why::Gone}, {"q/1", Changes::Why::Gone}, {"q/2", Changes::Why::Gone}, {"q/3", Changes::Why::Gone}},
                            4};

const std::vector<PackRow> kRows = {
    kEveryPacking,
    {"GoneAsItIsMeasured", kTarget, "", kExitDone, {}, 1, 0, true},
    {"RemovedBeforeItIsPacked", kTarget, R"(rm "$T")", kExitDone, {{kTarget, Changes::Why::Gone}}, 1},
    {"AListedFileRemovedBeforeItIsPacked", kListed, R"(rm "$T")", kExitIncomplete, {{kListed, Changes::Why::Gone}}, 1},
    {"Grown", kTarget, R"(printf ' and more' >> "$T")", kExitDone, {}},
    {"Shrunk", kTarget, R"(truncate -s 3 "$T")", kExitDone, {{kTarget, Changes::Why::Shrunk}}},
    {"RewrittenInPlace", kTarget, R"(printf 'MEASURED CONTENT' | dd of="$T" conv=notrunc status=none)", kExitDone,
     {{kTarget, Changes::Why::Changed}}},
    {"ReplacedByAFolder", kTarget, R"(rm "$T" && mkdir "$T")", kExitDone, {{kTarget, Changes::Why::Gone}}, 1},
    {"ReplacedByALink", kTarget, R"(rm "$T" && ln -s "$OUT/secret" "$T")", kExitDone, {{kTarget, Changes::Why::Link}}, 0, 1},
    {"ReplacedByRename", kTarget, R"(cp "$T" "$T.new" && mv "$T.new" "$T")", kExitDone, {{kTarget, Changes::Why::Replaced}}},
    {"ItsFolderRemoved", "old/a.bin", R"(rm -r "$UP/old")", kExitDone,
     {{"old/a.bin", Changes::Why::Gone}, {"old/b/c.bin", Changes::Why::Gone}}, 2},
    {"ItsFolderRenamed", "old/a.bin", R"(mv "$UP/old" "$UP/older")", kExitDone,
     {{"old/a.bin", Changes::Why::Gone}, {"old/b/c.bin", Changes::Why::Gone}}, 2},
    {"ItsFolderReplacedByAFile", "old/a.bin", R"(rm -r "$UP/old" && printf x > "$UP/old")", kExitDone,
     {{"old/a.bin", Changes::Why::Gone}, {"old/b/c.bin", Changes::Why::Gone}}, 2},
    {"ItsFolderReplacedByALink", "old/a.bin", R"(rm -r "$UP/old" && ln -s "$OUT/old" "$UP/old")", kExitDone,
     {{"old/a.bin", Changes::Why::Link}, {"old/b/c.bin", Changes::Why::Link}}, 0, 2},
};

std::vector<PackCell> cells() {
  std::vector<PackCell> out;
  for (const PackRow& r : kRows) out.push_back({r, PackRun::ByHand});
  out.push_back({kEveryPacking, PackRun::Window});
  out.push_back({kEveryPacking, PackRun::DueRun});
  return out;
}

std::string cellName(const ::testing::TestParamInfo<PackCell>& info) {
  const char* runs[] = {"_ByHand", "_ByTheWindow", "_TheDueRun"};
  return info.param.row.name + runs[static_cast<int>(info.param.run)];
}

INSTANTIATE_TEST_SUITE_P(Pack, PackTable, ::testing::ValuesIn(cells()), cellName);

// Archives whose manifests lie just under and just over 64 MiB (files of
// paths 400 bytes long), made by each run and restored by this build as
// the account: every archive said complete restores whole, as its manifest
// lists it, with no end member.
struct LargeCell {
  int files;
  PackRun run;
};
void PrintTo(const LargeCell& c, std::ostream* os) { *os << c.files; }
class LargeManifests : public PackRuns, public ::testing::WithParamInterface<LargeCell> {};

TEST_P(LargeManifests, EveryArchiveSaidCompleteRestoresWhole) {
  const LargeCell& c = GetParam();
  // 100 folders of 250-byte names holding files of 149-byte names.
  std::vector<fs::path> folders;
  for (int i = 0; i < 100; ++i) {
    std::string name = "d" + std::to_string(i) + "-";
    name.resize(250, 'f');
    folders.push_back(where_.uploadFolder / name);
    fs::create_directories(folders.back());
  }
  for (int i = 0; i < c.files; ++i) {
    std::string name = std::to_string(i) + "-";
    name.resize(149, 'n');
    std::ofstream(folders[static_cast<std::size_t>(i % 100)] / name) << i;
  }
  giveAll();
  const std::map<std::string, std::string> before = hashesBelow(where_.uploadFolder);
  ASSERT_GE(before.size(), static_cast<std::size_t>(c.files));
  fs::path archive = tmp_.path() / "out" / "large.tar.zst";
  if (c.run == PackRun::ByHand) {
    const ToolRun run = tool({"--backup", archive.string()});
    ASSERT_EQ(run.exit(), kExitDone) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr(std::string(kBackupDone)));
  } else if (c.run == PackRun::Window) {
    backUpInTheWindow(archive, "-");
    if (HasFatalFailure()) return;
  } else {
    archive = this->archive();
    startService();
    if (HasFatalFailure()) return;
    EXPECT_THAT(runDue("2004-7-17 2:00:00"), HasSubstr("result done\n"));
  }
  ASSERT_TRUE(fs::exists(archive)) << log();

  {
    const std::vector<Entry> entries = listArchive(archive);
    ASSERT_FALSE(entries.empty());
    ASSERT_EQ(entries.front().name, "Lumora/" + std::string(kManifestMember));
    const std::uint64_t bound = std::uint64_t(64) << 20;
    if (c.files >= 150000) EXPECT_GT(entries.front().data.size(), bound);
    else EXPECT_LT(entries.front().data.size(), bound);
    std::string why;
    const auto manifest = Manifest::parse(entries.front().data, why);
    ASSERT_TRUE(manifest) << why;
    std::set<std::string> listed;
    for (const MemberInfo& m : manifest->members)
      if (m.name.rfind("Quellin/file/", 0) == 0) listed.insert(m.name.substr(13));
    std::set<std::string> files;
    for (const auto& [name, hash] : before) files.insert(name);
    EXPECT_EQ(listed, files);
    for (const Entry& e : entries) EXPECT_NE(e.name, "Lumora/" + std::string(kChangesMember));
    // The tellers' reader of the head, read no further than it.
    const auto head = leadingManifest(archive);
    ASSERT_TRUE(head);
    EXPECT_FALSE(head->ownerStoreId.empty());
    EXPECT_EQ(head->ownerStoreId, manifest->ownerStoreId);
    EXPECT_EQ(head->ownerArchive, manifest->ownerArchive);
    EXPECT_EQ(head->engine, manifest->engine);
  }

  for (const fs::path& f : folders) fs::remove_all(f);
  writeFile(where_.uploadFolder / "after.bin", "made after the backup");
  writeFile(where_.uploadFolder / "20260101120000.doc", "changed after the backup");
  giveAll();
  const ToolRun restored = tool({"--restore", archive.string(), "--yes"});
  ASSERT_EQ(restored.exit(), kExitDone) << restored.out << restored.err;
  EXPECT_THAT(restored.out + restored.err, HasSubstr(std::string(kRestoreDone)));
  // What the archive does not hold stays as it was.
  std::map<std::string, std::string> want = before;
  want["after.bin"] = sha256Hex("made after the backup");
  EXPECT_EQ(hashesBelow(where_.uploadFolder), want);
}

std::string largeName(const ::testing::TestParamInfo<LargeCell>& info) {
  const char* runs[] = {"_ByHand", "_ByTheWindow", "_TheDueRun"};
  return std::to_string(info.param.files) + "Files" + runs[static_cast<int>(info.param.run)];
}

INSTANTIATE_TEST_SUITE_P(Pack, LargeManifests,
                         ::testing::Values(LargeCell{120000, PackRun::ByHand}, LargeCell{150000, PackRun::ByHand},
                                           LargeCell{120000, PackRun::Window}, LargeCell{150000, PackRun::Window},
                                           LargeCell{120000, PackRun::DueRun}, LargeCell{150000, PackRun::DueRun}),
                         largeName);

}  // namespace
}  // namespace lumora::backup::testing_backup
