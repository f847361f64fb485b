// The marks that tell which installation serves a database: the verdict
// for each layout of marks over a pair, and the marks written, refreshed
// and taken over in a real database, by the database's own clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "config/quellin.h"
#include "config/store_mark.h"
#include "config/tool_command.h"
#include "platform/sys/registry.h"
#include "platform/value/vb.h"
#include "tests/platform/db/db_fixture.h"
#include "tests/support/temp_folder.h"

namespace lumora::config {
namespace {

using Kind = MarkVerdict::Kind;

constexpr long long kDay = 86400;

struct VerdictCase {
  std::string name;
  std::string database;  // the database the text names
  std::vector<StoreMark> marks;
  Kind kind;
  bool earlier = false;
  bool gone = false;
};

TEST(StoreMarkVerdict, EachLayoutOfMarks) {
  const std::optional<long long> none;
  const VerdictCase cases[] = {
      {"NoMark", "LumoraOA", {}, Kind::Free},
      {"Own", "LumoraOA", {{"LumoraOA", "mine", 10}}, Kind::Free},
      {"OwnOfAnEarlierBuild", "LumoraOA", {{"LumoraOA", "mine", none}}, Kind::Free},
      {"OwnWithItsPartnerUnmarked", "LumoraOASample", {{"LumoraOASample", "mine", 10}}, Kind::Free},
      {"AnothersRunning", "LumoraOA", {{"LumoraOA", "other", 10}}, Kind::Foreign},
      {"AnothersStopped", "LumoraOA", {{"LumoraOA", "other", kDay - 1}}, Kind::Foreign},
      {"AnothersGoneForGood", "LumoraOA", {{"LumoraOA", "other", kDay}}, Kind::Foreign, false, true},
      {"AnothersOfAnEarlierBuild", "LumoraOA", {{"LumoraOA", "other", none}}, Kind::Foreign, true, true},
      {"TheUnmarkedPartnerOfAnothers", "LumoraOA", {{"LumoraOASample", "other", 10}}, Kind::Foreign},
      {"TheUnmarkedPartnerOfAnEarlierBuilds", "LumoraOASample", {{"LumoraOA", "other", none}}, Kind::Foreign,
       false, true},
      {"EarlierOnTheDatabaseAnothersOnThePartner", "LumoraOA",
       {{"LumoraOA", "old", none}, {"LumoraOASample", "other", 10}}, Kind::Foreign},
      {"APairSharedAtTheUpgrade", "LumoraOA", {{"LumoraOA", "mine", none}, {"LumoraOASample", "other", none}},
       Kind::Shared, false, true},
      {"APairShared", "LumoraOASample", {{"LumoraOASample", "mine", 5}, {"LumoraOA", "other", 5}}, Kind::Shared},
      {"NamesInAnyCase", "lumoraoa", {{"LumoraOASample", "other", 5}}, Kind::Foreign},
      {"ADatabaseOfItsOwnName", "SiteC", {{"SiteC", "mine", 5}}, Kind::Free},
  };
  for (const VerdictCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = "driver={postgresql};server=db;database=" + c.database + ";uid=u;pwd=";
    const MarkVerdict v = judgeMarks(text, c.marks, "mine");
    EXPECT_EQ(v.kind, c.kind);
    EXPECT_EQ(v.earlier, c.earlier);
    if (c.kind != Kind::Free) {
      EXPECT_EQ(v.gone(), c.gone);
      ASSERT_FALSE(v.others.empty());
    }
    if (c.kind == Kind::Foreign) {
      // Each reader's refusal says what to do.
      for (const auto& [reader, advice] : {std::pair{MarkReader::CommandLine, "--database"},
                                           std::pair{MarkReader::Window, "另一个数据库服务器"},
                                           std::pair{MarkReader::Host, "deploy/hosts.sh"}}) {
        const std::string line = foreignMarkText(v, reader);
        EXPECT_NE(line.find("属于另一个安装"), std::string::npos) << line;
        EXPECT_NE(line.find(advice), std::string::npos) << line;
        // One line, and its one command ends it: the take-over once it may be made.
        const std::string takeOver = programPath("DbLinkSetup").string() + " --take-over";
        if (c.gone) {
          EXPECT_TRUE(line.ends_with("要接管它的数据库（见 README），请运行：" + takeOver)) << line;
        } else {
          EXPECT_EQ(line.find(takeOver), std::string::npos) << line;
          EXPECT_NE(line.find("才能用 --take-over 接管"), std::string::npos) << line;
        }
        EXPECT_EQ(line.find('\n'), std::string::npos);
      }
    }
    if (c.kind == Kind::Shared) EXPECT_NE(sharedPairText(v).find("README"), std::string::npos);
  }
  // The embedded engine's advice names its own folder.
  const MarkVerdict file = judgeMarks("driver={sqlite};server=/b;database=LumoraOA;uid=;pwd=",
                                      {{"LumoraOA", "other", 10}}, "mine");
  EXPECT_NE(foreignMarkText(file, MarkReader::CommandLine).find("DbLinkSetup --embedded"), std::string::npos);
  EXPECT_NE(foreignMarkText(file, MarkReader::Window).find("数据库位置"), std::string::npos);
  EXPECT_NE(foreignMarkText(file, MarkReader::Host).find("DbLinkSetup --embedded"), std::string::npos);
  EXPECT_EQ(judgedDatabases("driver={sqlite};server=/d;database=LumoraOASample;uid=;pwd="),
            (std::vector<std::string>{"LumoraOASample", "LumoraOA"}));
  EXPECT_EQ(judgedDatabases("driver={sqlite};server=/d;database=SiteC;uid=;pwd="), (std::vector<std::string>{"SiteC"}));
}

class StoreMarks : public db::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    db::setDatabaseClock([this] { return now_; });
    db().createTable(kStoreMarkTable, {db::testing::col("StoreID", db::ColumnType::VarChar, 64),
                                       db::testing::col("RefreshTime", db::ColumnType::DateTime),
                                       db::testing::col("RefreshUtc", db::ColumnType::DateTime),
                                       db::testing::col("StorePlace", db::ColumnType::VarChar, 1000),
                                       db::testing::col("MarkedIn", db::ColumnType::VarChar, 200)});
  }
  std::vector<StoreMark> marks() { return readMarks(text_); }
  void pass(long long seconds) { now_ = vb::dateAdd("s", seconds, now_); }
  PlaceOwner owner(const std::string& id) { return {id, "/srv/" + id + "/data/registry"}; }
  Date now_{2026, 3, 7, 9, 5, 0};
};

