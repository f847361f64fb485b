// The upgrade's repair and mend against an oracle: a history saved through
// the pages of this build (mails, forwards of forwards, a forum post, a
// knowledge entry, an outsider's draft; sources by file/, ../file/, /file/
// and the site's absolute addresses; a source both boxes then delete), its
// rows recorded, then damaged as the step before the repair left them or as
// the first form of the repair gave them with outsiders' rows added. After
// the start the rows are the saves' rows again, every reader of every link
// opens its picture, an outsider opens nothing of it, and the sweep keeps
// every file. An upload folder without any listed file stops the start and
// changes nothing; a missing file takes no row.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>

#include "platform/value/vb.h"
#include "runtime/files/file_access.h"
#include "runtime/files/own_pictures.h"
#include "runtime/files/picture_kinds.h"
#include "runtime/setup/install.h"
#include "runtime/setup/picture_upgrade.h"
#include "tests/runtime/files/picture_steps.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testkit::Fields;

enum class Damage { AsStep21Left, AsTheFirstRepairGave };

constexpr const char* kFuture = "20991231235959sunhao.gif";

using Row = std::tuple<long long, std::string, std::string, std::string>;  // record, Source, name, Shown

class PictureHistory : public testkit::PictureSteps, public ::testing::WithParamInterface<Damage> {
 protected:
  void SetUp() override {
    PictureSteps::SetUp();
    for (const char* account : {"sunhao", "zhaolei", "wangfang", "lina", "xuli", "wuqiang"}) addUser(account, "pw");
    exec("INSERT INTO ZQ_ReqType (ReqTypeName, ParentID, OrderNumber) VALUES ('硬件', 0, 1)");
    exec("INSERT INTO OA_ForumTypeParent (class, OrderNumber) VALUES ('类', 1)");
    exec("INSERT INTO OA_forumtype (ParentID, fdforumname, fdforumdescribe, fdbanzhu, OrderNumber)"
         " VALUES (1, '工作', '', 'zhaolei', 1)");
  }

  static std::string img(const std::string& address) { return "<p><img src=\"" + address + "\" border=0></p>"; }
  static std::string absolute(const std::string& host, const std::string& picture) {
    return "http://" + host + "/file/" + picture;
  }
  long long mail(const std::string& from, const std::string& to, const std::string& body,
                 const std::string& posted = "", const std::string& status = "1") {
    asStaff(from);
    postMultipart("/MessageInforDo.asp",
                  {{"EmailTo", to}, {"EmailSubject", "图"}, {"EmailContent", body}, {"ImpDegree", "C"},
                   {"EmailStatus", status}, {"ContentPicture", posted}},
                  {});
    return last("SELECT MAX(ZQID) FROM ZQ_Email");
  }
  std::set<Row> rows() {
    std::set<Row> out;
    for (const auto& r : query("SELECT SourceID, Source, PictureName, Shown FROM OA_PictureFile"))
      out.emplace(r["SourceID"].toInt64(), r["Source"].toText(), r["PictureName"].toText(), r["Shown"].toText());
    return out;
  }
  Date farAhead() { return vb::dateAdd("s", env_.settings.unlistedPictureSeconds + 3600, clock_.universalNow()); }

