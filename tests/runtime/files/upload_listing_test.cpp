// The host's one listing of the upload folder follows what its own pages
// store there and remove: a name missing from the folder, asked as the host
// asks for /file/ after each of them, is answered without reading the
// folder again, and the files stored or removed answer in any letter case.
// The upgrade's repair asks the same listing, and one made for it goes
// with it.
#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "platform/http/folder_listing.h"
#include "platform/http/host.h"
#include "platform/value/vb.h"
#include "runtime/files/file_access.h"
#include "runtime/messages/mail_store.h"
#include "runtime/setup/install.h"
#include "tests/runtime/files/picture_steps.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

class UploadListing : public testkit::PictureSteps {
 protected:
  void SetUp() override {
    PictureSteps::SetUp();
    addUser("xuli", "pw");
    addUser("wuqiang", "pw");
    exec("INSERT INTO ZQ_Customer (UserName, TureName, EmailAddress, AccountState) VALUES ('kehu1', '客户', "
         "'k@lumora.cn', '1')");
  }

 public:
  void asCustomer(const std::string& account) {
    newSession();
    session().set("CurrentCustomer", account);
  }
  // The sweep past the time an upload no record lists is kept.
  std::vector<std::string> sweep() {
    return runtime::sweepUnlistedPictures(env_, vb::dateAdd("s", env_.settings.unlistedPictureSeconds + 60, clock_.now()));
  }

 protected:
  // The names in the upload folder as the test reads them itself.
  std::set<std::string> inFolder() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(uploadDir_)) names.insert(e.path().filename().string());
    return names;
  }
  std::uint64_t reads() const { return http::folderListing(uploadDir_).reads; }
  // What the host serves for /file/<name>: the file, or nothing.
  fs::path served(const std::string& name) const { return http::resolveUpload(uploadDir_, name); }
};

struct HostWrite {
  const char* what;
  std::function<void(UploadListing&)> write;
};

TEST_F(UploadListing, AMissingNameAfterTheHostsOwnWritesReadsTheFolderNotAtAll) {
  const HostWrite writes[] = {
      {"a staff picture through the editor's receiver",
       [](UploadListing& t) {
         t.asStaff("xuli");
         ASSERT_FALSE(t.upload().empty());
       }},
      {"a customer's picture through the portal's receiver",
       [](UploadListing& t) {
         t.asCustomer("kehu1");
         ASSERT_FALSE(t.upload("/HelpDesk/upfile.asp").empty());
       }},
      {"a mail saved with an attachment",
       [](UploadListing& t) {
         t.asStaff("xuli");
         t.postMultipart("/MessageInforDo.asp",
                         {{"EmailTo", "wuqiang"}, {"EmailSubject", "报告"}, {"EmailContent", "<p>见附件</p>"},
                          {"ImpDegree", "C"}, {"EmailStatus", "1"}, {"ContentPicture", ""},
                          {"AttachTitle1", "报告"}},
                         {testkit::FilePart{"Attach1", "r.doc", "application/msword", "DOC"}});
       }},
      {"the sweep removing the uploads no record lists",
       [](UploadListing& t) { ASSERT_FALSE(t.sweep().empty()); }},
  };
  ASSERT_EQ(served("20260105080309nobody.gif"), fs::path());
  const std::uint64_t first = reads();
  ASSERT_EQ(first, 1u) << "the first missing name reads the folder";
  for (const HostWrite& w : writes) {
    SCOPED_TRACE(w.what);
    const std::set<std::string> before = inFolder();
    w.write(*this);
    const std::set<std::string> after = inFolder();
    ASSERT_NE(before, after) << "the step stored or removed nothing";
    for (const std::string& name : after) {
      if (!before.count(name)) {
        EXPECT_EQ(served(upper(name)), uploadDir_ / name) << name;
      }
    }
    for (const std::string& name : before) {
      if (!after.count(name)) {
        EXPECT_EQ(served(upper(name)), fs::path()) << name;
      }
    }
    EXPECT_EQ(served("20260105080309nobody.gif"), fs::path());
    EXPECT_EQ(reads(), first);
  }
}

