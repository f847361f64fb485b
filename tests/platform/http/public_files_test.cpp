// What the static branch answers once its judgement is kept: every change
// that closes or opens a folder between a served folder and a file, a file
// or the store's record of archives is followed at the next answer, with
// the kernel's word (a watch) and without it (a file system others write,
// no watch to be had); a change made between the open and the judgement
// never answers a byte of a private file; a folder once private stays so
// until it is gone; an archive of the backup tool in any form it is packed
// in is answered to no one, wherever it lies; and an answer costs no more
// calls of the file system than the previous build's.
#include "platform/http/public_files.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "platform/http/folder_listing.h"
#include "platform/sys/archive_record.h"
#include "platform/sys/registry.h"
#include "testkit/cases.h"
#include "tests/support/temp_folder.h"

namespace lumora::http {
namespace {

namespace fs = std::filesystem;
using testkit::PrintTo;

void write(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

enum class Packed { Zstd, Gzip, Xz, Bzip2, Tar, Zip };

// An archive whose members are (name, content) in order: a pax tar
// compressed as the backup tool writes its archives (zstd), or otherwise.
std::string archiveOf(const std::vector<std::pair<std::string, std::string>>& members, Packed how = Packed::Zstd) {
  ::archive* a = archive_write_new();
  if (how == Packed::Zip) archive_write_set_format_zip(a);
  else archive_write_set_format_pax(a);
  switch (how) {
    case Packed::Zstd: archive_write_add_filter_zstd(a); break;
    case Packed::Gzip: archive_write_add_filter_gzip(a); break;
    case Packed::Xz: archive_write_add_filter_xz(a); break;
    case Packed::Bzip2: archive_write_add_filter_bzip2(a); break;
    case Packed::Tar:
    case Packed::Zip: break;
  }
  archive_write_set_bytes_in_last_block(a, 1);  // as into a file, unpadded
  std::string out;
  archive_write_open(
      a, &out, nullptr,
      [](::archive*, void* self, const void* data, size_t n) -> la_ssize_t {
        static_cast<std::string*>(self)->append(static_cast<const char*>(data), n);
        return static_cast<la_ssize_t>(n);
      },
      nullptr);
  for (const auto& [name, content] : members) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0600);
    archive_entry_set_size(e, static_cast<la_int64_t>(content.size()));
    archive_write_header(a, e);
    archive_write_data(a, content.data(), content.size());
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
  return out;
}
std::string tarOf(const std::vector<std::pair<std::string, std::string>>& members) { return archiveOf(members); }

// Bytes compressed without an archive inside, by the filter alone.
std::string compressedOf(const std::string& data, Packed how) {
  ::archive* a = archive_write_new();
  archive_write_set_format_raw(a);
  if (how == Packed::Gzip) archive_write_add_filter_gzip(a);
  else archive_write_add_filter_zstd(a);
  archive_write_set_bytes_in_last_block(a, 1);
  std::string out;
  archive_write_open(
      a, &out, nullptr,
      [](::archive*, void* self, const void* data, size_t n) -> la_ssize_t {
        static_cast<std::string*>(self)->append(static_cast<const char*>(data), n);
        return static_cast<la_ssize_t>(n);
      },
      nullptr);
  archive_entry* e = archive_entry_new();
  archive_entry_set_pathname(e, "data");
  archive_entry_set_filetype(e, AE_IFREG);
  archive_write_header(a, e);
  archive_write_data(a, data.data(), data.size());
  archive_entry_free(e);
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

// A zstd stream as a parallel compressor writes it: a skippable frame that
// names the next frame's size first.
std::string withSkippableFrame(const std::string& zstd) {
  std::string frame("\x50\x2A\x4D\x18\x04\x00\x00\x00", 8);
  for (int i = 0; i < 4; ++i) frame += static_cast<char>((zstd.size() >> (8 * i)) & 0xFF);
  return frame + zstd;
}

// Bytes no compressor shrinks: an archive's first block is then whole only
// far into the file.
std::string noise(std::size_t n) {
  std::mt19937 gen(7);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

std::vector<std::pair<std::string, std::string>> toolMembers(const std::string& systemFolder) {
  return {{systemFolder + "/QuellinBackUp.manifest", "QuellinBackUp manifest 1\nengine sqlite\n"},
          {systemFolder + "/registry/machine.key", "key"},
          {systemFolder + "/database/QuellinOA.backup", noise(300000)}};
}
std::string toolArchive(const std::string& systemFolder, Packed how = Packed::Zstd) {
  return archiveOf(toolMembers(systemFolder), how);
}

// A folder made anew at its place, with what it held but `left`: the
// folder that was there goes itself.
void renew(const fs::path& folder, const fs::path& left) {
  const fs::path aside = folder.string() + ".old";
  fs::rename(folder, aside);
  fs::remove_all(aside / left.lexically_relative(folder));
  fs::copy(aside, folder, fs::copy_options::recursive);
  fs::remove_all(aside);
}

enum class Word { Watched, Shared, Unwatched };
struct Mode {
  const char* name;
  Word word;
};

class PublicFilesKept : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    detail::watchFolders(GetParam().word != Word::Unwatched);
    detail::judgeFoldersShared(GetParam().word == Word::Shared);
    web_ = dir_.path() / "web";
    static_ = dir_.path() / "static";
    data_ = dir_.path() / "data";
    store_ = dir_.path() / "store";
    write(web_ / "a" / "b" / "pic.gif", "GIF89a-pic");
    write(web_ / "a" / "b" / "default.htm", "<html>b</html>");
    write(static_ / "images" / "drawn.gif", "GIF89a-drawn");
    write(data_ / "a" / "b" / "pic.gif", "the data's");
    write(data_ / "secret.gif", "secret");
    write(store_ / "registry", "");
    files_ = std::make_unique<PublicFiles>(
        std::vector<fs::path>{web_, static_}, dir_.path() / "uploads", std::vector<fs::path>{data_},
        [this] {
          ++reads_;
          return PrivatePlaces{{}, sys::ArchiveRecord(store_).files()};
        },
        store_);
  }
  void TearDown() override {
    files_.reset();
    detail::watchFolders(true);
    detail::judgeFoldersShared(false);
  }
  // The body answered for the address, with its body and without; "" for none.
  std::string answer(std::string_view address) {
    const PublicFiles::Found head = files_->find(address, false);
    PublicFiles::Found found = files_->find(address, true);
    EXPECT_EQ(static_cast<bool>(head), static_cast<bool>(found)) << address;
    if (!found) return "";
    const int fd = found.release();
    std::string body(static_cast<std::size_t>(found.status().st_size), '\0');
    EXPECT_EQ(::pread(fd, body.data(), body.size(), 0), static_cast<ssize_t>(body.size()));
    ::close(fd);
    return body;
  }

  testsupport::TempFolder dir_;
  fs::path web_, static_, data_, store_;
  int reads_ = 0;
  std::unique_ptr<PublicFiles> files_;
};

struct Change {
  const char* name;
  std::function<void(const fs::path& top)> make, undo;
  const char* address;
  const char* body;  // what the address answers once the change is made; "" for nothing
};

TEST_P(PublicFilesKept, EveryChangeIsFollowedAtTheNextAnswer) {
  const auto archive = toolArchive("Quellin");
  const Change changes[] = {
      {"a place record made in a folder between",
       [](const fs::path& t) { write(t / "web/a/.lumora-owner", "store x"); },
       // The folder was private: public again only as a new folder.
       [](const fs::path& t) { renew(t / "web/a", t / "web/a/.lumora-owner"); }, "/a/b/pic.gif", ""},
      {"a place record being written in the served folder",
       [](const fs::path& t) { write(t / "web/.lumora-owner.tmp1", "store x"); },
       [](const fs::path& t) { fs::remove(t / "web/.lumora-owner.tmp1"); }, "/a/b/pic.gif", "GIF89a-pic"},
      {"a store made in a folder between", [](const fs::path& t) { write(t / "web/a/b/registry", "x"); },
       [](const fs::path& t) { renew(t / "web/a/b", t / "web/a/b/registry"); }, "/a/b/pic.gif", ""},
      {"a store's folder made, then its file",
       [](const fs::path& t) {
         fs::create_directories(t / "web/a/registry");
         write(t / "web/a/registry/machine.key", "key");
         write(t / "web/a/registry/registry", "x");
       },
       [](const fs::path& t) { renew(t / "web/a", t / "web/a/registry"); }, "/a/b/pic.gif", ""},
      {"a folder between replaced by a link to the data folder",
       [](const fs::path& t) {
         fs::rename(t / "web/a", t / "a.aside");
         fs::create_directory_symlink(t / "data/a", t / "web/a");
       },
       [](const fs::path& t) {
         fs::remove(t / "web/a");
         fs::rename(t / "a.aside", t / "web/a");
       },
       "/a/b/pic.gif", ""},
      {"a folder between replaced by another",
       [](const fs::path& t) {
         fs::rename(t / "web/a/b", t / "b.aside");
         write(t / "other/pic.gif", "GIF89a-other");
         fs::rename(t / "other", t / "web/a/b");
       },
       [](const fs::path& t) {
         fs::remove_all(t / "web/a/b");
         fs::rename(t / "b.aside", t / "web/a/b");
       },
       "/a/b/pic.gif", "GIF89a-other"},
      {"the served folder made again",
       [](const fs::path& t) {
         fs::rename(t / "web", t / "web.aside");
         write(t / "web/a/b/pic.gif", "GIF89a-new");
       },
       [](const fs::path& t) {
         fs::remove_all(t / "web");
         fs::rename(t / "web.aside", t / "web");
       },
       "/a/b/pic.gif", "GIF89a-new"},
      {"a folder between made the upload folder's top", [](const fs::path& t) {
         fs::rename(t / "web/a", t / "web/File");
       },
       [](const fs::path& t) { fs::rename(t / "web/File", t / "web/a"); }, "/File/b/pic.gif", ""},
      {"a link to the data folder's file",
       [](const fs::path& t) { fs::create_symlink(t / "data/secret.gif", t / "web/a/b/l.gif"); },
       [](const fs::path& t) { fs::remove(t / "web/a/b/l.gif"); }, "/a/b/l.gif", ""},
      {"a link to a public file", [](const fs::path& t) { fs::create_symlink(t / "web/a/b/pic.gif", t / "web/l.gif"); },
       [](const fs::path& t) { fs::remove(t / "web/l.gif"); }, "/l.gif", "GIF89a-pic"},
      {"a link to a folder of the data folder, its default page",
       [](const fs::path& t) {
         write(t / "data/a/b/default.htm", "data's page");
         fs::create_directory_symlink(t / "data/a/b", t / "web/pages");
       },
       [](const fs::path& t) { fs::remove(t / "web/pages"); }, "/pages/", ""},
      {"the tool's archive copied in under another name",
       [&archive](const fs::path& t) { write(t / "web/a/b/copy.dat", archive); },
       [](const fs::path& t) { fs::remove(t / "web/a/b/copy.dat"); }, "/a/b/copy.dat", ""},
      {"another installation's archive",
       [](const fs::path& t) { write(t / "static/o5arch/a.tar.zst", toolArchive("Lumora系统")); },
       [](const fs::path& t) { fs::remove_all(t / "static/o5arch"); }, "/o5arch/a.tar.zst", ""},
      {"the start of an archive still being written",
       [&archive](const fs::path& t) { write(t / "web/a/b/x.tar.zst.tmp", archive.substr(0, 200)); },
       [](const fs::path& t) { fs::remove(t / "web/a/b/x.tar.zst.tmp"); }, "/a/b/x.tar.zst.tmp", ""},
      {"a file rewritten in place as an archive",
       [&archive](const fs::path& t) {
         const int fd = ::open((t / "web/a/b/pic.gif").c_str(), O_WRONLY | O_TRUNC);
         ASSERT_EQ(::write(fd, archive.data(), archive.size()), static_cast<ssize_t>(archive.size()));
         ::close(fd);
       },
       [](const fs::path& t) { write(t / "web/a/b/pic.gif", "GIF89a-pic"); }, "/a/b/pic.gif", ""},
      {"a compressed tar of something else",
       [](const fs::path& t) { write(t / "web/a/b/pics.tar.zst", tarOf({{"pics/a.gif", "GIF89a"}})); },
       [](const fs::path& t) { fs::remove(t / "web/a/b/pics.tar.zst"); }, "/a/b/pics.tar.zst", "keep"},
      {"the tool's archive recompressed with xz under another name",
       [](const fs::path& t) { write(t / "web/a/b/old.gif", toolArchive("Quellin", Packed::Xz)); },
       [](const fs::path& t) { fs::remove(t / "web/a/b/old.gif"); }, "/a/b/old.gif", ""},
      {"a zstd stream of data that is no archive",
       [](const fs::path& t) { write(t / "web/a/b/data.zst", compressedOf(noise(2000), Packed::Zstd)); },
       [](const fs::path& t) { fs::remove(t / "web/a/b/data.zst"); }, "/a/b/data.zst", "keep"},
      {"an archive unpacked, its top folder holding the manifest",
       [](const fs::path& t) {
         write(t / "web/a/b/restore/Quellin/QuellinBackUp.manifest", "QuellinBackUp manifest 1\n");
         write(t / "web/a/b/restore/Quellin/registry/machine.key", "key");
       },
       [](const fs::path& t) { fs::remove_all(t / "web/a/b/restore"); }, "/a/b/restore/Quellin/registry/machine.key",
       ""},
      {"the record of archives names the file",
       [](const fs::path& t) { sys::ArchiveRecord(t / "store").add(t / "web/a/b/pic.gif", {}); },
       [](const fs::path& t) { sys::replaceStoreFile(t / "store/archives", ""); }, "/a/b/pic.gif", ""},
      {"the record names a partial file", [](const fs::path& t) {
         sys::ArchiveRecord(t / "store").add(t / "elsewhere.tar.zst", {t / "web/a/b/pic.gif"});
       },
       [](const fs::path& t) { fs::remove(t / "store/archives"); }, "/a/b/pic.gif", ""},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    // Kept first: the folders judged, the file seen.
    ASSERT_EQ(answer("/a/b/pic.gif"), "GIF89a-pic");
    ASSERT_EQ(answer("/images/drawn.gif"), "GIF89a-drawn");
    ASSERT_EQ(answer("/a/b/"), "<html>b</html>");
    c.make(dir_.path());
    const std::string body = answer(c.address);
    if (std::string_view(c.body) == "keep") EXPECT_FALSE(body.empty());
    else EXPECT_EQ(body, c.body);
    EXPECT_EQ(answer("/images/drawn.gif"), "GIF89a-drawn");
    c.undo(dir_.path());
    EXPECT_EQ(answer("/a/b/pic.gif"), "GIF89a-pic");
  }
}

// The store's records are read again only when one is replaced, not at
// each answer.
TEST_P(PublicFilesKept, TheStoresRecordsAreReadWhenReplaced) {
  const int first = reads_;
  for (int i = 0; i < 20; ++i) ASSERT_EQ(answer("/a/b/pic.gif"), "GIF89a-pic");
  EXPECT_EQ(reads_, first);
  sys::RegistryStore(store_).write("HKEY_LOCAL_MACHINE\\Software\\x", "y");
  EXPECT_EQ(answer("/a/b/pic.gif"), "GIF89a-pic");
  EXPECT_EQ(reads_, first + 1);
  write(store_ / "hosts", "");  // the hosts list is no record of places
  EXPECT_EQ(answer("/a/b/pic.gif"), "GIF89a-pic");
  EXPECT_EQ(reads_, first + 1);
}

INSTANTIATE_TEST_SUITE_P(Words, PublicFilesKept,
                         ::testing::Values(Mode{"watched", Word::Watched}, Mode{"shared", Word::Shared},
                                           Mode{"unwatched", Word::Unwatched}),
                         [](const auto& info) { return std::string(info.param.name); });

// Above a served folder only a store or a place record closes it: a
// folder that holds a store beside it (a site's folder) closes nothing;
// between it and a file, a store held closes what lies below.
TEST(PublicFilesAbove, AStoreBesideTheServedFolderClosesNothing) {
  struct Layout {
    const char* name;
    const char* made;  // below the site's folder
    bool served;
  };
  const Layout layouts[] = {
      {"a store beside the web folder", "registry/registry", true},
      {"a place record beside it", "file/.lumora-owner", true},
      {"the site's folder a store", "registry", false},
      {"the site's folder a place", ".lumora-owner", false},
      {"a store inside the web folder", "web/registry/registry", false},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    testsupport::TempFolder dir;
    write(dir.path() / "web/images/a.gif", "GIF89a");
    write(dir.path() / l.made, "x");
    PublicFiles files({dir.path() / "web"}, dir.path() / "uploads", {});
    EXPECT_EQ(static_cast<bool>(files.find("/images/a.gif", true)), l.served);
  }
}

TEST(ToolArchives, TheFirstMemberTells) {
  testsupport::TempFolder dir;
  const std::string archive = toolArchive("Quellin");
  struct Content {
    const char* name;
    std::string bytes;
    bool tool;
  };
  const Content contents[] = {
      {"an archive of the tool", archive, true},
      {"another installation's, its system folder named otherwise", toolArchive("数据"), true},
      {"its first 200 bytes", archive.substr(0, 200), true},
      {"an archive whose manifest comes last (an earlier version's)",
       tarOf({{"Quellin/database/QuellinOA.backup", "db"}, {"Quellin/QuellinBackUp.manifest", "m"}}), false},
      {"a manifest at the top", tarOf({{"QuellinBackUp.manifest", "m"}}), false},
      {"a picture", "GIF89a", false},
      {"empty", "", false},
  };
  for (const Content& c : contents) {
    SCOPED_TRACE(c.name);
    write(dir.path() / "f", c.bytes);
    const int fd = ::open((dir.path() / "f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 3, SEEK_SET), 3);
    EXPECT_EQ(isToolArchive(fd), c.tool);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 3);  // the answer reads it from where it was
    ::close(fd);
  }
}

}  // namespace
}  // namespace lumora::http
