// The record delete and the picture page: who may cancel or see a record,
// the decisions going with a deleted row, and the field check of a picture.
#include <gmock/gmock.h>

#include "tests/usertables/support/usertables_fixture.h"

namespace lumora::usertables {
namespace {

using ::testing::HasSubstr;
using testing::kSchemaRights;
using testkit::Reply;

// An administrator builds the tables and picture fields, then li signs in without any rights, so
// what li may do in the tests rests on ownership alone.
class RecordPages : public testing::UserTablesTest {
 protected:
  void SetUp() override {
    UserTablesTest::SetUp();
    signIn("admin", kSchemaRights);
    info_ = makeTable("I");
    form_ = makeTable("A");
    addField("I", std::to_string(info_), "照片", "图片型");
    addField("S", "Assets", "照片", "图片型");
    signIn("li");
    // The delete page returns to the address kept in the session under CurrentURL. Tests that sign
    // in as someone else set it again before expecting a redirect.
    session().set("CurrentURL", "Usr_searchcust.asp?action=dosearch&CurrentUsrID=-1&TableType=CAR");
  }
  long long count(const std::string& sql) { return scalar(sql).toInt64(); }
  long long info_ = 0, form_ = 0;
};

TEST_F(RecordPages, ApplicantsCancelTheirOwnApplicationsWithTheirDecisions) {
  // The application is already at stage 3, which does not stop its owner from cancelling it.
  exec("INSERT INTO OA_Car_Apply (UserName, WorkStag) VALUES ('li', 3)");
  exec("INSERT INTO OA_Car_Apply (UserName, WorkStag) VALUES ('wang', 0)");
  // Both decisions carry row number 1 and differ only in the table key, -1 for vehicles and -2 for
  // rooms. Deleting by row number alone would remove the decision on the room as well.
  exec("INSERT INTO OA_CheckProcess (CurrentUsrID, UsrID, Checker) VALUES (-1, 1, 'boss')");
  exec("INSERT INTO OA_CheckProcess (CurrentUsrID, UsrID, Checker) VALUES (-2, 1, 'boss')");
  // Row 2 belongs to wang, so li gets an empty body and both applications stay.
  EXPECT_EQ(get("/Usr_RowDelete.asp", {{"id", "2"}, {"CurrentUsrID", "-1"}}).body, "");
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_Car_Apply"), 2);
  EXPECT_EQ(get("/Usr_RowDelete.asp", {{"id", "1"}, {"CurrentUsrID", "-1"}}).location,
            "Usr_searchcust.asp?action=dosearch&CurrentUsrID=-1&TableType=CAR");
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_Car_Apply"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_CheckProcess"), 1);  // the room decision stays
  // The dispatch desk cancels any vehicle application.
  signIn("desk", {"CHKCAR03"});
  session().set("CurrentURL", "Usr_searchcust.asp");
  get("/Usr_RowDelete.asp", {{"id", "2"}, {"CurrentUsrID", "-1"}});
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_Car_Apply"), 0);
  // Keys that are no numbers delete nothing and go back to the list.
  exec("INSERT INTO OA_Car_Apply (UserName) VALUES ('desk')");
  // Row 3 exists and belongs to desk, so nothing but the form of the key prevents the delete. The
  // leading 3 must not be picked out of the longer text.
  EXPECT_EQ(get("/Usr_RowDelete.asp", {{"id", "3 OR 1=1"}, {"CurrentUsrID", "-1"}}).location, "Usr_searchcust.asp");
  EXPECT_EQ(get("/Usr_RowDelete.asp", {{"id", "3"}, {"CurrentUsrID", "1 OR 1=1"}}).location, "Usr_searchcust.asp");
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_Car_Apply"), 1);
}

TEST_F(RecordPages, InformationRowsNeedTheTablesRight) {
  const std::string t = "OA_Lumora_" + std::to_string(info_);
  exec("INSERT INTO " + t + " (PQ照片) VALUES (NULL)");
  // Information rows have no applicant who could own them, so a user without the table's right is
  // refused outright.
  EXPECT_EQ(get("/Usr_RowDelete.asp", {{"id", "1"}, {"CurrentUsrID", std::to_string(info_)}}).body, "");
  EXPECT_EQ(count("SELECT COUNT(*) FROM " + t), 1);
  // The right carries the table's number, so table 12 would need CHKINF12, and a right to one
  // table does not open another.
  signIn("editor", {"CHKINF" + std::to_string(info_)});
  session().set("CurrentURL", "Usr_infocust.asp");
  // With the right but without a row id, the page goes back to the list and deletes nothing.
  EXPECT_EQ(get("/Usr_RowDelete.asp", {{"id", ""}, {"CurrentUsrID", std::to_string(info_)}}).location, "Usr_infocust.asp");
  EXPECT_EQ(count("SELECT COUNT(*) FROM " + t), 1);
  get("/Usr_RowDelete.asp", {{"id", "1"}, {"CurrentUsrID", std::to_string(info_)}});
  EXPECT_EQ(count("SELECT COUNT(*) FROM " + t), 0);
}

