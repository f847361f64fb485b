// The mail pages on an upload folder that does not answer or is full: an
// attachment opened while the folder holds a call waits only for itself and
// is 503 past the bound, as /file/ is; saves with files then fail in the
// page's words and store nothing; a forward into a full folder leaves no
// temporary file and shows no path.
#include <sys/mount.h>

#include <chrono>
#include <thread>

#include "platform/db/db.h"
#include "platform/http/folder_calls.h"
#include "platform/http/later_removals.h"
#include "runtime/files/upload_calls.h"
#include "tests/messaging/mail/mail_fixture.h"

namespace lumora::messaging::mail {
namespace {

constexpr std::string_view kSendFailed = "邮件发送失败！附件未能保存，请稍后再发送。";

// A forward of `source` that takes over its first attachment, named `file`.
Fields forwardOf(Fields f, long long source, const std::string& file) {
  f.insert(f.end(), {{"ZQID", std::to_string(source)}, {"isToOther", "1"},
                     {"NowAttach1", "1"}, {"FileNowAttach1", file}, {"CFileDis1", "方案"}});
  return f;
}

TEST_F(MailTest, AFolderThatHoldsACallHoldsUpOnlyWhatLiesInIt) {
  uploadsOnThisDisk();
  signIn("u2", {}, 12);
  const long long source = addMail("u1", "*u2-1-0-0*");
  const std::string file = "E-" + std::to_string(source) + "-1.doc";
  addAttachment(source, 1, file, "方案", "HELD BYTES");
  const Fields attachment = {{"ZQID", std::to_string(source)}, {"SerialNumber", "1"}};
  testkit::HeldFolder folder(uploadDir_);
  Response heldAnswer;
  std::thread held = sendAside(testkit::getRequest("/MessageAttach.asp", attachment), heldAnswer);
  folder.waitUntilHeld();
  // Meanwhile a mail without files is sent.
  EXPECT_EQ(save(mailFields("u3")).location, box("邮件发送成功！"));
  const long long mails = mailCount();
  http::detail::moveClock(std::chrono::seconds(6));
  const Reply late = get("/MessageAttach.asp", attachment);
  EXPECT_EQ(late.status, 503);
  EXPECT_EQ(late.body, runtime::kFileNotReadableNow);
  // Past the bound a save with files is refused before it writes anything.
  EXPECT_EQ(save(forwardOf(mailFields("u3"), source, file)).location, box(kSendFailed));
  EXPECT_EQ(save(mailFields("u3"), {FilePart{"Attach1", "r.doc", "application/msword", "DOC"}}).location,
            box(kSendFailed));
  EXPECT_EQ(mailCount(), mails);
  http::detail::moveClock(-std::chrono::seconds(6));
  folder.letGo();
  held.join();
  EXPECT_EQ(heldAnswer.status(), 200);
  EXPECT_EQ(heldAnswer.body(), "HELD BYTES");
  EXPECT_FALSE(leftWaiting());
}

// u2 signed in, u1's mail to him with one attachment.
class AsideTest : public MailTest {
 protected:
  struct Sent {
    long long source;
    std::string file;
    Fields attachment;  // its open's
  };
  Sent mailWithAFile() {
    signIn("u2", {}, 12);
    const long long source = addMail("u1", "*u2-1-0-0*");
    const std::string file = "E-" + std::to_string(source) + "-1.doc";
    addAttachment(source, 1, file, "方案", "HELD BYTES");
    return {source, file, {{"ZQID", std::to_string(source)}, {"SerialNumber", "1"}}};
  }
};

// On a file server others write (its changes untold) a page's steps wait
// aside. Held from its first call there, each page holds no connection of
// the pool while it waits, and another save commits meanwhile; once the
// calls' clock is past the bound it answers in its words, storing nothing;
// let go, what its left step wrote goes to the later removals.
TEST_F(AsideTest, OnAFileServerAPageWaitsAsideAndAnswersAtTheBound) {
  uploadsOnAFileServer();
  const auto [source, file, attachment] = mailWithAFile();
  const std::string gif = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + "rest";
  struct Case {
    std::string what;
    Request::Init request;
    int status;
    std::string said;  // in the body or the address it sends on to
    bool writes;       // its left step makes a file
  };
  const Case cases[] = {
      {"an attachment opened", testkit::getRequest("/MessageAttach.asp", attachment), 503,
       std::string(runtime::kFileNotReadableNow), false},
      {"a forward that takes over the attachment",
       testkit::multipartRequest("/MessageInforDo.asp", forwardOf(mailFields("u3"), source, file), {}), 302,
       box(kSendFailed), false},
      {"a mail with a file of its own",
       testkit::multipartRequest("/MessageInforDo.asp", mailFields("u3"),
                                 {FilePart{"Attach1", "r.doc", "application/msword", "DOC"}}),
       302, box(kSendFailed), true},
      {"an editor picture", testkit::multipartRequest("/upfile.asp", {}, {FilePart{"file1", "a.gif", "image/gif", gif}}),
       200, "图片未能保存", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const long long mails = mailCount();
    const int taken = db::handlesTaken();
    testkit::HeldFolder folder(uploadDir_);
    const auto page = requestAside(c.request);
    ASSERT_TRUE(testkit::heldOrAnswered(folder, *page)) << "neither held nor answered";
    ASSERT_TRUE(folder.held()) << "answered without a call in the folder: " << page->answer().status();
    EXPECT_EQ(db::handlesTaken(), taken) << "the waiting page holds a connection of the pool";
    EXPECT_EQ(save(mailFields("u3")).location, box("邮件发送成功！")) << "a save meanwhile";
    http::detail::moveClock(std::chrono::seconds(6));
    const bool answered = page->answered();
    if (!answered) folder.letGo();
    ASSERT_TRUE(answered) << "it waits in the held call past the bound";
    const Response& r = page->answer();
    EXPECT_EQ(r.status(), c.status);
    EXPECT_THAT(r.redirectTarget().value_or(r.body()), HasSubstr(c.said));
    EXPECT_EQ(mailCount(), mails + 1) << "only the save meanwhile is stored";
    folder.letGo();
    ASSERT_TRUE(testkit::stepsAsideReturned());
    http::detail::moveClock(-std::chrono::seconds(6));
    // The host's later removals, here: what the left step wrote goes.
    std::size_t removed = 0;
    for (const std::string& p : http::takeLaterRemovals())
      if (std::filesystem::path(p).parent_path() == uploadDir_) removed += std::filesystem::remove(p);
    EXPECT_EQ(removed, c.writes ? 1u : 0u);
    EXPECT_FALSE(leftWaiting());
    EXPECT_TRUE(uploaded(file));
  }
}

// The steps waiting on one file server take at most their share: past it
// a page's step there is refused at once, as past the bound.
TEST_F(AsideTest, PastItsShareAFileServersStepIsRefusedAtOnce) {
  uploadsOnAFileServer();
  struct Share {
    Share() { runtime::detail::setStepsAsideInOneFileSystem(2); }
    ~Share() { runtime::detail::setStepsAsideInOneFileSystem(0); }
  } share;
  const Fields attachment = mailWithAFile().attachment;
  testkit::HeldFolder first(uploadDir_), second(uploadDir_);
  auto one = requestAside(testkit::getRequest("/MessageAttach.asp", attachment));
  ASSERT_TRUE(testkit::heldOrAnswered(first, *one));
  auto two = requestAside(testkit::getRequest("/MessageAttach.asp", attachment));
  ASSERT_TRUE(testkit::heldOrAnswered(second, *two));
  ASSERT_TRUE(first.held() && second.held());
  const Reply third = get("/MessageAttach.asp", attachment);
  EXPECT_EQ(third.status, 503);
  EXPECT_EQ(third.body, runtime::kFileNotReadableNow);
  first.letGo();
  second.letGo();
  for (testkit::AsideRequest* page : {one.get(), two.get()}) {
    ASSERT_TRUE(page->answered());
    EXPECT_EQ(page->answer().status(), 200);
    EXPECT_EQ(page->answer().body(), "HELD BYTES");
  }
  ASSERT_TRUE(testkit::stepsAsideReturned());
  EXPECT_EQ(get("/MessageAttach.asp", attachment).body, "HELD BYTES");
}

// A tmpfs of a few pages, mounted over the upload folder while it lives.
class SmallFolder {
 public:
  explicit SmallFolder(const std::filesystem::path& at) : at_(at) {
    mounted_ = ::mount("lumora-small", at.c_str(), "tmpfs", 0, "size=64k,mode=0700") == 0;
  }
  ~SmallFolder() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
};

TEST_F(MailTest, AForwardIntoAFullFolderLeavesNothingAndShowsNoPath) {
  const SmallFolder small(uploadDir_);
  if (!small.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
  signIn("u2", {}, 12);
  const long long source = addMail("u1", "*u2-1-0-0*");
  const std::string file = "E-" + std::to_string(source) + "-1.doc";
  addAttachment(source, 1, file, "方案", std::string(40 * 1024, 'x'));
  writeUpload("filler", std::string(20 * 1024, 'f'));
  const long long mails = mailCount();
  const Reply r = save(forwardOf(mailFields("u3"), source, file));
  EXPECT_EQ(r.location, box(kSendFailed));
  EXPECT_THAT(r.body + r.location.value_or(""), Not(HasSubstr(uploadDir_.string())));
  EXPECT_THAT(r.body, Not(HasSubstr("filesystem")));
  EXPECT_EQ(mailCount(), mails);
  EXPECT_FALSE(leftWaiting());
  EXPECT_TRUE(uploaded(file));
}

}  // namespace
}  // namespace lumora::messaging::mail
