// The own-picture rule: a save keeps only the editor's pictures of the
// signed-in account that exist, and appends them to the record's row.
#include "runtime/files/own_pictures.h"

#include <gmock/gmock.h>

#include <fstream>

#include "tests/support/lookup_fixture.h"

namespace lumora::testing_lookups {
namespace {

struct NameCase {
  const char* name;
  std::string file;
  bool own;
};

TEST(OwnPicture, NameCarriesTheTimeAndTheAccount) {
  const NameCase cases[] = {
      {"Plain", "20260105080309u1.jpg", true},
      {"SecondOfTheSameSecond", "20260105080309u1_2.jpg", true},
      {"LongerAccount", "20260105080309u10.jpg", false},
      {"OtherAccount", "20260105080309u2.jpg", false},
      {"ShortTime", "2026010508030u1.jpg", false},
      {"LettersInTheTime", "2026010508030xu1.jpg", false},
      {"Path", "20260105080309u1.jpg/../M-12-1.doc", false},
      {"Attachment", "M-12-1.doc", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(runtime::isOwnPicture(c.file, "u1"), c.own);
  }
  EXPECT_FALSE(runtime::isOwnPicture("20260105080309.jpg", ""));
}

class OwnPictures : public LookupTest {};

TEST_F(OwnPictures, ForgedAndMissingNamesAreDroppedAndTheRestAppended) {
  signIn("u1");
  for (const char* f : {"20260105080309u1.jpg", "20260105080310u1.gif", "20260105080309u2.jpg", "M-12-1.doc"})
    std::ofstream(uploadDir_ / f) << "x";
  exec("INSERT INTO OA_Picture (SourceID, Source, PictureName) VALUES (7, 'M', '*c.png')");
  const auto r = run([](runtime::PageContext& ctx) {
    const std::string list = runtime::ownPictures(
        ctx, "*20260105080309u1.jpg*M-12-1.doc*20260105080309u2.jpg*20260105080311u1.png**20260105080310u1.gif");
    runtime::appendPictures(ctx.db(), Value(7), "M", list);
    runtime::appendPictures(ctx.db(), Value(8), "M", list);
    runtime::appendPictures(ctx.db(), Value(9), "M", "");
    ctx.response.write(list);
  });
  EXPECT_EQ(r.body, "*20260105080309u1.jpg*20260105080310u1.gif");
  EXPECT_EQ(scalar("SELECT PictureName FROM OA_Picture WHERE SourceID = 7").toText(),
            "*c.png*20260105080309u1.jpg*20260105080310u1.gif");
  EXPECT_EQ(scalar("SELECT PictureName FROM OA_Picture WHERE SourceID = 8").toText(),
            "*20260105080309u1.jpg*20260105080310u1.gif");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM OA_Picture WHERE SourceID = 9").toInt64(), 0);
}

}  // namespace
}  // namespace lumora::testing_lookups