TEST_F(RecordPages, PicturesOfTheirOwnFieldAndScope) {
  const std::string t = "OA_Lumora_" + std::to_string(info_);
  // These eight bytes are the PNG signature, enough for the page to take the data for a picture.
  exec("INSERT INTO " + t + " (PQ照片) VALUES (?)", {Value::bytes(Bytes("\x89PNG\r\n\x1A\n", 8))});
  Reply r = get("/Usr_showpic.asp", {{"CurrentUsrID", std::to_string(info_)}, {"TableType", "I"}, {"UsrID", "1"},
                                      {"zdmc", "照片"}});
  EXPECT_EQ(r.body, std::string("\x89PNG\r\n\x1A\n", 8));
  // Only the beginning is compared, so parameters after the media type do not matter.
  EXPECT_EQ(r.contentType.substr(0, 7), "image/*");
  EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
  // Bytes that are no picture (a page put into the field) go as a download.
  exec("UPDATE " + t + " SET PQ照片 = ?", {Value::bytes(Bytes("<script>x()</script>", 20))});
  r = get("/Usr_showpic.asp", {{"CurrentUsrID", std::to_string(info_)}, {"TableType", "I"}, {"UsrID", "1"},
                               {"zdmc", "照片"}});
  EXPECT_EQ(r.contentType.substr(0, 24), "application/octet-stream");
  EXPECT_EQ(r.header("Content-Disposition"), "attachment");
  // A field name of another table, or no picture field, is refused.
  r = get("/Usr_showpic.asp", {{"CurrentUsrID", std::to_string(form_)}, {"TableType", "A"}, {"UsrID", "1"}, {"zdmc", "照片"}});
  EXPECT_THAT(r.body, HasSubstr(" Error "));
  // The posted name has to match a defined picture field as a whole; text added after a valid name
  // makes it an unknown field.
  r = get("/Usr_showpic.asp", {{"CurrentUsrID", std::to_string(info_)}, {"TableType", "I"}, {"UsrID", "1"},
                               {"zdmc", "照片 FROM ZQ_UserInfor --"}});
  EXPECT_THAT(r.body, HasSubstr(" Error "));

  exec("INSERT INTO Assets (TagTitle, PQ照片) VALUES ('ZC', ?)", {Value::bytes(Bytes("GIF89a", 6))});
  // The asset is assigned to the owner value 9. The keeper with CHKASS02 gets nothing, while the
  // boss with CHKASS01 sees the picture, although both are signed in with the same 1.
  exec("INSERT INTO AssetAssignment (AssetID, OwnerType, OwnerValue) VALUES (1, '2', '9')");
  signIn("keeper", {"CHKASS02"}, 1);
  EXPECT_EQ(get("/Usr_showpic.asp", {{"TableType", "S"}, {"UsrID", "1"}, {"zdmc", "照片"}}).body, "");
  signIn("boss", {"CHKASS01"}, 1);
  EXPECT_EQ(get("/Usr_showpic.asp", {{"TableType", "S"}, {"UsrID", "1"}, {"zdmc", "照片"}}).body, "GIF89a");
}

// Every engine page reads a table's key by the one rule: blanks around it
// are dropped, a sign or more than 18 digits names no table.
TEST_F(RecordPages, ATableKeyIsReadByTheEngineRule) {
  const std::string n = std::to_string(info_);
  exec("INSERT INTO OA_Lumora_" + n + " (PQ照片) VALUES (?)", {Value::bytes(Bytes("GIF89a", 6))});
  struct Case {
    std::string key;
    bool names;
  };
  // Leading zeros count as digits. For a one-digit number, 17 zeros before it make 18 digits and
  // still name the table, while 18 zeros make 19 and name none.
  const Case cases[] = {
      {n, true}, {" " + n + " ", true}, {"00" + n, true}, {"+" + n, false}, {"-" + n, false},
      {n + ".0", false}, {std::string(18 - n.size(), '0') + n, true}, {std::string(19 - n.size(), '0') + n, false},
  };
  for (const Case& c : cases) {
    // The brackets make blanks around a key visible when a case fails.
    SCOPED_TRACE("[" + c.key + "]");
    const Reply r = get("/Usr_showpic.asp", {{"CurrentUsrID", c.key}, {"TableType", "I"}, {"UsrID", "1"}, {"zdmc", "照片"}});
    // The same picture is requested each time, so receiving it shows that the key was read as this
    // table's number.
    if (c.names) EXPECT_EQ(r.body, "GIF89a");
    else EXPECT_THAT(r.body, HasSubstr(" Error "));
  }
}

}  // namespace
}  // namespace lumora::usertables
