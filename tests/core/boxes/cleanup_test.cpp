// The result box of the external-mail sends ends the session's mark of a
// send; the sends leave no files, so it removes none, whatever lies in the
// user's upload folder (a later upload of the same session among them).
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "testkit/page_test.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Each test starts with the same upload tree: two user folders, nested folders and a file directly
// in the root. A deletion at the wrong level therefore takes away a file that some test looks for.
class SendCleanup : public testkit::PageTest {
 protected:
  void SetUp() override {
    // The base's set-up comes first, since the lines below build on its uploadDir_.
    PageTest::SetUp();
    files_ = uploadDir_;
    touch(files_ / "clerk" / "upload1.doc");
    touch(files_ / "clerk" / "upload2.txt");
    touch(files_ / "clerk" / "temp" / "part.eml");
    touch(files_ / "clerk" / "temp" / "deeper" / "x.bin");
    touch(files_ / "clerk" / "42" / "received.pdf");  // a received mail's attachment
    touch(files_ / "other" / "keep.doc");
    touch(files_ / "loose.doc");
    // The mode is set last because touch has to open the file for writing. On POSIX systems a
    // read-only file can still be deleted by whoever may write to its folder, so the mode alone
    // wouldn't keep it.
    fs::permissions(files_ / "clerk" / "upload2.txt", fs::perms::owner_read);
  }

  // An ofstream doesn't create folders, so the parents are made first; folders that exist already
  // are no error.
  static void touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
  }

  // Puts the session in the state a send leaves: the user, whose name is also the folder's, and
  // the mark.
  void afterSend(const Value& user) {
    session().set("UserName", user);
    session().set("CurrentSource", "OutEmailSend");
  }

  bool exists(const std::string& rel) const { return fs::exists(files_ / rel); }

  fs::path files_;
};

TEST_F(SendCleanup, EndsTheMarkAndLeavesEveryUpload) {
  afterSend("clerk");
  const testkit::Reply reply = get("/MessageBoxURL.asp", {{"msg", "邮件发送成功！"}, {"url", "SA_EmailSend.asp"}});
  EXPECT_THAT(reply.body, HasSubstr("</html>"));
  EXPECT_EQ(session().get("CurrentSource").toText(), "");
  for (const char* kept : {"clerk/upload1.doc", "clerk/upload2.txt", "clerk/temp/part.eml", "clerk/temp/deeper/x.bin",
                           "clerk/42/received.pdf", "other/keep.doc", "loose.doc"})
    EXPECT_TRUE(exists(kept)) << kept;
  EXPECT_TRUE(reply.logLines.empty());
}

TEST_F(SendCleanup, SecondBoxDeletesNothing) {
  afterSend("clerk");
  get("/MessageBoxURL.asp");
  // The first box has ended the mark, so this file stands for an upload made after the send, which
  // the second box must leave alone.
  touch(files_ / "clerk" / "new.doc");
  session().set("UserName", "clerk");
  get("/MessageBoxURL.asp");
  EXPECT_TRUE(exists("clerk/new.doc"));
}

TEST_F(SendCleanup, OnlyAfterASendAndOnlyByTheUrlBox) {
  struct Case {
    std::string name, box;
    std::optional<std::string> source;
  };
  // The Missing case has to stay first: the cases share one session and nothing clears
  // CurrentSource between them.
  for (const Case& c : std::vector<Case>{{"Missing", "/MessageBoxURL.asp", std::nullopt},
                                         {"Empty", "/MessageBoxURL.asp", ""},
                                         {"OtherCase", "/MessageBoxURL.asp", "outemailsend"},
                                         {"ParentBox", "/MessageBoxPURL.asp", "OutEmailSend"},
                                         {"CloseBox", "/MessageBoxClose.asp", "OutEmailSend"}}) {
    SCOPED_TRACE(c.name);
    session().set("UserName", "clerk");
    if (c.source) session().set("CurrentSource", *c.source);
    get(c.box);
    EXPECT_TRUE(exists("clerk/upload1.doc"));
    EXPECT_TRUE(exists("clerk/temp/part.eml"));
    // A mark in other letter case, or one met by another box, stays as it was; only the exact text
    // at MessageBoxURL is ended.
    if (c.source) EXPECT_EQ(session().get("CurrentSource").toText(), *c.source);
  }
}

TEST_F(SendCleanup, NamesThatAreNoPlainFolderDeleteNothing) {
  // Joined to the upload folder, these names would lead to the folder itself ("" and "."), to its
  // parent ("..") or, for "/", to the root of the file system. The mark is ended all the same.
  for (const std::string user : {"", ".", "..", "../file", "clerk/..", "clerk\\..", "/"}) {
    SCOPED_TRACE(user);
    afterSend(user);
    get("/MessageBoxURL.asp");
    EXPECT_EQ(session().get("CurrentSource").toText(), "");
    EXPECT_TRUE(exists("loose.doc"));
    EXPECT_TRUE(exists("clerk/upload1.doc"));
  }
}

TEST_F(SendCleanup, LinkedFolderIsNotFollowed) {
  const fs::path outside = dir_ / "outside";
  touch(outside / "precious.doc");
  // Two places for a link are tried: the user's folder itself, and the temp folder inside a real
  // one.
  fs::create_directory_symlink(outside, files_ / "linked");
  fs::create_directories(files_ / "clerk2");
  fs::create_directory_symlink(outside, files_ / "clerk2" / "temp");
  afterSend("linked");
  get("/MessageBoxURL.asp");
  afterSend("clerk2");
  get("/MessageBoxURL.asp");
  EXPECT_TRUE(fs::exists(outside / "precious.doc"));
}

TEST_F(SendCleanup, MissingUserFolderIsNoError) {
  // SetUp makes no folder of this name, and its absence must not reach the log.
  afterSend("nobody");
  const testkit::Reply reply = get("/MessageBoxURL.asp");
  EXPECT_TRUE(reply.logLines.empty());
  EXPECT_EQ(session().get("CurrentSource").toText(), "");
}

}  // namespace
}  // namespace lumora
