// A picture a body shows by an absolute address whose path is the upload
// folder counts as shown whatever host or port names the site: at a save,
// at the upgrade of a database of schema 20 and at the repair of one the
// earlier reading of schema 21 left, for a picture of the author's own and
// one he borrows from a mail he read. The databases of 20 and 21 are made
// here as those builds left them.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "platform/value/vb.h"
#include "runtime/files/file_access.h"
#include "runtime/files/own_pictures.h"
#include "runtime/messages/mail_store.h"
#include "runtime/setup/install.h"
#include "tests/runtime/files/picture_steps.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kHost = "127.0.0.1:19400";  // the Host the saves are sent with
const std::string kGif = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + "rest";

enum class Way { Save, UpgradeFrom20, RepairOf21 };
enum class Whose { Own, Borrowed };

struct Address {
  const char* name;
  std::string prefix;  // what stands before the stored name
  bool absolute;       // the earlier reading of 21 lost it
};

const Address kAddresses[] = {
    {"Relative", "file/", false},
    {"UpOneFolder", "../file/", false},
    {"FromTheRoot", "/file/", false},
    {"TheRequestsHost", std::string("http://") + kHost + "/file/", true},
    {"Localhost", "http://localhost:19400/file/", true},
    {"TheSiteUrlsHost", "http://oa.example.test:8088/file/", true},
    {"AnotherHost", "https://192.0.2.7/file/", true},
    {"AnotherPort", "http://127.0.0.1:9/FILE/", true},
};

class SiteAddress : public testkit::PictureSteps {
 protected:
  void SetUp() override {
    PictureSteps::SetUp();
    addUsers();
    env_.settings.siteURL = "http://oa.example.test:8088/";
  }
  void addUsers() {
    for (const char* account : {"sunhao", "zhaolei", "wangfang", "xuli"}) addUser(account, "pw");
  }
  static std::string body(const Address& a, const std::string& picture) {
    return "<p>图</p><p><img src=\"" + a.prefix + picture + "\" border=0></p>";
  }
  // A mail as the composer posts it, through the site's Host.
  long long mailTo(const std::string& to, const std::string& content, const std::string& picture) {
    Request::Init init = testkit::multipartRequest(
        "/MessageInforDo.asp",
        {{"EmailTo", to}, {"EmailSubject", "图"}, {"EmailContent", content}, {"ImpDegree", "C"},
         {"EmailStatus", "1"}, {"ContentPicture", picture.empty() ? "" : "*" + picture}},
        {}, {});
    init.headers.emplace_back("Host", kHost);
    PageTest::send(std::move(init));
    return last("SELECT MAX(ZQID) FROM ZQ_Email");
  }
  // A mail as an earlier build stored it.
  long long storedMail(const std::string& from, const std::string& to, const std::string& content) {
    exec("INSERT INTO ZQ_Email (EmailSubject, EmailContent, EmailFrom, EmailTo, EmailStatus) VALUES ('图', ?, ?, ?, '1')",
         {content, from, "*" + to + "-0-0-0*"});
    runtime::rebuildRecipients(db());
    return last("SELECT MAX(ZQID) FROM ZQ_Email");
  }
  std::string shown(long long mail, const std::string& source, const std::string& picture) {
    return scalar("SELECT Shown FROM OA_PictureFile WHERE SourceID = ? AND Source = ? AND PictureName = ?",
                  {mail, source, picture})
        .toText();
  }
  // Deletes a mail from both its boxes.
  void deleteMail(long long key) {
    for (const auto& [account, box] : {std::pair{"sunhao", "sent"}, std::pair{"zhaolei", "inbox"}}) {
      asStaff(account);
      get("/MulMessageDel.asp", {{"dellist", std::to_string(key)}, {"box", box}});
    }
  }
  Date farAhead() { return vb::dateAdd("s", env_.settings.unlistedPictureSeconds + 3600, clock_.universalNow()); }
};

