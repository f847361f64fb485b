// The folder and plan deletes: the whole sub-tree and only its right codes
// go, in one transaction; a failure leaves everything as it was and is
// reported instead of success; files go only after the commit.
#include "runtime/files/recursive_deletes.h"

#include <gmock/gmock.h>

#include <fstream>

#include "tests/support/lookup_fixture.h"

namespace lumora::testing_lookups {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Gives both kinds of delete the same six positions, so each test also sees whether the other
// kind's codes are left alone.
class Deletes : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    // A code is a prefix, a key and a closing '*'. The lists hold near misses on purpose:
    // CHKDOC123 and CHKPMC120 begin like the codes of key 12, position 5 names one code twice, and
    // positions 3 and 4 tell NULL from an empty list.
    exec("INSERT INTO ZQ_DutyPower (ZQID, DutyName, FunList) VALUES"
         " (1, 'p1', 'CHKFOU01*CHKDOC12*CHKDOS12*'), (2, 'p2', 'CHKDOC123*CHKDOP13*CHKDOS20*'),"
         " (3, 'p3', NULL), (4, 'p4', ''), (5, 'p5', 'CHKDOC12*CHKDOC12*CHKX*'),"
         " (6, 'p6', 'CHKPMC12*CHKPMS13*CHKPMC120*CHKDOC12*')");
  }
  // Reads the first column of each row as text. NULL becomes "(null)", so an expected "" means a
  // stored empty string.
  std::vector<std::string> column(std::string_view sql) {
    std::vector<std::string> out;
    for (const auto& row : query(sql)) out.push_back(row[0].isNull() ? "(null)" : row[0].toText());
    return out;
  }
  // Ordered by key, so index 0 is position 1 and index 5 is position 6.
  std::vector<std::string> funLists() { return column("SELECT FunList FROM ZQ_DutyPower ORDER BY ZQID"); }
  // Makes the database itself refuse to update one position, so a delete breaks off after it has
  // begun. PostgreSQL needs a trigger function, created before the trigger that names it; the
  // other branch uses SQLite's RAISE(ABORT), which undoes just the failing statement, so earlier
  // updates go back only if the delete rolls its transaction back.
  void failUpdatesOfPosition(int id) {
    if (db().engine() == "postgresql") {
      exec("CREATE FUNCTION fail_position() RETURNS trigger LANGUAGE plpgsql AS"
           " $$ BEGIN RAISE EXCEPTION 'position locked'; END $$");
      exec("CREATE TRIGGER fail_position BEFORE UPDATE ON ZQ_DutyPower FOR EACH ROW WHEN (OLD.ZQID = " +
           std::to_string(id) + ") EXECUTE FUNCTION fail_position()");
      return;
    }
    exec("CREATE TRIGGER fail_position BEFORE UPDATE ON ZQ_DutyPower WHEN OLD.ZQID = " +
         std::to_string(id) + " BEGIN SELECT RAISE(ABORT, 'position locked'); END");
  }
  // The calling page's pattern: its success text only after a delete that held.
  testkit::Reply runDelete(bool (*remove)(runtime::PageContext&, const Value&), Value key) {
    return run([&](runtime::PageContext& ctx) {
      if (remove(ctx, key)) ctx.response.write("[deleted]");
    });
  }
};

// Folder 12 holds 13 (which holds 14) and 15; 123 and 20 stand apart.
class FolderDelete : public Deletes {
 protected:
  void SetUp() override {
    Deletes::SetUp();
    exec("INSERT INTO ZQ_Catalog (ZQID, CatName, ParentID) VALUES"
         " (12, 'a', 0), (13, 'b', 12), (14, 'c', 13), (15, 'd', 12), (123, 'e', 0), (20, 'f', 0)");
    // The document lies in folder 13, which goes with folder 12; its row is expected to outlive
    // the folder.
    exec("INSERT INTO OA_Document (OAID, CatNumber, DocSubject) VALUES (1, 13, 'kept')");
  }
  std::vector<std::string> folders() { return column("SELECT ZQID FROM ZQ_Catalog ORDER BY ZQID"); }
};

