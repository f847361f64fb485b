// Whether an installation may write a place: every place its store names
// (placesOf, so a place added later joins the walk), each laid out as it
// can be, judged by the one judge every host and tool asks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <functional>
#include <set>

#include "config/quellin.h"
#include "config/store_places.h"
#include "config/tool_command.h"
#include "platform/db/db.h"
#include "platform/sys/registry.h"
#include "platform/sys/restore_room.h"
#include "tests/support/temp_folder.h"

namespace lumora::config {
namespace {
namespace fs = std::filesystem;

void writeFile(const fs::path& file, const std::string& text = "x") {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

std::string kindName(PlaceKind k) {
  switch (k) {
    case PlaceKind::Store: return "Store";
    case PlaceKind::System: return "System";
    case PlaceKind::Uploads: return "Uploads";
    case PlaceKind::Embedded: return "Embedded";
    case PlaceKind::Archive: return "Archive";
  }
  return "?";
}

class StorePlaces : public ::testing::Test {
 protected:
  // An installation at <tmp>/<name>: its data folder with the store, the
  // embedded pair, the backup tool's files and an archive beside them.
  fs::path installation(const std::string& name, const std::string& id) {
    const fs::path data = folder_.path() / name / "data";
    const fs::path root = data / "registry";
    fs::create_directories(root);
    sys::RegistryStore store(root);
    const auto set = [&](std::string_view value, const std::string& text) {
      store.write(std::string(kQuellinKey) + std::string(value), text);
    };
    set(kStoreIdValue, id);
    set(kSysPathValue, data.string());
    set("ConnectString", "driver={sqlite};server=" + data.string() + ";database=LumoraOA");
    set("SysBackUp", (data / "backup" / "auto.tar.zst").string());
    writeFile(root / kMachineKeyFile);
    for (const char* f : {"LumoraOA.db", "LumoraOASample.db", "LumoraOA.db-wal", "sysconfig.xml",
                          "QuellinBackUp.state", "QuellinBackUp.log", "backup/auto.tar.zst"})
      writeFile(data / f);
    fs::create_directories(data / "file");
    recordUploadFolder(root, data / "file");
    return root;
  }
  // A record of another installation at a folder.
  static void recordAt(const fs::path& dir, const std::string& id, const fs::path& store, const fs::path& place) {
    writeFile(dir / std::string(sys::kPlaceOwnerName),
              "store " + id + "\nat " + store.string() + "\nplace " + place.string() + "\n");
  }
  // The store of the installation "aaaa" at `original` copied to
  // <tmp>/<name>/data, as the copy's first start leaves it: the id "cccc",
  // the original and the places it named recorded.
  fs::path copiedFrom(const fs::path& original, const std::string& name) {
    const fs::path copy = folder_.path() / name / "data" / "registry";
    fs::create_directories(copy.parent_path());
    fs::copy(original, copy, fs::copy_options::recursive);
    setValue(copy, kSysPathValue, copy.parent_path().string());
    setValue(copy, kCopyOfValue, original.string());
    setValue(copy, kCopyOfIdValue, "aaaa");
    recordOriginalPlaces(copy, original);
    setValue(copy, kStoreIdValue, "cccc");
    return copy;
  }
  // A record as a host stopped `seconds` ago leaves it.
  static void age(const fs::path& dir, long long seconds) {
    const fs::path file = dir / std::string(sys::kPlaceOwnerName);
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::seconds(seconds));
  }
  static void setValue(const fs::path& root, std::string_view name, const std::string& text) {
    sys::RegistryStore(root).write(std::string(kQuellinKey) + std::string(name), text);
  }
  // Another installation's data folder `depth` folders below `place` (the
  // last of them the data folder): its store, and the record at its upload
  // folder as its hosts write it.
  fs::path nestedInstallation(const fs::path& place, int depth, const std::string& id) {
    fs::path data = place;
    for (int i = 1; i < depth; ++i) data /= "d" + std::to_string(i);
    data /= "data";
    fs::create_directories(data / "registry");
    setValue(data / "registry", kStoreIdValue, id);
    writeFile(data / "LumoraOA.db");
    fs::create_directories(data / "file");
    recordAt(data / "file", id, data / "registry", realPlace(data / "file"));
    return data;
  }
  // What a backup's walk of the place would find first, as it walks: the
  // judge asked of each file it hands over.
  static std::optional<InnerPlace> walked(const fs::path& root, const fs::path& place) {
    const InnerPlaces judge(root, place);
    for (const auto& e : fs::recursive_directory_iterator(place))
      if (!e.is_symlink() && e.is_regular_file() && InnerPlaces::isJudged(e.path().native()))
        if (auto found = judge.anothers(e.path())) return found;
    return std::nullopt;
  }
  testsupport::TempFolder folder_;
};

TEST_F(StorePlaces, TheStoreNamesEveryKindOfPlace) {
  const fs::path me = installation("a", "aaaa");
  std::set<PlaceKind> kinds;
  for (const Place& p : placesOf(me)) kinds.insert(p.kind);
  EXPECT_EQ(kinds, (std::set<PlaceKind>{PlaceKind::Store, PlaceKind::System, PlaceKind::Uploads,
                                        PlaceKind::Embedded, PlaceKind::Archive}));
}

// Each place of the store, each layout it can have: the judge's verdict
// and, when it refuses, the one line naming what it found.
TEST_F(StorePlaces, EachPlaceInEachLayout) {
  const fs::path me = installation("a", "aaaa");
  const fs::path other = installation("b", "bbbb");
  const fs::path gone = folder_.path() / "moved-away" / "data" / "registry";
  const auto judge = [&](const Place& p, const std::optional<PlaceRecord>& r = std::nullopt) {
    return placeRefusal(me, p, r, PlaceReader::CommandLine);
  };
  // The same place at another path, its files with it.
  const auto at = [](const Place& p, const fs::path& path) {
    Place out{p.kind, path, {}};
    for (const fs::path& f : p.files) out.files.push_back(path / f.filename());
    return out;
  };
  const auto isFolder = [](const Place& p) { return p.kind != PlaceKind::Archive; };
  const auto holdsFolders = [](const Place& p) { return p.kind != PlaceKind::Archive && p.kind != PlaceKind::Store; };

  const std::vector<Place> places = placesOf(me);
  ASSERT_FALSE(places.empty());
  for (const Place& place : places) {
    SCOPED_TRACE(kindName(place.kind) + " " + place.path.string());
    const fs::path real = realPlace(place.path);

    // Where the store names it, in its own folder: its own.
    EXPECT_FALSE(judge(place)) << judge(place)->line;

    // Each file it keeps alone, with another hard link (a copy by cp -al):
    // refused, naming the file and the copy without links; then its own
    // again once the link is gone.
    for (const fs::path& file : place.files) {
      if (!fs::exists(file)) writeFile(file);
      const fs::path link = folder_.path() / "linked" / file.filename();
      fs::create_directories(link.parent_path());
      ASSERT_EQ(::link(file.c_str(), link.c_str()), 0) << file;
      const auto refused = judge(place);
      ASSERT_TRUE(refused) << file;
      EXPECT_NE(refused->line.find(file.string()), std::string::npos) << refused->line;
      EXPECT_NE(refused->line.find("硬链接"), std::string::npos) << refused->line;
      EXPECT_NE(refused->line.find("cp -a"), std::string::npos) << refused->line;
      EXPECT_EQ(refused->line.find('\n'), std::string::npos);
      EXPECT_EQ(linkedFilesRefusal(me), refused->line);
      fs::remove(link);
      EXPECT_FALSE(judge(place));
      EXPECT_FALSE(linkedFilesRefusal(me));
    }

    // Each file it shares with whoever links it (the schedule, state, pid
    // and log): never refused; said once, in one line naming the file,
    // until the link goes, and again for a new one.
    for (const fs::path& file : place.shared) {
      SCOPED_TRACE(file.string());
      if (!fs::exists(file)) writeFile(file);
      const fs::path link = folder_.path() / "followed" / file.filename();
      fs::create_directories(link.parent_path());
      ASSERT_EQ(::link(file.c_str(), link.c_str()), 0) << file;
      EXPECT_FALSE(judge(place));
      EXPECT_FALSE(linkedFilesRefusal(me));
      const std::vector<std::string> said = sharedFilesNotice(me);
      ASSERT_EQ(said.size(), 1u);
      EXPECT_NE(said[0].find(file.string()), std::string::npos) << said[0];
      EXPECT_NE(said[0].find("硬链接"), std::string::npos) << said[0];
      EXPECT_EQ(said[0].find('\n'), std::string::npos);
      EXPECT_TRUE(sharedFilesNotice(me).empty());
      fs::remove(link);
      EXPECT_TRUE(sharedFilesNotice(me).empty());
      ASSERT_EQ(::link(file.c_str(), link.c_str()), 0) << file;
      EXPECT_EQ(sharedFilesNotice(me).size(), 1u);
      fs::remove(link);
      EXPECT_TRUE(sharedFilesNotice(me).empty());
    }

    // Inside another installation's data folder: refused, naming its store,
    // which stays as it was.
    {
      const fs::path inside = other.parent_path() / "inside" / place.path.filename();
      const auto refused = judge(at(place, inside));
      ASSERT_TRUE(refused);
      EXPECT_NE(refused->line.find(other.string()), std::string::npos) << refused->line;
      EXPECT_EQ(refused->line.find('\n'), std::string::npos);
    }
    // Holding another installation's data folder.
    if (holdsFolders(place)) {
      const fs::path holding = folder_.path() / ("holding-" + kindName(place.kind));
      fs::create_directories(holding);
      fs::create_directory_symlink(other.parent_path(), holding / "b-data");  // a link is not followed
      EXPECT_FALSE(judge(at(place, holding)));
      installation("holding-" + kindName(place.kind) + "/c", "cccc");
      const auto refused = judge(at(place, holding));
      ASSERT_TRUE(refused);
      EXPECT_NE(refused->line.find((holding / "c" / "data" / "registry").string()), std::string::npos)
          << refused->line;
    }
    // A record of another installation at the place, or around it, whose
    // store has moved away or was deleted: still that installation's.
    if (isFolder(place)) {
      const fs::path free = folder_.path() / ("free-" + kindName(place.kind));
      fs::create_directories(free);
      EXPECT_FALSE(judge(at(place, free)));
      recordAt(free, "dddd", gone, realPlace(free));
      const auto refused = judge(at(place, free));
      ASSERT_TRUE(refused);
      EXPECT_NE(refused->line.find(gone.string()), std::string::npos) << refused->line;
      // A record that came along with a copied folder names another place:
      // no record of this one.
      recordAt(free, "dddd", gone, folder_.path() / "elsewhere");
      EXPECT_FALSE(judge(at(place, free)));
    } else {
      const PlaceRecord recorded{{"dddd", gone}, real};
      const auto refused = judge(place, recorded);
      ASSERT_TRUE(refused);
      EXPECT_NE(refused->line.find(gone.string()), std::string::npos) << refused->line;
      EXPECT_NE(refused->line.find("删除原来的备份文件"), std::string::npos) << refused->line;
      EXPECT_FALSE(judge(place, PlaceRecord{{"dddd", gone}, folder_.path() / "elsewhere.tar"}));
      // Its own record, written from where the store was before a move.
      EXPECT_FALSE(judge(place, PlaceRecord{{"aaaa", gone}, real}));
    }
  }
}

// An upload folder, and a folder of embedded databases outside the data
// folder, as DbLinkSetup is pointed at it: the line's step names the record
// to delete and, for the databases, the command that takes them, with the
// folder (the stored text does not name it yet).
TEST_F(StorePlaces, AFolderRecordedAsAnothersSaysWhoseAndTheStepThatTakesIt) {
  struct Row {
    const char* name;
    std::function<std::optional<PlaceRefusal>(const fs::path& root, const fs::path& folder)> judge;
    std::function<std::string(const fs::path& root, const fs::path& record, const fs::path& folder)> step;
  };
  const Row rows[] = {
      {"uploads", [](const fs::path& root, const fs::path& f) { return uploadFolderRefusal(root, f, PlaceReader::Host); },
       [](const fs::path&, const fs::path& record, const fs::path&) { return "请删除 " + record.string() + "。"; }},
      {"embedded",
       [](const fs::path& root, const fs::path& f) {
         return embeddedFolderRefusal(root, "driver={sqlite};server=" + f.string() + ";database=LumoraOA;uid=;pwd=",
                                      PlaceReader::CommandLine);
       },
       [](const fs::path& root, const fs::path& record, const fs::path& f) {
         return "请删除 " + record.string() + "，再运行：" +
                commandLine("DbLinkSetup", root, "--embedded --folder " + f.string() + " --take-over");
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path me = installation(std::string("a-") + row.name, "aaaa");
    const fs::path shared = folder_.path() / (std::string("shared-") + row.name);
    fs::create_directories(shared);
    const fs::path gone = folder_.path() / "a-before" / "data" / "registry";
    // Renewed a moment ago by an installation that is there, as its
    // running hosts renew it: no step takes it.
    {
      const fs::path owner = installation(std::string("o-") + row.name, "eeee");
      recordAt(shared, "eeee", owner, realPlace(shared));
      const auto live = row.judge(me, shared);
      ASSERT_TRUE(live);
      EXPECT_NE(live->line.find("仍在使用它"), std::string::npos) << live->line;
      EXPECT_EQ(live->line.find("请删除"), std::string::npos) << live->line;
      // Stopped a while, its folder still there: that folder goes first.
      age(shared, kMarkLiveSeconds + 60);
      const auto stopped = row.judge(me, shared);
      ASSERT_TRUE(stopped);
      EXPECT_NE(stopped->line.find("再删除或移走它的文件夹 " + owner.parent_path().string()), std::string::npos)
          << stopped->line;
    }
    // Its store gone for good, the record however fresh: the step is there.
    recordAt(shared, "bbbb", gone, realPlace(shared));
    const auto refused = row.judge(me, shared);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->line.find(gone.string()), std::string::npos) << refused->line;
    EXPECT_NE(refused->line.find("最后写于"), std::string::npos) << refused->line;
    const fs::path record = realPlace(shared) / std::string(sys::kPlaceOwnerName);
    // The step ends the line: its command last, nothing after it.
    EXPECT_TRUE(refused->line.ends_with(row.step(me, record, shared))) << refused->line;
    // The step followed: the folder is this installation's to record.
    fs::remove(record);
    EXPECT_FALSE(row.judge(me, shared));
    recordUploadFolder(me, shared);
    EXPECT_FALSE(row.judge(me, shared));
    // Another installation's record of the same folder: refused to that one.
    const fs::path other = installation(std::string("b-") + row.name, "bbbb");
    EXPECT_TRUE(row.judge(other, shared));
  }
}

// Every refusal of a folder that prints a command, for each reader: the
// command ends the line, nothing after it, and no other command is on it;
// the words of a take-over say when it will be taken.
TEST_F(StorePlaces, EveryRefusalsCommandEndsItsLine) {
  const fs::path me = installation("me", "aaaa");
  const fs::path owner = installation("owner", "eeee");
  const fs::path gone = folder_.path() / "gone" / "data" / "registry";
  const auto textOf = [](const fs::path& f) {
    return "driver={sqlite};server=" + f.string() + ";database=LumoraOA;uid=;pwd=";
  };
  const std::string takeOver = "--take-over";
  const std::string ownFolder = "--embedded --folder .";
  struct Row {
    std::string name;
    // Lays the folder out; the store that judges it and the folder.
    std::function<std::pair<fs::path, fs::path>()> make;
    // The command that ends the line for each reader: CommandLine, Host,
    // Window (empty: none).
    std::string command[3];
    std::vector<std::string> says = {};
  };
  int made = 0;
  const auto sharedOf = [&](const std::string& id, const fs::path& store, long long secondsAgo) {
    const fs::path shared = folder_.path() / ("shared-" + std::to_string(++made));
    fs::create_directories(shared);
    recordAt(shared, id, store, realPlace(shared));
    if (secondsAgo) age(shared, secondsAgo);
    return std::pair{me, shared};
  };
  const Row rows[] = {
      // Its hosts renewed it a moment ago: no take-over, the advice's own command.
      {"RenewedByAnInstallationThere", [&] { return sharedOf("eeee", owner, 0); },
       {ownFolder, ownFolder, ""}, {"仍在使用它"}},
      {"StoppedMinutesAgoItsFolderThere", [&] { return sharedOf("eeee", owner, kMarkLiveSeconds + 60); },
       {takeOver, takeOver, takeOver}, {"再删除或移走它的文件夹", "6 分钟前", "才能接管"}},
      {"StoppedADayAgoItsFolderThere", [&] { return sharedOf("eeee", owner, kMarkGoneSeconds + 60); },
       {takeOver, takeOver, takeOver}, {"24 小时前", "现在可以接管"}},
      {"ItsStoreGone", [&] { return sharedOf("bbbb", gone, kMarkLiveSeconds + 60); },
       {takeOver, takeOver, takeOver}, {"确认那个安装不再使用它之后", "才能接管"}},
      {"ACopyBesideItsOriginalsFolder",
       [&] {
         const fs::path original = installation("original", "oooo");
         const fs::path outside = folder_.path() / "outside" / "db";
         fs::create_directories(outside);
         setValue(original, "ConnectString", textOf(outside));
         EXPECT_FALSE(claimEmbeddedFolder(original, textOf(outside), PlaceReader::Host));
         fs::remove(outside / std::string(sys::kPlaceOwnerName));
         setValue(original, kStoreIdValue, "aaaa");
         const fs::path copy = copiedFrom(original, "copy");
         return std::pair{copy, outside};
       },
       {takeOver, takeOver, takeOver}, {"再删除或移走它的文件夹"}},
      {"WhatItsOriginalNamedWhenCopied",
       [&] {
         const fs::path original = installation("named", "aaaa");
         const fs::path outside = folder_.path() / "named outside" / "db";
         fs::create_directories(outside);
         setValue(original, "ConnectString", textOf(outside));
         const fs::path copy = copiedFrom(original, "named-copy");
         fs::rename(folder_.path() / "named", folder_.path() / "named-away");
         return std::pair{copy, outside};
       },
       {ownFolder, ownFolder, ""}, {"本安装复制自的安装"}},
      {"InsideAnothersDataFolder",
       [&] {
         const fs::path inner = owner.parent_path() / "inner";
         fs::create_directories(inner);
         return std::pair{me, inner};
       },
       {ownFolder, ownFolder, ""}},
  };
  const PlaceReader readers[] = {PlaceReader::CommandLine, PlaceReader::Host, PlaceReader::Window};
  std::vector<std::string> printed;
  recordCommands([&](const std::string& c) { printed.push_back(c); });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto [root, folder] = row.make();
    for (int r = 0; r < 3; ++r) {
      SCOPED_TRACE(r);
      printed.clear();
      const auto refused = embeddedFolderRefusal(root, textOf(folder), readers[r]);
      ASSERT_TRUE(refused);
      const std::string& line = refused->line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
      for (const std::string& part : row.says) EXPECT_NE(line.find(part), std::string::npos) << part << "\n" << line;
      std::vector<std::string> on;
      for (const std::string& c : printed)
        if (line.find(c) != std::string::npos) on.push_back(c);
      if (row.command[r].empty()) {
        EXPECT_TRUE(on.empty()) << line;
        EXPECT_FALSE(commandIn(line)) << line;
        continue;
      }
      ASSERT_EQ(on.size(), 1u) << line;
      EXPECT_TRUE(on[0].ends_with(row.command[r])) << on[0];
      EXPECT_EQ(line.find(on[0]), line.size() - on[0].size()) << line;
      const auto at = commandIn(line);
      ASSERT_TRUE(at) << line;
      EXPECT_EQ(line.substr(*at), on[0]);
    }
  }
  recordCommands({});
}

// Below each folder the store names, at every depth: another
// installation's data folder is found by its store or its record, and said
// in one line naming that folder; the installation's own, a store of its
// own id put aside and a user's file that is a database marked by another
// store are none of another's.
TEST_F(StorePlaces, AnotherInstallationBelowAPlaceIsFoundAtAnyDepth) {
  const fs::path me = installation("a", "aaaa");
  for (const Place& place : placesOf(me)) {
    if (place.kind == PlaceKind::Archive || place.kind == PlaceKind::Store) continue;
    SCOPED_TRACE(kindName(place.kind));
    fs::create_directories(place.path);
    // What lies there already: its own store and record, a store of its
    // own id put aside, and an upload holding another store's mark.
    const fs::path aside = place.path / "kept" / "registry";
    fs::create_directories(aside);
    setValue(aside, kStoreIdValue, "aaaa");
    recordAt(place.path / "kept", "aaaa", me, realPlace(place.path / "kept"));
    writeFile(place.path / "uploads" / "a-user's.db", "SQLite format 3 ... OA_StoreMark bbbb");
    EXPECT_FALSE(InnerPlaces::isJudged((place.path / "uploads" / "a-user's.db").string()));
    EXPECT_FALSE(walked(me, place.path));
    for (int depth = 1; depth <= 6; ++depth) {
      SCOPED_TRACE(depth);
      const fs::path under = place.path / ("at-" + std::to_string(depth));
      const fs::path data = nestedInstallation(under, depth, "bbbb");
      const auto found = walked(me, place.path);
      ASSERT_TRUE(found);
      EXPECT_EQ(found->storeId, "bbbb");
      // Its data folder, by its store; or its upload folder, by its record.
      EXPECT_TRUE(found->folder == data || found->folder == data / "file") << found->folder;
      const std::string line = InnerPlaces::refusalOf(*found, placeLabel(place.kind, place.path));
      EXPECT_NE(line.find(found->folder.string()), std::string::npos) << line;
      EXPECT_NE(line.find(place.path.string()), std::string::npos) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos);
      // Its record alone, its store moved out: found by the record.
      fs::rename(data / "registry", folder_.path() / ("moved-" + kindName(place.kind) + std::to_string(depth)));
      const auto byRecord = walked(me, place.path);
      ASSERT_TRUE(byRecord);
      EXPECT_EQ(byRecord->folder, data / "file");
      fs::remove_all(under);
      EXPECT_FALSE(walked(me, place.path));
    }
  }
}

// The place table. Each place a store records (its upload folder, an
// embedded folder outside its data folder, the folder of its archive) ×
// what lies in it (another's store, its place record alone, a note named
// registry, a folder named registry, a store that cannot say its id beside
// its other files) × where (1 to 8 folders down, behind a first folder of
// 100,001 entries, behind a link, the place itself a link, behind a folder
// that cannot be read) × the history (the other there first; moved or
// copied in after the place was recorded; the place recorded by an earlier
// build's judge, which looked a few folders down). Each row is followed by
// the other's restart (its own places judged) and this one's backup (the
// walk a backup makes).
TEST_F(StorePlaces, ThePlaceTable) {
  enum class What { Store, RecordAlone, Note, RegistryFolder, StoreUnread };
  enum class Where { Depth, BehindBigFolder, BehindLink, PlaceALink, BehindUnreadable };
  enum class History { ThereFirst, MovedIn, CopiedIn, Shallow };
  const char* whatNames[] = {"store", "record", "note", "registry-folder", "unread-store"};
  const char* whereNames[] = {"depth", "behind-100001", "behind-link", "place-a-link", "behind-unreadable"};
  const char* historyNames[] = {"there-first", "moved-in", "copied-in", "shallow"};
  const bool root = ::geteuid() == 0;
  const fs::path b = installation("b", "bbbb");
  const auto textOf = [](const fs::path& f) { return "driver={sqlite};server=" + f.string() + ";database=LumoraOA"; };
  struct Kind {
    const char* name;
    bool recorded;  // a record at the place's top says whose it is
    std::function<std::optional<PlaceRefusal>(const fs::path&, std::vector<std::string>*)> record;
  };
  const Kind kinds[] = {
      {"uploads", true,
       [&](const fs::path& place, std::vector<std::string>* told) -> std::optional<PlaceRefusal> {
         if (auto refused = uploadFolderRefusal(b, place, PlaceReader::Host, told)) return refused;
         recordUploadFolder(b, place, told);
         return std::nullopt;
       }},
      {"embedded", true,
       [&](const fs::path& place, std::vector<std::string>* told) {
         return claimEmbeddedFolder(b, textOf(place), PlaceReader::Host, told);
       }},
      {"archive", false,
       [&](const fs::path& place, std::vector<std::string>* told) {
         return archiveFolderRefusal(b, place / "b.tar.zst", told);
       }},
  };
  // Another installation's data folder at `data`, its store recording it
  // there and its upload folder recording it, as its starts leave them.
  const auto anotherAt = [&](const fs::path& data, const std::string& id) {
    fs::create_directories(data / "registry");
    setValue(data / "registry", kStoreIdValue, id);
    setValue(data / "registry", kSysPathValue, data.string());
    setValue(data / "registry", kStorePlaceValue, (data / "registry").string());
    fs::create_directories(data / "file");
    recordAt(data / "file", id, data / "registry", realPlace(data / "file"));
  };
  int row = 0;
  for (const Kind& kind : kinds) {
    // One place behind a big first folder for each kind, made once.
    const fs::path big = folder_.path() / (std::string("big-") + kind.name);
    fs::create_directories(big / "aaa-first");
    for (int i = 0; i < 100001; ++i) std::ofstream(big / "aaa-first" / std::to_string(i));
    for (int h = 0; h < 4; ++h) {
      const History history = static_cast<History>(h);
      if (!kind.recorded && history != History::ThereFirst) continue;  // an archive's folder is judged once, when named
      for (int w = 0; w < 5; ++w) {
        const Where where = static_cast<Where>(w);
        for (int depth = 1; depth <= (where == Where::Depth ? 8 : 1); ++depth) {
          for (int t = 0; t < 5; ++t) {
            const What what = static_cast<What>(t);
            SCOPED_TRACE(std::string(kind.name) + " " + whatNames[t] + " " + whereNames[w] + " " +
                         std::to_string(depth) + " " + historyNames[h]);
            ++row;
            const fs::path real = where == Where::BehindBigFolder ? big : folder_.path() / ("p" + std::to_string(row));
            fs::create_directories(real);
            fs::path given = real;
            if (where == Where::PlaceALink) {
              given = folder_.path() / ("l" + std::to_string(row));
              fs::create_directory_symlink(real, given);
            }
            // Where the other's folder lies.
            fs::path at = real / ("zzz" + std::to_string(row));
            fs::path outside;
            if (where == Where::BehindLink) {
              outside = folder_.path() / ("o" + std::to_string(row));
              fs::create_directories(outside);
              fs::create_directory_symlink(outside, at);
              at = outside;
            }
            if (where == Where::BehindUnreadable) at /= "locked";
            fs::path inner = at;
            for (int d = 2; d <= depth; ++d) inner /= "d" + std::to_string(d);
            if (where == Where::BehindLink) inner /= "x";
            // The other's data folder, or the folder of what stands for it.
            const fs::path theirs = inner / "data";
            const auto place = [&] {
              fs::create_directories(theirs);
              switch (what) {
                case What::Store: anotherAt(theirs, "aaaa"); break;
                case What::RecordAlone: recordAt(theirs, "aaaa", folder_.path() / "gone" / "registry", realPlace(theirs)); break;
                case What::Note: writeFile(theirs / "registry", "my notes"); break;
                case What::RegistryFolder: writeFile(theirs / "registry" / "a.gif", "GIF89a"); break;
                case What::StoreUnread:
                  writeFile(theirs / "registry", "garbled");
                  writeFile(theirs / kMachineKeyFile);
                  if (!root) fs::permissions(theirs / "registry", fs::perms::none);
                  break;
              }
              if (where == Where::BehindUnreadable && !root) fs::permissions(at, fs::perms::none);
            };
            const bool real_ = what == What::Store || what == What::RecordAlone || what == What::StoreUnread;
            const bool seen = where != Where::BehindLink && (where != Where::BehindUnreadable || root);
            const fs::path record = real / std::string(sys::kPlaceOwnerName);
            std::vector<std::string> told;
            if (history == History::ThereFirst || history == History::Shallow) {
              place();
              if (history == History::Shallow)
                writeFile(record, "store bbbb\nat " + b.string() + "\nplace " + real.string() + "\n");
              const std::string before = fs::exists(record) ? std::to_string(fs::file_size(record)) : "none";
              const auto refused = kind.record(given, &told);
              ASSERT_EQ(refused.has_value(), real_ && seen) << (refused ? refused->line : "");
              if (refused) {
                // Which lies inside which: the other's folder in this one's place.
                EXPECT_NE(refused->line.find(" 中的文件夹 " + theirs.string()), std::string::npos) << refused->line;
                EXPECT_NE(refused->line.find("属于另一个安装"), std::string::npos) << refused->line;
                EXPECT_NE(refused->line.find(given.string()), std::string::npos) << refused->line;
                EXPECT_EQ(refused->line.find('\n'), std::string::npos);
                // Nothing recorded.
                EXPECT_EQ(fs::exists(record) ? std::to_string(fs::file_size(record)) : "none", before);
              } else if (kind.recorded) {
                EXPECT_TRUE(fs::exists(record));
              }
              if (where == Where::BehindUnreadable && !root) {
                ASSERT_EQ(told.size(), 1u);
                EXPECT_NE(told[0].find(at.string()), std::string::npos) << told[0];
              }
              // Then the other, there first, restarts: none of its own
              // places is refused, whatever this one recorded around it.
              if (what == What::Store && seen)
                for (const Place& p : placesOf(theirs / "registry")) {
                  if (p.kind != PlaceKind::Store && p.kind != PlaceKind::System && p.kind != PlaceKind::Uploads) continue;
                  EXPECT_FALSE(placeRefusal(theirs / "registry", p, std::nullopt, PlaceReader::Host))
                      << placeRefusal(theirs / "registry", p, std::nullopt, PlaceReader::Host)->line;
                }
            } else {
              // Recorded first, whole; then the other moved or copied in.
              ASSERT_FALSE(kind.record(given, &told));
              const std::string before = fs::exists(record) ? std::to_string(fs::file_size(record)) : "none";
              place();
              if (what == What::Store) {
                const fs::path was = history == History::CopiedIn ? folder_.path() / ("orig" + std::to_string(row))
                                                                   : folder_.path() / ("was" + std::to_string(row));
                if (history == History::CopiedIn) anotherAt(was, "aaaa");
                setValue(theirs / "registry", kStorePlaceValue, (was / "registry").string());
              }
              // This one keeps its place, its record as it was.
              EXPECT_FALSE(kind.record(given, &told));
              EXPECT_EQ(fs::exists(record) ? std::to_string(fs::file_size(record)) : "none", before);
              // The one that came is refused before it records its place there.
              if (what == What::Store && seen) {
                const auto refused = movedInRefusal(theirs / "registry", PlaceReader::Host);
                ASSERT_TRUE(refused);
                EXPECT_NE(refused->line.find("在文件夹 " + real.string() + " 中，那个文件夹属于另一个安装"),
                          std::string::npos)
                    << refused->line;
              }
            }
            // Then this one backs up: the walk finds what is another's.
            if (kind.recorded && (root || where != Where::BehindUnreadable)) {
              const auto found = walked(b, real);
              EXPECT_EQ(found.has_value(), real_ && seen) << (found ? found->folder.string() : "");
            }
            if (!root && where == Where::BehindUnreadable) fs::permissions(at, fs::perms::owner_all);
            if (!root && what == What::StoreUnread) fs::permissions(theirs / "registry", fs::perms::owner_all);
            fs::remove_all(where == Where::BehindLink ? outside : at);
            if (where == Where::BehindLink) fs::remove(real / ("zzz" + std::to_string(row)));
            if (where == Where::BehindBigFolder) fs::remove(record);
          }
        }
      }
    }
  }
}

// Taking over an embedded folder outside the data folder from the
// installation a copy was made from, its record there or deleted, that
// installation's folder there or moved away: while the folder is there,
// the line says it is stopped and its folder deleted or moved first; with
// both gone the folder is the copy's.
TEST_F(StorePlaces, TakingOverSaysWhenTheOriginalsFolderMustGoFirst) {
  const fs::path original = installation("a", "aaaa");
  const fs::path embedded = folder_.path() / "outside" / "db";
  fs::create_directories(embedded);
  const std::string text = "driver={sqlite};server=" + embedded.string() + ";database=LumoraOA";
  setValue(original, "ConnectString", text);
  ASSERT_FALSE(claimEmbeddedFolder(original, text, PlaceReader::Host));
  const fs::path copy = copiedFrom(original, "c");
  const fs::path record = embedded / std::string(sys::kPlaceOwnerName);
  const std::string recordText = [&] {
    std::ifstream in(record);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  const std::string goesFirst = "再删除或移走它的文件夹 " + original.parent_path().string();
  const std::string step = "/DbLinkSetup --embedded --folder " + embedded.string() + " --take-over";
  const struct {
    const char* name;
    bool recordThere, originalThere;
    std::vector<std::string> says;  // empty: the copy's
  } rows[] = {
      {"RecordAndFolderThere", true, true, {goesFirst, "请删除 " + record.string(), step}},
      {"RecordDeletedFolderThere", false, true, {goesFirst, step}},
      {"RecordThereFolderMoved", true, false, {"确认那个安装不再使用它之后", "请删除 " + record.string(), step}},
      {"BothGone", false, false, {}},
  };
  const fs::path away = folder_.path() / "a-away";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.recordThere) {
      writeFile(record, recordText);
      age(embedded, kMarkLiveSeconds + 60);
    } else {
      fs::remove(record);
    }
    if (!row.originalThere) fs::rename(folder_.path() / "a", away);
    const auto refused = embeddedFolderRefusal(copy, text, PlaceReader::CommandLine);
    ASSERT_EQ(refused.has_value(), !row.says.empty()) << (refused ? refused->line : "");
    for (const std::string& part : row.says) EXPECT_NE(refused->line.find(part), std::string::npos) << refused->line;
    if (refused) EXPECT_EQ(refused->line.find('\n'), std::string::npos);
    if (!row.originalThere) fs::rename(away, folder_.path() / "a");
  }
}

