// The editor's picture dialog and receiver: who may upload, which
// extensions pass in the root and in the module folders, the stored name
// and what the answer tells the opener.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/http/folder_calls.h"
#include "runtime/files/file_access.h"
#include "runtime/frame/page_runner.h"
#include "runtime/frame/startup.h"
#include "testkit/page_test.h"
#include "testkit/cases.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using testkit::FilePart;
using testkit::Reply;

const std::string kGif = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + "rest";
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + "rest";
constexpr std::string_view kFormatError = "<LEGEND align=center>插入文件图片发生错误</LEGEND>";
constexpr std::string_view kWriteError = "图片未能保存，请稍后再试";

class PictureUpload : public testkit::PageTest {
 protected:
  fs::path uploads() const { return uploadDir_; }
  std::vector<std::string> storedNames() const {
    std::vector<std::string> names;
    if (fs::exists(uploads()))
      for (const auto& e : fs::directory_iterator(uploads())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  Reply send(const std::string& path, const std::string& fileName, const std::string& type,
             const std::string& content) {
    return postMultipart(path, {}, {FilePart{"file1", fileName, type, content}});
  }
};

TEST_F(PictureUpload, DialogPostsTheFileToTheReceiverOfItsFolder) {
  const Reply reply = get("/HelpDesk/upload.asp");
  EXPECT_THAT(reply.body, HasSubstr("<title>图片上传</title>"));
  EXPECT_THAT(reply.body, HasSubstr("action=\"upfile.asp\" enctype=\"multipart/form-data\""));
  EXPECT_THAT(reply.body, HasSubstr("<input type=\"file\" name=\"file1\">"));
  EXPECT_THAT(reply.body, HasSubstr("value=\"插入图片\""));
  EXPECT_THAT(reply.body, HasSubstr("类型：jpg,gif,png,bmp"));
}

TEST_F(PictureUpload, StoresUnderTheTimeAndAccountAndInsertsIntoTheOpener) {
  signIn("clerk");
  const Reply reply = send("/upfile.asp", "a.gif", "image/gif", kGif);
  EXPECT_THAT(reply.body, HasSubstr("<title>文件插入图片</title>"));
  EXPECT_THAT(reply.body, HasSubstr("w.form1.ContentPicture.value += \"*20260105080309clerk.gif\";"));
  EXPECT_THAT(reply.body, HasSubstr("\"InsertImage\", false, \"file/20260105080309clerk.gif\""));
  EXPECT_THAT(reply.body, HasSubstr("window.close();"));
  EXPECT_EQ(storedNames(), std::vector<std::string>{"20260105080309clerk.gif"});
  std::ifstream in(uploads() / "20260105080309clerk.gif", std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), kGif);
}

TEST_F(PictureUpload, TwoPicturesInOneSecondKeepBothFiles) {
  signIn("clerk");
  send("/upfile.asp", "a.gif", "image/gif", kGif);
  const Reply second = send("/upfile.asp", "b.gif", "image/gif", kGif + "2");
  EXPECT_THAT(second.body, HasSubstr("*20260105080309clerk_2.gif"));
  EXPECT_EQ(storedNames(),
            (std::vector<std::string>{"20260105080309clerk.gif", "20260105080309clerk_2.gif"}));
  // The names are of the form the /file/ guard opens to staff unlisted.
  for (const std::string& name : storedNames()) EXPECT_TRUE(runtime::isEditorPictureName(name)) << name;
}

struct ExtensionCase {
  std::string name, path, fileName, type, content;
  bool stored;
  std::string storedName;
};
using lumora::testkit::PrintTo;  // a failing case reports its name

void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << c.name; }