TEST_F(StoreMarks, AHostsMarkIsRefreshedWrittenAgainWhenRemovedAndAnothersIsLeft) {
  EXPECT_TRUE(marks().empty());
  writeMark(db(), owner("aaaa"), database_);
  ASSERT_EQ(marks().size(), 1u);
  EXPECT_EQ(marks()[0].storeId, "aaaa");
  EXPECT_EQ(marks()[0].age, 0);
  EXPECT_FALSE(marks()[0].zoned);
  EXPECT_EQ(marks()[0].place, "/srv/aaaa/data/registry");
  pass(90);
  EXPECT_EQ(marks()[0].age, 90);
  EXPECT_EQ(refreshMark(db(), owner("aaaa"), database_), MarkRefresh::Refreshed);
  EXPECT_EQ(marks()[0].age, 0);

  exec(std::string("DELETE FROM ") + kStoreMarkTable);
  EXPECT_EQ(refreshMark(db(), owner("aaaa"), database_), MarkRefresh::Rewritten);
  ASSERT_EQ(marks().size(), 1u);
  EXPECT_EQ(marks()[0].storeId, "aaaa");
  EXPECT_EQ(marks()[0].place, "/srv/aaaa/data/registry");

  // Taken over by another: its hosts' refresh leaves the mark as it is.
  writeMark(db(), owner("bbbb"), database_);
  EXPECT_EQ(refreshMark(db(), owner("aaaa"), database_), MarkRefresh::Another);
  ASSERT_EQ(marks().size(), 1u);
  EXPECT_EQ(marks()[0].storeId, "bbbb");
}

