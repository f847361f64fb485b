// The daily log save: items missing from the post go with their files,
// carried ones are rewritten, new ones get files under generated names; a
// stale form, a day past the edit window or another user's item change
// nothing at all.
#include <gmock/gmock.h>

#include "tests/workplan/support/log_fixture.h"
#include "testkit/cases.h"

namespace lumora::testkit {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::SizeIs;

// Posts the whole day as the form would and then compares rows, files and reply. A post states the
// complete day: day() supplies the date, its stamp and the template, and entry() adds one numbered
// item, so a stored item is deleted by leaving it out. Items must be stored before day() is
// called, because it reads the stamp at that moment and a later change makes the post stale.
class LogSave : public LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    signIn("clerk");
  }
  // The template item and the day, as every post of the form carries them.
  Fields day(const std::string& logDay, const Fields& items) {
    // The stamp must stay the second pair, since the stale case overwrites it by position. Slot 0
    // is sent with an empty key and content and must not become a row.
    Fields f = {{"LogDay", logDay}, {"DayStamp", stamp(logDay)},
                {"txtWorkLogID0", ""}, {"old_file0", ""}, {"STime0", "9"}, {"ETime0", "17"}, {"PMID0", "0"},
                {"Content0", ""}, {"FileDis0", ""}};
    f.insert(f.end(), items.begin(), items.end());
    return f;
  }
  // The number ties the fields of one item together, and to its file part, as in Content7 and
  // AFile7. An empty id marks a new item; the hours are 8 to 12, unlike the 9 to 17 of stored
  // ones, so a rewrite shows.
  static Fields entry(const std::string& n, const std::string& id, const std::string& content,
                      const std::string& oldFile = "", const Fields& more = {}) {
    Fields f = {{"txtWorkLogID" + n, id}, {"old_file" + n, oldFile}, {"STime" + n, "8"}, {"ETime" + n, "12"},
                {"PMID" + n, "0"},        {"Content" + n, content},  {"FileDis" + n, "说明" + n}};
    f.insert(f.end(), more.begin(), more.end());
    return f;
  }
  // Gives one text per item, such as "20260105:8-12:改了", in the order of their keys, so a list
  // comparison also catches extra or missing rows.
  std::vector<std::string> rows(const std::string& user = "clerk") {
    return column("SELECT LogDate || ':' || STime || '-' || ETime || ':' || Content FROM OA_WorkLog"
                  " WHERE UserName = ? ORDER BY OAID", {user});
  }
};

TEST_F(LogSave, RewritesCarriedItemsDeletesMissingOnesAndAddsNewOnes) {
  const long long kept = item("clerk", "20260105", "留");
  item("clerk", "20260105", "删", "clerk_Log_2_gone.txt");
  item("other", "20260105", "别人");
  Fields f = day("2026-1-5", entry("1", std::to_string(kept), "改了"));
  // Slot 7 right after slot 1 shows that the numbers may have gaps.
  const Fields added = entry("7", "", "新的");
  f.insert(f.end(), added.begin(), added.end());
  const Reply r = postMultipart("/workplan/OA_WorkLogDo.asp", f, {{"AFile7", "plan.DOC", "text/plain", "data"}});
  ASSERT_TRUE(r.location) << r.body;
  EXPECT_EQ(*r.location, "../MessageBoxURL.asp?msg=%E5%B7%A5%E4%BD%9C%E6%97%A5%E5%BF%97%E4%BF%9D%E5%AD%98%E6%88%90%E5%8A%9F%EF%BC%81"
                         "&url=Workplan/OA_WorkLog.asp?LogDay=2026-1-5");
  EXPECT_THAT(rows(), ElementsAre("20260105:8-12:改了", "20260105:8-12:新的"));
  EXPECT_THAT(rows("other"), ElementsAre("20260105:9-17:别人"));
  EXPECT_FALSE(stored("clerk_Log_2_gone.txt"));
  const auto rs = query("SELECT OAID, FileName, FileTitle FROM OA_WorkLog WHERE Content = '新的'");
  const std::string name = rs["FileName"].toText();
  // The name holds the row's own key and 16 generated characters. Of the sent name only the
  // extension is kept, in its letter case.
  EXPECT_THAT(name, MatchesRegex("clerk_Log_" + rs["OAID"].toText() + "_[A-Za-z0-9]{16}\\.DOC"));
  EXPECT_EQ(rs["FileTitle"].toText(), "说明7");
  EXPECT_EQ(content(name), "data");
}

TEST_F(LogSave, SavingAnEmptyDayDeletesEveryItemOfTheUser) {
  item("clerk", "20260105", "一", "clerk_Log_1_a.txt");
  item("clerk", "20260105", "二");
  // The post has just the template, so both stored items count as missing and go, along with the
  // attached file.
  const Reply r = postMultipart("/workplan/OA_WorkLogDo.asp", day("2026-1-5", {}), {});
  ASSERT_TRUE(r.location) << r.body;
  EXPECT_THAT(rows(), SizeIs(0));
  EXPECT_FALSE(stored("clerk_Log_1_a.txt"));
}

