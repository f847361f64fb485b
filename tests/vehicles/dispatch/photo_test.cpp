// The photo pages: the stored bytes under their picture type, never
// sniffed and bounded; no photo, no vehicle or no login gives no bytes;
// the window's picture address carries the key percent-encoded.
#include <gmock/gmock.h>

#include "testkit/cases.h"
#include "tests/vehicles/vehicle_fixture.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::Reply;
using lumora::testkit::PrintTo;

// Fixture for the photo tests: each case stores its own bytes in a vehicle's CarPicture and then
// asks the page for them by key.
class Photo : public testkit::VehicleTest {
 protected:
  // The vehicle is created first and its picture set by a separate UPDATE. The code number comes
  // from the length, so 40000 bytes give "P40000" and two photos of one length would share a
  // number.
  long long withPhoto(const std::string& bytes) {
    const long long k = car("P" + std::to_string(bytes.size()));
    exec("UPDATE OA_Car SET CarPicture = ? WHERE OAID = ?", {Value::bytes(bytes), k});
    return k;
  }
};

struct StreamCase {
  std::string name, bytes;
  std::string type;   // the Content-Type sent
  std::size_t sent;   // bytes of the body
  bool download;
};
class PhotoStreams : public Photo, public ::testing::WithParamInterface<StreamCase> {};

// The upload is written straight to the table, so the type sent has to come from the stored bytes,
// not from a file name.
TEST_P(PhotoStreams, SendsTheStoredBytesUnderTheirType) {
  const StreamCase& c = GetParam();
  const long long k = withPhoto(c.bytes);
  signIn("clerk");
  const Reply r = get("/car/showPhoto.asp", {{"OAID", std::to_string(k)}});
  EXPECT_EQ(r.status, 200);
  // Only the start of the header is compared, so parameters after the type do not matter.
  EXPECT_EQ(r.contentType.substr(0, c.type.size()), c.type);
  EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
  // The size is asserted first. The contents are then compared as a bool, so a mismatch does not
  // print millions of bytes.
  ASSERT_EQ(r.body.size(), c.sent);
  EXPECT_TRUE(r.body == c.bytes.substr(0, c.sent));
  EXPECT_EQ(r.header("Content-Disposition") == "attachment", c.download);
}

// The long picture stores 8000000 bytes but expects 7500000, so the comparison uses just that
// prefix. HTML keeps its bytes but goes out as an attachment.
INSTANTIATE_TEST_SUITE_P(
    Vehicles, PhotoStreams,
    ::testing::Values(StreamCase{"Png", testkit::pngBytes(40000), "image/png", 40000, false},
                      StreamCase{"Gif", testkit::kGifBytes, "image/gif", testkit::kGifBytes.size(), false},
                      StreamCase{"LongerThanThePageSends", testkit::pngBytes(8000000), "image/png", 7500000, false},
                      StreamCase{"HtmlGoesAsADownload", testkit::kHtmlBytes, "application/octet-stream",
                                 testkit::kHtmlBytes.size(), true}),
    [](const auto& info) { return info.param.name; });

TEST_F(Photo, NoVehicleNoPhotoOrNoLoginGivesNoBytes) {
  const long long none = car("NOPHOTO");
  const long long k = withPhoto(testkit::pngBytes());
  signIn("clerk");
  // The last key begins with the number of a vehicle that has a photo, so reading just the leading
  // digits would wrongly return bytes.
  for (const std::string key : {std::string("abc"), std::string(""), std::string("99999"), std::to_string(none),
                                std::to_string(k) + " OR 1=1"}) {
    SCOPED_TRACE("[" + key + "]");
    const Reply r = get("/car/showPhoto.asp", {{"OAID", key}});
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, "");
  }
  EXPECT_EQ(get("/car/showPhoto.asp").status, 404);
  // The key is now valid and has a photo, so the missing login alone decides the answer, a script
  // that moves the top window.
  newSession();
  const Reply r = get("/car/showPhoto.asp", {{"OAID", std::to_string(k)}});
  EXPECT_THAT(r.body, Not(HasSubstr("PNG")));
  EXPECT_THAT(r.body, HasSubstr("top.location.href"));
}

TEST_F(Photo, TheWindowShowsThePhotoAtItsOwnSizeWithoutALogin) {
  // The quote, > and < must arrive as %22, %3E and %3C; left raw, they would end the src attribute
  // and open a new tag.
  const Reply r = get("/car/showPhotoWin.asp", {{"OAID", "1\"><x"}});
  EXPECT_THAT(r.body, HasSubstr("<title>原始大小图片显示</title>"));
  EXPECT_THAT(r.body, HasSubstr("<img border=\"1\" src=\"showPhoto.asp?OAID=1%22%3E%3Cx\""));
  EXPECT_THAT(r.body, Not(HasSubstr("<x")));
  EXPECT_THAT(r.body, HasSubstr("onload=\"window.resizeTo(this.offsetWidth + 50, this.offsetHeight + 110)\""));
  EXPECT_THAT(r.body, HasSubstr("value=\"关闭窗口\" class=\"buttons02\" onclick=\"window.close()\""));
  EXPECT_THAT(get("/car/showPhotoWin.asp", {{"OAID", "12"}}).body, HasSubstr("src=\"showPhoto.asp?OAID=12\""));
}

}  // namespace
}  // namespace lumora