// Prepared is what a host's preparation makes: the accounts' table. A
// database that is not there is none, and is not made by asking.
TEST_F(StoreMarks, ADatabaseIsPreparedOnceItHoldsTheAccountsTable) {
  EXPECT_FALSE(databasePrepared(text_));
  db().createTable("ZQ_UserInfor", {db::testing::col("UserName", db::ColumnType::VarChar, 20)});
  EXPECT_TRUE(databasePrepared(text_));
  const std::string absent = db::ConnectionText::parse(text_).database + "Absent";
  db::ConnectionText other = db::ConnectionText::parse(text_);
  other.database = absent;
  EXPECT_FALSE(databasePrepared(other.str()));
  EXPECT_FALSE(databaseExists(other.str()));
}

TEST_F(StoreMarks, OnlyAnInstallationGoneForGoodIsTakenOver) {
  writeMark(db(), owner("bbbb"), database_);
  pass(kMarkLiveSeconds + 60);  // stopped a while
  EXPECT_THROW(takeOverMarks(text_, owner("aaaa")), std::runtime_error);
  EXPECT_EQ(marks()[0].storeId, "bbbb");
  pass(kMarkGoneSeconds);
  takeOverMarks(text_, owner("aaaa"));
  ASSERT_EQ(marks().size(), 1u);
  EXPECT_EQ(marks()[0].storeId, "aaaa");
  EXPECT_EQ(marks()[0].age, 0);
}

