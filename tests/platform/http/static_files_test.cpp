// Static-file lookup: letter case, folders, and every encoded way out of
// the web root.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>

#include "platform/http/host.h"

namespace lumora::http {
namespace {

namespace fs = std::filesystem;

// A web root in a temporary folder, with secret.txt beside it and not in it. Because that file
// really exists, a lookup that climbed out would find something, so an empty answer in the tests
// below means the path was refused and not merely that nothing was there.
class ResolveStatic : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("lumora_static_" + std::to_string(::getpid()));
    root_ = base_ / "web";
    fs::create_directories(root_ / "images");
    fs::create_directories(root_ / "css");
    fs::create_directories(root_ / "file");
    touch(root_ / "default.htm");
    touch(root_ / "images/L_delete.GIF");
    touch(root_ / "css/Style.css");
    touch(root_ / "file/a b.doc");
    touch(base_ / "secret.txt");
  }
  // Removes the base and not just the root, since secret.txt and the second root of a later test
  // lie outside the web folder.
  void TearDown() override { fs::remove_all(base_); }
  // The stream is a temporary that closes at the end of the statement, so the file is complete on
  // disk before the next lookup.
  static void touch(const fs::path& p) { std::ofstream(p) << "x"; }
  fs::path base_, root_;
};

TEST_F(ResolveStatic, MatchesAnyLetterCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"/images/L_delete.GIF", "images/L_delete.GIF"},
      {"/images/l_delete.gif", "images/L_delete.GIF"},
      {"/IMAGES/L_DELETE.gif", "images/L_delete.GIF"},
      {"/images/L%5Fdelete.gif", "images/L_delete.GIF"},
      {"/CSS/style.CSS", "css/Style.css"},
      {"/file/a%20b.doc", "file/a b.doc"},
      {"/", "default.htm"},
      {"/Default.HTM", "default.htm"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    // The answer carries the spelling on disk and not the one asked for: "/IMAGES/L_DELETE.gif"
    // gives images/L_delete.GIF. That keeps the path usable on a file system that tells letter
    // case apart.
    EXPECT_EQ(resolveStatic(root_, in), root_ / out);
  }
}

TEST_F(ResolveStatic, NeverLeavesTheRoot) {
  // Not every case aims at secret.txt. "/images//L_delete.GIF", "/./default.htm" and the path
  // without a leading slash name files that exist, and they are refused for their form alone.
  // "%252e" decodes once to the literal text "%2e", which is no parent folder.
  const char* cases[] = {
      "/../secret.txt",
      "/%2e%2e/secret.txt",
      "/%2E%2E/secret.txt",
      "/.%2e/secret.txt",
      "/images/%2e%2e/%2e%2e/secret.txt",
      "/images/..%2f..%2fsecret.txt",
      "/images/..%2F..%2Fsecret.txt",
      "/..%5csecret.txt",
      "/images\\..\\..\\secret.txt",
      "/%252e%252e/secret.txt",           // decoded once only
      "/%c0%ae%c0%ae/secret.txt",         // overlong dots
      "//secret.txt",
      "/images//L_delete.GIF",
      "/./default.htm",
      "/images/L_delete.GIF%00.htm",
      "images/L_delete.GIF",
      "",
  };
  for (const char* in : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(resolveStatic(root_, in), fs::path());
  }
}

TEST_F(ResolveStatic, MissingFilesAndFoldersGiveNothing) {
  EXPECT_EQ(resolveStatic(root_, "/nothing.htm"), fs::path());
  // A folder is answered only through its default.htm. Without one the result is the same empty
  // path as for a missing file, and never the folder itself.
  EXPECT_EQ(resolveStatic(root_, "/images/"), fs::path());  // no default.htm inside
  EXPECT_EQ(resolveStatic(root_, "/nofolder/x.gif"), fs::path());
}

