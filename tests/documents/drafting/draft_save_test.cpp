// The drafting save: new documents and their numbered files, an edit of
// the author's own document found by its key, removals by key from that
// document only, the duplicate number, and numbers that stay distinct when
// saves meet in one second or run at once.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "runtime/frame/page_runner.h"
#include "testkit/page_test.h"
#include "testkit/cases.h"
#include "testkit/key_texts.h"

namespace lumora {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testkit::Fields;
using testkit::FilePart;
using testkit::Reply;

// Posts to the save page as clerk and then reads the rows and the upload directory directly, so a
// test checks what was stored and not just the reply.
class DraftSave : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("clerk", {"CHKODC01"});
  }
  // Extra fields go after the base ones and do not replace them. The apostrophes in subject and
  // content let a test see how each is treated on the way to the database.
  static Fields form(const std::string& mode, const std::string& number, const Fields& more = {}) {
    Fields f = {{"AddOrEdit", mode}, {"ODNumber", number}, {"ImpDegree", "B"},
                {"ODSubject", "it's"}, {"ODContent", "<p>it's</p>"}};
    f.insert(f.end(), more.begin(), more.end());
    return f;
  }
  bool stored(const std::string& name) const { return std::filesystem::exists(uploadDir_ / name); }
  // Reads in binary so that the bytes are compared unchanged. A missing file gives an empty
  // string, so use stored() to test for absence.
  std::string content(const std::string& name) const {
    std::ifstream in(uploadDir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Gives serial:name:title for each attachment in serial order. Help-desk rows under the same key
  // are left out, so tests about those must query the table themselves.
  std::vector<std::string> files(long long id) {
    std::vector<std::string> out;
    for (const auto& row : query("SELECT SerialNumber, FileName, FileTitle FROM OA_XingWenAttach"
                                 " WHERE XingWenID = ? AND Module = 'OD' ORDER BY SerialNumber", {id}))
      out.push_back(row["SerialNumber"].toText() + ":" + row["FileName"].toText() + ":" + row["FileTitle"].toText());
    return out;
  }
  long long idOf(const std::string& number) {
    return scalar("SELECT ODID FROM OD_Manage WHERE ODNumber = ?", {number}).toInt64();
  }
};

TEST_F(DraftSave, NewDocumentStoresItsRowAndNumberedFiles) {
  // Slots 1, 3 and 4 are filled and slot 2 is left out, to show that serial numbers count the
  // files received and not the slots of the form.
  const Reply r = postMultipart("/OD_ManageDo.asp",
                                form("add", "N&1#\"'", {{"AttachTitle1", "甲"}, {"AttachTitle3", "丙"}, {"AttachTitle4", "丁"}}),
                                {{"Attach1", "Report.DOC", "text/plain", "one"},
                                 {"Attach3", "notes", "text/plain", "three"},
                                 {"Attach4", "a.b.txt", "text/plain", "four"}});
  ASSERT_TRUE(r.location) << r.body;
  // The number travels in a query string, so & becomes %26, # becomes %23 and the quotes become
  // %22 and %27. Unencoded, the & would start a new parameter and the # would cut the rest off.
  EXPECT_EQ(*r.location, "OD_ManageDoNext.asp?ODNumber=N%261%23%22%27");
  const auto rs = query("SELECT ODID, ODSubject, ODContent, Author, ImpDegree, CurrentStag, IsDocument FROM OD_Manage");
  // The apostrophe in the subject is stored as the typographic one, U+2019, while the content
  // keeps the plain one.
  EXPECT_EQ(rs["ODSubject"].toText(), "it\xE2\x80\x99s");
  EXPECT_EQ(rs["ODContent"].toText(), "<p>it's</p>");
  EXPECT_EQ(rs["Author"].toText(), "clerk");
  EXPECT_EQ(rs["CurrentStag"].toInt64(), 0);
  EXPECT_NE(rs["IsDocument"].toText(), "1");
  const std::string k = rs["ODID"].toText();
  // A stored name is the document key, S, the serial and the extension after the last dot, with
  // its case kept. So a.b.txt ends in .txt, and notes, which has no extension, ends in a bare dot.
  // Each title follows its own slot: 丙 from slot 3 belongs to serial 2.
  EXPECT_THAT(files(rs["ODID"].toInt64()),
              ElementsAre("1:" + k + "-S-1.DOC:甲", "2:" + k + "-S-2.:丙", "3:" + k + "-S-3.txt:丁"));
  EXPECT_EQ(content(k + "-S-1.DOC"), "one");
  EXPECT_EQ(content(k + "-S-2."), "three");
}

TEST_F(DraftSave, EmptyNumberStoresNothing) {
  EXPECT_EQ(postMultipart("/OD_ManageDo.asp", form("add", ""), {}).body, "编号不能为空");
  // A post with no fields at all gets the same answer as an empty number.
  EXPECT_EQ(post("/OD_ManageDo.asp", {}).body, "编号不能为空");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_Manage").toInt64(), 0);
}

TEST_F(DraftSave, LongNumberIsCutToFiftyCharacters) {
  const std::string typed(30, 'x');
  const std::string chinese = typed + std::string("编号编号编号编号编号编号编号编号编号编号编号编号编号编号编号");  // 30 + 30
  ASSERT_TRUE(postMultipart("/OD_ManageDo.asp", form("add", chinese), {}).location);
  // The limit counts characters, not bytes: of the 60 typed, the 30 letters and the first 20
  // Chinese characters remain.
  EXPECT_EQ(scalar("SELECT ODNumber FROM OD_Manage").toText(), typed + "编号编号编号编号编号编号编号编号编号编号");
}

TEST_F(DraftSave, TypedDuplicateNumberGetsTheBox) {
  exec("INSERT INTO OD_System (ODStyle) VALUES ('B')");
  ASSERT_TRUE(postMultipart("/OD_ManageDo.asp", form("add", "GW-1"), {}).location);
  // The mode is compared with its case: Edit with a capital does not reach the edit path, and the
  // number is refused as it is for add.
  for (const char* mode : {"add", "Edit"}) {
    const Reply r = postMultipart("/OD_ManageDo.asp", form(mode, "GW-1"), {{"Attach1", "a.doc", "text/plain", "x"}});
    ASSERT_TRUE(r.location);
    // The box leads back to the form, while an edit that finds no document leads to
    // OD_ManageList.asp.
    EXPECT_THAT(*r.location, HasSubstr("&url=OD_Manage.asp"));
    EXPECT_THAT(*r.location, HasSubstr("MessageBoxURL.asp?msg=%E5%AF%B9"));
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_Manage").toInt64(), 1);
  // The refused save carried a file, and no attachment row may be left behind for it.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_XingWenAttach").toInt64(), 0);
}

TEST_F(DraftSave, AutomaticNumbersOfOneSecondTakeTheNextSuffix) {
  // All three posts carry the number the form would offer in one and the same second.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(postMultipart("/OD_ManageDo.asp", form("add", "clerk20260105080309"), {}).location);
  std::vector<std::string> numbers;
  for (const auto& row : query("SELECT ODNumber FROM OD_Manage ORDER BY ODID")) numbers.push_back(row[0].toText());
  // The first save keeps the bare number, and the suffixes start at 2, so the suffix tells which
  // save of that number it was.
  EXPECT_THAT(numbers, ElementsAre("clerk20260105080309", "clerk20260105080309-2", "clerk20260105080309-3"));
  // A number of another shape is refused as a duplicate even under the rule.
  ASSERT_TRUE(postMultipart("/OD_ManageDo.asp", form("add", "clerk2026"), {}).location);
  EXPECT_THAT(*postMultipart("/OD_ManageDo.asp", form("add", "clerk2026"), {}).location, HasSubstr("MessageBoxURL.asp"));
}

// Rule, number posted by every save, and how many rows come out.
struct ConcurrentCase {
  const char* name;
  // Written to OD_System.ODStyle before the threads start: A gives automatic numbers, B typed
  // ones.
  const char* style;
  const char* number;
  // Checked twice, against the row count and against the count of distinct numbers. Both must
  // match for no number to be shared.
  int rows;
};
using lumora::testkit::PrintTo;  // a failing case reports its name

// Derives from DraftSave to reuse its sign-in and form fields, and adds the numbering rule as a
// parameter.
class ConcurrentNumbers : public DraftSave, public ::testing::WithParamInterface<ConcurrentCase> {};

TEST_P(ConcurrentNumbers, NeverShareANumber) {
  exec("INSERT INTO OD_System (ODStyle) VALUES (?)", {std::string(GetParam().style)});
  // Four threads with four saves each post the same number 16 times. Under rule A all 16 are
  // stored with distinct suffixes; under rule B one is stored and 15 are refused.
  constexpr int kThreads = 4, kEach = 4;
  const std::string boundary = "----DraftBoundary";
  std::string body;
  // The multipart body is built once by hand, since the threads call the dispatcher themselves.
  // They share it as read-only text, and each request takes its own copy.
  for (const auto& [k, v] : form("add", GetParam().number))
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + k + "\"\r\n\r\n" + v + "\r\n";
  body += "--" + boundary + "--\r\n";
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread works on its own session, with the sign-in values copied from the fixture's.
      // The threads therefore meet in the database and not in shared session data.
      Session session("CONCURRENT" + std::to_string(t));
      for (const char* key : {"UserName", "OADuty", "islongin", "DepartMentID", "TureName", "FunList"})
        session.set(key, this->session().get(key));
      for (int i = 0; i < kEach; ++i) {
        Request::Init init;
        init.method = "POST";
        init.path = "/OD_ManageDo.asp";
        init.headers.emplace_back("Content-Type", "multipart/form-data; boundary=" + boundary);
        init.body = body;
        Request request(std::move(init));
        Response response;
        runtime::Dispatcher(env_, *env_.pages).run(request, response, session);
      }
    });
  }
  // The threads hold references to locals of this test, so they must end before those go out of
  // scope and before the rows are counted.
  for (auto& th : threads) th.join();
  std::set<std::string> numbers;
  for (const auto& row : query("SELECT ODNumber FROM OD_Manage")) numbers.insert(row[0].toText());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_Manage").toInt64(), GetParam().rows);
  // The set drops repeats, so a size equal to the row count means that no two rows share a number.
  EXPECT_EQ(static_cast<int>(numbers.size()), GetParam().rows);
  // A save that loses the race for a number is an ordinary outcome and must not be logged as an
  // error.
  EXPECT_THAT(log_.errors(), ::testing::IsEmpty());
}

