// The panorama field: its upload dialog stores one picture for a signed-in
// staff member or customer and puts the picture's address into the form's
// input; a customer's picture opens to him and to staff only; the record
// form shows the stored picture where the viewer stood.
#include <gmock/gmock.h>

#include <fstream>

#include "platform/value/vb.h"
#include "runtime/flows/form_waiting.h"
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

// The forms of one address: each as the record form shows it, and whether
// that is the upload folder's picture.
struct AddressForm {
  const char* name;
  std::string before, after;  // around the stored name
  bool shown;
};

const AddressForm kForms[] = {
    {"Relative", "file/", "", true},
    {"UpOneFolder", "../file/", "", true},
    {"FromTheRoot", "/file/", "", true},
    {"ThisFolder", "./file/", "", true},
    {"TheSitesHost", "http://127.0.0.1:19400/file/", "", true},
    {"Localhost", "http://localhost:19400/file/", "", true},
    {"AnotherHostInCapitals", "https://oa.example.test/FILE/", "", true},
    {"WithAQuery", "file/", "?x=1", true},
    {"Blanks", " file/", "  ", true},
    {"ThroughAnotherFolder", "/usr/../file/", "", true},
    // As the host reads an address: escapes decoded, a final "/" dropped.
    {"TheFolderEscaped", "%66ile/", "", true},
    {"FromTheRootEscaped", "/%66ile/", "", true},
    {"TheSitesHostEscaped", "http://127.0.0.1:19400/%46ILE/", "", true},
    // What the form does not show, or shows from elsewhere.
    {"AnotherHostWithoutScheme", "//oa.example.test/file/", "", false},
    {"Backslashes", "file\\", "", false},
    {"AFinalSlash", "file/", "/", false},
    {"AnotherFolder", "http://127.0.0.1:19400/other/file/", "", false},
    {"AScript", "javascript:file/", "", false},
};

enum class Step { Save, EditReplacing, Delete, AnotherRecordHolds, Upgrade };

class PanoramaAddresses : public Panorama, public ::testing::WithParamInterface<AddressForm> {
 protected:
  // li's upload through the dialog, at a second of its own: its name.
  std::string liUploads() {
    clock_.advanceSeconds(1);
    newSession();
    signIn("li", {"CHKINF" + std::to_string(info_)});
    upload("a.gif");
    const Date t = clock_.now();
    char digits[15];
    std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return std::string(digits) + "li.gif";
  }
  // Saves a record holding the address (`key` 0: a new one); its key.
  long long save(const std::string& value, long long key = 0) {
    newSession();
    signIn("li", {"CHKINF" + std::to_string(info_)});
    testkit::Fields f = {{"TableType", "I"}, {"CurrentUsrID", std::to_string(info_)}, {"addoreditinfo", key ? "edit" : "add"},
                {"myzdsm", "1"}, {"myzdmc1", "全景"}, {"myzdlx1", "环视影像型"}, {"zd1", value}};
    if (key) f.emplace_back("UsrID", std::to_string(key));
    postMultipart("/Usr_NewRowDo.asp", f, {});
    return key ? key : scalar("SELECT MAX(UsrID) FROM " + table()).toInt64();
  }
  void remove(long long key) {
    newSession();
    signIn("li", {"CHKINF" + std::to_string(info_)});
    get("/Usr_RowDelete.asp", {{"CurrentUsrID", std::to_string(info_)}, {"id", std::to_string(key)}});
  }
  std::string table() { return db().driver().quoteIdent("OA_Lumora_" + std::to_string(info_)); }
  static std::string held(const AddressForm& f, const std::string& name) { return f.before + name + f.after; }
  bool listed(const std::string& name) {
    return scalar("SELECT COUNT(*) FROM Usr_Panorama WHERE PictureName = ?", {name}).toInt64() > 0;
  }
  bool othersOpen(const std::string& name) {
    newSession();
    signIn("other");
    return runtime::mayFetchUpload(env_, &session(), name);
  }
  // Listed exactly while a saved record holds it: staff open it and the
  // sweep leaves it; otherwise it is its uploader's alone, and the sweep
  // takes it in its time.
  void expectListed(const std::string& name, bool held) {
    EXPECT_EQ(listed(name), held);
    EXPECT_EQ(othersOpen(name), held);
    runtime::sweepUnlistedPictures(env_, pastTheTime());
    EXPECT_EQ(stored(name), held);
  }
  long long info_ = 0;
};