// sunhao mails zhaolei his picture; zhaolei forwards it to wangfang. The
// address under test stands in sunhao's mail (own) or in the forward
// (borrowed), whose source shows the picture relatively.
TEST_F(SiteAddress, EveryAddressOfTheUploadFolderCountsAsShown) {
  for (const Way way : {Way::Save, Way::UpgradeFrom20, Way::RepairOf21})
    for (const Whose whose : {Whose::Own, Whose::Borrowed})
      for (const Address& a : kAddresses) {
        SCOPED_TRACE(std::string(a.name) + (whose == Whose::Own ? " own" : " borrowed") +
                     (way == Way::Save ? " save" : way == Way::UpgradeFrom20 ? " from 20" : " repair of 21"));
        resetDatabase();
        addUsers();
        std::filesystem::remove_all(uploadDir_);
        std::filesystem::create_directories(uploadDir_);
        const char* reader = whose == Whose::Own ? "zhaolei" : "wangfang";
        std::string picture;
        long long source = 0, forward = 0;
        if (way == Way::Save) {
          asStaff("sunhao");
          picture = upload();
          ASSERT_FALSE(picture.empty());
          source = mailTo("zhaolei", whose == Whose::Own ? body(a, picture) : shows(picture), picture);
          if (whose == Whose::Borrowed) {
            asStaff("zhaolei");
            forward = mailTo("wangfang", body(a, picture), "");
          }
        } else {
          picture = "20261231111835sunhao.gif";
          std::ofstream(uploadDir_ / picture) << kGif;
          runtime::recordUploader(db(), picture, {runtime::UploaderKind::Staff, "sunhao"}, clock_.universalNow());
          exec("UPDATE OA_PictureUpload SET UnlistedSince = NULL");
          source = storedMail("sunhao", "zhaolei", whose == Whose::Own ? body(a, picture) : shows(picture));
          runtime::appendPictures(db(), Value(source), "1", "*" + picture);
          if (whose == Whose::Borrowed) {
            forward = storedMail("zhaolei", "wangfang", body(a, picture));
            runtime::appendPictures(db(), Value(forward), "1Q", "*" + picture);
          }
          exec("UPDATE OA_SchemaVersion SET Version = ?", {Value(way == Way::UpgradeFrom20 ? 20LL : 21LL)});
          // What the earlier reading of 21 did to a picture shown by an
          // absolute address.
          if (way == Way::RepairOf21 && a.absolute) {
            if (whose == Whose::Own)
              runtime::markShown(db(), Value(source), "1", {picture}, false);
            else
              runtime::removePictures(db(), Value(forward), "1Q");
          }
        }
        const bool openedBefore = opensTo(reader, picture);
        EXPECT_EQ(openedBefore, way != Way::RepairOf21 || !a.absolute);
        if (way != Way::Save) {
          ::testing::internal::CaptureStdout();
          runtime::prepareDatabase(db(), uploadDir_, env_.pages);
          const std::string said = ::testing::internal::GetCapturedStdout();
          EXPECT_THAT(said, HasSubstr(std::string(": ") + (way == Way::RepairOf21 && a.absolute ? "1" : "0") +
                                      " picture rows given back, "));
          EXPECT_THAT(said, Not(HasSubstr("missing")));
        }

        EXPECT_EQ(whose == Whose::Own ? shown(source, "1", picture) : shown(forward, "1Q", picture), "1");
        EXPECT_TRUE(opensTo(reader, picture));
        if (whose == Whose::Own) EXPECT_FALSE(opensTo("wangfang", picture));
        EXPECT_TRUE(runtime::sweepUnlistedPictures(env_, farAhead()).empty());
        EXPECT_TRUE(stored(picture));
        if (whose == Whose::Borrowed) {
          deleteMail(source);
          EXPECT_TRUE(stored(picture));
          EXPECT_TRUE(opensTo(reader, picture));
          EXPECT_TRUE(runtime::sweepUnlistedPictures(env_, farAhead()).empty());
        }
      }
}

// The addresses the host reads as a stored file that the earlier reading
// did not: each in a mail body, sunhao's own picture and zhaolei's forward
// of it, saved now and stored by the previous build (schema 29) without
// its rows. Listed under the stored name, opened by the readers, kept by
// the sweep.
struct LaterForm {
  const char* name;
  std::string before, after;  // around the stored name
  bool capitals = false;      // the name in capitals
};

const LaterForm kLaterForms[] = {
    {"TheFolderEscaped", "%66ile/", ""},
    {"FromTheRootEscaped", "/%66ile/", ""},
    {"ANameEscaped", "file/%32", ""},  // the first digit, "2"
    {"TheNameInCapitals", "file/", "", true},
    {"AbsoluteEscaped", "http://localhost:19400/%46ILE/", ""},
};

