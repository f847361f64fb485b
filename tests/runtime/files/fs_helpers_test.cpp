// The file-system helpers: what each does to the upload folder, and that no
// path leaves it.
#include "runtime/files/fs_helpers.h"

#include <gmock/gmock.h>

#include <fstream>

#include "tests/support/lookup_fixture.h"

namespace lumora::testing_lookups {
namespace {

namespace fs = std::filesystem;
using ::testing::AnyOf;
using ::testing::HasSubstr;

// The helpers report trouble by writing into the page, so the tests put bracketed marks between
// calls and read from the body which call spoke and which stayed quiet.
class FsHelpers : public LookupTest {
 protected:
  void SetUp() override {
    LookupTest::SetUp();
    upload_ = uploadDir_;
  }
  // Replaces what the file held. The stream is a temporary, so the file is closed before the next
  // statement; its folder must already exist, as a stream makes none and fails silently.
  static void touch(const fs::path& p, const std::string& content = "x") {
    std::ofstream(p, std::ios::binary) << content;
  }
  // A missing file reads as "", the same as an empty one.
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Takes away only the write bits, so a folder treated this way can still be listed and entered.
  static void makeReadOnly(const fs::path& p) {
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  fs::path upload_;
};

struct PathCase {
  const char* name;
  std::string path;  // relative to the web root unless absolute
  // True when neither helper writes anything for the path, even if nothing exists there.
  bool allowed;
};

TEST_F(FsHelpers, PathsOutsideTheUploadFolderAreRefused) {
  fs::create_directories(dir_ / "outside");
  touch(dir_ / "outside" / "victim.txt");
  touch(webRoot_ / "web.config");
  // By its text the link lies inside the folder; only resolving it shows that it leads out.
  fs::create_directory_symlink(dir_ / "outside", upload_ / "link");
  const std::string root = webRoot_.string();
  const std::string up = upload_.string();
  // The allowed paths name nothing on disk, so their calls have nothing to do and write nothing.
  // "SameStemFolder" turns ".../file" into ".../filex/a.txt", which a bare prefix comparison would
  // accept.
  const PathCase cases[] = {
      {"InsideTheFolder", up + "/a.txt", true},
      {"TrailingSlashNamesTheFolder", up + "/sub/", true},
      {"TheFolderItself", up, false},
      {"ParentPart", up + "/../../web/web.config", false},
      {"ParentPartFurtherIn", up + "/sub/../../../web/web.config", false},
      {"DotPart", up + "/./a.txt", false},
      {"EmptyPart", up + "//a.txt", false},
      {"BesideTheFolder", root + "/web.config", false},
      {"SameStemFolder", up + "x/a.txt", false},
      {"RelativePath", "file/a.txt", false},
      {"Empty", "", false},
      {"LinkLeadingOut", up + "/link/victim.txt", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = run([&](runtime::PageContext& ctx) {
      runtime::deletefile(ctx, c.path);
      runtime::getfolderfilescount(ctx, c.path);
      ctx.response.write("[next]");
    });
    EXPECT_EQ(r.body == "[next]", c.allowed) << r.body;
    if (!c.allowed) {
      EXPECT_THAT(r.body, HasSubstr(" Routine : PQhost.deletefile"));
    }
  }
  // A message alone would not prove that the delete was held back, so the targets themselves are
  // checked.
  EXPECT_TRUE(fs::exists(dir_ / "outside" / "victim.txt"));
  EXPECT_TRUE(fs::exists(webRoot_ / "web.config"));
}

TEST_F(FsHelpers, NamesJoinedUnderTheUploadFolderOnlyWhenEveryPartIsAName) {
  struct NameCase {
    // The list only views its elements, which live as long as the `cases` array; a NameCase copied
    // out to outlive it would dangle.
    std::initializer_list<std::string_view> names;
    const char* joined;  // "" when refused
  };
  // One name may hold several parts, so {"clerk1/temp"} joins like {"clerk1", "temp"}. Backslashes
  // are refused here too, though POSIX takes them as ordinary characters.
  const NameCase cases[] = {
      {{"clerk1", "temp"}, "clerk1/temp"},
      {{"clerk1/temp"}, "clerk1/temp"},
      {{"12.doc"}, "12.doc"},
      {{""}, ""},
      {{"clerk1", ""}, ""},
      {{"."}, ""},
      {{".."}, ""},
      {{"a/../b"}, ""},
      {{"a\\..\\..\\b"}, ""},
      {{"a//b"}, ""},
      {{"/etc/passwd"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.joined);
    std::string joined;
    const auto r = run([&](runtime::PageContext& ctx) {
      joined = runtime::guard(ctx, "uploadPath", [&] {
        // Compares text only, so nothing need exist on disk; a result outside the folder would
        // show up as leading ".." parts.
        return runtime::uploadPath(ctx, c.names).lexically_relative(upload_).generic_string();
      });
    });
    EXPECT_EQ(joined, c.joined) << r.body;
  }
}

TEST_F(FsHelpers, FileDeleteAndCopy) {
  touch(upload_ / "a.txt", "new");
  touch(upload_ / "b.txt", "old");
  touch(upload_ / "ro.txt");
  makeReadOnly(upload_ / "ro.txt");
  const std::string f = upload_.string() + "/";
  const auto r = run([&](runtime::PageContext& ctx) {
    runtime::deletefile(ctx, f + "missing.txt");
    runtime::copyfile(ctx, f + "missing.txt", f + "c.txt");
    runtime::copyfile(ctx, f + "a.txt", f + "b.txt");
    ctx.response.write("[quiet]");
    // On POSIX the folder's write bit governs a delete, so a plain remove would succeed here; the
    // file's own missing write bit has to stop the helper.
    runtime::deletefile(ctx, f + "ro.txt");
    ctx.response.write("[ro]");
    // Must run while a.txt still exists: a missing source is passed over quietly, and the refusal
    // would not appear.
    runtime::copyfile(ctx, f + "a.txt", f + "ro.txt");
    ctx.response.write("[next]");
    runtime::deletefile(ctx, f + "a.txt");
  });
  EXPECT_THAT(r.body, ::testing::StartsWith("[quiet] Error Permission denied"));
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQhost.deletefile[ro]"));
  EXPECT_THAT(r.body, HasSubstr(" Routine : PQhost.copyfile[next]"));
  EXPECT_FALSE(fs::exists(upload_ / "c.txt"));
  EXPECT_EQ(read(upload_ / "b.txt"), "new");
  EXPECT_TRUE(fs::exists(upload_ / "ro.txt"));
  EXPECT_FALSE(fs::exists(upload_ / "a.txt"));
}

TEST_F(FsHelpers, FolderCreateAndForcedDelete) {
  fs::create_directories(upload_ / "clerk1" / "temp");
  touch(upload_ / "clerk1" / "temp" / "ro.eml");
  makeReadOnly(upload_ / "clerk1" / "temp" / "ro.eml");
  // Comes after the touch, which needs the folder writable. Without that bit an ordinary user
  // cannot remove ro.eml, so the delete has to restore it first.
  makeReadOnly(upload_ / "clerk1" / "temp");
  const std::string f = upload_.string() + "/";
  const auto r = run([&](runtime::PageContext& ctx) {
    runtime::deletefolder(ctx, f + "nobody");
    runtime::createfolder(ctx, f + "clerk1");
    runtime::createfolder(ctx, f + "clerk2");
    ctx.response.write("[quiet]");
    // Only the last part may be new: with clerk3 missing, the call reports an error and creates
    // neither level.
    runtime::createfolder(ctx, f + "clerk3/temp");
    ctx.response.write("[next]");
    runtime::deletefolder(ctx, f + "clerk1");
  });
  EXPECT_THAT(r.body, ::testing::StartsWith("[quiet] Error Path not found"));
  // Nothing follows "[next]", so the forced delete was quiet as well.
  EXPECT_THAT(r.body, ::testing::EndsWith(" Routine : PQhost.createfolder[next]"));
  EXPECT_TRUE(fs::is_directory(upload_ / "clerk2"));
  EXPECT_FALSE(fs::exists(upload_ / "clerk3"));
  EXPECT_FALSE(fs::exists(upload_ / "clerk1"));
}

TEST_F(FsHelpers, FolderCountAndListSeeOnlyFilesDirectlyInside) {
  fs::create_directories(upload_ / "one");
  fs::create_directories(upload_ / "two" / "sub");
  fs::create_directories(upload_ / "none");
  touch(upload_ / "one" / "a.txt");
  touch(upload_ / "two" / "a.txt");
  touch(upload_ / "two" / "b.doc");
  touch(upload_ / "two" / "sub" / "c.txt");
  const std::string f = upload_.string() + "/";
  std::string count, one, two, empty, missing;
  run([&](runtime::PageContext& ctx) {
    // In "two" the count takes a.txt and b.doc but neither sub nor sub/c.txt, giving 2; a missing
    // folder gives 0.
    count = runtime::getfolderfilescount(ctx, f + "two").toText() + "," +
            runtime::getfolderfilescount(ctx, f + "missing").toText();
    one = runtime::getfolderfileslist(ctx, f + "one").toText();
    two = runtime::getfolderfileslist(ctx, f + "two").toText();
    empty = runtime::getfolderfileslist(ctx, f + "none").toText();
    missing = runtime::getfolderfileslist(ctx, f + "missing").toText();
  });
  EXPECT_EQ(count, "2,0");
  EXPECT_EQ(one, "a.txt");
  // Directory order is unspecified, so both orders pass; "*" stands between names only, with none
  // at the end.
  EXPECT_THAT(two, AnyOf("a.txt*b.doc", "b.doc*a.txt"));
  EXPECT_EQ(empty, "");
  EXPECT_EQ(missing, "");
}

}  // namespace
}  // namespace lumora::testing_lookups