  // The history, saved in this order.
  void saveHistory() {
    // A chain of forwards, its source by the site's absolute address.
    asStaff("sunhao");
    chain = upload();
    mails.push_back(mail("sunhao", "zhaolei", img(absolute("127.0.0.1:19400", chain)), "*" + chain));
    mails.push_back(mail("zhaolei", "wangfang", img(absolute("127.0.0.1:19400", chain))));
    mails.push_back(mail("wangfang", "lina", img(absolute("localhost:19400", chain))));
    // A picture mailed by file/, posted by ../file/, and a knowledge entry
    // of the post's picture by /file/.
    asStaff("sunhao");
    posted = upload();
    mails.push_back(mail("sunhao", "zhaolei", img("file/" + posted), "*" + posted));
    asStaff("zhaolei");
    post("/forum/Post.asp", {{"action", "post"}, {"typeno", std::to_string(last("SELECT MAX(fdTypeNo) FROM OA_forumtype"))},
                             {"subject", "帖"}, {"message", "<img/src=\"../file/" + posted + "\">"}});
    asStaff("xuli", {"CHKQAA06"});
    postMultipart("/HelpDesk/QA_DocumentInforDo.asp",
                  {{"AddOrEdit", "add"}, {"QANumber", ""}, {"QAID", ""},
                   {"ReqTypeID", std::to_string(last("SELECT MAX(ReqTypeID) FROM ZQ_ReqType"))},
                   {"DocNumber", "KB-1"}, {"DocSubject", "s"}, {"ODContent", img("/file/" + posted)},
                   {"ContentPicture", ""}},
                  {});
    // A forward whose source both boxes then delete.
    asStaff("sunhao");
    orphan = upload();
    const long long source = mail("sunhao", "zhaolei", img(absolute("127.0.0.1:19400", orphan)), "*" + orphan);
    mails.push_back(mail("zhaolei", "wangfang", img("/file/" + orphan)));
    mails.push_back(mail("wangfang", "lina", img(absolute("127.0.0.1:19400", orphan))));
    for (const auto& [account, box] : {std::pair{"zhaolei", "inbox"}, {"sunhao", "sent"}}) {
      asStaff(account);
      get("/MulMessageDel.asp", {{"dellist", std::to_string(source)}, {"box", box}});
    }
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM ZQ_Email WHERE ZQID = ?", {source}).toInt64(), 0);
    // An outsider's draft: the forum's picture opens to him, the others
    // not, nor a name nobody stored yet.
    draft = mail("wuqiang", "xuli",
                 img(absolute("127.0.0.1:19400", chain)) + img(absolute("127.0.0.1:19400", posted)) +
                     img(absolute("127.0.0.1:19400", orphan)) + img(absolute("127.0.0.1:19400", kFuture)),
                 "", "0");
  }

  void damage(Damage d) {
    const runtime::PictureSources& mailRows = runtime::kMailPictures.sources;
    if (d == Damage::AsStep21Left) {
      // Step 21 read no absolute address: the rows of what a mail showed by
      // one went, its own rows stayed unshown.
      for (const auto& r : query("SELECT ZQID FROM ZQ_Email WHERE EmailContent LIKE '%://%'")) {
        runtime::removePictures(db(), r["ZQID"], mailRows.shown);
        exec("UPDATE OA_PictureFile SET Shown = '0' WHERE SourceID = ? AND Source = ?",
             {r["ZQID"], std::string(mailRows.own)});
      }
      exec("UPDATE OA_SchemaVersion SET Version = 22");
      return;
    }
    // The first form of the repair gave the outsider what his draft shows
    // (but the orphan: a borrowed row whose picture's own record has gone
    // stays, whoever it was given to), and the future name as his own.
    runtime::appendPictures(db(), Value(draft), mailRows.shown, "*" + chain);
    runtime::appendPictures(db(), Value(draft), mailRows.own, "*" + std::string(kFuture));
    exec("UPDATE OA_SchemaVersion SET Version = 23");
  }

  std::string start() {
    ::testing::internal::CaptureStdout();
    try {
      runtime::prepareDatabase(db(), uploadDir_, env_.pages);
    } catch (...) {
      ::testing::internal::GetCapturedStdout();
      throw;
    }
    return ::testing::internal::GetCapturedStdout();
  }

  // Every reader of every link opens the pictures, the outsider none but
  // the forum's.
  void expectReaders() {
    for (const char* reader : {"sunhao", "zhaolei", "wangfang", "lina"}) EXPECT_TRUE(opensTo(reader, chain)) << reader;
    for (const char* reader : {"zhaolei", "wangfang", "lina"}) EXPECT_TRUE(opensTo(reader, orphan)) << reader;
    for (const char* reader : {"sunhao", "zhaolei", "wangfang", "lina", "xuli", "wuqiang"})
      EXPECT_TRUE(opensTo(reader, posted)) << reader;
    EXPECT_TRUE(runtime::mayFetchUpload(env_, nullptr, posted)) << "the knowledge page's visitor";
    for (const char* outsider : {"xuli", "wuqiang"}) {
      EXPECT_FALSE(opensTo(outsider, chain)) << outsider;
      EXPECT_FALSE(opensTo(outsider, orphan)) << outsider;
    }
  }

