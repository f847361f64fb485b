// The article save: which post adds, changes or is refused, the serial
// numbers of the files, the ticked removals, the title picture, the picture
// rows of the content, and one transaction for all of it.
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "runtime/files/own_pictures.h"
#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testkit::FilePart;
using testkit::Reply;
using lumora::testkit::PrintTo;

constexpr const char* kPage = "/information/OA_InforDo.asp";
// The eight-byte PNG signature with 24 filler bytes, 32 in all. It serves as the stored picture of
// article 1 and, lengthened by 100 bytes, as the upload over the limit.
const std::string kPng = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(24, '\1');

// The save answers with a redirect to the message page; comparing the whole address checks the
// message and the return page together.
std::string boxOf(const std::string& message) {
  return "../MessageBoxURL.asp?msg=" + urlEncode(message) + "&url=information/OA_InforList.asp";
}

// Article 1 is the author's, article 2 another's; class 1 holds subclass 10.
class ArticleSave : public testkit::PageTest {
 protected:
  // Article 1 starts with a picture, both flags set and 5 hits, so a save shows which columns it
  // overwrites and which it leaves. The picture is bound as bytes, since it is not text.
  void SetUp() override {
    PageTest::SetUp();
    exec("INSERT INTO OA_Infor_Class (ClassID, Class, OrderNumber) VALUES (1, '新闻', 1)");
    exec("INSERT INTO OA_Infor_SubClass (SubClassID, ClassID, SubClass, OrderNumber) VALUES (10, 1, '国内', 1)");
    exec("INSERT INTO OA_Infor_Article (ArticleID, ClassID, SubClassID, title, UserName, IsImg, ImgFile, IsAllways, hits)"
         " VALUES (1, 1, 10, '旧一', 'author', '1', ?, '1', 5), (2, 1, 10, '旧二', 'other', '0', NULL, '0', 0)",
         {Value::bytes(kPng)});
  }
  // A complete valid post, which the tests then alter or extend. An empty articleId stands for a
  // new article. IsImg and IsAllways are missing on purpose: a browser sends nothing for an
  // unticked box, so a test that wants one ticked appends it.
  testkit::Fields form(const std::string& articleId, const std::string& mode = "edit") {
    return {{"AddOrEdit", mode},    {"ArticleID", articleId}, {"ClassID", "1"},        {"SubClassID", "10"},
            {"Title", "新标题"},    {"content", "<p>正文</p>"}, {"writefrom", "本部"},    {"LogTimeYear", "2024"},
            {"LogTimeMonth", "03"}, {"LogTimeDay", "05"},     {"ContentPicture", ""}};
  }
  // What a browser sends for a file field in which nothing was chosen: the part is there, but with
  // no file name and no bytes.
  static std::vector<FilePart> noPicture() { return {{"ImgFile", "", "application/octet-stream", ""}}; }
  Reply save(const testkit::Fields& fields, std::vector<FilePart> files = noPicture()) {
    return postMultipart(kPage, fields, files);
  }
  // One text for each row, as serial:name:title in serial order, so that a single comparison
  // covers numbering, naming and captions.
  std::vector<std::string> attachments(long long article) {
    std::vector<std::string> out;
    for (const auto& r : query("SELECT SerialNumber, FileName, FileTitle FROM OA_Infor_Attachments WHERE InforID = ?"
                               " ORDER BY SerialNumber",
                               {article}))
      out.push_back(r["SerialNumber"].toText() + ":" + r["FileName"].toText() + ":" + r["FileTitle"].toText());
    return out;
  }
  // Reads in binary mode so that the bytes come back unchanged; a file that does not exist gives
  // an empty text.
  std::string fileText(const std::string& name) {
    std::ifstream in(uploadDir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Stores the row and the file under the same name, for instance 1-ZX-2.doc for serial 2 of
  // article 1. Both are needed, because a removal has to clear the two together.
  void storedFile(long long article, long long serial, const std::string& content) {
    const std::string name = std::to_string(article) + "-ZX-" + std::to_string(serial) + ".doc";
    exec("INSERT INTO OA_Infor_Attachments (InforID, SerialNumber, FileName, FileTitle) VALUES (?, ?, ?, 'old')",
         {article, serial, name});
    std::ofstream(uploadDir_ / name, std::ios::binary) << content;
  }
  // Sorted because a directory is listed in no particular order.
  std::vector<std::string> uploads() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(uploadDir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

// One post of the key table: who saves what key, with which mode.
struct KeyCase {
  std::string name;
  testkit::Rights rights;
  std::string articleId, mode;
  std::string location;  // "" for an empty answer
  long long articles;    // rows after the save
  // What the two stored articles hold after the save; an unchanged old title shows that the post
  // did not touch that row.
  std::string title1, title2, owner2;
};
class ArticleSaveKeys : public ArticleSave, public ::testing::WithParamInterface<KeyCase> {};

// The signed-in user is "author" in every case, so article 1 is the user's own and article 2 is
// not. Both titles are read back even when the save succeeds, to show that no other row was
// changed. A refusal gives neither a redirect nor a body.
TEST_P(ArticleSaveKeys, AddsChangesOrRefusesByTheKeyAndTheRights) {
  const KeyCase& c = GetParam();
  signIn("author", c.rights);
  const Reply r = save(form(c.articleId, c.mode));
  if (c.location.empty()) {
    EXPECT_FALSE(r.location.has_value());
    EXPECT_EQ(r.body, "");
  } else {
    EXPECT_EQ(r.location, c.location);
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_Infor_Article").toInt64(), c.articles);
  EXPECT_EQ(scalar("SELECT title FROM OA_Infor_Article WHERE ArticleID = 1").toText(), c.title1);
  EXPECT_EQ(scalar("SELECT title FROM OA_Infor_Article WHERE ArticleID = 2").toText(), c.title2);
  EXPECT_EQ(scalar("SELECT UserName FROM OA_Infor_Article WHERE ArticleID = 2").toText(), c.owner2);
}

const std::string kAdded = boxOf("资讯添加成功！"), kChanged = boxOf("资讯修改成功！"),
                  kGone = boxOf("对不起，您要修改的记录不存在。");

// The key decides between adding and changing, not the mode: an empty key with "edit" adds a third
// row, and key 1 with "add" changes article 1 and says so. Keys abc and 999 name no article and
// must not turn into an add. Changing article 2 under CHKIFM02 also makes "author" its owner,
// since the save stores the user who made it.
INSTANTIATE_TEST_SUITE_P(
    Keys, ArticleSaveKeys,
    ::testing::Values(
        KeyCase{"EmptyKeyAddsForAll", {"CHKIFM02"}, "", "add", kAdded, 3, "旧一", "旧二", "other"},
        KeyCase{"EmptyKeyAddsWhateverTheMode", {"CHKIFM03"}, "", "edit", kAdded, 3, "旧一", "旧二", "other"},
        KeyCase{"EmptyKeyWithoutRight", {"CHKIFM01"}, "", "add", "", 2, "旧一", "旧二", "other"},
        KeyCase{"TextKeyNamesNoArticle", {"CHKIFM02"}, "abc", "edit", kGone, 2, "旧一", "旧二", "other"},
        KeyCase{"DeletedKeyStoresNothing", {"CHKIFM02"}, "999", "edit", kGone, 2, "旧一", "旧二", "other"},
        KeyCase{"OwnArticleWithOwnRight", {"CHKIFM03"}, "1", "edit", kChanged, 2, "新标题", "旧二", "other"},
        KeyCase{"OwnArticleModeAddSaysChanged", {"CHKIFM03"}, "1", "add", kChanged, 2, "新标题", "旧二", "other"},
        KeyCase{"AnothersArticleWithOwnRight", {"CHKIFM03"}, "2", "edit", "", 2, "旧一", "旧二", "other"},
        KeyCase{"AnothersArticleWithAllRight", {"CHKIFM02"}, "2", "edit", kChanged, 2, "旧一", "新标题", "author"},
        KeyCase{"OwnArticleWithoutRight", {}, "1", "edit", "", 2, "旧一", "旧二", "other"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ArticleSave, TheOwnRightComparesAccountsInAnyLetterCase) {
  signIn("AUTHOR", {"CHKIFM03"});
  EXPECT_EQ(save(form("1")).location, kChanged);
}

// The post has no IsAllways, so the stored 1 becomes 0. IsImg also becomes 0, yet the picture
// bytes stay in the row. The hits are not part of the form and must survive, and the owner becomes
// the user who saved.
TEST_F(ArticleSave, ChangesEveryColumnAndKeepsTheTitlePictureWhenTheBoxIsUnticked) {
  signIn("sa");
  EXPECT_EQ(save(form("1")).location, kChanged);
  const db::Recordset a = query("SELECT * FROM OA_Infor_Article WHERE ArticleID = 1");
  EXPECT_EQ(a["content"].toText(), "<p>正文</p>");
  EXPECT_EQ(a["writefrom"].toText(), "本部");
  EXPECT_EQ(a["author"].toText(), "");
  EXPECT_EQ(a["UserName"].toText(), "sa");
  EXPECT_EQ(a["IsAllways"].toText(), "0");
  EXPECT_EQ(a["IsImg"].toText(), "0");
  EXPECT_EQ(a["ImgFile"].rawBytes(), kPng);
  EXPECT_EQ(a["hits"].toInt64(), 5);
  // The three date fields make one date without a time of day.
  EXPECT_EQ(a["UpdateTime"].toDate(), (Date{2024, 3, 5, 0, 0, 0}));
}

TEST_F(ArticleSave, ATickedPictureMustBeAPictureWithinTheLimit) {
  signIn("sa");
  // An empty key, so each accepted post adds a row. The two boxes are appended because the basic
  // form leaves them unticked.
  testkit::Fields ticked = form("");
  ticked.emplace_back("IsImg", "on");
  ticked.emplace_back("IsAllways", "on");
  const std::string gif = "GIF89a" + std::string(20, '\0');
  EXPECT_EQ(save(ticked, {{"ImgFile", "t.gif", "image/gif", gif}}).location, kAdded);
  // SetUp uses keys 1 and 2, so a greater key finds the added row without knowing its number.
  const db::Recordset added = query("SELECT IsImg, ImgFile, IsAllways, hits FROM OA_Infor_Article WHERE ArticleID > 2");
  EXPECT_EQ(added["IsImg"].toText(), "1");
  EXPECT_EQ(added["ImgFile"].rawBytes(), gif);
  EXPECT_EQ(added["IsAllways"].toText(), "1");
  EXPECT_EQ(added["hits"].toInt64(), 0);

  struct Case {
    const char* name;
    std::vector<FilePart> files;
  };
  // The bytes count, not the name or the declared type: a text sent as x.jpg with a picture type
  // is refused, and so is a real bitmap header. The last file starts as a PNG and fails on its
  // size, 32 + 100 = 132 bytes against 100.
  const Case refused[] = {
      {"no file", noPicture()},
      {"text named jpg", {{"ImgFile", "x.jpg", "image/jpeg", "<html>not a picture</html>"}}},
      {"a bitmap", {{"ImgFile", "x.bmp", "image/bmp", "BM" + std::string(30, '\0')}}},
      {"over the limit", {{"ImgFile", "x.png", "image/png", kPng + std::string(100, 'p')}}},
  };
  // Lowered only now, after the GIF was accepted. The first three files are below 100 bytes, so
  // they are refused for what they are and not for their size.
  env_.settings.articlePictureMaxBytes = 100;
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    const Reply r = save(ticked, c.files);
    EXPECT_THAT(r.body, HasSubstr(" Routine : PQInfoainfordo.I_init"));
    // Two articles from SetUp and the one added with the GIF; a refused post adds nothing.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_Infor_Article").toInt64(), 3);
  }
}

// Each case spoils one field of a valid post for article 1. The whole save must then fail: the old
// title stays, and the attachment sent along leaves neither a row nor a file.
TEST_F(ArticleSave, ValuesThatCannotBeStoredAreReportedAndNothingIsStored) {
  signIn("sa");
  struct Case {
    const char* name;
    const char* field;
    std::string value;
  };
  const Case cases[] = {
      {"the thirtieth of February", "LogTimeDay", "30"},
      {"a month of letters", "LogTimeMonth", "xx"},
      {"a class that is no number", "ClassID", "1 OR 1=1"},
      {"a subclass with a fraction", "SubClassID", "10.5"},
      {"a title past its column", "Title", std::string(256, 't')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::Fields f = form("1");
    for (auto& [k, v] : f)
      if (k == c.field) v = c.value;
    // Day 30 is valid in the form's own month of March, so this case also has to move the month to
    // February.
    if (std::string(c.field) == "LogTimeDay") {
      for (auto& [k, v] : f)
        if (k == "LogTimeMonth") v = "2";
    }
    // A good attachment goes with each bad post, to show that files are not kept when the fields
    // are refused.
    const Reply r = save(f, {{"ImgFile", "", "", ""}, {"Attach1", "a.doc", "", "new"}});
    EXPECT_THAT(r.body, HasSubstr(" Routine : PQInfoainfordo.I_init"));
    EXPECT_EQ(scalar("SELECT title FROM OA_Infor_Article WHERE ArticleID = 1").toText(), "旧一");
  }
  // Checked once after all cases, since a trace left by one of them would still be here.
  EXPECT_TRUE(attachments(1).empty());
  EXPECT_TRUE(uploads().empty());
}

// Serial 2 is removed and 3 stays the highest, so the new files take 4 and 5 and the gap is not
// filled. The removal comes before the numbering, which matters when the highest serial is the one
// that goes, as in the next test.
TEST_F(ArticleSave, NewFilesTakeTheNextSerialsAfterTheTickedOnesGo) {
  signIn("sa");
  for (int n : {1, 2, 3}) storedFile(1, n, "old" + std::to_string(n));
  testkit::Fields f = form("1");
  // The form lists each file as its box, name, article and serial.
  for (int n : {1, 2, 3}) {
    const std::string i = std::to_string(n);
    // Just the second box is ticked, yet all three groups send their hidden fields, as the form
    // does. A group without its DelAttach field must therefore be left alone.
    if (n == 2) f.emplace_back("DelAttach" + i, "1");
    f.insert(f.end(), {{"DelFile" + i, "1-ZX-" + i + ".doc"}, {"DelID" + i, "1"}, {"XuHaoID" + i, i}});
  }
  // A caption belongs to the file field with the same number, and the numbers may have gaps:
  // Attach1 becomes serial 4 with 甲, and Attach3 becomes serial 5 with 乙.
  f.insert(f.end(), {{"AttachTitle1", "甲"}, {"AttachTitle3", "乙"}});
  save(f, {{"ImgFile", "", "", ""}, {"Attach1", "a.txt", "text/plain", "new-a"}, {"Attach3", "b", "", "new-b"}});
  // The stored name takes its ending from the uploaded one. The file "b" has none, and its name
  // ends in the bare dot.
  EXPECT_THAT(attachments(1), ElementsAre("1:1-ZX-1.doc:old", "3:1-ZX-3.doc:old", "4:1-ZX-4.txt:甲", "5:1-ZX-5.:乙"));
  EXPECT_THAT(uploads(), ElementsAre("1-ZX-1.doc", "1-ZX-3.doc", "1-ZX-4.txt", "1-ZX-5."));
  EXPECT_EQ(fileText("1-ZX-4.txt"), "new-a");
}

// With serial 3 gone the highest is 2, so the new file gets 3 again and the very name of the file
// being removed. The old file must not be deleted after the new one is written, or the row would
// point at nothing; reading the text back proves the order.
TEST_F(ArticleSave, TheHighestSerialFreedIsGivenAgainWithTheNewBytes) {
  signIn("sa");
  for (int n : {1, 2, 3}) storedFile(1, n, "old" + std::to_string(n));
  testkit::Fields f = form("1");
  // The group is number 1 but carries serial 3, so the serial must be read from XuHaoID1 and not
  // from the field's number.
  f.insert(f.end(), {{"DelAttach1", "1"}, {"DelFile1", "1-ZX-3.doc"}, {"DelID1", "1"}, {"XuHaoID1", "3"},
                     {"AttachTitle1", "替换"}});
  save(f, {{"ImgFile", "", "", ""}, {"Attach1", "c.doc", "", "newer"}});
  EXPECT_THAT(attachments(1), ElementsAre("1:1-ZX-1.doc:old", "2:1-ZX-2.doc:old", "3:1-ZX-3.doc:替换"));
  EXPECT_EQ(fileText("1-ZX-3.doc"), "newer");
}

// The first post ticks a box but lacks the article key and the serial, so the group is passed
// over. The second is complete but names article 2 while article 1 is being saved. Even sa, who
// may change both, removes just files of the article in the post.
TEST_F(ArticleSave, ATickedBoxWithoutItsThreeFieldsOrOfAnotherArticleRemovesNothing) {
  signIn("sa");
  storedFile(1, 1, "one");
  storedFile(2, 1, "theirs");
  testkit::Fields shortGroup = form("1");
  shortGroup.insert(shortGroup.end(), {{"DelAttach1", "1"}, {"DelFile1", "1-ZX-1.doc"}});
  save(shortGroup);
  EXPECT_EQ(attachments(1).size(), 1u);
  testkit::Fields theirs = form("1");
  theirs.insert(theirs.end(), {{"DelAttach1", "1"}, {"DelFile1", "2-ZX-1.doc"}, {"DelID1", "2"}, {"XuHaoID1", "1"}});
  save(theirs);
  EXPECT_EQ(attachments(2).size(), 1u);
  EXPECT_TRUE(fs::exists(uploadDir_ / "2-ZX-1.doc"));
  EXPECT_EQ(attachments(1).size(), 1u);
}

// A caption alone is not an attachment: the part arrives with no file name and must not produce a
// row or use up a serial.
TEST_F(ArticleSave, AFieldWithoutAFileGetsNoRow) {
  signIn("sa");
  testkit::Fields f = form("1");
  f.emplace_back("AttachTitle1", "空");
  save(f, {{"ImgFile", "", "", ""}, {"Attach1", "", "", ""}});
  EXPECT_TRUE(attachments(1).empty());
}

// A trigger makes the insert of the attachment fail, which happens when the new article row is
// already written. The count of 2 shows that this row was taken back, and the empty folder shows
// that the file did not stay behind.
TEST_F(ArticleSave, AFailureAfterTheArticleRowLeavesNothingStored) {
  signIn("sa");
  // The two engines write triggers differently: PostgreSQL needs a function that raises, while the
  // other takes the RAISE in the trigger body.
  if (db().engine() == "postgresql") {
    exec("CREATE FUNCTION fail_insert() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'full'; END $$");
    exec("CREATE TRIGGER fail_insert BEFORE INSERT ON OA_Infor_Attachments FOR EACH ROW EXECUTE FUNCTION fail_insert()");
  } else {
    exec("CREATE TRIGGER fail_insert BEFORE INSERT ON OA_Infor_Attachments BEGIN SELECT RAISE(ABORT, 'full'); END");
  }
  testkit::Fields f = form("");
  f.emplace_back("AttachTitle1", "t");
  const Reply r = save(f, {{"ImgFile", "", "", ""}, {"Attach1", "a.doc", "", "bytes"}});
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQInfoainfordo.I_init"));
  EXPECT_FALSE(r.location.has_value());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_Infor_Article").toInt64(), 2);
  EXPECT_TRUE(uploads().empty());
}

TEST_F(ArticleSave, ListsTheUploadedPicturesTheContentShows) {
  signIn("sa");
  runtime::appendPictures(db(), Value(1), "IA", "*20260305101009sa.gif");
  // The editor's own picture of this account, another account's no record
  // lists, and a mail attachment: only the first may become public with
  // the article.
  for (const char* name : {"20260305101010sa.gif", "20260305101010li.gif", "1-1.doc"})
    std::ofstream(uploadDir_ / name) << "GIF89a";
  // Ties each picture to the account that uploaded it; 1-1.doc gets no such record.
  recordUpload("20260305101010sa.gif", "sa");
  recordUpload("20260305101010li.gif", "li");
  testkit::Fields f = form("1");
  for (auto& [k, v] : f) {
    // Puts one picture on the article's list beforehand. The new content does not show it, and the
    // save must still keep its row.
    if (k == "content")
      v = "<img src=\"../file/20260305101010sa.gif\">"
          "<img src=\"../file/20260305101010li.gif\"><a href=\"../file/1-1.doc\">a</a>";
    // Five names split by asterisks, of which the first alone is stored. unused.gif and ../x.gif
    // are not shown in the content, the fourth was uploaded by another account, and 1-1.doc has no
    // upload record.
    if (k == "ContentPicture") v = "*20260305101010sa.gif*unused.gif*../x.gif*20260305101010li.gif*1-1.doc";
  }
  save(f);
  std::vector<std::string> names;
  for (const auto& r : query("SELECT Source, PictureName FROM OA_PictureFile WHERE SourceID = 1 ORDER BY Source, PictureName"))
    names.push_back(r["Source"].toText() + " " + r["PictureName"].toText());
  // What it listed before stays its own until the article goes.
  EXPECT_THAT(names, ElementsAre("IA 20260305101009sa.gif", "IA 20260305101010sa.gif"));
}

}  // namespace
}  // namespace lumora
