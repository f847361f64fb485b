// The panorama field: its upload dialog stores one picture for a signed-in
// staff member or customer and puts the picture's address into the form's
// input; a customer's picture opens to him and to staff only; the record
// form shows the stored picture where the viewer stood.
#include <gmock/gmock.h>

#include <fstream>

#include "platform/value/vb.h"
#include "runtime/files/file_access.h"
#include "runtime/setup/install.h"
#include "tests/usertables/support/usertables_fixture.h"

namespace lumora::usertables {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::kSchemaRights;
using testkit::Reply;

const std::string kGif = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + "rest";
const std::string kDialog = "/TWup.asp";

class Panorama : public testing::UserTablesTest {
 protected:
  Reply upload(const std::string& fileName, const std::string& bytes = kGif) {
    return postMultipart(kDialog, {}, {{"file1", fileName, "image/gif", bytes}}, {{"zd", "zd2"}});
  }
  bool stored(const std::string& name) { return std::filesystem::exists(uploadDir_ / name); }
  // A panorama field of the customers' profile, and kehu01's profile.
  void customerPanoramaField() {
    exec("INSERT INTO Usr_Fields (TableName, zdmc, XSMC, zdlx, plsx, bnwk, xdcd, zdcd, bhrq, bhsj, yxdx, cszly, zdqsz)"
         " VALUES ('ZQ_Customer', 'PQview', 'view', '环视影像型', 1, '0', '0', '75', '0', '0', '0', '0', '')");
    db().addColumn("ZQ_Customer", {"PQview", db::ColumnType::VarChar, 75});
    exec("INSERT INTO ZQ_Customer (UserName, TureName, EmailAddress, AccountState) VALUES"
         " ('kehu01', '客户', 'k@lumora.cn', '1')");
  }
  Reply saveProfile(const std::string& view) {
    return postMultipart("/HomeNewCustomerDO.asp",
                         {{"addoreditinfo", "edit"}, {"TureName", "客户"}, {"UserPassWord", ""}, {"PassWord", ""},
                          {"EmailAddress", "k@lumora.cn"}, {"zd1", view}},
                         {});
  }
  // A data table with a panorama field, as the administrator makes it; its
  // number.
  long long panoramaTable() {
    signIn("admin", kSchemaRights);
    const long long info = makeTable("I");
    addField("I", std::to_string(info), "全景", "环视影像型");
    return info;
  }
  Reply saveRecord(long long info, const std::string& view) {
    return postMultipart("/Usr_NewRowDo.asp",
                         {{"TableType", "I"}, {"CurrentUsrID", std::to_string(info)}, {"addoreditinfo", "add"},
                          {"myzdsm", "1"}, {"myzdmc1", "全景"}, {"myzdlx1", "环视影像型"}, {"zd1", view}},
                         {});
  }
  Date pastTheTime() { return vb::dateAdd("s", env_.settings.unlistedPictureSeconds + 60, clock_.universalNow()); }
  long long uploadsStored() {
    return static_cast<long long>(std::distance(std::filesystem::directory_iterator(uploadDir_),
                                                std::filesystem::directory_iterator()));
  }
};

TEST_F(Panorama, TheDialogPostsOnePictureForTheInputItNames) {
  signIn("clerk");
  const Reply r = get(kDialog, {{"zd", "zd2"}});
  EXPECT_THAT(r.body, HasSubstr("<form name=\"form\" method=\"post\" action=\"TWup.asp?zd=zd2\""
                                " enctype=\"multipart/form-data\">"));
  EXPECT_THAT(r.body, HasSubstr("<input type=\"file\" name=\"file1\""));
  // Only a defined field's input: anything else answers nothing.
  for (const char* other : {"", "zd", "CurrentUsrID", "zd2\"><b>", "zd123456789"})
    EXPECT_EQ(get(kDialog, {{"zd", other}}).body, "") << other;
}

TEST_F(Panorama, StaffPicturesAreStoredAndHandedToTheInput) {
  signIn("clerk");
  const Reply r = upload("全景.GIF");
  EXPECT_THAT(r.body, HasSubstr("var e = w.document.getElementById(\"zd2\");"));
  EXPECT_THAT(r.body, HasSubstr("if (e) e.value = \"file/20260105080309clerk.gif\";"));
  EXPECT_THAT(r.body, HasSubstr("window.close();"));
  EXPECT_TRUE(stored("20260105080309clerk.gif"));
  // A second in the same second gets a name of its own.
  EXPECT_THAT(upload("b.gif").body, HasSubstr("\"file/20260105080309clerk_2.gif\""));
  // Not listed until a record holding it is saved: it opens to its
  // uploader alone.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM Usr_Panorama").toInt64(), 0);
  EXPECT_EQ(scalar("SELECT Uploader FROM OA_PictureUpload WHERE PictureName = '20260105080309clerk.gif'").toText(),
            "clerk");
  EXPECT_TRUE(runtime::mayFetchUpload(env_, &session(), "20260105080309clerk.gif"));
  newSession();
  signIn("other");
  EXPECT_FALSE(runtime::mayFetchUpload(env_, &session(), "20260105080309clerk.gif"));
  newSession();
  session().set("CurrentCustomer", "clerk");
  EXPECT_FALSE(runtime::mayFetchUpload(env_, &session(), "20260105080309clerk.gif"));
  EXPECT_FALSE(runtime::mayFetchUpload(env_, nullptr, "20260105080309clerk.gif"));
}

TEST_F(Panorama, WhatIsNoPictureOrHasNoAccountIsNotStored) {
  signIn("clerk");
  const std::string tiff("II*\0\x08\0\0\0", 8);
  for (const auto& [name, bytes] : {std::pair{"a.tif", tiff}, std::pair{"a.html", std::string("<html>")},
                                    std::pair{"a", std::string("<html>")}}) {
    SCOPED_TRACE(name);
    EXPECT_THAT(upload(name, bytes).body, HasSubstr("文件格式不正确"));
  }
  EXPECT_THAT(upload("a.gif", "").body, HasSubstr("文件格式不正确"));
  newSession();
  EXPECT_THAT(get(kDialog, {{"zd", "zd2"}}).body, HasSubstr("对不起，请首先登录系统。"));
  EXPECT_THAT(upload("a.gif").body, HasSubstr("对不起，请首先登录系统。"));
  EXPECT_EQ(uploadsStored(), 0);
}

TEST_F(Panorama, ACustomersPictureOpensToHimAndToStaff) {
  customerPanoramaField();
  session().set("CurrentCustomer", "kehu01");
  EXPECT_THAT(upload("a.gif").body, HasSubstr("e.value = \"file/20260105080309c-kehu01.gif\";"));
  const std::string name = "20260105080309c-kehu01.gif";
  EXPECT_TRUE(stored(name));
  EXPECT_TRUE(runtime::mayFetchUpload(env_, &session(), name));
  newSession();
  signIn("clerk");
  EXPECT_FALSE(runtime::mayFetchUpload(env_, &session(), name));
  // His profile holds it once saved: listed with him.
  newSession();
  session().set("CurrentCustomer", "kehu01");
  saveProfile("file/" + name);
  EXPECT_EQ(scalar("SELECT Uploader FROM Usr_Panorama WHERE PictureName = ?", {name}).toText(), "kehu01");
  session().set("CurrentCustomer", "KEHU01");
  EXPECT_TRUE(runtime::mayFetchUpload(env_, &session(), name));
  session().set("CurrentCustomer", "kehu02");
  EXPECT_FALSE(runtime::mayFetchUpload(env_, &session(), name));
  EXPECT_FALSE(runtime::mayFetchUpload(env_, nullptr, name));
  newSession();
  signIn("clerk");
  EXPECT_TRUE(runtime::mayFetchUpload(env_, &session(), name));
}

// A panorama is listed when a saved record holds it, by whoever saves his
// own upload; one no saved record holds goes with the sweep after its time.
TEST_F(Panorama, APanoramaIsListedWhenARecordHoldingItIsSaved) {
  const long long info = panoramaTable();
  newSession();
  signIn("li", {"CHKINF" + std::to_string(info)});
  upload("a.gif");
  upload("b.gif");
  const std::string kept = "20260105080309li.gif", unsaved = "20260105080309li_2.gif";
  saveRecord(info, "file/" + kept);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM Usr_Panorama WHERE PictureName = ? AND Uploader IS NULL", {kept}).toInt64(), 1);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM Usr_Panorama").toInt64(), 1);
  newSession();
  signIn("other");
  EXPECT_TRUE(runtime::mayFetchUpload(env_, &session(), kept));
  EXPECT_FALSE(runtime::mayFetchUpload(env_, &session(), unsaved));
  // Another's unsaved upload named in a record stays his.
  newSession();
  signIn("other", {"CHKINF" + std::to_string(info)});
  saveRecord(info, "file/" + unsaved);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM Usr_Panorama").toInt64(), 1);
  EXPECT_EQ(runtime::sweepUnlistedPictures(env_, pastTheTime()), std::vector<std::string>{unsaved});
  EXPECT_TRUE(stored(kept));
  EXPECT_FALSE(stored(unsaved));
}