// Folders 12, 13, 14 and 15 go. In position 2 that takes CHKDOP13 but leaves CHKDOC123 and
// CHKDOS20, whose keys are not in the sub-tree.
TEST_F(FolderDelete, SubTreeAndOnlyItsWholeCodesGo) {
  const auto r = runDelete(runtime::deletedocumentfolder, 12);
  EXPECT_EQ(r.body, "[deleted]");
  EXPECT_THAT(folders(), ElementsAre("20", "123"));
  // Position 3 began as NULL and is expected to end as an empty string. Position 5 loses both
  // copies of CHKDOC12, and position 6 keeps its CHKPM codes, which belong to plans, even where
  // the number is 12.
  EXPECT_THAT(funLists(), ElementsAre("CHKFOU01*", "CHKDOC123*CHKDOS20*", "", "", "CHKX*",
                                      "CHKPMC12*CHKPMS13*CHKPMC120*"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_Document").toInt32(), 1);
}

TEST_F(FolderDelete, KeyWithoutRowStillRemovesItsCodes) {
  exec("UPDATE ZQ_DutyPower SET FunList = 'CHKDOS999*CHKDOS9999*' WHERE ZQID = 4");
  EXPECT_EQ(runDelete(runtime::deletedocumentfolder, 999).body, "[deleted]");
  // Index 3 is position 4. CHKDOS999 goes while CHKDOS9999 stays, so the key is compared up to the
  // '*'.
  EXPECT_EQ(funLists()[3], "CHKDOS9999*");
  EXPECT_EQ(folders().size(), 6u);
}

TEST_F(FolderDelete, FailureMidwayRollsEverythingBackAndIsReported) {
  failUpdatesOfPosition(5);  // position 1 is rewritten before 5 fails
  // Taken after the trigger is in place and before the delete, to compare every list with its
  // state at the start.
  const auto before = funLists();
  const auto r = runDelete(runtime::deletedocumentfolder, 12);
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQhost.deletedocumentfolder"));
  EXPECT_THAT(r.body, Not(HasSubstr("[deleted]")));
  EXPECT_EQ(r.logLines.size(), 1u);
  EXPECT_EQ(folders().size(), 6u);
  EXPECT_EQ(funLists(), before);
}

TEST_F(FolderDelete, MissingTableMidwayRollsBack) {
  // The folders have a table and the positions have none, so the delete fails on its second half
  // and must give the folder rows back.
  exec("DROP TABLE ZQ_DutyPower");
  const auto r = runDelete(runtime::deletedocumentfolder, 12);
  EXPECT_THAT(r.body, Not(HasSubstr("[deleted]")));
  EXPECT_EQ(folders().size(), 6u);
}

TEST_F(FolderDelete, LoopInParentIdDeletesTheLoopOnce) {
  exec("UPDATE ZQ_Catalog SET ParentID = 14 WHERE ZQID = 12");  // 12 → 13 → 14 → 12
  // The walk from 13 reaches 14, then 12, then 15, which is a child of 12, and meets 13 again. It
  // has to stop there instead of going round for good.
  const auto r = runDelete(runtime::deletedocumentfolder, 13);
  EXPECT_EQ(r.body, "[deleted]");
  EXPECT_THAT(folders(), ElementsAre("20", "123"));
}

TEST_F(FolderDelete, KeyThatIsNoNumberDeletesNothing) {
  // Put into the SQL as it stands, this text would match every folder.
  const auto r = runDelete(runtime::deletedocumentfolder, "12 OR 1=1");
  EXPECT_THAT(r.body, Not(HasSubstr("[deleted]")));
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQhost.deletedocumentfolder"));
  EXPECT_EQ(folders().size(), 6u);
}

// Plan 12 holds 13; plan 20 stands apart. Report 40 is on plan 12; report
// 12 is on plan 20, so its attachment shares a deleted plan's key.
class PlanDelete : public Deletes {
 protected:
  void SetUp() override {
    Deletes::SetUp();
    exec("INSERT INTO OA_Work_Plan (ZQID, ParentID, Name) VALUES (12, 0, 'a'), (13, 12, 'b'), (20, 0, 'c')");
    exec("INSERT INTO OA_WorkPlan_Report (ZQID, CatNumber) VALUES (40, 12), (12, 20)");
    // The type tells a plan's attachment ('1') from a report's ('2'), since both use the same
    // ProID column. The last row has no file name: the row must go, though there is no file to
    // remove.
    exec("INSERT INTO OA_ProAttachments (ProID, type, FileName) VALUES"
         " (12, '1', 'p12.doc'), (13, '1', 'p13.doc'), (20, '1', 'p20.doc'),"
         " (40, '2', 'r40.doc'), (12, '2', 'r12.doc'), (13, '1', '')");
    for (const char* name : {"p12.doc", "p13.doc", "p20.doc", "r40.doc", "r12.doc"})
      std::ofstream(uploadDir_ / name) << name;
  }
  bool stored(const char* name) { return fs::exists(uploadDir_ / name); }
};

TEST_F(PlanDelete, PlansReportsAttachmentsFilesAndCodesGo) {
  const auto r = runDelete(runtime::deleteworkplan, 12);
  EXPECT_EQ(r.body, "[deleted]");
  EXPECT_THAT(column("SELECT ZQID FROM OA_Work_Plan"), ElementsAre("20"));
  // Report 12 stays because it hangs on plan 20; its key merely equals that of the deleted plan.
  EXPECT_THAT(column("SELECT ZQID FROM OA_WorkPlan_Report"), ElementsAre("12"));
  EXPECT_THAT(column("SELECT FileName FROM OA_ProAttachments ORDER BY FileName"),
              ElementsAre("p20.doc", "r12.doc"));
  EXPECT_FALSE(stored("p12.doc"));
  EXPECT_FALSE(stored("p13.doc"));
  EXPECT_FALSE(stored("r40.doc"));
  EXPECT_TRUE(stored("p20.doc"));
  EXPECT_TRUE(stored("r12.doc"));
  // CHKPMC12 and CHKPMS13 belong to the deleted plans 12 and 13. CHKDOC12 is a folder's code and
  // stays, here and in position 1.
  EXPECT_EQ(funLists()[5], "CHKPMC120*CHKDOC12*");
  EXPECT_EQ(funLists()[0], "CHKFOU01*CHKDOC12*CHKDOS12*");
}

TEST_F(PlanDelete, FailureKeepsRowsAndFiles) {
  // Position 6 is the one that holds plan codes.
  failUpdatesOfPosition(6);
  const auto r = runDelete(runtime::deleteworkplan, 12);
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQhost.deleteworkplan"));
  EXPECT_THAT(r.body, Not(HasSubstr("[deleted]")));
  EXPECT_EQ(column("SELECT ZQID FROM OA_Work_Plan").size(), 3u);
  EXPECT_EQ(column("SELECT ZQID FROM OA_WorkPlan_Report").size(), 2u);
  // Six rows, the one without a file name included.
  EXPECT_EQ(column("SELECT FileName FROM OA_ProAttachments").size(), 6u);
  // Had the files been removed before the commit, the rows would come back without them.
  EXPECT_TRUE(stored("p12.doc"));
  EXPECT_TRUE(stored("r40.doc"));
}

TEST_F(PlanDelete, StoredFileNameCannotReachOutsideTheUploadFolder) {
  // The stored name '../web.config' leads here because the upload folder lies directly under the
  // web root.
  std::ofstream(webRoot_ / "web.config") << "keep";
  exec("INSERT INTO OA_ProAttachments (ProID, type, FileName) VALUES (13, '1', '../web.config')");
  const auto r = runDelete(runtime::deleteworkplan, 12);
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQhost.deletefile"));
  EXPECT_THAT(r.body, HasSubstr("[deleted]"));  // the rows went; only the file was refused
  EXPECT_TRUE(fs::exists(webRoot_ / "web.config"));
  // The refused name does not keep the other attachments' files from being removed.
  EXPECT_FALSE(stored("p13.doc"));
}

}  // namespace
}  // namespace lumora::testing_lookups
