// The document save: where a new or moved document may go, the author's
// edit that keeps the source, the dates and the readers, attachment serial
// numbers and files, the reading notice's receivers, and filing an
// official document.
#include <gmock/gmock.h>

#include <algorithm>
#include <set>

#include "tests/documents/library/library_fixture.h"
#include "testkit/cases.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using testkit::Fields;
using testkit::FilePart;
using testkit::Reply;

// Posts the document form as multipart data and checks the answer, the rows and the stored files.
// The form helper builds a valid post that a test alters field by field, save sends it with any
// files, and files reads back the attachment rows in serial order. Tests that edit first create
// the document through the fixture and then post its key. PlaceCases runs the folder rule over a
// table of rights, and Filing adds official documents to the same helpers.
class DocumentSave : public librarytest::LibraryTest {
 protected:
  // An empty key gives an add, any other key an edit. Entries in more replace the default of the
  // same name or are appended, so a test states only what differs.
  static Fields form(const std::string& folder, const std::string& key = "", const Fields& more = {}) {
    Fields f = {{"AddOrEdit", key.empty() ? "add" : "edit"}, {"ZQID", key}, {"CatNumberDis", "x"},
                {"CatNumber", folder}, {"DocNumber", "No.7"}, {"DocSubject", "标题<>"},
                {"DocContent", "<p>内容</p>"}};
    for (const auto& [name, value] : more) {
      // Replacing the value in place avoids posting a name twice. The comparison is exact, so a
      // name in another letter case becomes a separate field.
      const auto it = std::find_if(f.begin(), f.end(), [&](const auto& p) { return p.first == name; });
      if (it == f.end()) f.emplace_back(name, value);
      else it->second = value;
    }
    return f;
  }
  Reply save(const Fields& fields, const std::vector<FilePart>& files = {}) {
    return postMultipart("/OA_DocumentInforDo.asp", fields, files);
  }
  long long documents() { return count("SELECT COUNT(*) FROM OA_Document"); }
  std::vector<std::pair<long long, std::string>> files(long long doc) {
    std::vector<std::pair<long long, std::string>> out;
    for (const auto& row : query("SELECT SerialNumber, FileName, FileTitle FROM OA_DocAttachments WHERE DOCID = ?"
                                 " ORDER BY SerialNumber", {doc}))
      out.emplace_back(row["SerialNumber"].toInt64(), row["FileName"].toText());
    return out;
  }
};

// One row of the folder rule: the rights held, the posted folder value and whether a document must
// result.
struct PlaceCase {
  std::string name;
  testkit::Rights rights;
  std::string folder;
  bool saved;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
class PlaceCases : public DocumentSave, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceCases, NewDocumentGoesOnlyWhereTheUserMayPublish) {
  const PlaceCase& c = GetParam();
  signIn("clerk", c.rights);
  const Reply r = save(form(c.folder));
  // A refusal is judged by the table as well as by the empty body, so a document saved without a
  // message would be noticed.
  EXPECT_EQ(documents(), c.saved ? 1 : 0);
  if (c.saved) {
    ASSERT_TRUE(r.location);
    // The return address is itself a parameter, so its ? and = are encoded as %3F and %3D. Left
    // plain, they could be mistaken for parts of the outer address.
    EXPECT_EQ(*r.location, "MessageBoxURL.asp?msg=%E6%96%87%E6%A1%A3%E5%8F%91%E5%B8%83%E6%88%90%E5%8A%9F%EF%BC%81&url="
                           "OA_DocumentList.asp%3FCatNumber%3D" + c.folder);
  } else {
    EXPECT_EQ(r.body, "");
  }
}