// The earlier build listed every panorama when it was stored: the upgrade
// keeps those a saved record holds and lets the others go with the sweep.
TEST_F(Panorama, TheUpgradeKeepsOnlyThePanoramasRecordsHold) {
  const long long info = panoramaTable();
  const std::string held = "20251201090000c-kehu01.gif", loose = "20251201090001c-kehu01.gif";
  for (const std::string& name : {held, loose}) {
    std::ofstream(uploadDir_ / name) << kGif;
    exec("INSERT INTO OA_PictureUpload (PictureName, UploaderKind, Uploader, UnlistedSince) VALUES (?, 'C', 'kehu01', NULL)",
         {name});
    exec("INSERT INTO Usr_Panorama (PictureName, Uploader) VALUES (?, 'kehu01')", {name});
  }
  exec("INSERT INTO " + db().driver().quoteIdent("OA_Lumora_" + std::to_string(info)) + " (PQ全景) VALUES (?)",
       {"file/" + held});
  exec("UPDATE OA_SchemaVersion SET Version = 21");
  runtime::prepareDatabase(db(), uploadDir_, env_.pages);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM Usr_Panorama WHERE PictureName = ?", {held}).toInt64(), 1);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM Usr_Panorama WHERE PictureName = ?", {loose}).toInt64(), 0);
  EXPECT_EQ(runtime::sweepUnlistedPictures(env_, pastTheTime()), std::vector<std::string>{loose});
  newSession();
  signIn("other");
  EXPECT_TRUE(runtime::mayFetchUpload(env_, &session(), held));
  EXPECT_TRUE(stored(held));
}

