// Whether an installation may write a place: every place its store names
// (placesOf, so a place added later joins the walk), each laid out as it
// can be, judged by the one judge every host and tool asks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <set>

#include "config/quellin.h"
#include "config/store_places.h"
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

TEST_F(StorePlaces, AnUploadFolderRecordedAsAnothersSaysWhoseAndTheStepThatTakesIt) {
  const fs::path me = installation("a", "aaaa");
  const fs::path shared = folder_.path() / "shared-uploads";
  fs::create_directories(shared);
  const fs::path gone = folder_.path() / "a-before" / "data" / "registry";
  recordAt(shared, "bbbb", gone, realPlace(shared));
  const auto refused = uploadFolderRefusal(me, shared, PlaceReader::Host);
  ASSERT_TRUE(refused);
  EXPECT_NE(refused->line.find(gone.string()), std::string::npos) << refused->line;
  EXPECT_NE(refused->line.find("最后写于"), std::string::npos) << refused->line;
  const fs::path record = realPlace(shared) / std::string(sys::kPlaceOwnerName);
  EXPECT_NE(refused->line.find("请删除 " + record.string()), std::string::npos) << refused->line;
  // The step followed: the folder is this installation's to record.
  fs::remove(record);
  EXPECT_FALSE(uploadFolderRefusal(me, shared, PlaceReader::Host));
  recordUploadFolder(me, shared);
  EXPECT_FALSE(uploadFolderRefusal(me, shared, PlaceReader::Host));
  // Another installation's record of the same folder: refused to that one.
  const fs::path other = installation("b", "bbbb");
  EXPECT_TRUE(uploadFolderRefusal(other, shared, PlaceReader::Host));
}

}  // namespace
}  // namespace lumora::config
