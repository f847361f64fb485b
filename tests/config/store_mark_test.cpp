// The marks that tell which installation serves a database: the verdict
// for each layout of marks over a pair, and the marks written, refreshed
// and taken over in a real database, by the database's own clock.
#include <gtest/gtest.h>

#include "config/store_mark.h"
#include "config/quellin.h"
#include "platform/value/vb.h"
#include "tests/platform/db/db_fixture.h"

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
        EXPECT_NE(line.find(c.gone ? "可以用 DbLinkSetup --take-over" : "才能用 DbLinkSetup --take-over"),
                  std::string::npos)
            << line;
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
                                       db::testing::col("RefreshTime", db::ColumnType::DateTime)});
  }
  std::vector<StoreMark> marks() { return readMarks(text_); }
  void pass(long long seconds) { now_ = vb::dateAdd("s", seconds, now_); }
  Date now_{2026, 3, 7, 9, 5, 0};
};

TEST_F(StoreMarks, AHostsMarkIsRefreshedWrittenAgainWhenRemovedAndAnothersIsLeft) {
  EXPECT_TRUE(marks().empty());
  writeMark(db(), "aaaa");
  ASSERT_EQ(marks().size(), 1u);
  EXPECT_EQ(marks()[0].storeId, "aaaa");
  EXPECT_EQ(marks()[0].age, 0);
  pass(90);
  EXPECT_EQ(marks()[0].age, 90);
  EXPECT_EQ(refreshMark(db(), "aaaa"), MarkRefresh::Refreshed);
  EXPECT_EQ(marks()[0].age, 0);

  exec(std::string("DELETE FROM ") + kStoreMarkTable);
  EXPECT_EQ(refreshMark(db(), "aaaa"), MarkRefresh::Rewritten);
  ASSERT_EQ(marks().size(), 1u);
  EXPECT_EQ(marks()[0].storeId, "aaaa");

  // Taken over by another: its hosts' refresh leaves the mark as it is.
  writeMark(db(), "bbbb");
  EXPECT_EQ(refreshMark(db(), "aaaa"), MarkRefresh::Another);
  ASSERT_EQ(marks().size(), 1u);
  EXPECT_EQ(marks()[0].storeId, "bbbb");
}

TEST_F(StoreMarks, OnlyAnInstallationGoneForGoodIsTakenOver) {
  writeMark(db(), "bbbb");
  pass(kMarkLiveSeconds + 60);  // stopped a while
  EXPECT_THROW(takeOverMarks(text_, "aaaa"), std::runtime_error);
  EXPECT_EQ(marks()[0].storeId, "bbbb");
  pass(kMarkGoneSeconds);
  takeOverMarks(text_, "aaaa");
  ASSERT_EQ(marks().size(), 1u);
  EXPECT_EQ(marks()[0].storeId, "aaaa");
  EXPECT_EQ(marks()[0].age, 0);
}

// A table of an earlier build holds an id alone: its mark has no time,
// and is written again without one.
TEST_F(StoreMarks, AnEarlierBuildsMarkHasNoTime) {
  db().dropTable(kStoreMarkTable);
  db().createTable(kStoreMarkTable, {db::testing::col("StoreID", db::ColumnType::VarChar, 64)});
  exec(std::string("INSERT INTO ") + kStoreMarkTable + " (StoreID) VALUES (?)", {Value("bbbb")});
  ASSERT_EQ(marks().size(), 1u);
  EXPECT_FALSE(marks()[0].age.has_value());
  takeOverMarks(text_, "aaaa");
  EXPECT_EQ(marks()[0].storeId, "aaaa");
  EXPECT_FALSE(marks()[0].age.has_value());
}

}  // namespace
}  // namespace lumora::config