// A right on folder 1 also covers folder 12 beneath it, but not folder 2, which stands beside it.
// The view right is enough to publish, the CHKDOC right is not, and "12 OR 1=1" is refused
// although the user may publish in 12.
INSTANTIATE_TEST_SUITE_P(
    Library, PlaceCases,
    ::testing::Values(PlaceCase{"PublishRight", {"CHKDOP12"}, "12", true},
                      PlaceCase{"SeeRight", {"CHKDOS12"}, "12", true},
                      PlaceCase{"RightOnTheParent", {"CHKDOP1"}, "12", true},
                      PlaceCase{"RightOfALongerKey", {"CHKDOP12", "CHKDOS12"}, "1", false},
                      PlaceCase{"RightOfAShorterKey", {"CHKDOP1"}, "2", false},
                      PlaceCase{"MaintainRightOnly", {"CHKDOC12"}, "12", false},
                      PlaceCase{"NoRight", {}, "13", false},
                      PlaceCase{"FolderIsNoNumber", {"CHKDOP12"}, "12 OR 1=1", false}),
    [](const auto& info) { return info.param.name; });

TEST_F(DocumentSave, NewDocumentTakesThePostedValuesAndToday) {
  signIn("clerk", {"CHKDOP12"});
  save(form("12"));
  // One save was made, so the query needs no key to find its row.
  const db::Recordset rs = query("SELECT * FROM OA_Document");
  // The title is stored as posted, with its brackets; encoding is left to the pages that print it.
  EXPECT_EQ(rs["DocSubject"].toText(), "标题<>");
  EXPECT_EQ(rs["DocContent"].toText(), "<p>内容</p>");
  EXPECT_EQ(rs["UserName"].toText(), "clerk");
  EXPECT_EQ(rs["DocSource"].toText(), "0");
  EXPECT_THAT(rs["DocDate"].toText(), StartsWith("2026-1-5"));
  EXPECT_THAT(rs["UpdateDate"].toText(), StartsWith("2026-1-5"));
}

TEST_F(DocumentSave, TextsAreCutToTheFormsLimitsInCharacters) {
  std::string longText;
  // Each 字 takes three bytes in UTF-8, so 120 of them make 360 bytes. Cutting to 50 characters
  // leaves 150 bytes and cutting to 100 leaves 300; a limit counted in bytes would give shorter
  // texts.
  for (int i = 0; i < 120; ++i) longText += "字";
  signIn("clerk", {"CHKDOP12"});
  save(form("12", "", {{"DocSubject", longText}, {"AttachTitle1", longText}}),
       {{"Attach1", "a.doc", "application/msword", "x"}});
  EXPECT_EQ(scalar("SELECT DocSubject FROM OA_Document").toText(), longText.substr(0, 50 * 3));
  EXPECT_EQ(scalar("SELECT FileTitle FROM OA_DocAttachments").toText(), longText.substr(0, 100 * 3));
}

TEST_F(DocumentSave, AuthorsEditKeepsSourceDateAndReaders) {
  // The source, the reader list and the old update date differ from what a new document would get,
  // so a field that is overwritten by mistake shows up.
  const long long id = document(12, "旧", "clerk", "2026-01-02 00:00:00", "*boss*", "<p>旧</p>", "1");
  signIn("clerk", {"CHKDOP12"});
  save(form("12", std::to_string(id)));
  const db::Recordset rs = query("SELECT * FROM OA_Document WHERE OAID = ?", {id});
  EXPECT_EQ(documents(), 1);
  EXPECT_EQ(rs["DocSubject"].toText(), "标题<>");
  EXPECT_EQ(rs["DocSource"].toText(), "1");
  EXPECT_EQ(rs["LookedUser"].toText(), "*boss*");
  // The fixture writes 1 January 2026 as DocDate, which an edit keeps, while UpdateDate moves on
  // to the day of the save.
  EXPECT_THAT(rs["DocDate"].toText(), StartsWith("2026-1-1"));
  EXPECT_THAT(rs["UpdateDate"].toText(), StartsWith("2026-1-5"));
}

