// The report save: a new report with attachments under generated names and
// serial numbers, changes only by the author from a form of the row as it
// stands, a report that has gone reported, values checked, and one
// transaction that a refusal leaves untouched.
#include <gmock/gmock.h>

#include "tests/workplan/support/plan_fixture.h"

namespace lumora::testkit {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::SizeIs;

class ReportSave : public PlanTest {
 protected:
  void SetUp() override {
    PlanTest::SetUp();
    plan(5, 0, "五");
    plan(6, 0, "六");
    signIn("clerk", {"CHKPMS5", "CHKPMS6"});
  }
  // An empty key makes an add form, any other key an edit form. The extra fields are appended and
  // do not replace a default of the same name, so a test that wants another value for a default
  // has to change it in the returned list.
  static Fields form(const std::string& zqid, const std::string& plan, const Fields& more = {}) {
    Fields f = {{"AddOrEdit", zqid.empty() ? "add" : "edit"}, {"ZQID", zqid}, {"CatNumber", plan},
                {"ProNumber", "3"}, {"ProSubject", "标题<"}, {"ProContent", "<p>内容</p>"},
                {"ProDate", "2026-1-3"}, {"NumberTime", "60.5"}};
    f.insert(f.end(), more.begin(), more.end());
    return f;
  }
  // The stamp the edit form of the report carries now.
  std::string stamp(const std::string& key) {
    // The stamp is read from the form as a user would get it, so the signed-in user must be
    // allowed to edit the report; otherwise the result is empty. The value is taken as 16
    // characters.
    const Reply r = get("/workplan/OA_ProjectInfor.asp", {{"AddOrEdit", "edit"}, {"ZQID", key}});
    const std::string marker = "name=\"RowStamp\" value=\"";
    const std::size_t at = r.body.find(marker);
    return at == std::string::npos ? "" : r.body.substr(at + marker.size(), 16);
  }
  // Gives "serial:title" for the type 2 rows of one owner; rows of type 1 under the same key are
  // left out.
  std::vector<std::string> attachments(long long owner) {
    return column("SELECT SerialNumber || ':' || FileTitle FROM OA_ProAttachments WHERE ProID = ? AND type = '2'"
                  " ORDER BY SerialNumber", {owner});
  }
};

// Slot 9 is posted before slot 2 and gets serial 1, so serials follow the order of the files and
// not the slot numbers. Slot 4 has a title but no file name and leaves neither a row nor a gap.
TEST_F(ReportSave, ANewReportGetsItsRowAndNumberedAttachments) {
  const Reply r = postMultipart("/workplan/OA_ProjectInforDo.asp",
                                form("", "5", {{"AttachTitle9", "九"}, {"AttachTitle2", "二"}, {"AttachTitle4", "空"}}),
                                {{"Attach9", "plan.DOC", "text/plain", "nine"},
                                 {"Attach2", "noext", "text/plain", "two"},
                                 {"Attach4", "", "text/plain", ""}});
  ASSERT_TRUE(r.location) << r.body;
  EXPECT_THAT(*r.location, HasSubstr("&url=Workplan/OA_ProjectList.asp?CatNumber=5"));
  const auto rs = query("SELECT ZQID, CatNumber, ProSubject, ProNumber, NumberTime, UserName FROM OA_WorkPlan_Report");
  ASSERT_FALSE(rs.eof());
  const long long key = rs["ZQID"].toInt64();
  // The title is stored as typed, with its bare <; encoding is left to the pages that show it.
  EXPECT_EQ(rs["ProSubject"].toText(), "标题<");
  EXPECT_EQ(rs["NumberTime"].toText(), "60.5");
  EXPECT_EQ(rs["UserName"].toText(), "clerk");
  EXPECT_THAT(attachments(key), ElementsAre("1:九", "2:二"));
  const std::vector<std::string> names = column(
      "SELECT FileName FROM OA_ProAttachments WHERE ProID = ? ORDER BY SerialNumber", {key});
  ASSERT_THAT(names, SizeIs(2));
  // A file name is made of report key, type, serial and 16 random-looking characters, then the
  // extension as uploaded. DOC keeps its capitals, and a name without an extension ends in a bare
  // dot.
  EXPECT_THAT(names[0], MatchesRegex(std::to_string(key) + "-2-1-[A-Za-z0-9]{16}\\.DOC"));
  EXPECT_THAT(names[1], MatchesRegex(std::to_string(key) + "-2-2-[A-Za-z0-9]{16}\\."));
  EXPECT_EQ(content(names[0]), "nine");
  EXPECT_THAT(files(), SizeIs(2));
}

// Serial 2 is the highest and is removed in the same save that adds a file, so the new file gets 2
// again. The posted DelFile2 value x names no stored file, so the file to remove must be found
// through the row with serial 2 and not through the name the form sends.
TEST_F(ReportSave, AFreedHighestNumberIsGivenAgainAndTheOldFileGoesAfterTheCommit) {
  report(7, 5, 2, "clerk");
  attachment(7, "2", 1, "7-2-1-a.txt");
  attachment(7, "2", 2, "7-2-2-b.txt");
  attachment(7, "1", 2, "7-1-2.txt");
  const Reply r = postMultipart(
      "/workplan/OA_ProjectInforDo.asp",
      form("7", "6", {{"RowStamp", stamp("7")}, {"DelAttach2", "1"}, {"DelFile2", "x"}, {"DelID2", "99"},
                      {"XuHaoID2", "2"}, {"AttachTitle1", "新"}}),
      {{"Attach1", "n.pdf", "application/pdf", "pdf"}});
  ASSERT_TRUE(r.location) << r.body;
  // The save also moves the report from plan 5 to plan 6, and the redirect leads to the list of
  // the new plan.
  EXPECT_THAT(*r.location, HasSubstr("CatNumber=6"));
  EXPECT_EQ(scalar("SELECT CatNumber FROM OA_WorkPlan_Report WHERE ZQID = 7").toText(), "6");
  EXPECT_THAT(attachments(7), ElementsAre("1:t-7-2-1-a.txt", "2:新"));
  EXPECT_FALSE(stored("7-2-2-b.txt"));
  // This type 1 attachment shares owner 7 and serial 2 with the removed one, so it shows that the
  // type is part of the match.
  EXPECT_TRUE(stored("7-1-2.txt"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_ProAttachments WHERE ProID = 7 AND type = '1'").toInt64(), 1);
}

TEST_F(ReportSave, RefusalsStoreNothing) {
  report(7, 5, 2, "clerk");
  report(8, 5, 2, "other");
  attachment(7, "2", 1, "7-2-1-a.txt");
  // Taken before the cases run, while clerk can open report 7. OtherAuthor sends it for report 8,
  // and GoneReport sends no stamp at all yet is told that the report is gone.
  const std::string current = stamp("7");
  struct Case {
    std::string name;
    Fields form;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"StaleForm", form("7", "5", {{"RowStamp", "0000000000000000"}, {"DelAttach1", "1"}, {"a", ""}, {"b", ""}, {"XuHaoID1", "1"}}),
       "对不起，该工作报告已被修改，请重新打开后再保存！"},
      {"OtherAuthor", form("8", "5", {{"RowStamp", current}}), "对不起，您没有修改该记录的权限。"},
      {"GoneReport", form("99", "5"), "对不起，该工作报告已经不存在！"},
      {"KeyIsText", form("x", "5"), "对不起，该工作报告已经不存在！"},
      {"PlanGone", form("", "77"), "对不起，该计划在数据库中已经不存在！"},
  };
  // The cases share one database and one upload folder, and each also posts a file. Anything a
  // refusal left behind would therefore show in the exact lists of keys, attachments and files
  // below.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply r = postMultipart("/workplan/OA_ProjectInforDo.asp", c.form, {{"Attach1", "z.txt", "text/plain", "z"}});
    EXPECT_EQ(r.body, c.text);
    EXPECT_EQ(column("SELECT ZQID FROM OA_WorkPlan_Report ORDER BY ZQID"), (std::vector<std::string>{"7", "8"}));
    EXPECT_THAT(attachments(7), ElementsAre("1:t-7-2-1-a.txt"));
    EXPECT_THAT(files(), ElementsAre("7-2-1-a.txt"));
  }
}

// Plan 9 exists but is not among the rights from SetUp, so the save redirects to the no-right box,
// whereas the missing plan 77 in RefusalsStoreNothing gets a text of its own.
TEST_F(ReportSave, APlanWithoutTheViewRightIsRefusedAndBadValuesAreReported) {
  plan(9, 0, "九");
  const Reply refused = postMultipart("/workplan/OA_ProjectInforDo.asp", form("", "9"), {});
  ASSERT_TRUE(refused.location);
  EXPECT_THAT(*refused.location, HasSubstr(std::string(kNoRightBox)));
  for (const auto& [field, bad] : std::vector<std::pair<std::string, std::string>>{
           {"ProDate", "someday"}, {"NumberTime", "1;DROP"}, {"ProNumber", "x"}}) {
    SCOPED_TRACE(field);
    Fields f = form("", "5");
    // Changed in place, because a value handed to form() would be appended as a second field of
    // the same name.
    for (auto& [k, v] : f)
      if (k == field) v = bad;
    EXPECT_THAT(postMultipart("/workplan/OA_ProjectInforDo.asp", f, {}).body,
                HasSubstr("Routine : PQWoroaprojectinf2.I_init"));
  }
  EXPECT_EQ(postMultipart("/workplan/OA_ProjectInforDo.asp", form("", "5 OR 1=1"), {}).body, "");
  // One count at the end covers the refused plan, the three bad values and the malformed plan key
  // together.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_WorkPlan_Report").toInt64(), 0);
}

// The table itself holds this rule: owner, type and serial together are unique. A second (7, '2',
// 1) is refused, while (7, '1', 1) differs in type and is accepted.
TEST_F(ReportSave, OneSerialNumberNamesOneAttachment) {
  attachment(7, "2", 1, "7-2-1-a.txt");
  EXPECT_ANY_THROW(exec("INSERT INTO OA_ProAttachments (ProID, type, SerialNumber, FileName) VALUES (7, '2', 1, 'b')"));
  exec("INSERT INTO OA_ProAttachments (ProID, type, SerialNumber, FileName) VALUES (7, '1', 1, 'c')");
}

}  // namespace
}  // namespace lumora::testkit
