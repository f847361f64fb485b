// The display pop-up and the attachment page: only a reader of the folder
// sees the document and its files, each reader is recorded once (an
// account inside a longer one still counts as new), the body passes the
// sanitizer, and the path survives a loop in the tree.
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "platform/http/folder_calls.h"
#include "runtime/files/upload_calls.h"
#include "tests/documents/library/library_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testkit::Reply;

// Requests the display page and the attachment page under different accounts and rights, and
// checks the answer together with the reader list stored in LookedUser. Display tests create their
// documents as they go, because the starting reader list or body differs per case. Attachment
// tests share one document whose three attachments are built in SetUp. The last test needs a
// second thread, since one request has to stay blocked while another is answered.
class Display : public librarytest::LibraryTest {
 protected:
  Reply show(long long id) { return get("/OA_DocDisplay.asp", {{"OAID", std::to_string(id)}}); }
  std::string readers(long long id) {
    return scalar("SELECT LookedUser FROM OA_Document WHERE OAID = ?", {id}).toText();
  }
};

TEST_F(Display, ReadersAreRecordedOnceInOrderOfFirstReading) {
  struct Case {
    std::string before, account, after;
  };
  // An account is looked up with its stars: "*ab*" does not occur in "*abc*", so ab is appended
  // and the closing star of abc serves as its opening one. The match is case-sensitive, so "*Ab*"
  // does not hide ab either.
  const Case cases[] = {
      {"", "abc", "*abc*"},
      {"*abc*", "ab", "*abc*ab*"},  // ab stands inside abc, but not between two stars
      {"*abc*ab*", "ab", "*abc*ab*"},
      {"*Ab*", "ab", "*Ab*ab*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before + " + " + c.account);
    // A fresh document per case keeps the reader recorded in one round out of the next.
    const long long id = document(12, "主题", "boss", "2026-01-04 00:00:00", c.before);
    signIn(c.account, {"CHKDOS12"});
    EXPECT_THAT(show(id).body, HasSubstr("主题"));
    EXPECT_EQ(readers(id), c.after);
  }
}

TEST_F(Display, AnUnsetReaderListStartsWithTheFirstReader) {
  const long long id = document(12, "主题", "boss");
  // The helper always writes a string, so NULL has to be set afterwards. In SQL, appending to NULL
  // gives NULL again, which would lose the first reader.
  exec("UPDATE OA_Document SET LookedUser = NULL WHERE OAID = ?", {id});
  signIn("clerk", {"CHKDOS12"});
  show(id);
  EXPECT_EQ(readers(id), "*clerk*");
}

TEST_F(Display, WithoutTheViewRightTheWindowIsEmptyAndNoOneIsRecorded) {
  const long long id = document(12, "机密", "boss");
  // The sets are the publish right on the same folder, the view right on the parent 1, the view
  // right on 123, whose code begins with that of 12, and no right at all.
  for (const testkit::Rights& rights : {testkit::Rights{"CHKDOP12"}, testkit::Rights{"CHKDOS1"},
                                        testkit::Rights{"CHKDOS123"}, testkit::Rights{}}) {
    signIn("clerk", rights);
    const Reply r = show(id);
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(readers(id), "");
  }
  EXPECT_EQ(get("/OA_DocDisplay.asp", {{"OAID", "1 OR 1=1"}}).body, "");
  EXPECT_EQ(get("/OA_DocDisplay.asp", {{"OAID", "999"}}).body, "");
}

TEST_F(Display, BodyPassesTheSanitizerAndTextIsEncoded) {
  // The subject is plain text and must come out encoded, while the body is markup and must be
  // filtered. Both harmful parts contain steal(), so one negative search covers the handler and
  // the script.
  const long long id = document(12, "<i>题</i>", "boss", "2026-01-04 00:00:00", "",
                                "<p onclick=\"steal()\">好</p><script>steal()</script>");
  signIn("sa");
  const Reply r = show(id);
  EXPECT_THAT(r.body, HasSubstr("&lt;i&gt;题&lt;/i&gt;"));
  EXPECT_THAT(r.body, HasSubstr("好"));
  EXPECT_THAT(r.body, Not(HasSubstr("steal()")));
}

TEST_F(Display, PathShowsEveryFolderUpToTheRoot) {
  signIn("sa");
  EXPECT_THAT(show(document(12, "a", "boss")).body,
              HasSubstr("文件所在目录：&nbsp;根目录&nbsp;&nbsp;-->&nbsp;行政&nbsp;-->&nbsp;通知&lt;b&gt;</font>"));
  EXPECT_THAT(show(document(1, "b", "boss")).body, HasSubstr("根目录&nbsp;&nbsp;-->&nbsp;行政</font>"));
  // Folder 50 has parent 51 and 51 has parent 50. The climb goes 50, 51, 50 and stops at the
  // repeat, which is still printed.
  const Reply loop = show(document(50, "c", "boss"));
  EXPECT_THAT(loop.body, HasSubstr("环甲&nbsp;-->&nbsp;环乙&nbsp;-->&nbsp;环甲</font>"));
  EXPECT_THAT(loop.logLines, IsEmpty());
  // Folder 77 has no catalog row, so the path falls back to the root alone.
  EXPECT_THAT(show(document(77, "d", "boss")).body, HasSubstr("文件所在目录：&nbsp;根目录&nbsp;</font>"));
}

TEST_F(Display, AttachmentsAreNumberedInSerialOrderAndServedThroughTheirPage) {
  const long long id = document(12, "a", "boss");
  // Serial 4 is inserted before 1 to show that the list is sorted. The label counts positions
  // while the link carries the stored serial, so serial 4 is shown as 附件2.
  attachment(id, 4, "x-4.doc", "第二");
  attachment(id, 1, "x-1.doc", "第一");
  signIn("clerk", {"CHKDOS12"});
  const Reply r = show(id);
  EXPECT_THAT(r.body, HasSubstr("附件1：<span style=\"cursor:pointer\" onclick=\"openWin('OA_DocAttach.asp?OAID=" +
                                std::to_string(id) + "&SerialNumber=1')\">第一</span>"));
  EXPECT_THAT(r.body, HasSubstr("附件2："));
  EXPECT_THAT(r.body, Not(HasSubstr("x-4.doc")));
}

// Supplies one document with a Word file, a picture and a row whose file was never written, the
// three cases in which the attachment page answers a permitted reader differently.
class Attachment : public librarytest::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    id_ = document(12, "a", "boss");
    attachment(id_, 1, "d-1-secret.doc", "报告");
    attachment(id_, 2, "d-2-secret.png", "图");
    attachment(id_, 3, "d-3-gone.doc", "无", false);
  }
  Reply fetch(long long serial) {
    return get("/OA_DocAttach.asp", {{"OAID", std::to_string(id_)}, {"SerialNumber", std::to_string(serial)}});
  }
  long long id_ = 0;
};

