// The answer of the pages that stream pictures kept in the database, for
// each kind of stored bytes and each way a page answers.
#include "runtime/files/picture_type.h"

#include <gtest/gtest.h>

#include <string>

namespace lumora::runtime {
namespace {

// Gives the value of the first header whose name matches exactly, case included, and "" when there
// is none. The caller therefore cannot tell a missing header from an empty one.
std::string headerOf(const Response& out, std::string_view name) {
  for (const auto& [n, v] : out.headers())
    if (n == name) return v;
  return "";
}

TEST(StoredPicture, AnswersByTheBytesAndThePagesWay) {
  using Other = PictureAnswer::Other;
  // The signature is eight bytes, and "px" stands in for the rest: the type has to come from the
  // leading bytes, since no image data follows.
  const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + "px";
  const std::string gif = "GIF89a..";
  const std::string text = "<script>alert(1)</script>";
  struct Case {
    const char* what;
    std::string bytes;
    // Left as {}, it names a picture by its own type and turns other bytes into a download.
    PictureAnswer how;
    int status;
    std::string type;         // "" where nothing is sent
    std::string disposition;  // "" for none
  };
  const Case cases[] = {
      {"a picture under its type", png, {}, 200, "image/png", ""},
      {"a picture under the generic type", gif, {.ownType = false}, 200, "image/*", ""},
      {"other bytes as a download", text, {}, 200, "application/octet-stream", "attachment"},
      {"other bytes with the generic type still a download", text, {.ownType = false}, 200,
       "application/octet-stream", "attachment"},
      {"other bytes where a page shows only pictures", text, {.other = Other::Missing}, 404, "", ""},
      {"other bytes sent as a picture is", text, {.other = Other::AsPicture}, 200, "image/*", ""},
      {"a picture keeps its type beside bytes sent as pictures", png, {.other = Other::AsPicture}, 200,
       "image/png", ""},
      {"no bytes", "", {}, 404, "", ""},
      {"no bytes where a page shows only pictures", "", {.other = Other::Missing}, 404, "", ""},
      {"no bytes where any bytes go as a picture", "", {.ownType = false, .other = Other::AsPicture}, 404, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Response out;
    sendStoredPicture(out, c.bytes, c.how);
    EXPECT_EQ(out.status(), c.status);
    // Checked ahead of the branch, so the 404 answers must carry it as well.
    EXPECT_EQ(headerOf(out, "X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(headerOf(out, "Content-Disposition"), c.disposition);
    // An empty type marks the 404 rows. There the body must be empty, and the content type is left
    // uncompared.
    if (c.type.empty()) {
      EXPECT_EQ(out.body(), "");
    } else {
      EXPECT_EQ(out.contentType(), c.type);
      EXPECT_EQ(out.body(), c.bytes);
    }
  }
}

}  // namespace
}  // namespace lumora::runtime