TEST_F(ResolveStatic, SeesFilesAddedLater) {
  // This miss has to come before the file is made. It gives the lookup a chance to remember the
  // folder without the file, and the last check then fails if such a memory is not refreshed.
  EXPECT_EQ(resolveStatic(root_, "/file/NEW.txt"), fs::path());
  touch(root_ / "file/new.TXT");
  EXPECT_EQ(resolveStatic(root_, "/file/NEW.txt"), root_ / "file/new.TXT");
}

// The drawn set beside the web folder: the web folder's own file wins, a
// folder without default.htm in the web folder finds the drawn one, and the
// second root is held to the same bounds.
TEST_F(ResolveStatic, LooksInEachRootInTurn) {
  const fs::path drawn = base_ / "static";
  fs::create_directories(drawn / "images");
  fs::create_directories(drawn / "WorkPlan");
  touch(drawn / "images/first.gif");
  // This spelling matches the request below exactly, while the web root holds L_delete.GIF. The
  // web root still wins, so the order of the roots counts for more than an exact match of case.
  touch(drawn / "images/l_delete.gif");
  touch(drawn / "WorkPlan/default.htm");
  // The empty path in the middle stands for a root that is not set. It must be skipped without
  // ending the search, or the drawn files after it would not be found.
  const std::vector<fs::path> roots = {root_, fs::path(), drawn};
  const std::pair<const char*, fs::path> cases[] = {
      {"/images/FIRST.gif", drawn / "images/first.gif"},
      {"/images/l_delete.gif", root_ / "images/L_delete.GIF"},
      {"/workplan/", drawn / "WorkPlan/default.htm"},
      {"/workplan/default.htm", drawn / "WorkPlan/default.htm"},
      {"/images/", fs::path()},
      {"/images/none.gif", fs::path()},
      {"/images/%2e%2e/%2e%2e/secret.txt", fs::path()},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    // Both roots have an images folder but neither has a default.htm in it, so "/images/" gives
    // nothing. The climbing path would reach secret.txt from either root, as both lie directly in
    // the base folder.
    EXPECT_EQ(resolveStatic(roots, in), out);
  }
}

// The one reading of an upload address, which the host serves and the
// listings list: escapes decoded once, "file" in any case; a final "/" is
// no stored file's address, nor is anything that would leave the folder.
TEST(UploadStoredPath, ReadsAnAddressAsTheHostServesIt) {
  // The result is relative to the upload folder. In the fourth case %32 is "2" and %30 is "0",
  // which gives the same name as the first. A real slash may separate folders, as in "sub/a.gif",
  // but an encoded one is refused, and "files" does not pass for "file".
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"/file/20260104080000xuli.gif", "20260104080000xuli.gif"},
      {"/FILE/20260104080000xuli.gif", "20260104080000xuli.gif"},
      {"/%66ile/20260104080000xuli.gif", "20260104080000xuli.gif"},
      {"/file/%32026010408000%30xuli.gif", "20260104080000xuli.gif"},
      {"/file/20260104080000xuli.gif/", std::nullopt},
      {"/file/sub/a.gif", "sub/a.gif"},
      {"/file/a%2Fb.gif", std::nullopt},
      {"/file/a.gif%2F", std::nullopt},
      {"/file/a%00.gif", std::nullopt},
      {"/file%2Fa.gif", std::nullopt},
      {"/file/", std::nullopt},
      {"/file", std::nullopt},
      {"/file//a.gif", std::nullopt},
      {"/file/../a.gif", std::nullopt},
      {"/file/%2e%2e/a.gif", std::nullopt},
      {"/file/a%5Cb.gif", std::nullopt},
      {"/files/a.gif", std::nullopt},
      {"file/a.gif", std::nullopt},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(uploadStoredPath(in), out);
  }
}