// tick and send are what the user does; oldStays and hasNew are what is left. The last two are
// never both true, as an item has one attachment.
struct FileCase {
  std::string name;
  bool tick, send;
  bool oldStays, hasNew;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
class LogSaveFile : public LogSave, public ::testing::WithParamInterface<FileCase> {};

TEST_P(LogSaveFile, AStoredAttachmentIsReplacedOrDroppedOnlyWhenTicked) {
  const FileCase& c = GetParam();
  const long long id = item("clerk", "20260105", "有附件", "clerk_Log_1_old.txt");
  // An unticked box is not sent at all, as browsers do, so the field is left out and not set to
  // empty.
  const Fields more = c.tick ? Fields{{"delfile1", "on"}} : Fields{};
  std::vector<FilePart> parts;
  if (c.send) parts.push_back({"AFile1", "new.pdf", "application/pdf", "pdf"});
  const Reply r = postMultipart("/workplan/OA_WorkLogDo.asp",
                                day("2026-1-5", entry("1", std::to_string(id), "有附件", "clerk_Log_1_old.txt", more)),
                                parts);
  ASSERT_TRUE(r.location) << r.body;
  EXPECT_EQ(stored("clerk_Log_1_old.txt"), c.oldStays);
  const std::string name = scalar("SELECT FileName FROM OA_WorkLog WHERE OAID = ?", {id}).toText();
  // The row and the disk are checked separately: a file that stays is of no use if the row has
  // lost its name.
  if (c.oldStays) EXPECT_EQ(name, "clerk_Log_1_old.txt");
  if (c.hasNew) {
    EXPECT_THAT(name, MatchesRegex("clerk_Log_" + std::to_string(id) + "_.*\\.pdf"));
    EXPECT_EQ(content(name), "pdf");
  }
  if (!c.oldStays && !c.hasNew) EXPECT_EQ(name, "");
  EXPECT_THAT(files(), SizeIs(c.oldStays || c.hasNew ? 1 : 0));  // no orphan left behind
}

// The third case is the least obvious: with new.pdf sent but no tick, the old name stays in the
// row and one file remains on disk, so the sent one was not kept either.
INSTANTIATE_TEST_SUITE_P(Logs, LogSaveFile, ::testing::Values(
    FileCase{"TickedWithFileReplacesWithAnotherExtension", true, true, false, true},
    FileCase{"TickedWithoutFileDrops", true, false, false, false},
    FileCase{"UntickedIgnoresTheSentFile", false, true, true, false},
    FileCase{"UntickedKeeps", false, false, true, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(LogSave, RefusalsChangeNothing) {
  const long long mine = item("clerk", "20260105", "我的", "clerk_Log_1_a.txt");
  const long long theirs = item("other", "20260105", "别人");
  item("clerk", "20251229", "老的");
  struct Case {
    std::string name;
    Fields form;
    std::string text;
  };
  Fields staleForm = day("2026-1-5", {});
  // Index 1 is DayStamp, by the order in which day() lists its fields.
  staleForm[1].second = "0000000000000000";
  const std::vector<Case> cases = {
      {"StaleForm", staleForm, "对不起，该日的工作日志已被修改，请重新打开后再保存！"},
      {"OtherUsersItem", day("2026-1-5", entry("1", std::to_string(theirs), "抢")), "修改的日志已经不存在！"},
      {"PastTheWindow", day("2025-12-29", {}), "对不起，该日的工作日志已超过可修改的期限！"},
  };
  // The cases run on the same rows one after another, so a change made by one would also fail
  // those after it. The forms were stamped before the loop, and the stamps stay right only while
  // nothing changes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every refused post carries a file as well, so the count of one file below shows that it was
    // not left on disk.
    const Reply r = postMultipart("/workplan/OA_WorkLogDo.asp", c.form, {{"AFile9", "x.txt", "text/plain", "x"}});
    EXPECT_EQ(r.body, c.text);
    EXPECT_FALSE(r.location);
    EXPECT_THAT(rows(), ElementsAre("20260105:9-17:我的", "20251229:9-17:老的"));
    EXPECT_THAT(rows("other"), ElementsAre("20260105:9-17:别人"));
    EXPECT_TRUE(stored("clerk_Log_1_a.txt"));
    EXPECT_THAT(files(), SizeIs(1));
  }
  (void)mine;
}

TEST_F(LogSave, AMissingDayIsEmptyAndAHourThatIsNoNumberIsReported) {
  EXPECT_EQ(postMultipart("/workplan/OA_WorkLogDo.asp", {{"x", "1"}}, {}).body, "");
  Fields f = day("2026-1-5", entry("1", "", "新"));
  // Only the new item's start hour is spoiled; the template's STime0 keeps its 9.
  for (auto& [k, v] : f)
    if (k == "STime1") v = "9 OR 1=1";
  EXPECT_THAT(postMultipart("/workplan/OA_WorkLogDo.asp", f, {}).body, HasSubstr("Routine : PQWoroaworklogdo.I_init"));
  // The bad hour must stop the save before the new item is inserted.
  EXPECT_THAT(rows(), SizeIs(0));
}

}  // namespace
}  // namespace lumora::testkit