// The record form: the upload button opens the dialog for the field's
// input; a stored address shows as the picture, other text as nothing.
TEST_F(Panorama, TheRecordFormShowsTheStoredPicture) {
  signIn("admin", kSchemaRights);
  const long long info = makeTable("I");
  const std::string table = "OA_Lumora_" + std::to_string(info);
  ASSERT_FALSE(addField("I", std::to_string(info), "名称", "字符型").location);
  addField("I", std::to_string(info), "全景", "环视影像型");
  ASSERT_EQ(scalar("SELECT zdlx FROM Usr_Fields WHERE TableName = ? AND XSMC = '全景'", {table}).toText(),
            "环视影像型");
  exec("INSERT INTO " + table + " (PQ名称, PQ全景) VALUES ('甲', 'file/20260105080309clerk.gif'),"
       " ('乙', 'javascript:alert(1)')");
  signIn("li", {"CHKINF" + std::to_string(info)});
  const auto form = [&](const std::string& mode, const std::string& key) {
    return get("/Usr_NewRow.asp",
               {{"addoreditinfo", mode}, {"UsrID", key}, {"CurrentUsrID", std::to_string(info)}, {"TableType", "I"}})
        .body;
  };
  const std::string add = form("add", "");
  EXPECT_THAT(add, HasSubstr("onclick=\"openWinUpload('TWup.asp?zd=zd2')\""));
  // Not "newWin": the lists open the form in a pop-up of that name, which
  // the dialog would replace.
  EXPECT_THAT(add, HasSubstr("function openWinUpload(url) { var w = window.open(url, \"newWinUpload\", "));
  EXPECT_THAT(add, Not(HasSubstr("<img name=\"ptviewer\"")));
  EXPECT_THAT(form("edit", "1"), HasSubstr("<br><img name=\"ptviewer\" id=\"Applet1\""
                                           " src=\"file/20260105080309clerk.gif\""));
  const std::string other = form("edit", "2");
  EXPECT_THAT(other, Not(HasSubstr("<img name=\"ptviewer\"")));
  EXPECT_THAT(other, Not(HasSubstr("<applet")));
}

}  // namespace
}  // namespace lumora::usertables