  std::string chain, posted, orphan;
  std::vector<long long> mails;
  long long draft = 0;
};

TEST_P(PictureHistory, TheRowsAreTheSavesRowsAgain) {
  saveHistory();
  const std::set<Row> saved = rows();
  // The oracle itself: the saves gave every link its row and the outsider
  // the forum's picture alone.
  ASSERT_TRUE(saved.count({mails[2], "1Q", chain, "1"}));
  ASSERT_TRUE(saved.count({draft, "1Q", posted, "1"}));
  ASSERT_FALSE(saved.count({draft, "1Q", chain, "1"}));
  expectReaders();
  damage(GetParam());
  ASSERT_NE(rows(), saved);
  const std::string said = start();
  EXPECT_EQ(rows(), saved) << said;
  expectReaders();
  if (GetParam() == Damage::AsTheFirstRepairGave)
    EXPECT_THAT(said, HasSubstr(" 2 kept whose picture's own record has gone, 0 left unjudged"));
  runtime::sweepUnlistedPictures(env_, farAhead());
  for (const std::string& picture : {chain, posted, orphan}) EXPECT_TRUE(stored(picture)) << picture;
  expectReaders();
}

// An upload folder that holds none of the listed files (not mounted yet)
// stops the start in one line and changes nothing; mounted, the start
// repairs as if it had been there.
TEST_P(PictureHistory, AnEmptyUploadFolderStopsTheStartAndChangesNothing) {
  saveHistory();
  const std::set<Row> saved = rows();
  damage(GetParam());
  const std::set<Row> damaged = rows();
  const long long version = scalar("SELECT MAX(Version) FROM OA_SchemaVersion").toInt64();
  const fs::path away = uploadDir_.parent_path() / "unmounted";
  fs::rename(uploadDir_, away);
  fs::create_directories(uploadDir_);
  try {
    start();
    ADD_FAILURE() << "the start went on";
  } catch (const runtime::UploadFolderAbsent& e) {
    const std::string line = e.what();
    EXPECT_THAT(line, HasSubstr(uploadDir_.string()));
    EXPECT_EQ(line.find('\n'), std::string::npos);
  }
  EXPECT_EQ(rows(), damaged);
  EXPECT_EQ(scalar("SELECT MAX(Version) FROM OA_SchemaVersion").toInt64(), version);
  fs::remove_all(uploadDir_);
  fs::rename(away, uploadDir_);
  start();
  EXPECT_EQ(rows(), saved);
  expectReaders();
}

INSTANTIATE_TEST_SUITE_P(Damages, PictureHistory, ::testing::Values(Damage::AsStep21Left, Damage::AsTheFirstRepairGave),
                         [](const auto& info) {
                           return info.param == Damage::AsStep21Left ? "AsStep21Left" : "AsTheFirstRepairGave";
                         });

// One file moved away at the upgrade takes none of its rows: the log names
// it, and once it is back every reader opens it and the sweep keeps it.
TEST_F(PictureHistory, AMissingFileTakesNoRow) {
  saveHistory();
  damage(Damage::AsTheFirstRepairGave);
  const fs::path away = uploadDir_.parent_path() / chain;
  fs::rename(uploadDir_ / chain, away);
  const std::string said = start();
  for (std::size_t link = 1; link < 3; ++link)
    EXPECT_TRUE(rows().count({mails[link], "1Q", chain, "1"})) << "link " << link;
  EXPECT_THAT(said, HasSubstr("Recorded but missing from the upload folder: "));
  EXPECT_THAT(said, HasSubstr("(" + chain));
  fs::rename(away, uploadDir_ / chain);
  for (const char* reader : {"zhaolei", "wangfang", "lina"}) EXPECT_TRUE(opensTo(reader, chain)) << reader;
  runtime::sweepUnlistedPictures(env_, farAhead());
  EXPECT_TRUE(stored(chain));
}

}  // namespace
}  // namespace lumora