// The automatic number has the shape of account and time, which the suffix rule needs; GW-7 has
// not, and would be a plain duplicate.
INSTANTIATE_TEST_SUITE_P(Rules, ConcurrentNumbers,
                         ::testing::Values(ConcurrentCase{"StyleA", "A", "clerk20260105080309", 16},
                                           ConcurrentCase{"StyleB", "B", "GW-7", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Starts from a saved document GW-9 with three files numbered 1 to 3, already under way in the
// flow. Its tests post edits of that document through edit().
class DraftEdit : public DraftSave {
 protected:
  void SetUp() override {
    DraftSave::SetUp();
    // Goes through the save page and not through SQL, so the files also exist on disk and the
    // removals have something to delete.
    ASSERT_TRUE(postMultipart("/OD_ManageDo.asp", form("add", "GW-9", {{"AttachTitle1", "一"}, {"AttachTitle2", "二"}, {"AttachTitle3", "三"}}),
                              {{"Attach1", "1.doc", "text/plain", "1"}, {"Attach2", "2.doc", "text/plain", "2"},
                               {"Attach3", "3.doc", "text/plain", "3"}}).location);
    id_ = idOf("GW-9");
    k_ = std::to_string(id_);
    // Values a new document does not have, so an edit that reset the flow state or the archive
    // mark would show.
    exec("UPDATE OD_Manage SET CurrentStag = 5, IsDocument = '1' WHERE ODID = ?", {id_});
  }
  // Looks up the attachment's key at the time of the call, so use it before the row is removed.
  std::string oaid(int serial) {
    return scalar("SELECT OAID FROM OA_XingWenAttach WHERE XingWenID = ? AND SerialNumber = ?", {id_, serial}).toText();
  }
  // Builds the three fields the form sends for a ticked file. The file name is deliberately wrong,
  // because AttachOAID is what decides which file goes.
  Fields ticked(int serial) {
    return {{"DelAttach" + std::to_string(serial), "1"}, {"DelFile" + std::to_string(serial), "ignored"},
            {"AttachOAID" + std::to_string(serial), oaid(serial)}};
  }
  // Always posts the key of GW-9, whatever number is passed, so a test can make key and number
  // disagree. The title for slot 7 is always sent, and takes effect when a test uploads Attach7.
  Reply edit(const Fields& more, const std::vector<FilePart>& parts, const std::string& number = "GW-9") {
    Fields f = form("edit", number, {{"ODID", k_}});
    f.insert(f.end(), more.begin(), more.end());
    f.emplace_back("AttachTitle7", "新");
    return postMultipart("/OD_ManageDo.asp", f, parts);
  }
  long long id_ = 0;
  std::string k_;
};

TEST_F(DraftEdit, RemovingTheLastFileHandsItsNumberToTheNewOne) {
  const Reply r = edit(ticked(3), {{"Attach7", "new.pdf", "text/plain", "new"}});
  ASSERT_TRUE(r.location) << r.body;
  // The removal comes before the numbering: with 3 gone the highest serial is 2, so the new file
  // gets 3.
  EXPECT_THAT(files(id_), ElementsAre("1:" + k_ + "-S-1.doc:一", "2:" + k_ + "-S-2.doc:二", "3:" + k_ + "-S-3.pdf:新"));
  // The new file has another extension, so it does not overwrite the old one, and the old one must
  // have been deleted in its own right.
  EXPECT_FALSE(stored(k_ + "-S-3.doc"));
  EXPECT_EQ(content(k_ + "-S-3.pdf"), "new");
  // The flow state and the archive mark stay.
  EXPECT_EQ(scalar("SELECT CurrentStag FROM OD_Manage WHERE ODID = ?", {id_}).toInt64(), 5);
  EXPECT_EQ(scalar("SELECT IsDocument FROM OD_Manage WHERE ODID = ?", {id_}).toText(), "1");
}

TEST_F(DraftEdit, RemovingAMiddleFileNeverReusesItsNumber) {
  ASSERT_TRUE(edit(ticked(2), {{"Attach7", "n.doc", "text/plain", "n"}}).location);
  // The next serial is one above the highest left, not the first gap: 1 and 3 remain, so the new
  // file is 4.
  EXPECT_THAT(files(id_), ElementsAre("1:" + k_ + "-S-1.doc:一", "3:" + k_ + "-S-3.doc:三", "4:" + k_ + "-S-4.doc:新"));
  EXPECT_FALSE(stored(k_ + "-S-2.doc"));
}

TEST_F(DraftEdit, RemovesOnlyFilesOfTheDocumentBeingEdited) {
  // One row belongs to another document, the other to this document's key but to the help desk.
  // With the three files from SetUp the table holds five rows.
  exec("INSERT INTO OA_XingWenAttach (XingWenID, SendOrAccept, SerialNumber, FileName, FileTitle, Module)"
       " VALUES (999, 'S', 1, '999-S-1.doc', '别人的', 'OD'), (?, 'S', 9, 'hd.doc', '服务台', 'QA')", {id_});
  const std::string foreign = scalar("SELECT OAID FROM OA_XingWenAttach WHERE XingWenID = 999").toText();
  const std::string helpDesk = scalar("SELECT OAID FROM OA_XingWenAttach WHERE Module = 'QA'").toText();
  // Four removals that must all miss: another document's file, a help-desk file, a key without a
  // row, and a text that is not a number. The last must not reach the SQL as a condition.
  ASSERT_TRUE(edit({{"DelAttach1", "1"}, {"DelFile1", "x"}, {"AttachOAID1", foreign},
                    {"DelAttach2", "1"}, {"DelFile2", "x"}, {"AttachOAID2", helpDesk},
                    {"DelAttach3", "1"}, {"DelFile3", "x"}, {"AttachOAID3", "12345"},
                    {"DelAttach4", "1"}, {"DelFile4", "x"}, {"AttachOAID4", "1 OR 1=1"}}, {}).location);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_XingWenAttach").toInt64(), 5);
}

TEST_F(DraftEdit, ARemovalKeyNamesTheAttachmentItSpellsOrNone) {
  for (const testkit::KeyText& k : testkit::keyTexts(testkit::Reading::Link)) {
    SCOPED_TRACE(k.name);
    // A key that names the row deletes it, and one that does not leaves it, so each round clears
    // the row and inserts it again.
    exec("DELETE FROM OA_XingWenAttach WHERE OAID = ?", {testkit::kWidestKey});
    exec("INSERT INTO OA_XingWenAttach (OAID, XingWenID, SendOrAccept, SerialNumber, FileName, FileTitle, Module)"
         " VALUES (?, ?, 'S', 8, 'wide.doc', '宽', 'OD')", {testkit::kWidestKey, id_});
    ASSERT_TRUE(edit({{"DelAttach1", "1"}, {"DelFile1", "x"}, {"AttachOAID1", k.text}}, {}).location);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_XingWenAttach WHERE OAID = ?", {testkit::kWidestKey}).toInt64(),
              k.names ? 0 : 1);
    // The document has its three files plus the wide one, so 3 are left when the key names it and
    // 4 when it does not.
    EXPECT_EQ(files(id_).size(), k.names ? 3u : 4u) << "the document's other files stay";
  }
}

TEST_F(DraftEdit, HelpDeskFilesOfTheSameKeyCountForTheSerialNumber) {
  // The help-desk row already holds serial 4 and the file name a fourth .doc would get. Counting
  // the document's own rows alone would give 4 again and the two names would clash.
  exec("INSERT INTO OA_XingWenAttach (XingWenID, SendOrAccept, SerialNumber, FileName, FileTitle, Module)"
       " VALUES (?, 'S', 4, ?, '服务台', 'QA')", {id_, k_ + "-S-4.doc"});
  ASSERT_TRUE(edit({}, {{"Attach7", "n.doc", "text/plain", "n"}}).location);
  EXPECT_THAT(files(id_).back(), "5:" + k_ + "-S-5.doc:新");
}

TEST_F(DraftEdit, FindsTheDocumentByKeyAndAuthorNotByNumber) {
  postMultipart("/OD_ManageDo.asp", form("add", "OTHER"), {});
  // A retyped number names another document: the edited one changes, the
  // other does not, and the number stays.
  ASSERT_TRUE(edit({}, {}, "OTHER").location);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_Manage WHERE ODNumber = 'GW-9'").toInt64(), 1);
  EXPECT_EQ(scalar("SELECT ImpDegree FROM OD_Manage WHERE ODID = ?", {id_}).toText(), "B");

  // The intruder holds the same drafting right, so it is the author check that turns the edit
  // away.
  signIn("intruder", {"CHKODC01"});
  const Reply r = edit(ticked(1), {{"Attach7", "x.doc", "text/plain", "x"}});
  ASSERT_TRUE(r.location);
  // The refusal applies to the whole save: the ticked file stays, the upload is not recorded and
  // the author does not change.
  EXPECT_THAT(*r.location, HasSubstr("&url=OD_ManageList.asp"));
  EXPECT_EQ(scalar("SELECT Author FROM OD_Manage WHERE ODID = ?", {id_}).toText(), "clerk");
  EXPECT_EQ(files(id_).size(), 3u);
  EXPECT_TRUE(stored(k_ + "-S-1.doc"));
}

// The posted key names the document it spells or none: a key too wide
// for the column is refused, never cut to another document's key.
TEST_F(DraftSave, EditKeyNamesTheDocumentItSpellsOrNone) {
  // Both documents start with priority A, and the form posts B, so the priority shows which one a
  // save rewrote.
  exec("INSERT INTO OD_Manage (ODID, ODNumber, ODSubject, Author, ImpDegree, CurrentStag)"
       " VALUES (?, 'WIDE', '原', 'clerk', 'A', 0), (7, 'SEVEN', '原', 'clerk', 'A', 0)", {testkit::kWidestKey});
  struct Case {
    std::string name, key;
    const char* edits;  // the number of the document the save rewrites; "" for none
  };
  // Apart from the shared key texts: 007 must reach key 7, while a long key without a row and an
  // empty key must reach nothing.
  std::vector<Case> cases = {{"leading zeros within the width", "007", "SEVEN"},
                             {"largest key", "999999999999999999", ""},
                             {"empty", "", ""}};
  for (const testkit::KeyText& k : testkit::keyTexts(testkit::Reading::Link))
    cases.push_back({k.name, k.text, k.names ? "WIDE" : ""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the mark of the round before; otherwise the query for B could find a document edited
    // earlier.
    exec("UPDATE OD_Manage SET ImpDegree = 'A'");
    const Reply r = postMultipart("/OD_ManageDo.asp", form("edit", "GW-1", {{"ODID", c.key}}), {});
    ASSERT_TRUE(r.location) << r.body;
    // The result is the number as stored, WIDE or SEVEN, and not the GW-1 posted with the edit.
    // When no row matches, the text is empty, which equals the expected value for none.
    EXPECT_EQ(scalar("SELECT ODNumber FROM OD_Manage WHERE ImpDegree = 'B'").toText(), c.edits);
    if (*c.edits == 0) {
      EXPECT_THAT(*r.location, HasSubstr("&url=OD_ManageList.asp"));
    }
    // An edit whose key finds nothing must not turn into an insert.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OD_Manage").toInt64(), 2) << "never added under a new key";
  }
  EXPECT_THAT(log_.errors(), ::testing::IsEmpty());
}

// Uses the plain page fixture, without the sign-in that DraftSave adds.
class DraftNextPage : public testkit::PageTest {};

TEST_F(DraftNextPage, BoxLeadsToTheFlowWithTheNumberEncoded) {
  const Reply r = get("/OD_ManageDoNext.asp", {{"ODNumber", "a&b#'\""}});
  EXPECT_THAT(r.body, HasSubstr("公文撰写成功"));
  EXPECT_THAT(r.body, HasSubstr("OD_ManageSequenceDis.asp?ODNumber=a%26b%23%27%22"));
  // Without a number the link ends in an empty value, closed at once by the escaped quote.
  EXPECT_THAT(get("/OD_ManageDoNext.asp").body, HasSubstr("OD_ManageSequenceDis.asp?ODNumber=&#39;"));
}

}  // namespace
}  // namespace lumora