TEST_F(Attachment, ReaderGetsTheFileAsADownload) {
  signIn("clerk", {"CHKDOS12"});
  const Reply r = fetch(1);
  EXPECT_EQ(r.body, "content of d-1-secret.doc");
  EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
  EXPECT_THAT(r.header("Content-Disposition"), HasSubstr("attachment;"));
  // The offered name joins the title 报告, percent-encoded as UTF-8, with the stored file's
  // extension; the stored name itself is not used.
  EXPECT_THAT(r.header("Content-Disposition"), HasSubstr("filename*=UTF-8''%E6%8A%A5%E5%91%8A.doc"));
  const Reply picture = fetch(2);
  // A picture carries no Content-Disposition, so the browser may show it in place instead of
  // saving it.
  EXPECT_EQ(picture.header("Content-Disposition"), "");
  EXPECT_THAT(picture.contentType, HasSubstr("image/png"));
  // A row without its file gives a message, whereas a serial without a row gives an empty body.
  EXPECT_EQ(fetch(3).body, "附件不存在");
}

TEST_F(Attachment, OthersGetNothing) {
  for (const testkit::Rights& rights : {testkit::Rights{"CHKDOP12"}, testkit::Rights{"CHKDOS1"}, testkit::Rights{}}) {
    signIn("clerk", rights);
    EXPECT_EQ(fetch(1).body, "");
  }
  signIn("clerk", {"CHKDOS12"});
  EXPECT_EQ(fetch(9).body, "");
  EXPECT_EQ(get("/OA_DocAttach.asp", {{"OAID", "x"}, {"SerialNumber", "1"}}).body, "");
  newSession();
  EXPECT_THAT(fetch(1).body, Not(HasSubstr("content of")));
}

// A reader held on the upload folder holds up only himself; past the bound
// the page answers 503, as /file/ does.
TEST_F(Attachment, AHeldFolderIs503PastTheBound) {
  uploadsOnThisDisk();
  signIn("clerk", {"CHKDOS12"});
  testkit::HeldFolder folder(uploadDir_);
  Response heldAnswer;
  // The request blocks until the folder is let go, so it needs its own thread. heldAnswer must
  // outlive that thread and may be read only after the join.
  std::thread held = sendAside(
      testkit::getRequest("/OA_DocAttach.asp", {{"OAID", std::to_string(id_)}, {"SerialNumber", "1"}}), heldAnswer);
  // Without this wait the clock could move before the first request is stuck, and the second would
  // have no overdue request to run into.
  folder.waitUntilHeld();
  // Moving the clock replaces a real six-second sleep. The offset is taken back below, so it does
  // not carry over into later tests.
  http::detail::moveClock(std::chrono::seconds(6));
  const Reply late = fetch(2);
  EXPECT_EQ(late.status, 503);
  EXPECT_EQ(late.body, runtime::kFileNotReadableNow);
  http::detail::moveClock(-std::chrono::seconds(6));
  folder.letGo();
  held.join();
  EXPECT_EQ(heldAnswer.status(), 200);
  EXPECT_EQ(heldAnswer.body(), "content of d-1-secret.doc");
}

}  // namespace
}  // namespace lumora
