// The store's record of the hosts' restarts: each host's last outcome, the
// request of each machine, lines no host writes passed over, and the
// lines of this machine's ended hosts dropped at the next write.
#include "platform/sys/registry_restarts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/local_files.h"
#include "tests/support/temp_folder.h"

namespace lumora::sys {
namespace {

namespace fs = std::filesystem;

class RestartRecordsTest : public ::testing::Test {
 protected:
  void write(const std::string& text) const {
    fs::create_directories(store_);
    std::ofstream(store_ / "restarts") << text;
  }
  std::string self() const {
    const HostProcess p = thisProcess();
    return std::to_string(p.pid) + " " + p.start + " " + p.boot + " " + thisMachine();
  }
  testsupport::TempFolder tmp_;
  const fs::path store_ = tmp_.path() / "registry";
};

// Every form of line: what is read, and what the next write keeps.
TEST_F(RestartRecordsTest, ReadsWhatHostsWriteAndKeepsOtherMachinesLines) {
  const HostProcess p = thisProcess();
  const std::string here = thisMachine();
  const struct {
    std::string name, line;
    bool read, keptByAWrite;
  } lines[] = {
      {"ThisHost", self() + " " + std::string(32, 'a') + " took\thttp://h:1/\tLumoraOA\t", true, false},
      {"AnEndedHost", std::to_string(p.pid) + "0 1 " + p.boot + " " + here + " - kept\ts\td\twhy", true, false},
      {"AnotherMachine", "42 7 boot2 elsewhere " + std::string(32, 'b') + " kept\ts\td\twhy", true, true},
      {"FieldMissing", "42 7 boot2 elsewhere took\ts\td\t", false, false},
      {"NeitherTookNorKept", "42 7 boot2 elsewhere - served\ts\td\t", false, false},
      {"NoToken", "42 7 boot2 elsewhere ABC took\ts\td\t", false, false},
      {"PidZero", "0 7 boot2 elsewhere - took\ts\td\t", false, false},
      {"TabsMissing", "42 7 boot2 elsewhere - took s d", false, false},
  };
  std::string text = "asked elsewhere " + std::string(32, 'c') + "\nasked " + here + " " + std::string(32, 'd') + "\n";
  for (const auto& l : lines) text += l.line + "\n";
  write(text);
  RestartRecords records(store_);
  EXPECT_EQ(records.asked(), std::string(32, 'd'));
  const auto read = records.outcomes();
  std::size_t expected = 0;
  for (const auto& l : lines) expected += l.read;
  EXPECT_EQ(read.size(), expected);

  // This host's outcome replaces its earlier line, its reason whole.
  records.record({p, "", std::string(32, 'd'), false, "http://h:1/", "LumoraOASample", "a\tb\nc 磁盘已满"});
  std::ifstream in(store_ / "restarts");
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const auto& l : lines) {
    SCOPED_TRACE(l.name);
    EXPECT_EQ(after.find(l.line + "\n") != std::string::npos, l.keptByAWrite) << after;
  }
  EXPECT_NE(after.find("asked elsewhere " + std::string(32, 'c') + "\n"), std::string::npos) << after;
  const auto mine = outcomeOf(records.outcomes(), p, std::string(32, 'd'));
  ASSERT_TRUE(mine);
  EXPECT_FALSE(mine->took);
  EXPECT_EQ(mine->reason, "a\tb\nc 磁盘已满");
  EXPECT_EQ(mine->machine, here);
  // Another request, or another machine's line of the same process: none.
  EXPECT_FALSE(outcomeOf(records.outcomes(), p, std::string(32, 'c')));
  auto elsewhere = *mine;
  elsewhere.machine = "elsewhere";
  EXPECT_FALSE(outcomeOf({elsewhere}, p, std::string(32, 'd')));
}

// A new request replaces this machine's only; each is new.
TEST_F(RestartRecordsTest, ARequestReplacesOnlyThisMachinesOwn) {
  write("asked elsewhere " + std::string(32, 'c') + "\n");
  RestartRecords records(store_);
  EXPECT_EQ(records.asked(), "");
  const std::string first = records.ask();
  const std::string second = records.ask();
  EXPECT_NE(first, second);
  EXPECT_EQ(records.asked(), second);
  std::ifstream in(store_ / "restarts");
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(after.find("asked elsewhere " + std::string(32, 'c') + "\n"), std::string::npos) << after;
  EXPECT_EQ(after.find(first), std::string::npos) << after;
}

// Only a regular file of the store is read: a link to one is not.
TEST_F(RestartRecordsTest, ALinkIsNotRead) {
  fs::create_directories(store_);
  std::ofstream(tmp_.path() / "elsewhere") << "asked " << thisMachine() << " " << std::string(32, 'e') << "\n"
                                           << self() << " - took\ts\td\t\n";
  fs::create_symlink(tmp_.path() / "elsewhere", store_ / "restarts");
  RestartRecords records(store_);
  EXPECT_EQ(records.asked(), "");
  EXPECT_TRUE(records.outcomes().empty());
}

// The database a host records is read back by the tools as the text it
// came from, without its password; words that name none are none.
TEST(RecordedDatabase, ReadsBackAsItsTextWithoutThePassword) {
  const struct {
    const char* name;
    std::string text;  // the connection text, or the record's words when `recorded`
    std::optional<std::string> back;
    bool recorded = false;
  } cases[] = {
      {"an embedded database", "driver={sqlite};server=/srv/lumora/data;database=LumoraOA;uid=;pwd=",
       "driver={sqlite};server=/srv/lumora/data;database=LumoraOA;uid=;pwd="},
      {"a folder with blanks", "driver={sqlite};server={/srv/my data};database=LumoraOASample;uid=;pwd=",
       "driver={sqlite};server=/srv/my data;database=LumoraOASample;uid=;pwd="},
      {"a server, its user and password", "driver={postgresql};server=db:5433;database=OwnName;uid=u1;pwd=Secret_1",
       "driver={postgresql};server=db:5433;database=OwnName;uid=u1;pwd="},
      {"a server without a user", "driver={postgresql};server=db;database=LumoraOA;uid=;pwd=",
       "driver={postgresql};server=db;database=LumoraOA;uid=;pwd="},
      {"an unreadable text", "driver={sqlite", std::nullopt},
      {"words of no database", "LumoraOA", std::nullopt, true},
      {"no place", "LumoraOA（文件夹 ）", std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string recorded = c.recorded ? c.text : recordedDatabase(c.text);
    EXPECT_EQ(recorded.find("Secret_1"), std::string::npos) << recorded;
    EXPECT_EQ(textOfRecordedDatabase(recorded), c.back) << recorded;
  }
}

}  // namespace
}  // namespace lumora::sys