class Extensions : public PictureUpload, public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(Extensions, OnlyPicturesAreStored) {
  const ExtensionCase& c = GetParam();
  signIn("clerk");
  const Reply reply = send(c.path, c.fileName, c.type, c.content);
  if (c.stored) {
    EXPECT_THAT(reply.body, Not(HasSubstr(kFormatError)));
    EXPECT_EQ(storedNames(), std::vector<std::string>{c.storedName});
  } else {
    EXPECT_THAT(reply.body, HasSubstr(kFormatError));
    EXPECT_THAT(reply.body, Not(HasSubstr("ContentPicture")));
    EXPECT_TRUE(storedNames().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Editor, Extensions, ::testing::Values(
    ExtensionCase{"RootJpg", "/upfile.asp", "a.jpg", "image/jpeg", kJpeg, true, "20260105080309clerk.jpg"},
    ExtensionCase{"FolderCapitalsFolded", "/HelpDesk/upfile.asp", "a.JPG", "image/jpeg", kJpeg, true, "20260105080309clerk.jpg"},
    ExtensionCase{"JpegRecognised", "/upfile.asp", "a.jpeg", "image/jpeg", kJpeg, true, "20260105080309clerk.jpg"},
    ExtensionCase{"JpegNotAPicture", "/upfile.asp", "a.jpeg", "image/jpeg", "plain text", false, ""},
    ExtensionCase{"Script", "/workplan/upfile.asp", "a.htm", "text/html", "<script>", false, ""},
    ExtensionCase{"NoExtension", "/upfile.asp", "picture", "image/gif", "x", false, ""},
    ExtensionCase{"EmptyFile", "/upfile.asp", "a.gif", "image/gif", "", false, ""}),
    [](const auto& info) { return info.param.name; });

// Cameras and phones name files in capitals: every receiver tests the
// extension without letter case and stores it in lower case.
TEST_F(PictureUpload, EveryReceiverFoldsTheExtensionsLetterCase) {
  const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(16, '\0');
  const struct {
    const char* sent;
    std::string content;
    const char* stored;  // the extension kept, "" refused
  } files[] = {{"IMG_0001.JPG", kJpeg, "jpg"}, {"Photo.Png", png, "png"}, {"logo.gif", kGif, "gif"},
               {"LOGO.GIF", kGif, "gif"},      {"NOTES.HTM", "<b>x</b>", ""}};
  for (const char* receiver : {"/upfile.asp", "/HelpDesk/upfile.asp", "/information/upfile.asp",
                               "/meetingroom/upfile.asp", "/OutEmail/upfile.asp", "/workplan/upfile.asp",
                               "/TWup.asp"})
    for (const auto& f : files) {
      SCOPED_TRACE(std::string(receiver) + " " + f.sent);
      fs::remove_all(uploads());
      fs::create_directories(uploads());
      newSession();
      signIn("clerk");
      const Reply reply = postMultipart(receiver, {}, {FilePart{"file1", f.sent, "application/octet-stream", f.content}},
                                        {{"zd", "zd1"}});
      if (*f.stored) {
        EXPECT_THAT(reply.body, Not(HasSubstr(kFormatError)));
        EXPECT_EQ(storedNames(), std::vector<std::string>{std::string("20260105080309clerk.") + f.stored});
      } else {
        EXPECT_THAT(reply.body, HasSubstr(kFormatError));
        EXPECT_TRUE(storedNames().empty());
      }
    }
}

TEST_F(PictureUpload, NoFileIsTheFormatError) {
  signIn("clerk");
  const Reply reply = postMultipart("/upfile.asp", {{"other", "1"}}, {});
  EXPECT_THAT(reply.body, HasSubstr(kFormatError));
  EXPECT_TRUE(storedNames().empty());
}

TEST_F(PictureUpload, FolderCopiesStoreInTheOneUploadFolder) {
  signIn("clerk");
  const Reply reply = send("/information/upfile.asp", "a.png", "image/png",
                           std::string("\x89PNG\r\n\x1A\n", 8) + std::string(16, '\0'));
  EXPECT_THAT(reply.body, HasSubstr("\"InsertImage\", false, \"../file/20260105080309clerk.png\""));
  EXPECT_EQ(storedNames(), std::vector<std::string>{"20260105080309clerk.png"});
}

TEST_F(PictureUpload, OnlySignedInSessionsMayUpload) {
  const Reply anonymous = send("/upfile.asp", "a.gif", "image/gif", kGif);
  EXPECT_THAT(anonymous.body, HasSubstr("default.htm"));
  EXPECT_TRUE(storedNames().empty());
  // A customer of the portal uses the help desk's editor, not the root's.
  session().set("CurrentCustomer", Value("acme"));
  EXPECT_THAT(send("/upfile.asp", "a.gif", "image/gif", kGif).body, HasSubstr("default.htm"));
  EXPECT_TRUE(storedNames().empty());
  EXPECT_THAT(send("/HelpDesk/upfile.asp", "a.gif", "image/gif", kGif).body,
              HasSubstr("ContentPicture.value += \"*20260105080309.gif\""));
  // The other module folders hold staff editors only.
  for (const char* page : {"/information/upfile.asp", "/meetingroom/upfile.asp", "/OutEmail/upfile.asp",
                           "/workplan/upfile.asp"}) {
    SCOPED_TRACE(page);
    EXPECT_THAT(send(page, "b.gif", "image/gif", kGif).body, HasSubstr("default.htm"));
  }
  EXPECT_EQ(storedNames(), std::vector<std::string>{"20260105080309.gif"});
}

// A customer's picture keeps the portal's bound, as the panorama dialog
// does; staff pictures keep the reader's.
TEST_F(PictureUpload, ACustomersPictureHasThePortalsBound) {
  env_.settings.portalPictureBytes = 64;
  const std::string big = kGif + std::string(100, 'x');
  struct Case {
    const char* name;
    bool customer;
    std::string content;
    bool stored;
  } cases[] = {{"CustomerPastTheBound", true, big, false},
               {"CustomerWithinIt", true, kGif, true},
               {"StaffPastIt", false, big, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetDatabase();
    fs::remove_all(uploads());
    fs::create_directories(uploads());
    newSession();
    if (c.customer)
      session().set("CurrentCustomer", Value("acme"));
    else
      signIn("clerk");
    const Reply reply = send("/HelpDesk/upfile.asp", "a.gif", "image/gif", c.content);
    EXPECT_EQ(reply.body.find(kFormatError) == std::string::npos, c.stored);
    EXPECT_EQ(storedNames().size(), c.stored ? 1u : 0u);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_PictureUpload").toInt64(), c.stored ? 1 : 0);
  }
}

// A customer's uploads that no record lists yet are bounded in number and
// in bytes, by both receivers open to him, with their own refusal; once a
// record lists one it no longer counts. Staff keep no such bound.
TEST_F(PictureUpload, ACustomersUnsavedUploadsAreBounded) {
  env_.settings.portalUnsavedPictures = 3;
  env_.settings.portalUnsavedPictureBytes = 3 * static_cast<int>(kGif.size()) + 10;
  const auto sendAs = [&](const char* receiver, const std::string& content) {
    return postMultipart(receiver, {}, {FilePart{"file1", "a.gif", "image/gif", content}}, {{"zd", "zd1"}});
  };
  for (const char* receiver : {"/HelpDesk/upfile.asp", "/TWup.asp"}) {
    SCOPED_TRACE(receiver);
    resetDatabase();
    fs::remove_all(uploads());
    fs::create_directories(uploads());
    newSession();
    session().set("CurrentCustomer", Value("acme"));
    // The bytes first: a fourth picture past them, small as it is.
    for (int i = 0; i < 2; ++i) EXPECT_THAT(sendAs(receiver, kGif).body, Not(HasSubstr(kFormatError)));
    EXPECT_THAT(sendAs(receiver, kGif + std::string(20, 'x')).body, HasSubstr(kFormatError));
    EXPECT_THAT(sendAs(receiver, kGif).body, Not(HasSubstr(kFormatError)));
    // Then the number.
    EXPECT_THAT(sendAs(receiver, kGif).body, HasSubstr(kFormatError));
    EXPECT_EQ(storedNames().size(), 3u);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_PictureUpload").toInt64(), 3);
    // A listed one leaves the count; another customer has his own.
    exec("UPDATE OA_PictureUpload SET UnlistedSince = NULL WHERE UploadID = (SELECT MIN(UploadID) FROM OA_PictureUpload)");
    EXPECT_THAT(sendAs(receiver, kGif).body, Not(HasSubstr(kFormatError)));
    session().set("CurrentCustomer", Value("other"));
    EXPECT_THAT(sendAs(receiver, kGif).body, Not(HasSubstr(kFormatError)));
    newSession();
    signIn("clerk");
    for (int i = 0; i < 5; ++i) EXPECT_THAT(sendAs(receiver, kGif).body, Not(HasSubstr(kFormatError)));
  }
}

// Uploads sent at once by one customer are counted one after another:
// no more than the bound are stored, and every one refused leaves nothing.
TEST_F(PictureUpload, ACustomersUploadsAtOnceKeepTheBound) {
  env_.settings.portalUnsavedPictures = 3;
  env_.application.set(runtime::kConnectStringKey, connectString_);
  std::vector<std::thread> threads;
  for (int i = 0; i < 12; ++i)
    threads.emplace_back([&, i] {
      Session s("AT-ONCE-" + std::to_string(i));
      s.set("CurrentCustomer", "acme");
      Request request(testkit::multipartRequest("/HelpDesk/upfile.asp", {},
                                                {FilePart{"file1", "a.gif", "image/gif", kGif + std::to_string(i)}}));
      Response response;
      runtime::Dispatcher(env_, *env_.pages).run(request, response, s);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(storedNames().size(), 3u);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_PictureUpload WHERE Uploader = 'acme'").toInt64(), 3);
}

// A picture whose folder holds its call holds no transaction: another
// account's picture and the portal's records commit meanwhile; past the
// bound a picture is refused at once in the dialog's words for a picture
// not stored, and nothing is written; let go, the held one is stored.
TEST_F(PictureUpload, APictureThatWaitsOnItsFolderHoldsNoTransaction) {
  uploadsOnThisDisk();
  env_.application.set(runtime::kConnectStringKey, connectString_);
  testkit::HeldFolder folder(uploads());
  signIn("held");
  Response heldAnswer;
  std::thread held = sendAside(
      testkit::multipartRequest("/TWup.asp", {}, {FilePart{"file1", "a.gif", "image/gif", kGif}}, {{"zd", "zd1"}}),
      heldAnswer);
  folder.waitUntilHeld();
  signIn("clerk");  // an account's row written meanwhile
  EXPECT_THAT(send("/upfile.asp", "b.gif", "image/gif", kGif).body, HasSubstr("*20260105080309clerk.gif"));
  exec("INSERT INTO OA_PictureUpload (PictureName, UploaderKind, Uploader) VALUES ('x.gif', 'S', 'other')");
  http::detail::moveClock(std::chrono::seconds(6));
  newSession();
  session().set("CurrentCustomer", Value("acme"));
  const Reply late = send("/HelpDesk/upfile.asp", "c.gif", "image/gif", kGif);
  EXPECT_THAT(late.body, HasSubstr(kWriteError));
  EXPECT_THAT(late.body, Not(HasSubstr("文件格式不正确")));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_PictureUpload WHERE Uploader = 'acme'").toInt64(), 0);
  http::detail::moveClock(-std::chrono::seconds(6));
  folder.letGo();
  held.join();
  EXPECT_THAT(heldAnswer.body(), HasSubstr("file/20260105080309held.gif"));
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"20260105080309clerk.gif", "20260105080309held.gif"}));
}

// A full upload folder: the dialog says the picture was not stored (not
// that its format is wrong), and no temporary file or record stays.
TEST_F(PictureUpload, AFullFolderStoresNothingAndSaysSo) {
  if (::mount("lumora-small", uploads().c_str(), "tmpfs", 0, "size=16k,mode=0700") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{uploads()};
  signIn("clerk");
  const Reply reply = send("/upfile.asp", "a.gif", "image/gif", kGif + std::string(20 * 1024, 'x'));
  EXPECT_THAT(reply.body, HasSubstr(kWriteError));
  EXPECT_THAT(reply.body, Not(HasSubstr(uploads().string())));
  EXPECT_TRUE(storedNames().empty());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_PictureUpload").toInt64(), 0);
}

}  // namespace
}  // namespace lumora
