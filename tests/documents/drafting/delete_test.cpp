// The document delete: everything the author's document owns goes, files
// after the rows; rows of the help desk and of other documents that share
// keys stay, and another author's document is not deleted.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using testkit::Reply;

// Every test starts from the same three documents, with records, points and files whose keys
// overlap on purpose.
class DocumentDelete : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    signIn("clerk", {"CHKODC01"});
    // The number contains an ampersand, a space and a hash, which must survive every address it is
    // put into. Key 40 belongs to a document here and to an acceptance record below.
    exec("INSERT INTO OD_Manage (ODID, ODNumber, Author, CurrentStag) VALUES (12, 'A&B #1', 'clerk', 7), (40, 'OTHER', 'clerk', 0),"
         " (50, 'BOSS', 'boss', 0)");
    exec("INSERT INTO OD_Accept (ODID, ODNumber, Acceptor) VALUES (40, 'A&B #1', 'h1'), (41, 'A&B #1', 'h2')");
    // The number LOST has a flow point but no document.
    exec("INSERT INTO OD_Sequence (ODNumber, WorkStag, OrderNumber) VALUES ('A&B #1', 1, 1), ('BOSS', 1, 1), ('LOST', 1, 1)");
    // A file belongs to its owner through key, letter and module together. S goes with the key of
    // the document and A with the key of an acceptance record, so documents 12 and 40 and record
    // 40 do not share files.
    file(12, "S", "12-S-1.doc", "OD");
    file(40, "A", "40-A-1.doc", "OD");
    file(41, "A", "41-A-1.doc", "OD");
    file(40, "S", "40-S-1.doc", "OD");   // the other document's own file
    file(12, "S", "12-S-2.doc", "QA");   // a help-desk request with the same key
    // An attachment row whose file is not on the disk; the delete has to cope with it.
    file(41, "A", "gone.doc", "OD", false);
  }
  // Adds an attachment row and, unless told otherwise, a file of one byte. The stream is a
  // temporary that closes at the end of its statement, so the file is complete before a request
  // runs.
  void file(long long owner, const std::string& letter, const std::string& name, const std::string& module,
            bool onDisk = true) {
    exec("INSERT INTO OA_XingWenAttach (XingWenID, SendOrAccept, SerialNumber, FileName, FileTitle, Module)"
         " VALUES (?, ?, ?, ?, 't', ?)", {owner, letter, ++serial_, name, module});
    if (onDisk) std::ofstream(uploadDir_ / name) << "x";
  }
  // Gives each attachment of a test its own number. The framework builds a new fixture for each
  // test, so the count starts again at one.
  long long serial_ = 0;
  bool stored(const std::string& name) const { return std::filesystem::exists(uploadDir_ / name); }
  long long count(const std::string& sql) { return scalar(sql).toInt64(); }
};

TEST_F(DocumentDelete, RemovesTheDocumentWithItsRecordsPointsAndFiles) {
  const Reply r = get("/OD_ManageDel.asp", {{"ODNumber", "A&B #1"}});
  // Stops the test here if there was no redirect, because the next line reads the address from the
  // optional.
  ASSERT_TRUE(r.location);
  EXPECT_THAT(*r.location, HasSubstr("&url=OD_Managelist.asp"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM OD_Manage WHERE ODNumber = 'A&B #1'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM OD_Accept"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM OD_Sequence WHERE ODNumber = 'A&B #1'"), 0);
  for (const char* gone : {"12-S-1.doc", "40-A-1.doc", "41-A-1.doc"}) EXPECT_FALSE(stored(gone)) << gone;
  // This file has key 40 like the first acceptance record, but the letter S makes it the other
  // document's own.
  EXPECT_TRUE(stored("40-S-1.doc"));
  EXPECT_TRUE(stored("12-S-2.doc"));
  // Six rows were added. The file of the document and the three of its acceptance records go,
  // including the one without a file on disk, and two stay.
  EXPECT_EQ(count("SELECT COUNT(*) FROM OA_XingWenAttach"), 2);
  // A file that is already missing is not an error and leaves no line in the log.
  EXPECT_THAT(r.logLines, ::testing::IsEmpty());
}

TEST_F(DocumentDelete, AnotherAuthorsDocumentStays) {
  // The document exists but its author is boss, not the signed-in clerk. Its flow points must stay
  // along with it.
  const Reply r = get("/OD_ManageDel.asp", {{"ODNumber", "BOSS"}});
  ASSERT_TRUE(r.location);
  EXPECT_EQ(count("SELECT COUNT(*) FROM OD_Manage WHERE ODNumber = 'BOSS'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM OD_Sequence WHERE ODNumber = 'BOSS'"), 1);
}

TEST_F(DocumentDelete, EmptyOrUnknownNumbers) {
  // Without a number the page answers with nothing, neither text nor a redirect.
  EXPECT_EQ(get("/OD_ManageDel.asp").body, "");
  EXPECT_FALSE(get("/OD_ManageDel.asp").location);
  // A number of no document is reported and deletes nothing, not even
  // the points that still name it.
  EXPECT_EQ(get("/OD_ManageDel.asp", {{"ODNumber", "LOST"}}).location,
            "MessageBoxURL.asp?msg=" + urlEncode("对不起，您要删除的公文已经不存在。") + "&url=OD_Managelist.asp");
  EXPECT_EQ(count("SELECT COUNT(*) FROM OD_Sequence WHERE ODNumber = 'LOST'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM OD_Manage"), 3);
}

TEST_F(DocumentDelete, ConfirmAndWaitCarryTheNumber) {
  const Reply box = get("/OD_ManageDelAlert.asp", {{"ODNumber", "A&B #1"}, {"ODSubject", "<b>&"}});
  // The subject is encoded as text, and the number below as an attribute value, where the hash and
  // the space may stay as they are.
  EXPECT_THAT(box.body, HasSubstr("您确信要删除公文：&lt;b&gt;&amp;"));
  EXPECT_THAT(box.body, HasSubstr("value=\"A&amp;B #1\""));
  EXPECT_THAT(box.body, HasSubstr("<input type=\"submit\" name=\"Submit2\" id=\"Submit1\" value=\"删除\""));
  // In the address the ampersand becomes %26, the space a plus and the hash %23. Unencoded, the
  // ampersand would end the number after A, and the hash would cut off the rest as a fragment.
  EXPECT_THAT(get("/OD_ManageDelWait.asp", {{"ODNumber", "A&B #1"}}).body,
              HasSubstr("OD_ManageDel.asp?ODNumber=A%26B+%231"));
}

}  // namespace
}  // namespace lumora