// A store made where another installation was, after that one moved: the
// places it finds recorded for the id there are that one's, though their
// records name the path this store has now.
TEST_F(StorePlaces, AStoreMadeWhereAMovedOneWasTakesNoneOfItsPlaces) {
  const fs::path old = installation("a", "aaaa");
  const fs::path outside = folder_.path() / "outside";
  const fs::path uploads = outside / "uploads", embedded = outside / "db";
  fs::create_directories(uploads);
  fs::create_directories(embedded);
  setValue(old, kUploadFolderValue, uploads.string());
  setValue(old, "ConnectString", "driver={sqlite};server=" + embedded.string() + ";database=LumoraOA");
  recordUploadFolder(old, uploads);
  ASSERT_FALSE(claimEmbeddedFolder(old, "driver={sqlite};server=" + embedded.string() + ";database=LumoraOA",
                                   PlaceReader::Host));
  const std::vector<Place> places = placesOf(old);
  // The original moved away, a new store at its old path naming the same.
  fs::rename(folder_.path() / "a", folder_.path() / "a-moved");
  const fs::path fresh = installation("a", "nnnn");
  setValue(fresh, kUploadFolderValue, uploads.string());
  setValue(fresh, "ConnectString", "driver={sqlite};server=" + embedded.string() + ";database=LumoraOA");
  for (const Place& place : places) {
    if (place.kind != PlaceKind::Uploads && place.kind != PlaceKind::Embedded && place.kind != PlaceKind::Archive)
      continue;
    SCOPED_TRACE(kindName(place.kind));
    const std::optional<PlaceRecord> recorded =
        place.kind == PlaceKind::Archive ? std::optional(PlaceRecord{{"aaaa", old}, realPlace(place.path)})
                                         : std::nullopt;
    if (place.kind == PlaceKind::Archive) writeFile(place.path);
    const auto refused = placeRefusal(fresh, place, recorded, PlaceReader::Host);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->line.find("属于另一个安装"), std::string::npos) << refused->line;
    // The moved one, whose id they record, keeps them.
    const fs::path moved = folder_.path() / "a-moved" / "data" / "registry";
    Place there = place;
    if (place.kind == PlaceKind::Archive) there.path = folder_.path() / "a-moved" / "data" / "backup" / "auto.tar.zst";
    EXPECT_FALSE(placeRefusal(moved, there, recorded, PlaceReader::Host));
  }
}