TEST_F(DocumentSave, EditOfAnotherAuthorsDocumentChangesNothing) {
  const long long id = document(12, "旧", "boss");
  // The accounts may publish in folder 12, so the refusal comes from authorship. "bos" again tests
  // a prefix of the author's name.
  for (const char* who : {"clerk", "sa", "bos"}) {
    signIn(who, {"CHKDOP12", "CHKDOS12"});
    const Reply r = save(form("12", std::to_string(id)), {{"Attach1", "a.doc", "application/msword", "x"}});
    EXPECT_EQ(r.body, "对不起，您没有修改该记录的权限。") << who;
  }
  EXPECT_EQ(scalar("SELECT DocSubject FROM OA_Document WHERE OAID = ?", {id}).toText(), "旧");
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_DocAttachments"), 0);
  // The fixture wrote no file here, so an empty folder proves that the refusal comes before the
  // posted file is stored.
  EXPECT_TRUE(std::filesystem::is_empty(uploadDir_));
}

TEST_F(DocumentSave, MovingADocumentNeedsTheRightOnTheNewFolder) {
  const long long id = document(12, "旧", "clerk");
  signIn("clerk", {"CHKDOP12"});
  // Being the author is not enough: the target folder 2 needs its own right, and the refused move
  // leaves the document in 12.
  EXPECT_EQ(save(form("2", std::to_string(id))).body, "");
  EXPECT_EQ(count("SELECT CatNumber FROM OA_Document"), 12);
  signIn("clerk", {"CHKDOP12", "CHKDOP2"});
  save(form("2", std::to_string(id)));
  EXPECT_EQ(count("SELECT CatNumber FROM OA_Document"), 2);
}

TEST_F(DocumentSave, KeyThatNamesNoDocumentAddsOne) {
  signIn("clerk", {"CHKDOP12"});
  // The post says edit, yet no document has key 999, so the save adds one instead of answering
  // with an error.
  save(form("12", "999"));
  EXPECT_EQ(documents(), 1);
}

TEST_F(DocumentSave, FilesPostedTogetherTakeConsecutiveNumbers) {
  signIn("clerk", {"CHKDOP12"});
  // The second part has neither name nor content and is skipped together with its title. Numbers
  // go to stored files, so the third part gets serial 2, but its title still comes from
  // AttachTitle3.
  save(form("12", "", {{"AttachTitle1", "甲"}, {"AttachTitle2", "空"}, {"AttachTitle3", "丙"}}),
       {{"Attach1", "report.doc", "application/msword", "first"},
        {"Attach2", "", "application/octet-stream", ""},
        {"Attach3", "notes", "text/plain", "third"}});
  const long long id = count("SELECT OAID FROM OA_Document");
  const auto rows = files(id);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].first, 1);
  EXPECT_EQ(rows[1].first, 2);
  // The stored name starts with the document's key and the serial, so the document must have its
  // key before its files can be named.
  EXPECT_THAT(rows[0].second, StartsWith(std::to_string(id) + "-1-"));
  EXPECT_THAT(rows[0].second, ::testing::EndsWith(".doc"));
  EXPECT_EQ(rows[1].second.find('.'), std::string::npos);  // a sent name without a point
  EXPECT_EQ(fileText(rows[0].second), "first");
  EXPECT_EQ(fileText(rows[1].second), "third");
  EXPECT_EQ(scalar("SELECT FileTitle FROM OA_DocAttachments WHERE SerialNumber = 2").toText(), "丙");
}

TEST_F(DocumentSave, StoredNamesAreNotGuessableAndStayInTheUploadFolder) {
  signIn("clerk", {"CHKDOP12"});
  save(form("12", "", {{"AttachTitle1", "t"}, {"AttachTitle2", "t"}}),
       {{"Attach1", "a.doc", "application/msword", "1"}, {"Attach2", "b.", "application/msword", "2"}});
  // After the last point of this name comes "/evil". Used unchecked as an extension, it would put
  // a path separator into the stored name.
  save(form("12", "", {{"AttachTitle1", "t"}}), {{"Attach1", "x.../../../evil", "text/plain", "3"}});
  std::set<std::string> names;
  for (const auto& row : query("SELECT FileName FROM OA_DocAttachments")) {
    const std::string n = row["FileName"].toText();
    // The key and serial take up only a few characters here, so a length of at least 20 requires a
    // longer part behind them.
    EXPECT_GE(n.size(), 20u) << n;
    EXPECT_EQ(n.find('/'), std::string::npos) << n;
    EXPECT_TRUE(stored(n)) << n;
    names.insert(n);
  }
  // Three files were sent in two saves, and a set drops duplicates, so three names mean that none
  // collided.
  EXPECT_EQ(names.size(), 3u);
}