TEST_P(PanoramaAddresses, APanoramaIsListedExactlyWhileASavedRecordShowsIt) {
  const AddressForm& form = GetParam();
  for (const Step step : {Step::Save, Step::EditReplacing, Step::Delete, Step::AnotherRecordHolds, Step::Upgrade}) {
    SCOPED_TRACE(static_cast<int>(step));
    resetDatabase();
    std::filesystem::remove_all(uploadDir_);
    std::filesystem::create_directories(uploadDir_);
    info_ = panoramaTable();
    const std::string name = liUploads();
    switch (step) {
      case Step::Save:
        save(held(form, name));
        expectListed(name, form.shown);
        break;
      case Step::EditReplacing: {
        const long long key = save(held(form, name));
        const std::string next = liUploads();
        save("file/" + next, key);
        expectListed(name, false);
        EXPECT_TRUE(listed(next));
        break;
      }
      case Step::Delete:
        remove(save(held(form, name)));
        expectListed(name, false);
        break;
      case Step::AnotherRecordHolds: {
        const long long first = save(held(form, name));
        const long long second = save("file/" + name);
        remove(first);
        EXPECT_TRUE(listed(name));
        // The second goes another way: nothing holds it now.
        save("", second);
        expectListed(name, false);
        break;
      }
      case Step::Upgrade:
        // An earlier build stored the record and listed nothing of it.
        exec("INSERT INTO " + table() + " (PQ全景) VALUES (?)", {held(form, name)});
        exec("UPDATE OA_SchemaVersion SET Version = 22");
        ::testing::internal::CaptureStdout();
        runtime::prepareDatabase(db(), uploadDir_, env_.pages);
        ::testing::internal::GetCapturedStdout();
        expectListed(name, form.shown);
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, PanoramaAddresses, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

// A field or a table dropped takes its records' panoramas off the list,
// save those another table's record still shows.
TEST_F(Panorama, DroppingTheFieldOrTheTableUnlistsWhatItHeld) {
  for (const bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "table" : "field");
    resetDatabase();
    std::filesystem::remove_all(uploadDir_);
    std::filesystem::create_directories(uploadDir_);
    const long long info = panoramaTable(), other = panoramaTable();
    newSession();
    signIn("li", {"CHKINF" + std::to_string(info), "CHKINF" + std::to_string(other)});
    upload("a.gif");
    upload("b.gif");
    const std::string gone = "20260105080309li.gif", kept = "20260105080309li_2.gif";
    saveRecord(info, "../file/" + gone);
    saveRecord(info, "file/" + kept);
    saveRecord(other, "/file/" + kept);
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM Usr_Panorama").toInt64(), 2);
    signIn("admin", kSchemaRights);
    if (whole) {
      post("/Usr_TableDelete.asp", {{"TableType", "I"}, {"source", "custtabledelete"}, {"deletetable", std::to_string(info)}});
    } else {
      const long long field = scalar("SELECT UsrID FROM Usr_Fields WHERE TableName = ?",
                                     {"OA_Lumora_" + std::to_string(info)}).toInt64();
      post("/Usr_TableDelete.asp", {{"TableType", "I"}, {"source", "custtable"}, {"CurrentUsrID", std::to_string(info)},
                                    {"id", std::to_string(field)}});
    }
    ASSERT_FALSE(db().columnsOf("OA_Lumora_" + std::to_string(info)).size() > 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Usr_Panorama WHERE PictureName = ?", {gone}).toInt64(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Usr_Panorama WHERE PictureName = ?", {kept}).toInt64(), 1);
    EXPECT_EQ(runtime::sweepUnlistedPictures(env_, pastTheTime()), std::vector<std::string>{gone});
  }
}

// The first form of the repair unlisted the panoramas held by any other
// address than "file/...": a database it brought forward lists them again
// where their uploader could have, a customer's by his own record.
TEST_F(Panorama, TheMendListsAgainWhatHoldersShowByOtherAddresses) {
  customerPanoramaField();
  const std::string staffs = "20251201090000li.gif", customers = "20251201090001c-kehu01.gif",
                    strangers = "20251201090002c-kehu02.gif";
  for (const std::string& n : {staffs, customers, strangers}) std::ofstream(uploadDir_ / n) << kGif;
  exec("INSERT INTO OA_PictureUpload (PictureName, UploaderKind, Uploader, UnlistedSince) VALUES"
       " (?, 'S', 'li', NULL), (?, 'C', 'kehu01', NULL), (?, 'C', 'kehu02', NULL)",
       {staffs, customers, strangers});
  const long long info = panoramaTable();
  exec("INSERT INTO " + db().driver().quoteIdent("OA_Lumora_" + std::to_string(info)) + " (PQ全景) VALUES (?)",
       {"../file/" + staffs});
  // kehu01's profile holds his own and kehu02's.
  exec("UPDATE ZQ_Customer SET PQview = ? WHERE UserName = 'kehu01'", {"/file/" + customers});
  exec("INSERT INTO ZQ_Customer (UserName, TureName, EmailAddress, AccountState, PQview) VALUES"
       " ('kehu03', '客户', 'c@lumora.cn', '1', ?)",
       {"http://localhost:19400/file/" + strangers});
  exec("UPDATE OA_SchemaVersion SET Version = 23");
  ::testing::internal::CaptureStdout();
  runtime::prepareDatabase(db(), uploadDir_, env_.pages);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM Usr_Panorama WHERE PictureName = ? AND Uploader IS NULL", {staffs}).toInt64(), 1);
  EXPECT_EQ(scalar("SELECT Uploader FROM Usr_Panorama WHERE PictureName = ?", {customers}).toText(), "kehu01");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM Usr_Panorama WHERE PictureName = ?", {strangers}).toInt64(), 0);
  session().set("CurrentCustomer", "kehu01");
  EXPECT_TRUE(runtime::mayFetchUpload(env_, &session(), customers));
  EXPECT_FALSE(runtime::mayFetchUpload(env_, &session(), strangers));
}

// A save lists only the saver's own uploads: the upgrade lists a stored
// panorama an application's record holds only where the record's writer
// stored it, so that a record naming a colleague's unsaved picture opens
// it to nobody else.
TEST_F(Panorama, TheUpgradeListsARecordsPanoramaOnlyForItsWriter) {
  signIn("admin", kSchemaRights);
  const long long app = makeTable("A");
  addField("A", std::to_string(app), "全景", "环视影像型");
  const std::string table = db().driver().quoteIdent("OA_Lumora_" + std::to_string(app));
  const std::string lis = "20251201090000li.gif", others = "20251201090001lina.gif";
  for (const std::string& n : {lis, others}) std::ofstream(uploadDir_ / n) << kGif;
  exec("INSERT INTO OA_PictureUpload (PictureName, UploaderKind, Uploader, UnlistedSince) VALUES"
       " (?, 'S', 'li', NULL), (?, 'S', 'lina', NULL)",
       {lis, others});
  // li's record holds his own and lina's unsaved one.
  exec("INSERT INTO " + table + " (UserName, PQ全景) VALUES ('li', ?)", {"file/" + lis});
  exec("INSERT INTO " + table + " (UserName, PQ全景) VALUES ('li', ?)", {"/file/" + others});
  runtime::waiting::rebuild(db());
  exec("UPDATE OA_SchemaVersion SET Version = 22");
  ::testing::internal::CaptureStdout();
  runtime::prepareDatabase(db(), uploadDir_, env_.pages);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM Usr_Panorama WHERE PictureName = ?", {lis}).toInt64(), 1);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM Usr_Panorama WHERE PictureName = ?", {others}).toInt64(), 0);
  newSession();
  signIn("other");
  EXPECT_TRUE(runtime::mayFetchUpload(env_, &session(), lis));
  EXPECT_FALSE(runtime::mayFetchUpload(env_, &session(), others));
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