// A copy's places that its original named when it was copied stay the
// original's after that one moved away, whether or not a file or a record
// is there yet; a folder whose record the original kept is judged by it
// (removing it gives the folder up); a place of its own is the copy's.
TEST_F(StorePlaces, ACopyKeepsOffWhatItsOriginalNamedWhereverThatGoes) {
  const fs::path original = installation("a", "aaaa");
  const fs::path outside = folder_.path() / "outside";
  const fs::path archive = outside / "never-written.tar.zst", uploads = outside / "uploads",
                 embedded = outside / "db";
  fs::create_directories(uploads);
  fs::create_directories(embedded);
  setValue(original, "SysBackUp", archive.string());
  setValue(original, kUploadFolderValue, uploads.string());
  setValue(original, "ConnectString", "driver={sqlite};server=" + embedded.string() + ";database=LumoraOA");
  struct Case {
    std::string name;
    bool uploadRecorded;  // the original's hosts recorded its upload folder before the copy
  };
  for (const Case& c : {Case{"NoRecordYet", false}, Case{"ItsRecordThere", true}}) {
    SCOPED_TRACE(c.name);
    fs::remove(uploads / std::string(sys::kPlaceOwnerName));
    if (c.uploadRecorded) {
      recordUploadFolder(original, uploads);
      age(uploads, kMarkLiveSeconds + 60);
    }
    // The copy as its first start leaves it: a new id, the original named.
    const fs::path copy = copiedFrom(original, "c-" + c.name);
    const fs::path away = folder_.path() / ("a-away-" + c.name);
    fs::rename(folder_.path() / "a", away);
    for (const Place& place : placesOf(copy)) {
      SCOPED_TRACE(kindName(place.kind));
      const auto refused = placeRefusal(copy, place, std::nullopt, PlaceReader::CommandLine);
      const bool brought = place.kind == PlaceKind::Archive || place.kind == PlaceKind::Uploads ||
                           place.kind == PlaceKind::Embedded;
      ASSERT_EQ(refused.has_value(), brought) << (refused ? refused->line : "");
      if (!refused) continue;
      EXPECT_EQ(refused->line.find('\n'), std::string::npos);
      if (place.kind == PlaceKind::Uploads && c.uploadRecorded) {
        // By its record: the step that takes it, followed, gives it up.
        EXPECT_NE(refused->line.find("请删除"), std::string::npos) << refused->line;
        fs::remove(uploads / std::string(sys::kPlaceOwnerName));
        EXPECT_FALSE(placeRefusal(copy, place, std::nullopt, PlaceReader::CommandLine));
        continue;
      }
      EXPECT_NE(refused->line.find(original.string()), std::string::npos) << refused->line;
      EXPECT_NE(refused->line.find("aaaa"), std::string::npos) << refused->line;
      // Nothing written there yet, or gone since (an archive rotated away):
      // the advice names another place, and no step that would take it.
      EXPECT_EQ(refused->line.find("删除"), std::string::npos) << refused->line;
    }
    // Given places of its own, it writes them.
    setValue(copy, "SysBackUp", (copy.parent_path() / "own.tar.zst").string());
    fs::create_directories(copy.parent_path() / "file");
    setValue(copy, kUploadFolderValue, (copy.parent_path() / "file").string());
    setValue(copy, "ConnectString", "driver={sqlite};server=" + copy.parent_path().string() + ";database=LumoraOA");
    for (const Place& place : placesOf(copy))
      EXPECT_FALSE(placeRefusal(copy, place, std::nullopt, PlaceReader::CommandLine)) << kindName(place.kind);
    fs::rename(away, folder_.path() / "a");
  }
}