// The one reading of an address: each part decoded once, and none whose
// decoding makes a separator or a NUL.
TEST(DecodePath, DecodesEachPartOnceAndRefusesMadeSeparators) {
  // Decoding does not judge dots or empty parts: "/%2e%2e/a" becomes "/../a" and "//a" stays.
  // Callers have to refuse those themselves, as the lookups tested above do. The overlong slash
  // %c0%af turns into two replacement characters and so makes no separator.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"/", "/"},
      {"/images/L%5Fdelete.gif", "/images/L_delete.gif"},
      {"/%66ile/a%20b.doc", "/file/a b.doc"},
      {"/a/", "/a/"},
      {"//a", "//a"},
      {"/%2e%2e/a", "/../a"},
      {"/%252F/a", "/%2F/a"},
      {"/%E4%B8%AD.gif", "/\xE4\xB8\xAD.gif"},
      {"/%c0%afa", "/\xEF\xBF\xBD\xEF\xBF\xBD" "a"},
      {"/a%2Fb", std::nullopt},
      {"/a%2fb", std::nullopt},
      {"/file%2F", std::nullopt},
      {"/a%5Cb", std::nullopt},
      {"/a%5cb", std::nullopt},
      {"/a\\b", std::nullopt},
      {"/a%00", std::nullopt},
      {"a/b", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    const auto decoded = decodePath(in);
    // The result is reduced to its text so that it compares with the table, and the text is read
    // only when decoding succeeded.
    EXPECT_EQ(decoded ? std::optional<std::string>(decoded->text) : std::nullopt, out);
  }
}

TEST_F(ResolveStatic, AnUploadIsFoundInAnyLetterCase) {
  touch(root_ / "file/20260104080000Xuli.gif");
  EXPECT_EQ(resolveUpload(root_ / "file", "20260104080000XULI.GIF"), root_ / "file/20260104080000Xuli.gif");
  EXPECT_EQ(resolveUpload(root_ / "file", "20260104080000Xuli.gif"), root_ / "file/20260104080000Xuli.gif");
  // Only letter case is forgiven: this name differs from the stored one in a single digit and
  // finds nothing.
  EXPECT_EQ(resolveUpload(root_ / "file", "20260104080001xuli.gif"), fs::path());
}

TEST(MimeType, ByExtensionInAnyCase) {
  // An unknown extension and a name without one both fall back to application/octet-stream, so a
  // caller always gets a type.
  const std::pair<const char*, const char*> cases[] = {
      {"a.htm", "text/html"},         {"a.HTML", "text/html"},
      {"a.css", "text/css"},          {"a.js", "application/javascript"},
      {"a.GIF", "image/gif"},         {"a.jpg", "image/jpeg"},
      {"a.png", "image/png"},         {"a.ico", "image/x-icon"},
      {"a.swf", "application/x-shockwave-flash"},
      {"a.mp3", "audio/mpeg"},        {"a.doc", "application/msword"},
      {"a.xls", "application/vnd.ms-excel"},
      {"a.pdf", "application/pdf"},   {"a.zip", "application/zip"},
      {"a.exe", "application/octet-stream"},
      {"noext", "application/octet-stream"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(mimeTypeFor(in), out);
  }
}

// A media element plays what the server names by a media type; a file of
// these kinds sent as a download would not play.
TEST(MimeType, MediaOfTheBrowsersOwnPlayers) {
  // Files of the Ogg family are told apart by extension alone: .ogv is video, while .ogg, .oga and
  // .opus are audio. The same holds for .m4v and .m4a.
  const std::pair<const char*, const char*> cases[] = {
      {"a.webm", "video/webm"}, {"a.ogv", "video/ogg"},  {"a.ogg", "audio/ogg"},  {"a.oga", "audio/ogg"},
      {"a.opus", "audio/ogg"},  {"a.m4a", "audio/mp4"},  {"a.m4v", "video/mp4"},  {"a.FLAC", "audio/flac"},
      {"a.mp4", "video/mp4"},   {"a.wav", "audio/wav"},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(mimeTypeFor(in), out);
  }
}

}  // namespace
}  // namespace lumora::http
