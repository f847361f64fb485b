// The upgrade's look-ups of names in batches stay on their indexes on a
// server engine while the same transaction fills the table they read:
// the tables are analysed empty, a few thousand rows go in inside the
// upgrade's transaction, and the plan of the batch's look-up is asked in
// that transaction.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "runtime/files/own_pictures.h"
#include "runtime/setup/install.h"
#include "runtime/setup/picture_upgrade.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr int kFiles = 3000;

class PicturePlans : public testkit::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    if (db().engine() != "postgresql") GTEST_SKIP() << "the embedded engine plans without figures";
    addUser("sunhao", "pw");
    // As a site's figures stood before: the tables empty.
    exec("ANALYZE OA_PictureUpload");
    exec("ANALYZE OA_PictureFile");
    for (int i = 0; i < kFiles; ++i) names_.push_back("20251201090000sunhao_" + std::to_string(i + 2) + ".gif");
  }
  // The scans of the plan of a look-up of 400 names the way the upgrade's
  // batches ask.
  std::string plan(const std::string& head, const std::string& tail = "") {
    std::vector<Value> params(names_.begin(), names_.begin() + 400);
    std::string text;
    for (const auto& row : query("EXPLAIN " + head + " WHERE PictureName IN (" + db::placeholders(params.size()) +
                                     ")" + tail,
                                 params))
      if (const std::string line = row[0].toText(); line.find("Scan") != std::string::npos)
        text += line.substr(0, line.find("  (cost")) + "\n";
    return text;
  }
  std::vector<std::string> names_;
};

TEST_F(PicturePlans, TheEarlierUploadersAreLookedUpByTheirIndex) {
  for (const std::string& name : names_) std::ofstream(uploadDir_ / name) << "GIF89a";
  auto tx = db().begin();
  runtime::recordEarlierUploaders(db(), uploadDir_);
  ASSERT_EQ(scalar("SELECT COUNT(*) FROM OA_PictureUpload").toInt64(), kFiles);
  const std::string p = plan("SELECT PictureName, UploaderKind, Uploader FROM OA_PictureUpload", " ORDER BY UploadID");
  EXPECT_THAT(p, Not(HasSubstr("Seq Scan"))) << p;
  EXPECT_THAT(p, HasSubstr("ix_oa_pictureupload_name")) << p;
}

// The steps before the repair filled both tables in its transaction.
TEST_F(PicturePlans, TheRepairLooksUpTheRowsTheUpgradeWroteByTheirIndex) {
  auto tx = db().begin();
  for (std::size_t i = 0; i < names_.size(); ++i) {
    runtime::appendPictures(db(), Value(static_cast<long long>(i + 1)), "1", "*" + names_[i]);
    runtime::recordUploader(db(), names_[i], {runtime::UploaderKind::Staff, "sunhao"}, clock_.universalNow());
  }
  // The folder is mounted: it holds a listed file.
  std::ofstream(uploadDir_ / names_.back()) << "GIF89a";
  runtime::giveBackShownPictures(db(), uploadDir_, env_.pages);
  for (const std::string& p :
       {plan("SELECT PictureName, Source, Shown FROM OA_PictureFile", " GROUP BY PictureName, Source, Shown"),
        plan("SELECT DISTINCT PictureName FROM OA_PictureFile"),
        plan("SELECT PictureName, UploaderKind, Uploader FROM OA_PictureUpload", " ORDER BY UploadID")})
    EXPECT_THAT(p, Not(HasSubstr("Seq Scan"))) << p;
}

// The repair reads the bodies that name the upload folder a window of
// keys at a time: the planner takes the body test for rare and, asked for
// the next batch of bodies that pass it, reads and sorts the whole table
// for each batch.
TEST_F(PicturePlans, TheRepairReadsTheBodiesByTheirKeysIndex) {
  constexpr long long kMails = 20000;
  exec("INSERT INTO ZQ_Email (ZQID, EmailSubject, EmailContent, EmailFrom, EmailTo, EmailStatus)"
       " SELECT i, '图', '<img src=\"http://localhost:18600/file/20251201090000sunhao_' || i || '.gif\">', 'sunhao',"
       " '*sunhao-0-0-0*', '1' FROM generate_series(1, ?) AS i",
       {Value(kMails)});
  exec("ANALYZE ZQ_Email");
  const auto scans = [&] {
    return scalar("SELECT seq_scan FROM pg_stat_xact_user_tables WHERE relname = 'zq_email'").toInt64();
  };
  auto tx = db().begin();
  const long long before = scans();
  const runtime::PictureRepair repair = runtime::giveBackShownPictures(db(), uploadDir_, env_.pages);
  EXPECT_EQ(repair.unrecorded.names, kMails) << "each mail names a picture without a file";
  EXPECT_LT(scans() - before, 3) << "not a scan of the table a batch (" << kMails / 400 << " batches)";
}

}  // namespace
}  // namespace lumora