// The system folder before a first start records it: the data folder a
// host was given, or a data folder's own store's folder; never the folder
// that holds a store kept elsewhere, which stores side by side share.
TEST_F(StorePlaces, TheSystemFolderBeforeAFirstStart) {
  const fs::path shared = folder_.path() / "stores";
  const fs::path a = shared / "regA", b = shared / "regB";
  for (const fs::path& root : {a, b}) {
    fs::create_directories(root);
    setValue(root, kStoreIdValue, root.filename().string() == "regA" ? "aaaa" : "bbbb");
  }
  EXPECT_FALSE(systemFolderOf(a));
  const fs::path dataB = folder_.path() / "b-data";
  fs::create_directories(dataB);
  ASSERT_EQ(systemFolderOf(b, dataB), dataB);
  for (const Place& p : placesOf(b, dataB)) {
    SCOPED_TRACE(kindName(p.kind));
    EXPECT_NE(p.path, shared);
    EXPECT_FALSE(placeRefusal(b, p, std::nullopt, PlaceReader::Host)) << placeRefusal(b, p, std::nullopt,
                                                                                        PlaceReader::Host)->line;
  }
  const fs::path own = folder_.path() / "c" / "data" / "registry";
  fs::create_directories(own);
  EXPECT_EQ(systemFolderOf(own), own.parent_path());
  // Recorded, syspath stands whatever a host was given.
  setValue(b, kSysPathValue, dataB.string());
  EXPECT_EQ(systemFolderOf(b, folder_.path() / "elsewhere"), dataB);
}