TEST_F(DocumentSave, RemovingTheHighestNumberFreesItRemovingAMiddleOneDoesNot) {
  struct Case {
    std::string name;
    int removed;
    long long newSerial;
  };
  // Serials 1, 2 and 3 exist. Removing 3 leaves 2 as the highest, so the new file gets 3; removing
  // 2 leaves 3 as the highest, so it gets 4. This works only if the removal precedes the numbering
  // within one save.
  for (const Case& c : {Case{"highest", 3, 3}, Case{"middle", 2, 4}}) {
    SCOPED_TRACE(c.name);
    const long long id = document(12, "a", "clerk");
    // The case's name is part of the file name, so the files of the two rounds cannot be confused
    // in the shared folder.
    for (int s = 1; s <= 3; ++s) attachment(id, s, c.name + std::to_string(s) + ".doc");
    signIn("clerk", {"CHKDOP12"});
    const std::string n = std::to_string(c.removed);
    // XuHaoID tells which serial to remove. The posted DelFile value names no real file, yet the
    // right one disappears, so the name to delete is not taken from the post.
    save(form("12", std::to_string(id),
              {{"DelAttach" + n, "1"}, {"DelFile" + n, "ignored"}, {"DelID" + n, "0"},
               {"XuHaoID" + n, n}, {"AttachTitle1", "新"}}),
         {{"Attach1", "new.doc", "application/msword", "new"}});
    const auto rows = files(id);
    ASSERT_EQ(rows.size(), 3u);
    // The rows come sorted by serial, so the last one is the new file in both cases.
    EXPECT_EQ(rows.back().first, c.newSerial);
    EXPECT_FALSE(stored(c.name + n + ".doc"));
    EXPECT_EQ(fileText(rows.back().second), "new");
  }
}