// A picture another host stored in an upload folder both share, whose
// change this machine's kernel never tells, then a file made on this
// machine: on a folder others write, a mail that shows the first in another
// letter case lists it, and its recipient opens it.
TEST_F(UploadListing, ASaveOnAFolderOthersWriteListsAPictureAnotherHostStored) {
  struct Hooks {
    Hooks() {
      http::detail::judgeFoldersShared(true);
      http::detail::untoldNames("19990101");
    }
    ~Hooks() {
      http::detail::judgeFoldersShared(false);
      http::detail::untoldNames("");
    }
  } hooks;
  http::forgetListing(uploadDir_);
  ASSERT_EQ(served("20260105080309nobody.gif"), fs::path());
  const std::string far = "19990101000000xuli.gif";
  std::ofstream(uploadDir_ / far) << "GIF89a";
  recordUpload(far, "xuli");
  fs::last_write_time(uploadDir_, fs::last_write_time(uploadDir_) + std::chrono::hours(1));
  // This machine's change, told before anyone asks again.
  std::ofstream(uploadDir_ / "20260105080309wuqiang.gif") << "GIF89a";
  asStaff("xuli");
  postMultipart("/MessageInforDo.asp",
                {{"EmailTo", "wuqiang"}, {"EmailSubject", "图"}, {"EmailContent", shows(upper(far))},
                 {"ImpDegree", "C"}, {"EmailStatus", "1"}, {"ContentPicture", ""}},
                {});
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_PictureFile WHERE PictureName = ?", {far}).toInt64(), 1);
  EXPECT_TRUE(opensTo("wuqiang", far));
}

// A mail shows its picture in another letter case than the folder holds:
// the repair lists the folder's spelling through the host's listing, reads
// the folder no more where the host held it, and keeps none of its own.
TEST_F(UploadListing, TheRepairAsksTheHostsListingAndKeepsNoneOfItsOwn) {
  for (const bool heldBefore : {false, true}) {
    SCOPED_TRACE(heldBefore ? "the host held a listing" : "no listing held");
    asStaff("xuli");
    const std::string picture = upload();
    ASSERT_FALSE(picture.empty());
    exec("INSERT INTO ZQ_Email (EmailSubject, EmailContent, EmailFrom, EmailTo, EmailStatus, EmailDate)"
         " VALUES ('图', ?, 'xuli', '*wuqiang-0-0-0*', '1', ?)",
         {"<p><img src=\"http://127.0.0.1:19400/file/" + upper(picture) + "\"></p>", Value(clock_.now())});
    runtime::rebuildRecipients(db());
    const long long mail = scalar("SELECT MAX(ZQID) FROM ZQ_Email").toInt64();
    exec("UPDATE OA_SchemaVersion SET Version = 29");
    // A host starts the upgrade holding no listing; one that asked for a
    // missing name holds one.
    http::forgetListing(uploadDir_);
    if (heldBefore) {
      ASSERT_EQ(served("20260105080309nobody.gif"), fs::path());
    }
    const http::FolderListing was = http::folderListing(uploadDir_);
    ASSERT_EQ(was.held, heldBefore);
    ::testing::internal::CaptureStdout();
    runtime::prepareDatabase(db(), uploadDir_, env_.pages);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_PictureFile WHERE SourceID = ? AND PictureName = ?", {mail, picture})
                  .toInt64(),
              1);
    EXPECT_TRUE(opensTo("wuqiang", picture));
    const http::FolderListing now = http::folderListing(uploadDir_);
    EXPECT_EQ(now.held, heldBefore);
    if (heldBefore) {
      EXPECT_EQ(now.reads, was.reads);
    }
  }
}

}  // namespace
}  // namespace lumora
