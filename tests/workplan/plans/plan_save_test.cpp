// The plan save: new plans under a parent, updates in place, attachments
// named by plan and serial number, removals confined to the saved plan,
// and one transaction whose files wait for its commit.
#include <gmock/gmock.h>

#include "tests/workplan/support/plan_fixture.h"

namespace lumora::testkit {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Posts the plan form to the save handler and checks rows, user entries and stored files together.
// Helpers build a valid form and append the attachment fields a test needs; the ZQID in it decides
// between a new plan and an update. In one save, ticked attachments are removed before new files
// get their serial numbers, and the tests on reused numbers and failed inserts depend on that
// order.
class PlanSave : public PlanTest {
 protected:
  void SetUp() override {
    PlanTest::SetUp();
    // Sponsor old and state 2 differ from what a new plan gets, so an update shows which of the
    // two it replaces.
    plan(12, 0, "十二", "old", "", "2");
    plan(20, 0, "二十");
    signInLists("editor", {"CHKPMM07*"});
  }
  // The order of the fields is fixed, as one test changes NumberTime by its position, 8. The quote
  // and bracket in the name must reach the table unchanged.
  static Fields form(const std::string& zqid, const std::string& parent) {
    return {{"TypeID", "3"},      {"ZQID", zqid},          {"ParentID", parent},  {"Name", "名\"称<"},
            {"Content", "<p>内容</p>"}, {"SDate", "2026-2-1"}, {"EDate", "2026-02-28"}, {"Fdate", "x"},
            {"NumberTime", "60.5"}, {"UserList", "a;b"}};
  }
  // Works on its own copy and appends at the end, which keeps the positions of the base fields.
  static Fields with(Fields f, const Fields& more) {
    f.insert(f.end(), more.begin(), more.end());
    return f;
  }
  // Lists only a plan's own files, type '1', as serial:file:title in serial order.
  std::vector<std::string> attachments(long long owner) {
    return column("SELECT " + std::string("SerialNumber") + " || ':' || FileName || ':' || FileTitle FROM OA_ProAttachments"
                  " WHERE ProID = ? AND type = '1' ORDER BY SerialNumber", {owner});
  }
};

TEST_F(PlanSave, CreatesARunningPlanUnderTheParentWithTheSaverAsSponsor) {
  const Reply r = postMultipart("/workplan/CatlogDo.asp", form("", "12"), {});
  ASSERT_TRUE(r.location);
  EXPECT_EQ(*r.location, "../MessageBoxURL.asp?msg=%E6%96%B0%E5%BB%BA%E8%AE%A1%E5%88%92%E6%88%90%E5%8A%9F"
                         "&url=Workplan/CatlogListWait.asp");
  const auto rs = query("SELECT ParentID, Name, TypeID, Content, SDate, EDate, Fdate, NumberTime, UserList, Sponsor,"
                        " IsCheck FROM OA_Work_Plan WHERE ZQID NOT IN (12, 20)");
  ASSERT_FALSE(rs.eof());
  EXPECT_EQ(rs["ParentID"].toText(), "12");
  EXPECT_EQ(rs["Name"].toText(), "名\"称<");
  EXPECT_EQ(rs["TypeID"].toText(), "3");
  EXPECT_EQ(rs["EDate"].toText(), "2026-02-28");
  // Fdate is stored as posted, even when it is no date; the man-days field is the one that must be
  // a number.
  EXPECT_EQ(rs["Fdate"].toText(), "x");
  EXPECT_EQ(rs["NumberTime"].toText(), "60.5");
  EXPECT_EQ(rs["Sponsor"].toText(), "editor");
  EXPECT_EQ(rs["IsCheck"].toText(), "0");
  // The new key is found by leaving out the two plans of the fixture.
  const std::string key = column("SELECT ZQID FROM OA_Work_Plan WHERE ZQID NOT IN (12, 20)").at(0);
  EXPECT_THAT(planUsers(), ElementsAre(key + "|a", key + "|b"));
}

TEST_F(PlanSave, UpdateKeepsTheParentAndStateAndMakesTheSaverSponsor) {
  // The stored parent is 20 while the form posts 0, so a save that took over the posted parent
  // would show.
  exec("UPDATE OA_Work_Plan SET ParentID = 20 WHERE ZQID = 12");
  const Reply r = postMultipart("/workplan/CatlogDo.asp", form("12", "0"), {});
  ASSERT_TRUE(r.location);
  EXPECT_THAT(*r.location, HasSubstr("msg=%E6%9B%B4%E6%96%B0%E8%AE%A1%E5%88%92%E6%88%90%E5%8A%9F"));
  // Reads as parent 20, sponsor editor, state 2 and then the new name.
  EXPECT_THAT(column("SELECT ParentID || Sponsor || IsCheck || Name FROM OA_Work_Plan WHERE ZQID = 12"),
              ElementsAre("20editor2名\"称<"));
  EXPECT_THAT(planUsers(), ElementsAre("12|a", "12|b"));
  Fields relisted = form("12", "0");
  // Empty parts are skipped, blanks around d are cut, and c is dropped as a repeat of C, whose
  // first spelling stays. User a is no longer listed and loses its entry.
  for (auto& field : relisted)
    if (field.first == "UserList") field.second = ";b;C;c; d ;";
  postMultipart("/workplan/CatlogDo.asp", relisted, {});
  EXPECT_THAT(planUsers(), ElementsAre("12|b", "12|C", "12|d"));
}

TEST_F(PlanSave, APlanThatHasGoneIsReportedNotSavedAgain) {
  const Reply r = postMultipart("/workplan/CatlogDo.asp", form("77", ""), {});
  ASSERT_TRUE(r.location);
  EXPECT_THAT(*r.location, HasSubstr("MessageBoxURL.asp?msg="));
  // The message must not be the one for a completed update.
  EXPECT_THAT(*r.location, Not(HasSubstr("%E6%9B%B4%E6%96%B0")));
  EXPECT_THAT(plans(), ElementsAre("12", "20"));
}

TEST_F(PlanSave, ManDaysThatAreNoNumberStoreNothing) {
  Fields f = form("12", "");
  // Position 8 is NumberTime.
  f[8].second = "六十";
  const Reply r = postMultipart("/workplan/CatlogDo.asp", f, {});
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQWorcatlogdo.I_init"));
  EXPECT_THAT(column("SELECT Name FROM OA_Work_Plan WHERE ZQID = 12"), ElementsAre("十二"));
}

TEST_F(PlanSave, NewFilesTakeTheNextSerialNumbersAndTheirOwnTitles) {
  attachment(12, "1", 2, "12-1-2.doc");
  // The highest number is 2, so the files get 3, 4 and 5 in the order of their fields. The titles
  // are posted in reverse to show that they are matched by field number: AttachTitle4 goes with
  // Attach4. A name without an extension leaves a bare dot, and a file without a title gets an
  // empty one.
  const Reply r = postMultipart(
      "/workplan/CatlogDo.asp", with(form("12", ""), {{"AttachTitle5", "五"}, {"AttachTitle4", "四"}}),
      {{"Attach4", "a.txt", "text/plain", "AAA"}, {"Attach5", "b", "", "BBB"}, {"Attach6", "c.pdf", "", "CCC"}});
  ASSERT_TRUE(r.location) << r.body;
  EXPECT_THAT(attachments(12), ElementsAre("2:12-1-2.doc:t-12-1-2.doc", "3:12-1-3.txt:四", "4:12-1-4.:五", "5:12-1-5.pdf:"));
  EXPECT_EQ(content("12-1-3.txt"), "AAA");
  EXPECT_EQ(content("12-1-4."), "BBB");
  EXPECT_THAT(files(), ElementsAre("12-1-2.doc", "12-1-3.txt", "12-1-4.", "12-1-5.pdf"));
}

TEST_F(PlanSave, TickedTopNumberIsGivenAgainAndTheFileIsTheNewOne) {
  attachment(12, "1", 1, "12-1-1.doc");
  attachment(12, "1", 2, "12-1-2.doc");
  // Serial 2 is removed first, which leaves 1 as the highest, so the upload becomes 2 again under
  // the same file name. Removing the old file must therefore not take the new one. DelFile2 names
  // the wrong file on purpose: the serial number decides.
  const Reply r = postMultipart("/workplan/CatlogDo.asp",
                                with(form("12", ""), {{"DelAttach2", "1"}, {"DelFile2", "12-1-1.doc"}, {"DelID2", "12"},
                                                      {"XuHaoID2", "2"}, {"AttachTitle1", "新"}}),
                                {{"Attach1", "n.doc", "", "NEW"}});
  ASSERT_TRUE(r.location) << r.body;
  EXPECT_THAT(attachments(12), ElementsAre("1:12-1-1.doc:t-12-1-1.doc", "2:12-1-2.doc:新"));
  EXPECT_EQ(content("12-1-2.doc"), "NEW");
  EXPECT_EQ(content("12-1-1.doc"), "12-1-1.doc");  // the posted file name addresses nothing
}

TEST_F(PlanSave, AForgedOwnerKeyCannotRemoveAnotherPlansAttachment) {
  attachment(20, "1", 1, "20-1-1.doc");
  attachment(20, "2", 1, "r20.doc");
  // The posted owner is 20, but the plan being saved is 12, which has no attachment 1, so nothing
  // matches. The report file with the same key and number is watched too.
  const Reply r = postMultipart("/workplan/CatlogDo.asp",
                                with(form("12", ""), {{"DelAttach1", "1"}, {"DelFile1", "20-1-1.doc"}, {"DelID1", "20"},
                                                      {"XuHaoID1", "1"}}),
                                {});
  ASSERT_TRUE(r.location) << r.body;
  EXPECT_THAT(attachments(20), ElementsAre("1:20-1-1.doc:t-20-1-1.doc"));
  EXPECT_TRUE(stored("20-1-1.doc"));
  EXPECT_TRUE(stored("r20.doc"));
}

TEST_F(PlanSave, OnlyAnExactTickRemoves) {
  attachment(12, "1", 1, "12-1-1.doc");
  // The value must be \"1\" and the field name must have its exact case; each entry breaks one of
  // the two.
  for (const Fields& tick : std::vector<Fields>{{{"DelAttach1", "on"}, {"DelFile1", "f"}, {"DelID1", "12"}, {"XuHaoID1", "1"}},
                                                {{"delattach1", "1"}, {"DelFile1", "f"}, {"DelID1", "12"}, {"XuHaoID1", "1"}}}) {
    postMultipart("/workplan/CatlogDo.asp", with(form("12", ""), tick), {});
    EXPECT_THAT(attachments(12), ElementsAre("1:12-1-1.doc:t-12-1-1.doc"));
  }
}

TEST_F(PlanSave, AFailureInTheTransactionKeepsRowsAndFilesAsTheyWere) {
  attachment(12, "1", 1, "12-1-1.doc");
  // The insert fails after the ticked attachment was taken out. The upload would get number 1
  // again and so the name 12-1-1.doc.
  failOn("OA_ProAttachments", "INSERT");
  const Reply r = postMultipart("/workplan/CatlogDo.asp",
                                with(form("12", ""), {{"DelAttach1", "1"}, {"DelFile1", "x"}, {"DelID1", "12"},
                                                      {"XuHaoID1", "1"}, {"AttachTitle1", "t"}}),
                                {{"Attach1", "n.doc", "", "NEW"}});
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQWorcatlogdo.I_init"));
  EXPECT_FALSE(r.location);
  EXPECT_THAT(column("SELECT Name || Sponsor FROM OA_Work_Plan WHERE ZQID = 12"), ElementsAre("十二old"));
  EXPECT_THAT(attachments(12), ElementsAre("1:12-1-1.doc:t-12-1-1.doc"));
  EXPECT_THAT(files(), ElementsAre("12-1-1.doc"));  // no file of the failed save stays behind
  // A fixture file contains its own name, so this shows that the old file was not overwritten by
  // the upload.
  EXPECT_EQ(content("12-1-1.doc"), "12-1-1.doc");
}

TEST_F(PlanSave, AFileFieldWithoutAStoredFileGetsNoRow) {
  // A title was posted, but the file field has neither a name nor content; the title alone must
  // not create a row.
  const Reply r = postMultipart("/workplan/CatlogDo.asp", with(form("12", ""), {{"AttachTitle1", "空"}}),
                                {{"Attach1", "", "", ""}});
  ASSERT_TRUE(r.location) << r.body;
  EXPECT_THAT(attachments(12), IsEmpty());
  EXPECT_THAT(files(), IsEmpty());
}

}  // namespace
}  // namespace lumora::testkit
