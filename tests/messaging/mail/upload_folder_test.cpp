// The mail pages on an upload folder that does not answer or is full: an
// attachment opened while the folder holds a call waits only for itself and
// is 503 past the bound, as /file/ is; saves with files then fail in the
// page's words and store nothing; a forward into a full folder leaves no
// temporary file and shows no path.
#include <sys/mount.h>

#include <chrono>
#include <thread>

#include "platform/http/folder_calls.h"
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
  EXPECT_EQ(late.body, "附件不存在");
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