// A mark the build before universal time wrote holds the time in its
// host's zone alone: read in any other zone it is at least its age less
// the zones' spread, so a fresh one is never taken for a stopped one.
TEST_F(StoreMarks, AMarkTimedInItsHostsZoneIsJudgedForTheFarthestZones) {
  struct Case {
    const char* name;
    long long behind;  // the writer's local time behind the reader's, in seconds
    bool live, gone;
  };
  const Case cases[] = {
      {"OneSecondOldFromTheFarthestZone", kZoneSpreadSeconds + 1, true, false},
      {"OneSecondOldInTheSameZone", 1, true, false},
      {"ADayOldAsTheFarthestZoneCounts", kZoneSpreadSeconds + kMarkGoneSeconds - 1, false, false},
      {"ADayOldInEveryZone", kZoneSpreadSeconds + kMarkGoneSeconds, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec(std::string("DELETE FROM ") + kStoreMarkTable);
    exec(std::string("INSERT INTO ") + kStoreMarkTable + " (StoreID, RefreshTime) VALUES (?, ?)",
         {Value("bbbb"), Value(vb::dateAdd("s", -c.behind, now_))});
    ASSERT_EQ(marks().size(), 1u);
    EXPECT_TRUE(marks()[0].zoned);
    const MarkVerdict v = judgeMarks(text_, marks(), "aaaa");
    ASSERT_EQ(v.kind, MarkVerdict::Kind::Foreign);
    EXPECT_EQ(v.gone(), c.gone);
    const std::string line = foreignMarkText(v, MarkReader::CommandLine);
    EXPECT_EQ(line.find("视为仍在运行") != std::string::npos, c.live) << line;
    if (c.gone)
      EXPECT_NO_THROW(takeOverMarks(text_, owner("aaaa")));
    else
      EXPECT_THROW(takeOverMarks(text_, owner("aaaa")), std::runtime_error);
  }
  // Written again by its host, upgraded: its age in universal time.
  exec(std::string("DELETE FROM ") + kStoreMarkTable);
  exec(std::string("INSERT INTO ") + kStoreMarkTable + " (StoreID, RefreshTime) VALUES (?, ?)",
       {Value("bbbb"), Value(vb::dateAdd("s", -kZoneSpreadSeconds, now_))});
  EXPECT_EQ(refreshMark(db(), owner("bbbb"), database_), MarkRefresh::Refreshed);
  pass(30);
  ASSERT_EQ(marks().size(), 1u);
  EXPECT_FALSE(marks()[0].zoned);
  EXPECT_EQ(marks()[0].age, 30);
}

// The host and the tool of one machine in zones a day apart read one age
// (the embedded engine's clock is the machine's own).
TEST_F(StoreMarks, HostAndToolInZonesADayApartReadOneAge) {
  if (onPostgres()) GTEST_SKIP() << "a server's session zone is fixed for the process; tests/server/store_marks.sh runs it";
  db::setDatabaseClock({});
  // The zone of this process, put back however the test ends.
  struct Zone {
    std::optional<std::string> kept;
    Zone() {
      if (const char* tz = std::getenv("TZ")) kept = tz;
    }
    void set(const char* tz) {
      ::setenv("TZ", tz, 1);
      ::tzset();
    }
    ~Zone() {
      kept ? (void)::setenv("TZ", kept->c_str(), 1) : (void)::unsetenv("TZ");
      ::tzset();
    }
  } zone;
  zone.set("Etc/GMT+12");  // UTC-12
  writeMark(db(), owner("bbbb"), database_);
  zone.set("Etc/GMT-14");  // UTC+14
  const std::vector<StoreMark> read = marks();
  ASSERT_EQ(read.size(), 1u);
  ASSERT_TRUE(read[0].age.has_value());
  EXPECT_FALSE(read[0].zoned);
  EXPECT_LT(*read[0].age, kMarkLiveSeconds);
  EXPECT_FALSE(judgeMarks(text_, read, "aaaa").gone());
}

// A copy of the database made on its server carries the mark of the one
// copied, written in that one: none of its own until a host serves it.
TEST_F(StoreMarks, AMarkWrittenInAnotherDatabaseIsNone) {
  exec(std::string("INSERT INTO ") + kStoreMarkTable +
           " (StoreID, RefreshUtc, StorePlace, MarkedIn) VALUES (?, oa_utcnow(), ?, ?)",
       {Value("bbbb"), Value("/srv/bbbb/data/registry"), Value("LumoraOAOther")});
  EXPECT_TRUE(marks().empty());
  writeMark(db(), owner("aaaa"), database_);
  ASSERT_EQ(marks().size(), 1u);
  EXPECT_EQ(marks()[0].storeId, "aaaa");
}

// A table of an earlier build holds an id alone: its mark has no time,
// and is written again without one.
TEST_F(StoreMarks, AnEarlierBuildsMarkHasNoTime) {
  db().dropTable(kStoreMarkTable);
  db().createTable(kStoreMarkTable, {db::testing::col("StoreID", db::ColumnType::VarChar, 64)});
  exec(std::string("INSERT INTO ") + kStoreMarkTable + " (StoreID) VALUES (?)", {Value("bbbb")});
  ASSERT_EQ(marks().size(), 1u);
  EXPECT_FALSE(marks()[0].age.has_value());
  takeOverMarks(text_, owner("aaaa"));
  EXPECT_EQ(marks()[0].storeId, "aaaa");
  EXPECT_FALSE(marks()[0].age.has_value());
}

// A server copy of a database an earlier build marked carries that mark as
// its own: the refusal says how to copy it so that it is not.
TEST(StoreMarkVerdict, AnEarlierBuildsMarkOnAServerSaysHowToCopyIt) {
  const std::string server = "driver={postgresql};server=db;database=OwnName;uid=u;pwd=";
  const std::string embedded = "driver={sqlite};server=/srv/x;database=OwnName";
  const struct {
    const char* name;
    std::string text;
    StoreMark mark;
    bool said;
  } cases[] = {
      {"ZonedOnAServer", server, {"OwnName", "other", 10, true}, true},
      {"UntimedOnAServer", server, {"OwnName", "other", std::nullopt}, true},
      {"ThisBuildsOnAServer", server, {"OwnName", "other", 10}, false},
      {"ZonedEmbedded", embedded, {"OwnName", "other", 10, true}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MarkVerdict v = judgeMarks(c.text, {c.mark}, "mine");
    ASSERT_EQ(v.kind, MarkVerdict::Kind::Foreign);
    const std::string line = foreignMarkText(v, MarkReader::CommandLine);
    EXPECT_EQ(line.find("TEMPLATE") != std::string::npos, c.said) << line;
  }
}

// Stores in folders of their own, as a place's record names them.
class PlaceOwners : public ::testing::Test {
 protected:
  std::filesystem::path store(const std::string& name, const std::string& id) {
    const std::filesystem::path root = folder_.path() / name / "registry";
    std::filesystem::create_directories(root);
    sys::RegistryStore(root).write(std::string(kQuellinKey) + std::string(kStoreIdValue), id);
    return root;
  }
  testsupport::TempFolder folder_;
};

TEST_F(PlaceOwners, ARecordIsItsIdsWhateverBecameOfItsPath) {
  const auto me = store("me", "aaaa");
  const auto other = store("other", "bbbb");
  const auto twin = store("twin", "aaaa");
  const auto movedOn = store("moved-on", "cccc");  // a copy that took its own id since
  std::filesystem::create_directory_symlink(folder_.path() / "me", folder_.path() / "me-link");
  const struct {
    const char* name;
    PlaceOwner owner;
    OwnerIs is;
  } cases[] = {
      {"NoOwner", {}, OwnerIs::Nobody},
      {"ItsOwnStore", {"aaaa", me}, OwnerIs::This},
      {"ItsOwnStoreByALink", {"aaaa", folder_.path() / "me-link" / "registry"}, OwnerIs::This},
      // Another id from this store's own path: an installation that was
      // here before it and moved away, whose place it stays.
      {"AnotherIdFromItsOwnPath", {"dddd", me}, OwnerIs::Another},
      {"AnotherIdFromItsOwnFolderByALink", {"dddd", folder_.path() / "me-link" / "registry"}, OwnerIs::Another},
      {"AnotherInstallations", {"bbbb", other}, OwnerIs::Another},
      {"AFolderOfItsOwnIdElsewhere", {"aaaa", twin}, OwnerIs::Twin},
      // This store, moved here since: its places stay its own.
      {"AStoreMovedAway", {"aaaa", folder_.path() / "gone" / "registry"}, OwnerIs::This},
      {"AStoreThatTookAnotherIdSince", {"aaaa", movedOn}, OwnerIs::This},
      // Another id is another's, whatever has become of its path.
      {"AnotherInstallationMovedAway", {"bbbb", folder_.path() / "gone" / "registry"}, OwnerIs::Another},
      {"AnotherWhosePathHoldsAnotherIdNow", {"bbbb", movedOn}, OwnerIs::Another},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(whoOwns(c.owner, me, "aaaa"), c.is);
  }
  // A database marked with this store's id by its twin is the twin's; one
  // marked from a folder gone is this installation's own.
  const std::string text = "driver={postgresql};server=db;database=SiteC;uid=u;pwd=";
  const MarkVerdict twinned = judgeMarks(text, {{"SiteC", "aaaa", 10, false, twin}}, "aaaa", me);
  EXPECT_EQ(twinned.kind, MarkVerdict::Kind::Twin);
  EXPECT_FALSE(twinned.own);
  for (const MarkReader reader : {MarkReader::CommandLine, MarkReader::Window, MarkReader::Host}) {
    const std::string line = twinMarkText(twinned, reader);
    EXPECT_NE(line.find(twin.string()), std::string::npos) << line;
    EXPECT_NE(line.find("--database"), std::string::npos) << line;
    EXPECT_EQ(line.find("新的注册表存储编号") != std::string::npos, reader == MarkReader::Host) << line;
  }
  const MarkVerdict moved =
      judgeMarks(text, {{"SiteC", "aaaa", 10, false, folder_.path() / "gone" / "registry"}}, "aaaa", me);
  EXPECT_EQ(moved.kind, MarkVerdict::Kind::Free);
  EXPECT_TRUE(moved.own);
}

}  // namespace
}  // namespace lumora::config