// A database copied into the copy's data folder from its original after
// the copy (the way out of its refusal): the copy's once its only mark is
// that of the store the copy was made from and it has no other link;
// anything else is left as it is, for the marks' own judgement.
TEST_F(StorePlaces, ADatabaseCopiedInFromTheOriginalIsTheCopys) {
  const fs::path copy = installation("c", "cccc");
  const fs::path data = copy.parent_path();
  setValue(copy, kCopyOfIdValue, "aaaa");
  setValue(copy, kCopyOfValue, (folder_.path() / "a" / "data" / "registry").string());
  const auto textIn = [](const fs::path& folder, const std::string& db) {
    return "driver={sqlite};server=" + folder.string() + ";database=" + db + ";uid=;pwd=";
  };
  // A database at `folder` whose marks are the ids given.
  const auto database = [&](const fs::path& folder, const std::vector<std::string>& ids) {
    for (const char* name : {"LumoraOA", "LumoraOASample"}) {
      fs::create_directories(folder);
      fs::remove(folder / (std::string(name) + ".db"));
      auto conn = db::defaultFactory()->open(textIn(folder, name));
      conn->createTable(kStoreMarkTable, {db::ColumnDef{"StoreID", db::ColumnType::VarChar, 64},
                                          db::ColumnDef{"StorePlace", db::ColumnType::VarChar, 1000},
                                          db::ColumnDef{"MarkedIn", db::ColumnType::VarChar, 200}});
      for (const std::string& id : ids)
        conn->execute(std::string("INSERT INTO ") + kStoreMarkTable + " (StoreID, MarkedIn) VALUES (?, ?)",
                      {Value(id), Value(std::string(name))});
    }
  };
  const auto marks = [&](const fs::path& folder) {
    auto conn = db::defaultFactory()->open(textIn(folder, "LumoraOA"));
    std::string out;
    for (const StoreMark& m : marksIn(*conn, "LumoraOA")) out += m.storeId + " ";
    return out;
  };
  const fs::path outside = folder_.path() / "outside";
  const struct {
    const char* name;
    fs::path folder;
    std::vector<std::string> ids;
    bool linked;
    bool taken;
  } cases[] = {
      {"TheOriginalsInItsDataFolder", data, {"aaaa"}, false, true},
      {"AnotherInstallationsInItsDataFolder", data, {"bbbb"}, false, false},
      {"TheOriginalsAndAnothers", data, {"aaaa", "bbbb"}, false, false},
      {"Unmarked", data, {}, false, false},
      {"TheOriginalsButHardLinked", data, {"aaaa"}, true, false},
      {"TheOriginalsOutsideItsFolder", outside, {"aaaa"}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    database(c.folder, c.ids);
    for (const char* name : {"LumoraOA.db", "LumoraOASample.db"}) {
      const fs::path link = folder_.path() / ("linked-" + std::string(name));
      fs::remove(link);
      if (c.linked) ASSERT_EQ(::link((c.folder / name).c_str(), link.c_str()), 0);
    }
    const std::string before = marks(c.folder);
    const std::vector<std::string> lines = adoptCopiedDatabases(copy, textIn(c.folder, "LumoraOA"));
    EXPECT_EQ(marks(c.folder), c.taken ? "cccc " : before);
    EXPECT_EQ(lines.size(), c.taken ? 2u : 0u);
    if (c.taken) {
      EXPECT_NE(lines[0].find((c.folder / "LumoraOA.db").string()), std::string::npos) << lines[0];
      // Taken once: the next start says nothing.
      EXPECT_TRUE(adoptCopiedDatabases(copy, textIn(c.folder, "LumoraOA")).empty());
    }
  }
  // A store that is no copy takes nothing.
  const fs::path plain = installation("p", "pppp");
  database(plain.parent_path(), {"aaaa"});
  EXPECT_TRUE(adoptCopiedDatabases(plain, textIn(plain.parent_path(), "LumoraOA")).empty());
}

}  // namespace
}  // namespace lumora::config