TEST_F(DocumentSave, OnlyAnExactTickRemovesAndOnlyFromTheSavedDocument) {
  const long long id = document(12, "a", "clerk");
  const long long other = document(12, "b", "clerk");
  attachment(id, 1, "mine-1.doc");
  attachment(other, 2, "other-2.doc");
  signIn("clerk", {"CHKDOP12"});
  // Three posts that must remove nothing: a tick field in the wrong letter case, serial 2, which
  // exists only in the other document, and a serial that is not a number.
  save(form("12", std::to_string(id),
            {{"delattach1", "1"}, {"XuHaoID1", "1"}, {"DelAttach2", "1"}, {"XuHaoID2", "2"},
             {"DelAttach3", "1"}, {"XuHaoID3", "1 OR 1=1"}}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_DocAttachments"), 2);
  EXPECT_TRUE(stored("mine-1.doc"));
  EXPECT_TRUE(stored("other-2.doc"));
}

TEST_F(DocumentSave, ReadingNoticeGoesToThoseWhoMayReadTheFolder) {
  // Duty 70 holds the view right on folder 12. Duty 71 holds the view right on 123 and the publish
  // right on 12, and duty 72 the view right on 1, so neither of these two makes a receiver.
  exec("INSERT INTO ZQ_DutyPower (ZQID, DutyName, FunList) VALUES (70, '读者', 'CHKDOS12*'),"
       " (71, '长码', 'CHKDOS123*CHKDOP12*'), (72, '短码', 'CHKDOS1*')");
  addUser("sa", "pw", "1");
  // This user holds both 71 and 70, which shows that one fitting duty among several is enough.
  addUser("reader", "pw", "1", "71*1,70*1", 1, "读者甲");
  addUser("longer", "pw", "1", "71*1");
  addUser("shorter", "pw", "1", "72*1");
  addUser("nobody", "pw", "1", "");
  signIn("clerk", {"CHKDOP12"});
  save(form("12", "", {{"alertevery", "1"}}));
  std::vector<std::string> receivers;
  for (const auto& row : query("SELECT Receiver FROM OA_ShortMsg ORDER BY Receiver")) receivers.push_back(row["Receiver"].toText());
  // sa receives the notice without any duty. The sorted query makes the order of the list
  // predictable.
  EXPECT_THAT(receivers, ::testing::ElementsAre("reader", "sa"));
  const std::string text = scalar("SELECT MsgContent FROM OA_ShortMsg WHERE Receiver = 'reader'").toText();
  EXPECT_THAT(text, HasSubstr("clerk 对 读者甲 说：<font color=red>【系统信息】</font>"));
  // The notice is HTML, so the folder's name and the document's title, both with brackets, must
  // arrive encoded.
  EXPECT_THAT(text, HasSubstr("目录：&nbsp;根目录&nbsp;&nbsp;-->&nbsp;行政&nbsp;-->&nbsp;通知&lt;b&gt;"
                              ">>目录下的更新文档：【标题&lt;&gt;】，请注意查阅！"));
  EXPECT_EQ(scalar("SELECT Sender FROM OA_ShortMsg WHERE Receiver = 'sa'").toText(), "clerk");
}

TEST_F(DocumentSave, NoNoticeUnlessAsked) {
  // sa would receive a notice if one were sent, so the empty table is due to the missing
  // alertevery field and not to a lack of receivers.
  addUser("sa", "pw", "1");
  signIn("clerk", {"CHKDOP12"});
  save(form("12"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_ShortMsg"), 0);
}

// Adds two official documents that are not yet filed, one by clerk and one by boss, so a test can
// look for both the change of the mark and its absence.
class Filing : public DocumentSave {
 protected:
  void SetUp() override {
    DocumentSave::SetUp();
    exec("INSERT INTO OD_Manage (ODNumber, Author, CurrentStag, IsDocument) VALUES ('GW-1', 'clerk', -1, '0'),"
         " ('GW-2', 'boss', -1, '0')");
  }
  Fields filing(const std::string& number) {
    // Neither field is among the form's defaults, so both are appended to an otherwise ordinary
    // add for folder 12.
    return form("12", "", {{"Source", "IsGongWen"}, {"ODNumber", number}});
  }
};

TEST_F(Filing, AuthorsDocumentIsFiledAndMarked) {
  signIn("clerk", {"CHKDOP12"});
  const Reply r = save(filing("GW-1"));
  // Filing answers with a page of its own whose button moves the parent window on, where an
  // ordinary save redirects.
  EXPECT_FALSE(r.location);
  EXPECT_THAT(r.body, HasSubstr("公文归档成功！"));
  EXPECT_THAT(r.body, HasSubstr("onclick=\"parent.window.location.href='OD_Document.asp'\""));
  // The value 1 sets a filed document apart from an ordinary new one, which is stored with 0.
  EXPECT_EQ(scalar("SELECT DocSource FROM OA_Document").toText(), "1");
  EXPECT_EQ(scalar("SELECT IsDocument FROM OD_Manage WHERE ODNumber = 'GW-1'").toText(), "1");
}

TEST_F(Filing, AnotherAuthorsOrUnknownDocumentIsRefusedAndNothingPublished) {
  signIn("clerk", {"CHKDOP12"});
  // Another author's number, an unknown one and an empty one get the same message, so the answer
  // does not reveal whether the number exists.
  for (const char* number : {"GW-2", "NONE", ""}) {
    SCOPED_TRACE(number);
    const Reply r = save(filing(number), {{"Attach1", "a.doc", "application/msword", "x"}});
    EXPECT_THAT(r.body, HasSubstr("对不起，您要归档的公文已经不存在。"));
    EXPECT_THAT(r.body, Not(HasSubstr("成功")));
  }
  // No document and no attachment row may remain, so the official document has to be checked
  // before the save writes its rows.
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_Document"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_DocAttachments"), 0);
  EXPECT_EQ(scalar("SELECT IsDocument FROM OD_Manage WHERE ODNumber = 'GW-2'").toText(), "0");
}

}  // namespace
}  // namespace lumora