TEST_F(SiteAddress, EveryAddressTheHostServesIsReadAsItsFile) {
  for (const bool stored : {false, true})
    for (const bool borrowed : {false, true})
      for (const LaterForm& f : kLaterForms) {
        SCOPED_TRACE(std::string(f.name) + (borrowed ? " borrowed" : " own") + (stored ? " stored" : " saved"));
        resetDatabase();
        addUsers();
        std::filesystem::remove_all(uploadDir_);
        std::filesystem::create_directories(uploadDir_);
        asStaff("sunhao");
        const std::string picture = upload();
        ASSERT_FALSE(picture.empty());
        std::string named = f.capitals ? toUpperAscii(picture) : picture;
        if (f.before.ends_with("%32")) named = named.substr(1);
        const std::string text = "<p><img src=\"" + f.before + named + f.after + "\"></p>";
        const char* reader = borrowed ? "wangfang" : "zhaolei";
        long long record = 0;
        if (!stored) {
          const long long source = mailTo("zhaolei", borrowed ? shows(picture) : text, picture);
          record = source;
          if (borrowed) {
            asStaff("zhaolei");
            record = mailTo("wangfang", text, "");
          }
        } else {
          // The previous build's save listed its own upload unshown and
          // gave the forward nothing.
          const long long source = storedMail("sunhao", "zhaolei", borrowed ? shows(picture) : text);
          runtime::appendPictures(db(), Value(source), "1", {picture},
                                  borrowed ? std::unordered_set<std::string>{picture} : std::unordered_set<std::string>{});
          record = borrowed ? storedMail("zhaolei", "wangfang", text) : source;
          exec("UPDATE OA_SchemaVersion SET Version = 29");
          ::testing::internal::CaptureStdout();
          runtime::prepareDatabase(db(), uploadDir_, env_.pages);
          const std::string said = ::testing::internal::GetCapturedStdout();
          EXPECT_THAT(said, HasSubstr("Pictures shown by addresses the host reads as a stored file: 1 picture rows given back"));
        }
        EXPECT_EQ(shown(record, borrowed ? "1Q" : "1", picture), "1");
        EXPECT_TRUE(opensTo(reader, picture));
        EXPECT_FALSE(opensTo("xuli", picture));
        EXPECT_TRUE(runtime::sweepUnlistedPictures(env_, farAhead()).empty());
        EXPECT_TRUE(this->stored(picture));
      }
}

// The repair lists no picture whose file an earlier delete removed, and
// tells it; nor one the author could not open.
TEST_F(SiteAddress, TheRepairListsNoMissingFileAndNoStrangersPicture) {
  const std::string gone = "20261231111835sunhao.gif", strangers = "20261231111836wangfang.gif";
  std::ofstream(uploadDir_ / strangers) << kGif;
  runtime::recordUploader(db(), gone, {runtime::UploaderKind::Staff, "sunhao"}, clock_.universalNow());
  runtime::recordUploader(db(), strangers, {runtime::UploaderKind::Staff, "wangfang"}, clock_.universalNow());
  // sunhao's mail lists his picture, whose file is gone; the forward lost
  // its row at 21. zhaolei's other mail shows a picture of wangfang's that
  // no record lists.
  const long long source = storedMail("sunhao", "zhaolei", shows(gone));
  runtime::appendPictures(db(), Value(source), "1", "*" + gone);
  const long long forward = storedMail("zhaolei", "xuli", "<img src=\"http://localhost:18600/file/" + gone + "\">");
  const long long guess = storedMail("zhaolei", "xuli", "<img src=\"http://localhost:18600/file/" + strangers + "\">");
  // The folder is there: a file another mail lists is in it.
  const std::string there = "20261231111837sunhao.gif";
  std::ofstream(uploadDir_ / there) << kGif;
  runtime::recordUploader(db(), there, {runtime::UploaderKind::Staff, "sunhao"}, clock_.universalNow());
  runtime::appendPictures(db(), Value(storedMail("sunhao", "zhaolei", shows(there))), "1", "*" + there);
  exec("UPDATE OA_SchemaVersion SET Version = 21");
  ::testing::internal::CaptureStdout();
  runtime::prepareDatabase(db(), uploadDir_, env_.pages);
  const std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(said, HasSubstr(": 0 picture rows given back, 2 kept, 1 left unjudged.\n"
                              "Recorded but missing from the upload folder: 1 names in 1"
                              " records:\n  mail " + std::to_string(forward) + ": 1 name (" + gone + ")\n"));
  EXPECT_EQ(shown(forward, "1Q", gone), "");
  EXPECT_EQ(shown(guess, "1Q", strangers), "");
  EXPECT_FALSE(opensTo("zhaolei", strangers));
}

}  // namespace
}  // namespace lumora
