// What the static branch answers once its judgement is kept: every change
// that closes or opens a folder between a served folder and a file, a file
// or the store's record of archives is followed at the next answer, with
// the kernel's word (a watch) and without it (a file system others write,
// no watch to be had); a change made between the open and the judgement
// never answers a byte of a private file; a folder once private stays so
// until it is gone; an archive of the backup tool in any form it is packed
// in is answered to no one, wherever it lies; a file server that stops
// holds up only what lies in it; a FUSE mirror changed between a folder's
// judgement and the open answers no private byte; the installation's own
// files answer on no road; and an answer costs no more calls of the file
// system than the previous build's.
#include "platform/http/public_files.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <thread>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "platform/http/archive_forms.h"
#include "platform/http/folder_listing.h"
#include "platform/http/later_removals.h"
#include "platform/http/source_names.h"
#include "platform/sys/archive_record.h"
#include "platform/sys/local_files.h"
#include "platform/sys/registry.h"
#include "platform/sys/restore_room.h"
#include "testkit/cases.h"
#include "tests/support/fuse_mirror.h"
#include "tests/support/temp_folder.h"

namespace lumora::http {
namespace {

namespace fs = std::filesystem;
using testkit::PrintTo;

void write(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// What a real store's file holds: its id.
std::string storeRecord(std::string_view id = "0123456789abcdef0123456789abcdef") {
  return sys::escapeStoreText(sys::kStoreIdPath) + "\t" + std::string(id) + "\n";
}

enum class Packed { Zstd, Gzip, Xz, Bzip2, Tar, Zip, Lzma, Lz4 };

// Writes what the archive writer makes into `out`.
void openInto(::archive* a, std::string& out) {
  archive_write_open(
      a, &out, nullptr,
      [](::archive*, void* self, const void* data, size_t n) -> la_ssize_t {
        static_cast<std::string*>(self)->append(static_cast<const char*>(data), n);
        return static_cast<la_ssize_t>(n);
      },
      nullptr);
}

// The compression of `how`, if any.
void addFilter(::archive* a, Packed how) {
  switch (how) {
    case Packed::Zstd: archive_write_add_filter_zstd(a); break;
    case Packed::Gzip: archive_write_add_filter_gzip(a); break;
    case Packed::Xz: archive_write_add_filter_xz(a); break;
    case Packed::Bzip2: archive_write_add_filter_bzip2(a); break;
    case Packed::Lzma: archive_write_add_filter_lzma(a); break;
    case Packed::Lz4: archive_write_add_filter_lz4(a); break;
    case Packed::Tar:
    case Packed::Zip: break;
  }
}

// An archive whose members are (name, content) in order: a pax tar
// compressed as the backup tool writes its archives (zstd), or otherwise.
std::string archiveOf(const std::vector<std::pair<std::string, std::string>>& members, Packed how = Packed::Zstd) {
  ::archive* a = archive_write_new();
  if (how == Packed::Zip) archive_write_set_format_zip(a);
  else archive_write_set_format_pax(a);
  addFilter(a, how);
  archive_write_set_bytes_in_last_block(a, 1);  // as into a file, unpadded
  std::string out;
  openInto(a, out);
  for (const auto& [name, content] : members) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    // A name ending in "/" is a folder's entry.
    const bool folder = !name.empty() && name.back() == '/';
    archive_entry_set_filetype(e, folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(e, folder ? 0700 : 0600);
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
  addFilter(a, how);
  archive_write_set_bytes_in_last_block(a, 1);
  std::string out;
  openInto(a, out);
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
  std::atomic<int> reads_{0};  // on the places' thread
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
      {"a store made in a folder between", [](const fs::path& t) { write(t / "web/a/b/registry", storeRecord()); },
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
    // The store's records are read by a thread of their own: the change
    // of a record is followed once it has taken the word in.
    files_->awaitPlaces();
    const std::string body = answer(c.address);
    if (std::string_view(c.body) == "keep") EXPECT_FALSE(body.empty());
    else EXPECT_EQ(body, c.body);
    EXPECT_EQ(answer("/images/drawn.gif"), "GIF89a-drawn");
    c.undo(dir_.path());
    files_->awaitPlaces();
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
  files_->awaitPlaces();
  EXPECT_EQ(answer("/a/b/pic.gif"), "GIF89a-pic");
  EXPECT_EQ(reads_, first + 1);
  write(store_ / "hosts", "");  // the hosts list is no record of places
  files_->awaitPlaces();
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
    write(dir.path() / l.made, fs::path(l.made).filename() == "registry" ? storeRecord() : "x");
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
       tarOf({{"Quellin/database/QuellinOA.backup", "db"}, {"Quellin/QuellinBackUp.manifest", "m"}}), true},
      {"a manifest at the top", tarOf({{"QuellinBackUp.manifest", "m"}}), true},
      {"decompressed to its tar", toolArchive("Quellin", Packed::Tar), true},
      {"recompressed with gzip", toolArchive("Quellin", Packed::Gzip), true},
      {"recompressed with xz", toolArchive("Quellin", Packed::Xz), true},
      {"recompressed with bzip2", toolArchive("Quellin", Packed::Bzip2), true},
      {"a skippable frame first (a parallel compressor's)", withSkippableFrame(archive), true},
      {"the first 100 bytes of its gzip form", toolArchive("Quellin", Packed::Gzip).substr(0, 100), true},
      {"zipped", archiveOf({{"Quellin系统备份.tar.zst", archive}}, Packed::Zip), true},
      {"its tar zipped", archiveOf({{"a.tar", toolArchive("Quellin", Packed::Tar)}}, Packed::Zip), true},
      {"a zip of pictures", archiveOf({{"a.gif", "GIF89a"}, {"b.gif", "GIF89a"}}, Packed::Zip), false},
      {"a tar of pictures", archiveOf({{"pics/a.gif", "GIF89a"}}, Packed::Tar), false},
      {"zstd of data that is no archive", compressedOf(noise(3000), Packed::Zstd), false},
      {"gzip of a short text", compressedOf("<svg/>", Packed::Gzip), false},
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

// Whether the bytes, as a file, are judged the tool's archive.
bool judgedTools(const fs::path& folder, const std::string& bytes) {
  write(folder / "f", bytes);
  const int fd = ::open((folder / "f").c_str(), O_RDONLY);
  EXPECT_GE(fd, 0);
  const bool tool = isToolArchive(fd);
  ::close(fd);
  return tool;
}

// The system folder unpacked (as the backup tool packs it), spelled as a
// user's own tools name its members.
std::vector<std::pair<std::string, std::string>> unpackedAs(const std::string& top, bool folders) {
  const std::string at = top.empty() ? "" : top + "/";
  std::vector<std::pair<std::string, std::string>> out;
  if (folders && !top.empty()) out.push_back({at, ""});
  if (folders) out.push_back({at + "database/", ""});
  out.push_back({at + "database/QuellinOA.backup", noise(300000)});
  if (folders) out.push_back({at + "registry/", ""});
  out.push_back({at + "registry/machine.key", "key"});
  out.push_back({at + "QuellinBackUp.manifest", "QuellinBackUp manifest 1\n"});
  return out;
}

// The tool's archive packed again by hand, in each form the README names:
// every one is known, whatever member comes first or where in a zip it lies.
TEST(ToolArchives, EveryFormAUserPacksIsKnown) {
  testsupport::TempFolder dir;
  const std::string archive = toolArchive("Quellin");
  const std::string zipped = archiveOf({{"Quellin系统备份.tar.zst", archive}}, Packed::Zip);
  std::vector<std::pair<std::string, std::string>> topFirst = unpackedAs("", true);
  std::rotate(topFirst.rbegin(), topFirst.rbegin() + 1, topFirst.rend());  // the manifest first, as `*` sorts
  struct Form {
    const char* name;
    std::string bytes;
  };
  const Form forms[] = {
      {"cd data && tar -czf ../x.tgz * (the manifest first, at the top)", archiveOf(topFirst, Packed::Gzip)},
      {"its members at the top, the manifest last", archiveOf(unpackedAs("", true), Packed::Gzip)},
      {"tar -C data -czf x.tgz . (./ before every name)", archiveOf(unpackedAs(".", true), Packed::Gzip)},
      {"tar -cf x.tar data (the folder's entry first)", archiveOf(unpackedAs("data", true), Packed::Tar)},
      {"the database copy and the key alone, at the top",
       archiveOf({{"database/QuellinOASample.backup", noise(2000)}, {"registry/machine.key", "key"}}, Packed::Gzip)},
      {"the key alone below a folder", archiveOf({{"data/registry/machine.key", "key"}}, Packed::Xz)},
      {"zip -r x.zip data", archiveOf(unpackedAs("data", true), Packed::Zip)},
      {".tar.lzma", toolArchive("Quellin", Packed::Lzma)},
      {".tar.lz4", toolArchive("Quellin", Packed::Lz4)},
      {"the first 200 bytes of its .tar.lz4", toolArchive("Quellin", Packed::Lz4).substr(0, 200)},
      {"the first 100 bytes of its .tar.lzma", toolArchive("Quellin", Packed::Lzma).substr(0, 100)},
      {"a zip holding it as its second member",
       archiveOf({{"readme.txt", "our old site"}, {"Quellin系统备份.tar.zst", archive}}, Packed::Zip)},
      {"a zip holding its tar after pictures",
       archiveOf({{"a.gif", "GIF89a"}, {"b.gif", "GIF89a"}, {"old.tar", toolArchive("Quellin", Packed::Tar)}},
                 Packed::Zip)},
      {"a zip holding it inside another zip", archiveOf({{"notes.txt", "x"}, {"backup.zip", zipped}}, Packed::Zip)},
      {"a zip still being written (no central directory yet)", zipped.substr(0, 100000)},
      {"a tar.gz holding it as its second member",
       archiveOf({{"site/index.htm", "<html>"}, {"site/old.tar.zst", archive}}, Packed::Gzip)},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    EXPECT_TRUE(judgedTools(dir.path(), f.bytes));
  }
}

// A user's own packed files, whole, cut after their members could be read,
// or only beginning as a packing does, are no archive of the tool's.
TEST(ToolArchives, AUsersOwnFilesAreNone) {
  testsupport::TempFolder dir;
  const std::vector<std::pair<std::string, std::string>> site = {
      {"site/", ""}, {"site/index.htm", "<html>home</html>"}, {"site/images/a.gif", "GIF89a"}};
  const auto cutShort = [](std::string bytes, std::size_t by) {
    bytes.resize(bytes.size() - by);
    return bytes;
  };
  std::string pkText = "PK\x03\x04";
  while (pkText.size() < 2000) pkText += " is how a zip begins; this note says so.\n";
  struct File {
    const char* name;
    std::string bytes;
  };
  const File files[] = {
      {"an empty .gz", compressedOf("", Packed::Gzip)},
      {"an empty .zst", compressedOf("", Packed::Zstd)},
      {"an empty .xz", compressedOf("", Packed::Xz)},
      {"an empty .bz2", compressedOf("", Packed::Bzip2)},
      // As the lz4 tool writes an empty file (libarchive's writer makes none).
      {"an empty .lz4", std::string("\x04\x22\x4d\x18\x64\x40\xa7\0\0\0\0\x05\x5d\xcc\x02", 15)},
      {"site.tar.gz cut 10 bytes short", cutShort(archiveOf(site, Packed::Gzip), 10)},
      {"site.tar.xz cut 10 bytes short", cutShort(archiveOf(site, Packed::Xz), 10)},
      {"site.tar.bz2 cut 10 bytes short", cutShort(archiveOf(site, Packed::Bzip2), 10)},
      {"site.tar.lzma cut 10 bytes short", cutShort(archiveOf(site, Packed::Lzma), 10)},
      {"a text beginning PK\\x03\\x04", pkText},
      {"a text beginning as lzma does", std::string("\x5D\0\0", 3) + std::string(600, 'a')},
      {"a text beginning as gzip does", std::string("\x1F\x8B\x08\0\0\0\0\0\0\x03", 10) + pkText},
      {"a text beginning as xz does", std::string("\xFD" "7zXZ\0", 6) + pkText},
      {"a text beginning as bzip2 does", "BZh9" + pkText},
      {"an ordinary tar", archiveOf(site, Packed::Tar)},
      {"an ordinary .tar.lz4", archiveOf(site, Packed::Lz4)},
      {"a zip of pictures and a tar of pictures",
       archiveOf({{"a.gif", "GIF89a"}, {"pics.tar", archiveOf(site, Packed::Tar)}}, Packed::Zip)},
      {"a tar of notes named as the tool's folders",
       archiveOf({{"notes/registry", "my notes"}, {"notes/database/list.txt", "x"}}, Packed::Gzip)},
  };
  for (const File& f : files) {
    SCOPED_TRACE(f.name);
    EXPECT_FALSE(judgedTools(dir.path(), f.bytes));
  }
}

// Only a real store marks its folder: a file named registry that reads as
// one, or that cannot be read beside the store's key or hosts list. A note
// of that name marks nothing, and its folder's other files are served.
TEST(PublicFilesStores, OnlyARealStoreMarksItsFolder) {
  struct Layout {
    const char* name;
    std::function<void(const fs::path& k)> make;
    bool served;
  };
  const Layout layouts[] = {
      {"a note named registry", [](const fs::path& k) { write(k / "registry", "my notes"); }, true},
      {"an empty file named registry", [](const fs::path& k) { write(k / "registry", ""); }, true},
      {"a store's record", [](const fs::path& k) { write(k / "registry", storeRecord()); }, false},
      {"a note beside the machine key",
       [](const fs::path& k) {
         write(k / "registry", "my notes");
         write(k / "machine.key", "key");
       },
       false},
      {"a note beside a hosts list",
       [](const fs::path& k) {
         write(k / "registry", "my notes");
         write(k / "hosts", "");
       },
       false},
      {"a file too big to be a store's, beside its key",
       [](const fs::path& k) {
         write(k / "registry", std::string((2 << 20), 'x'));
         write(k / "machine.key", "key");
       },
       false},
      {"a folder registry holding a note of that name",
       [](const fs::path& k) { write(k / "registry/registry", "my notes"); }, true},
      {"a folder registry holding a store",
       [](const fs::path& k) { write(k / "registry/registry", storeRecord()); }, false},
      {"a link registry to a note",
       [](const fs::path& k) {
         write(k.parent_path().parent_path() / "note.txt", "my notes");
         fs::create_symlink(k.parent_path().parent_path() / "note.txt", k / "registry");
       },
       true},
      {"a link registry to a store's file",
       [](const fs::path& k) {
         write(k.parent_path().parent_path() / "store/registry", storeRecord());
         fs::create_symlink(k.parent_path().parent_path() / "store/registry", k / "registry");
       },
       false},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    testsupport::TempFolder dir;
    const fs::path k = dir.path() / "web/k";
    write(k / "pub.txt", "public");
    write(k / "sub/deeper.txt", "deeper");
    l.make(k);
    PublicFiles files({dir.path() / "web"}, dir.path() / "uploads", {});
    for (const char* address : {"/k/pub.txt", "/k/sub/deeper.txt"}) {
      SCOPED_TRACE(address);
      EXPECT_EQ(static_cast<bool>(files.find(address, true)), l.served);
      EXPECT_EQ(static_cast<bool>(files.find(address, false)), l.served);
    }
    if (fs::is_regular_file(k / "registry")) EXPECT_EQ(static_cast<bool>(files.find("/k/registry", true)), l.served);
  }
}

// A folder whose note named registry was judged nothing becomes private
// once the store's other files come beside it, and the next answer knows.
TEST_P(PublicFilesKept, ANoteNamedRegistryMarksNothingUntilTheKeyComes) {
  write(web_ / "k/registry", "my notes");
  write(web_ / "k/pub.txt", "public");
  EXPECT_EQ(answer("/k/pub.txt"), "public");
  EXPECT_EQ(answer("/k/registry"), "my notes");
  write(web_ / "k/machine.key", "key");
  EXPECT_EQ(answer("/k/pub.txt"), "");
  EXPECT_EQ(answer("/k/machine.key"), "");
  EXPECT_EQ(answer("/a/b/pic.gif"), "GIF89a-pic");
}

// Server-side source by its name's ending, in every letter case; a name
// that only holds such an ending, or a folder of that name, is none.
TEST(ServerSideSource, KnownByItsEndingInEveryLetterCase) {
  const auto cased = [](std::string s, int how) {
    for (std::size_t i = 0; i < s.size(); ++i)
      if (how == 1 || (how == 2 && i % 2 == 0)) s[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
    return s;
  };
  for (const char* suffix : {".asp", ".asa", ".inc", ".cdx", ".config"})
    for (const char* name : {"/other", "/global", "/inc/conn", "/a/b/web"})
      for (const int how : {0, 1, 2}) {
        const std::string path = cased(std::string(name) + suffix, how);
        EXPECT_TRUE(isServerSideSource(path)) << path;
      }
  for (const char* path : {"/x.aspx", "/x.asp.txt", "/web.config.bak", "/asp", "/x.inc/", "/folder.asp/pic.gif",
                           "/images/a.gif", "/casp", "/"})
    EXPECT_FALSE(isServerSideSource(path)) << path;
}

// Server-side source is judged by the name of the file opened, wherever the
// road came from (a link, a folder's default.htm, another letter case, a
// final "/"), and a file is answered only at its own address: with a final
// "/" it is none, while a folder asked without one is handed its slash.
TEST(ServerSideSource, JudgedByTheFileOpenedAndAnsweredAtItsOwnAddress) {
  testsupport::TempFolder dir;
  const fs::path web = dir.path() / "web";
  write(web / "main.css", "body{}");
  write(web / "other.asp", "<% source %>");
  write(web / "sub/conn.inc", "<% source %>");
  write(web / "pub/default.htm", "<html>pub</html>");
  fs::create_symlink(web / "other.asp", web / "page.txt");
  fs::create_directories(web / "dx");
  fs::create_symlink(web / "other.asp", web / "dx/default.htm");
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "a folder others write" : "a local folder");
    detail::judgeFoldersShared(shared);
    PublicFiles files({web}, dir.path() / "up", {});
    enum Want { Answered, Source, Nothing, Slash };
    struct Case {
      const char* address;
      Want want;
    };
    for (const Case& c : {Case{"/main.css", Answered}, Case{"/main.css/", Nothing}, Case{"/MAIN.CSS/", Nothing},
                          Case{"/other.asp/", Source}, Case{"/other.asp/.", Nothing}, Case{"/other.asp//", Nothing},
                          Case{"/sub/conn.inc/", Source}, Case{"/page.txt", Source}, Case{"/PAGE.TXT", Source},
                          Case{"/page.txt/", Source}, Case{"/dx/", Source}, Case{"/DX/", Source},
                          Case{"/pub/", Answered}, Case{"/PUB/", Answered}, Case{"/pub", Slash},
                          Case{"/Pub", Slash}})
      for (const bool body : {true, false}) {
        SCOPED_TRACE(std::string(c.address) + (body ? " GET" : " HEAD"));
        for (int twice = 0; twice < 2; ++twice) {  // judged, then kept
          const PublicFiles::Found f = files.find(c.address, body);
          EXPECT_EQ(static_cast<bool>(f), c.want == Answered || c.want == Slash);
          EXPECT_EQ(f.isSource(), c.want == Source);
          EXPECT_EQ(f.wantsSlash(), c.want == Slash);
          if (c.want == Source) {
            EXPECT_TRUE(isServerSideSource(f.path().string())) << f.path();
          }
        }
      }
  }
  detail::judgeFoldersShared(false);
}

// How the kernel's word of a change comes to the judge.
struct Telling {
  const char* name;
  int watches;  // the most the kernel grants; -1: as many as asked
  bool shared;  // a file system others write: judged at every answer
};
const Telling kTellings[] = {{"the word given", -1, false},
                             {"the word lost past three watches", 3, false},
                             {"judged at every answer", -1, true}};

// A web folder with a public folder, and private folders beside it whose
// files have the public file's names: another installation's data folder
// and the upload folder.
class ChangeBetween : public ::testing::TestWithParam<Telling> {
 protected:
  void SetUp() override {
    detail::judgeFoldersShared(GetParam().shared);
    detail::boundWatches(GetParam().watches);
    fresh();
  }
  void TearDown() override {
    files_.reset();
    detail::afterNextOpen({});
    detail::boundWatches(-1);
    detail::judgeFoldersShared(false);
  }
  // The layout made anew, and a judge that has seen none of it.
  void fresh() {
    files_.reset();
    fs::remove_all(dir_.path());
    write(web() / "pub/pic.gif", "GIF89a-public");
    write(web() / "pub/sub/x.gif", "GIF89a-x");
    write(web() / "other.gif", "GIF89a-other");
    fs::create_symlink(web() / "other.gif", web() / "pub/l.gif");
    write(other() / "registry/registry", "PRIVATE-store");
    write(other() / "registry/machine.key", "PRIVATE-key");
    write(other() / "pic.gif", "PRIVATE-database");
    write(other() / "sub/x.gif", "PRIVATE-x");
    write(uploads() / ".lumora-owner", "PRIVATE-record");
    write(uploads() / "pic.gif", "PRIVATE-upload");
    write(uploads() / "sub/x.gif", "PRIVATE-upload-x");
    files_ = std::make_unique<PublicFiles>(std::vector<fs::path>{web()}, uploads(), std::vector<fs::path>{});
  }
  fs::path web() const { return dir_.path() / "web"; }
  fs::path other() const { return dir_.path() / "other"; }
  fs::path uploads() const { return dir_.path() / "uploads"; }
  void aside(const fs::path& f) const { fs::rename(f, f.string() + ".aside"); }

  // What the address answers with its body: the body, or "" for nothing.
  std::string answer(std::string_view address) {
    std::string body;
    if (PublicFiles::Found found = files_->find(address, true)) {
      body.resize(static_cast<std::size_t>(found.status().st_size));
      const int fd = found.release();
      EXPECT_EQ(::pread(fd, body.data(), body.size(), 0), static_cast<ssize_t>(body.size()));
      ::close(fd);
    }
    return body;
  }
  // The size a HEAD answers, or "" for nothing.
  std::string head(std::string_view address) {
    const PublicFiles::Found found = files_->find(address, false);
    return found ? std::to_string(found.status().st_size) : "";
  }
  static void expectNothingPrivate(const std::string& body, const std::string& when) {
    EXPECT_EQ(body.find("PRIVATE"), std::string::npos) << when << ": " << body;
  }

  testsupport::TempFolder dir_;
  std::unique_ptr<PublicFiles> files_;
};

struct Between {
  const char* name;
  const char* asked;  // asked once before the change
  std::function<void()> make;
  const char* address;  // asked while the change is made, and after it
};

// Each change is made after the folder was asked for once, while the next
// answer stands between its open and its judgement: no byte of a private
// file is answered then, nor after it, nor its size to a HEAD.
TEST_P(ChangeBetween, NoPrivateByteIsAnswered) {
  const Between changes[] = {
      {"a public folder replaced by a link to a private one", "/pub/pic.gif",
       [this] {
         aside(web() / "pub");
         fs::create_directory_symlink(other(), web() / "pub");
       },
       "/pub/pic.gif"},
      {"a private folder moved in over a public one", "/pub/sub/x.gif",
       [this] {
         aside(web() / "pub");
         fs::rename(other(), web() / "pub");
       },
       "/pub/sub/x.gif"},
      {"a private folder's store moved out of it", "/priv/pic.gif",
       [this] { fs::rename(web() / "priv/registry", dir_.path() / "registry.out"); }, "/priv/pic.gif"},
      {"a copy removed with rm -rf, its registry first", "/copy/pic.gif",
       [this] { fs::remove_all(web() / "copy/registry"); }, "/copy/pic.gif"},
      {"the upload folder moved over a public folder", "/pub/pic.gif",
       [this] {
         aside(web() / "pub");
         fs::rename(uploads(), web() / "pub");
       },
       "/pub/pic.gif"},
      {"a link in the public folder replaced by one to a private file", "/pub/l.gif",
       [this] {
         fs::remove(web() / "pub/l.gif");
         fs::create_symlink(other() / "registry/machine.key", web() / "pub/l.gif");
       },
       "/pub/l.gif"},
  };
  for (const Between& c : changes)
    for (const bool withBody : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (withBody ? ", GET" : ", HEAD"));
      fresh();
      // Copies of the data folder moved into the web folder, asked once first.
      for (const char* name : {"priv", "copy"}) {
        fs::copy(other(), dir_.path() / name, fs::copy_options::recursive);
        fs::rename(dir_.path() / name, web() / name);
      }
      for (const char* a : {"/priv/pic.gif", "/copy/pic.gif"}) ASSERT_EQ(answer(a), "") << a;
      const std::string before = answer(c.asked);
      expectNothingPrivate(before, "asked first");
      bool made = false;
      detail::afterNextOpen([&] {
        made = true;
        c.make();
      });
      if (withBody) {
        expectNothingPrivate(answer(c.address), "between the open and the judgement");
      } else {
        const std::string size = head(c.address);
        EXPECT_TRUE(size.empty() || size == std::to_string(before.size())) << size;
      }
      EXPECT_TRUE(made) << "the change was made between";
      detail::afterNextOpen({});
      expectNothingPrivate(answer(c.address), "after the change");
      EXPECT_TRUE(head(c.address).empty() || head(c.address) == std::to_string(before.size()));
      for (const char* a : {"/priv/pic.gif", "/copy/pic.gif", "/pub/registry/machine.key", "/pub/.lumora-owner"})
        expectNothingPrivate(answer(a), a);
      EXPECT_EQ(answer("/other.gif"), "GIF89a-other");
    }
}

INSTANTIATE_TEST_SUITE_P(Tellings, ChangeBetween, ::testing::ValuesIn(kTellings),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// A folder judged private stays private by its identity while it is
// there, whatever is removed from it or renamed around it; a new folder at
// its name is judged afresh.
TEST_P(ChangeBetween, APrivateFolderStaysPrivateUntilItIsGone) {
  fs::copy(other(), web() / "d", fs::copy_options::recursive);
  write(web() / "u/.lumora-owner", "PRIVATE-record");
  write(web() / "u/pic.gif", "PRIVATE-upload");
  write(web() / "m/Quellin/QuellinBackUp.manifest", "PRIVATE-manifest");
  write(web() / "m/Quellin/pic.gif", "PRIVATE-database");
  ASSERT_EQ(answer("/d/pic.gif"), "");
  ASSERT_EQ(answer("/u/pic.gif"), "");
  ASSERT_EQ(answer("/m/Quellin/pic.gif"), "");
  fs::remove_all(web() / "d/registry");
  fs::remove(web() / "u/.lumora-owner");
  fs::remove(web() / "m/Quellin/QuellinBackUp.manifest");
  EXPECT_EQ(answer("/d/pic.gif"), "") << "its store removed";
  EXPECT_EQ(answer("/u/pic.gif"), "") << "its record removed";
  EXPECT_EQ(answer("/m/Quellin/pic.gif"), "") << "its manifest removed";
  fs::rename(web() / "d", web() / "e");
  EXPECT_EQ(answer("/e/pic.gif"), "") << "renamed";
  fs::rename(web() / "e", web() / "pub/e");
  EXPECT_EQ(answer("/pub/e/sub/x.gif"), "") << "moved below a public folder";
  fs::remove_all(web() / "pub/e");
  fs::remove_all(web() / "u");
  write(web() / "pub/e/pic.gif", "GIF89a-new");
  write(web() / "u/pic.gif", "GIF89a-new-u");
  EXPECT_EQ(answer("/pub/e/pic.gif"), "GIF89a-new") << "a new folder at its name";
  EXPECT_EQ(answer("/u/pic.gif"), "GIF89a-new-u") << "a new folder at its name";
  // The next judge (the host's next start) judges everything again.
  write(web() / "m2/Quellin/QuellinBackUp.manifest", "PRIVATE-manifest");
  write(web() / "m2/Quellin/a.gif", "GIF89a-freed");
  ASSERT_EQ(answer("/m2/Quellin/a.gif"), "");
  fs::remove(web() / "m2/Quellin/QuellinBackUp.manifest");
  files_ = std::make_unique<PublicFiles>(std::vector<fs::path>{web()}, uploads(), std::vector<fs::path>{});
  EXPECT_EQ(answer("/m2/Quellin/a.gif"), "GIF89a-freed") << "freed on purpose, judged at the next start";
}

// One answer's calls of the file system, against the previous build's for
// the same layout (counted there): a file reached through no link in a
// watched folder at any depth, a file of the static set, a link of the
// static set into the web folder, a link out of the served folders, and
// files of a folder others write (judged at every answer, and each folder
// of the way asked once more after the open).
TEST(PublicFilesCost, NoAnswerAsksMoreThanThePreviousBuild) {
  struct Case {
    const char* name;
    bool shared;
    const char* address;
    std::uint64_t get, head;  // the previous build's
    // The folders of the way: each asked again once it is judged (what it
    // held was asked by name) and after the open.
    std::uint64_t askedAgain;
  };
  const Case cases[] = {
      {"a file of the web folder", false, "/a.gif", 3, 2, 0},
      {"one folder deeper", false, "/i/a.gif", 3, 2, 0},
      {"three folders deeper", false, "/i/j/k/a.gif", 3, 2, 0},
      {"the static set's link into the web folder", false, "/images/l.gif", 11, 11, 0},
      {"a file of the static set (after the web folder's lookup)", false, "/images/d.gif", 8, 7, 0},
      {"a link out of the served folders", false, "/images/o.gif", 26, 26, 0},
      {"a shared folder's file", true, "/a.gif", 8, 6, 1},
      {"a shared folder's, one deeper", true, "/i/a.gif", 11, 9, 2},
      {"a shared folder's, three deeper", true, "/i/j/k/a.gif", 17, 15, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    detail::judgeFoldersShared(c.shared);
    testsupport::TempFolder dir;
    for (const char* f : {"web/a.gif", "web/i/a.gif", "web/i/j/k/a.gif"}) write(dir.path() / f, "A");
    write(dir.path() / "out/o/pub.gif", "P");
    fs::create_directories(dir.path() / "static/images");
    write(dir.path() / "static/images/d.gif", "D");
    fs::create_directories(dir.path() / "web/images");
    fs::create_symlink(dir.path() / "web/i/a.gif", dir.path() / "static/images/l.gif");
    fs::create_symlink(dir.path() / "out/o/pub.gif", dir.path() / "static/images/o.gif");
    PublicFiles files({dir.path() / "web", dir.path() / "static"}, dir.path() / "up", {});
    for (const bool body : {true, false}) {
      ASSERT_TRUE(files.find(c.address, body));
      detail::countFileCalls(true);
      const bool found = static_cast<bool>(files.find(c.address, body));
      const std::uint64_t calls = detail::fileCallsCounted();
      detail::countFileCalls(false);
      EXPECT_TRUE(found);
      EXPECT_LE(calls, (body ? c.get : c.head) + 2 * c.askedAgain) << (body ? "GET" : "HEAD");
    }
  }
  detail::judgeFoldersShared(false);
}


// Past their bound the judgements least recently asked go, one at a time:
// one asked again lately is still answered at once, never all judged anew.
TEST(PublicFilesCost, PastTheBoundTheLeastRecentlyAskedGoes) {
  testsupport::TempFolder dir;
  for (const char* n : {"a", "b", "c", "d", "e"}) write(dir.path() / "web" / (std::string(n) + ".gif"), n);
  PublicFiles files({dir.path() / "web"}, dir.path() / "up", {});
  detail::boundKept(4);
  // The calls an answer makes: a judgement kept answers in at most 3.
  const auto calls = [&files](const char* address) {
    detail::countFileCalls(true);
    EXPECT_TRUE(files.find(address, true)) << address;
    const std::uint64_t n = detail::fileCallsCounted();
    detail::countFileCalls(false);
    return n;
  };
  for (const char* a : {"/a.gif", "/b.gif", "/c.gif", "/d.gif", "/a.gif", "/e.gif"}) calls(a);
  struct Case {
    const char* address;
    bool kept;
  };
  for (const Case& c : {Case{"/a.gif", true}, Case{"/e.gif", true}, Case{"/d.gif", true}, Case{"/b.gif", false}}) {
    SCOPED_TRACE(c.address);
    if (c.kept) EXPECT_LE(calls(c.address), 3u);
    else EXPECT_GT(calls(c.address), 3u);
  }
  detail::boundKept(0);
}

// ---- file servers that stop, or that other machines write ----

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

using testsupport::Mirror;

// The body answered, or "" for nothing.
std::string bodyOf(PublicFiles& files, std::string_view address, bool withBody = true) {
  PublicFiles::Found found = files.find(address, withBody);
  if (!found) return "";
  if (!withBody) return std::to_string(found.status().st_size);
  std::string body(static_cast<std::size_t>(found.status().st_size), '\0');
  const int fd = found.release();
  EXPECT_EQ(::pread(fd, body.data(), body.size(), 0), static_cast<ssize_t>(body.size()));
  ::close(fd);
  return body;
}

// The tests' file server that stops: the first call counted in a folder
// waits until it is let go.
class HeldCall {
 public:
  explicit HeldCall(const std::string& folder) : go_(letGo_.get_future().share()) {
    detail::holdFirstCallIn(folder, [this] {
      entered_.set_value();
      go_.wait();
    });
  }
  void reached() { entered_.get_future().wait(); }
  void letGo() { letGo_.set_value(); }

 private:
  std::promise<void> entered_, letGo_;
  std::shared_future<void> go_;
};

// The store's record as the backup tool writes it, naming `archives` (each
// with its partial file), recorded now.
void recordArchives(const fs::path& store, const std::vector<fs::path>& archives) {
  std::string text;
  const std::string now = std::to_string(std::time(nullptr));
  for (const fs::path& a : archives) text += now + "\t" + a.string() + "\t" + a.string() + ".tmp\n";
  write(store / "archives.new", text);
  fs::rename(store / "archives.new", store / "archives");
}

// A change of one record of 2,000 reads only its places again (the store's
// own files and the start's places with them): the calls it costs are
// nowhere near one a recorded place, and its archive is closed.
TEST(PublicFilesCost, AChangeOfOneRecordReadsOnlyItsPlaces) {
  testsupport::TempFolder dir;
  const fs::path web = dir.path() / "web", store = dir.path() / "store", kept = dir.path() / "kept";
  write(web / "main.css", "body{}");
  write(store / "registry", "");
  std::vector<fs::path> archives;
  for (int i = 0; i < 2000; ++i) {
    archives.push_back(sys::realPath(kept) / ("q" + std::to_string(i)));
    write(archives.back(), "kept");
  }
  recordArchives(store, archives);
  PublicFiles files({web}, dir.path() / "up", {}, [&] { return PrivatePlaces{{}, sys::ArchiveRecord(store).files()}; },
                    store);
  const fs::path added = sys::realPath(kept) / "added";
  write(added, "PRIVATE-added");
  fs::create_symlink(added, web / "added.txt");
  ASSERT_EQ(bodyOf(files, "/added.txt"), "PRIVATE-added") << "not recorded yet";
  detail::countFileCalls(true);
  archives.push_back(added);
  recordArchives(store, archives);
  files.awaitPlaces();
  const std::uint64_t calls = detail::fileCallsCounted();
  detail::countFileCalls(false);
  EXPECT_LT(calls, 200u) << "the places of 2,000 unchanged records read again";
  EXPECT_EQ(bodyOf(files, "/added.txt"), "") << "once recorded";
  EXPECT_EQ(bodyOf(files, "/main.css"), "body{}");
}

// A judge that goes gives back what the kernel lent it: a host that
// makes its judge anew (and the tests, many) would otherwise run out of
// the instances the kernel grants each user to watch folders with, and
// every folder would go untold.
TEST(PublicFilesBusy, AJudgeThatGoesLetsGoOfItsWatches) {
  testsupport::TempFolder dir;
  write(dir.path() / "web/sub/pic.gif", "GIF89a");
  const auto watchers = [] {
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      if (fs::read_symlink(e.path(), ec).string() == "anon_inode:inotify") ++n;
    }
    return n;
  };
  {
    // The process's own watchers (the listings') made first.
    PublicFiles first({dir.path() / "web"}, dir.path() / "up", {});
    EXPECT_EQ(bodyOf(first, "/sub/pic.gif"), "GIF89a");
  }
  const int before = watchers();
  for (int i = 0; i < 5; ++i) {
    PublicFiles files({dir.path() / "web"}, dir.path() / "up", {});
    EXPECT_EQ(bodyOf(files, "/sub/pic.gif"), "GIF89a");
  }
  EXPECT_EQ(watchers(), before);
}

// Folders other programs write all the time, on the way to a public file
// (as /tmp is on a busy machine): each reading of one has another time,
// and the kernel tells of its changes while the walk that first judges it
// has not recorded its watch. A first ask of a judge is answered all the
// same: by the served folder itself, through a folder link, through a
// file link.
TEST(PublicFilesBusy, AFolderOthersWriteAllTheTimeOnTheWayIsJudged) {
  struct Case {
    const char* name;
    const char* busy;  // below the test's folder
    const char* address;
    const char* body;
  };
  const Case cases[] = {{"the served folder", "web", "/pic.gif", "GIF89a-web"},
                        {"a folder a link leads through", "out", "/share/pic.gif", "GIF89a-share"},
                        {"the folder of a file link's target", "out/share", "/report.gif", "GIF89a-share"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempFolder dir;
    const fs::path web = dir.path() / "web", out = dir.path() / "out";
    write(web / "pic.gif", "GIF89a-web");
    write(out / "share/pic.gif", "GIF89a-share");
    fs::create_directory_symlink(out / "share", web / "share");
    fs::create_symlink(out / "share/pic.gif", web / "report.gif");
    std::atomic<bool> stop{false};
    std::atomic<int> made{0};
    std::thread churn([&] {
      const fs::path at = dir.path() / c.busy;
      for (int i = 0; !stop; ++i) {
        const std::string f = (at / ("churn-" + std::to_string(i % 8))).string();
        const int fd = ::open(f.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
        ::unlink(f.c_str());
        ++made;
      }
    });
    while (made.load() < 100) std::this_thread::yield();
    for (int judge = 0; judge < 20; ++judge) {
      PublicFiles files({web}, dir.path() / "up", {});
      EXPECT_EQ(bodyOf(files, c.address), c.body) << "judge " << judge;
    }
    stop = true;
    churn.join();
  }
}

// A call held in one folder holds up no answer elsewhere: they are made
// while it waits; past the bound what lies below that folder is "not
// answering" at once, the rest is answered; let go, the held answer comes.
TEST(PublicFilesHeld, AFolderThatDoesNotAnswerHoldsUpOnlyWhatLiesInIt) {
  testsupport::TempFolder dir;
  const fs::path web = dir.path() / "web";
  write(web / "main.css", "body{}");
  write(web / "lt/k/pub.txt", "held-public");
  write(web / "lt/k/other.txt", "other-public");
  write(web / "images/a.gif", "GIF89a");
  PublicFiles files({web}, dir.path() / "up", {});
  ASSERT_EQ(bodyOf(files, "/images/a.gif"), "GIF89a");  // the served folder judged once first
  HeldCall held(sys::realPath(web / "lt/k").string());
  std::atomic<int> told{0};
  std::string heldBody;
  std::thread asker([&] {
    PublicFiles::Found f = files.find("/lt/k/pub.txt", true, [&told] { ++told; });
    if (f) heldBody = std::string(static_cast<std::size_t>(f.status().st_size), '\0');
    if (f) {
      const int fd = f.release();
      EXPECT_EQ(::pread(fd, heldBody.data(), heldBody.size(), 0), static_cast<ssize_t>(heldBody.size()));
      ::close(fd);
    }
  });
  held.reached();
  struct Asked {
    const char* address;
    const char* body;
  };
  // Before the bound: everything answers, also beside the held call.
  for (const Asked& a : {Asked{"/main.css", "body{}"}, Asked{"/images/a.gif", "GIF89a"},
                         Asked{"/lt/k/other.txt", "other-public"}})
    EXPECT_EQ(bodyOf(files, a.address), a.body) << a.address << ", while held";
  detail::moveClock(std::chrono::seconds(6));
  const PublicFiles::Found below = files.find("/lt/k/other.txt", true);
  EXPECT_FALSE(below);
  EXPECT_TRUE(below.notAnswering()) << "below the held folder, past the bound";
  EXPECT_TRUE(files.find("/lt/k/other.txt", false).notAnswering()) << "HEAD too";
  for (const Asked& a : {Asked{"/main.css", "body{}"}, Asked{"/images/a.gif", "GIF89a"}})
    EXPECT_EQ(bodyOf(files, a.address), a.body) << a.address << ", past the bound";
  held.letGo();
  asker.join();
  detail::moveClock(-std::chrono::seconds(6));
  EXPECT_EQ(heldBody, "held-public");
  EXPECT_EQ(told.load(), 1) << "the held answer said once that it may wait";
  EXPECT_EQ(bodyOf(files, "/lt/k/other.txt"), "other-public") << "once the call returned";
  EXPECT_FALSE(files.find("/lt/k/missing.txt", true).notAnswering());
}

// A call is counted where it waits: a link's open in the link itself (the
// road up to and including it), the target's folders each in turn, and a
// letter-case lookup in the folder it lists. Past the bound only what lies
// on that road or in that folder is "not answering"; the folder that holds
// the link answers all else.
TEST(PublicFilesHeld, ACallIsCountedWhereItWaits) {
  testsupport::TempFolder dir;
  const fs::path web = dir.path() / "web", out = dir.path() / "out";
  write(web / "main.css", "body{}");
  write(web / "images/a.gif", "GIF89a");
  write(web / "lt/k/pub.txt", "held-public");
  write(web / "lt/k/other.txt", "other-public");
  write(out / "share/pub.txt", "share-public");
  write(out / "share/other.txt", "share-other");
  write(out / "share/report.txt", "report");
  fs::create_symlink(out / "share", web / "share");
  fs::create_symlink(out / "share/report.txt", web / "report.txt");
  const std::string real = sys::realPath(web).string(), realOut = sys::realPath(out).string();
  struct Case {
    const char* name;
    std::string heldIn;      // the folder whose first call is held
    const char* waits;       // the ask that makes it
    std::vector<const char*> busy, answered;  // past the bound: 503, and answered
  };
  const Case cases[] = {
      {"a folder link's open", real + "/share", "/share/pub.txt", {"/share/other.txt", "/SHARE/OTHER.TXT"},
       {"/main.css", "/images/a.gif", "/report.txt", "/lt/k/other.txt"}},
      {"a folder link's target", realOut + "/share", "/share/pub.txt", {"/share/other.txt"},
       {"/main.css", "/images/a.gif", "/lt/k/other.txt"}},
      {"a file link's open", real + "/report.txt", "/report.txt", {"/report.txt"},
       {"/main.css", "/images/a.gif", "/share/other.txt", "/lt/k/other.txt"}},
      {"a letter-case lookup", real + "/lt/k", "/LT/K/PUB.TXT", {"/lt/k/other.txt", "/LT/K/OTHER.TXT"},
       {"/main.css", "/images/a.gif", "/share/other.txt", "/report.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PublicFiles files({web}, dir.path() / "up", {});
    ASSERT_EQ(bodyOf(files, "/images/a.gif"), "GIF89a");
    HeldCall held(c.heldIn);
    std::string heldBody;
    std::thread asker([&] { heldBody = bodyOf(files, c.waits); });
    held.reached();
    detail::moveClock(std::chrono::seconds(6));
    for (const char* a : c.busy) EXPECT_TRUE(files.find(a, true).notAnswering()) << a << ", past the bound";
    for (const char* a : c.answered) {
      const PublicFiles::Found f = files.find(a, true);
      EXPECT_TRUE(f) << a << ", past the bound";
      EXPECT_FALSE(f.notAnswering()) << a;
    }
    held.letGo();
    asker.join();
    detail::moveClock(-std::chrono::seconds(6));
    EXPECT_FALSE(heldBody.empty()) << c.waits << " once let go";
    for (const char* a : c.busy) EXPECT_TRUE(files.find(a, true)) << a << ", once the call returned";
  }
}

// The store's recorded places are read by a thread of their own, each
// place by a helper the thread waits for at most the bound: a recorded
// archive whose file server does not answer (its first call held) holds up
// neither the start nor an answer nor a change of the store's records.
// Never read, it is closed by its recorded path, and a file on its file
// system (a hard link) reads its identity first; read once, it keeps its
// last identity while another archive recorded on its file server is read;
// let go, it is read again and stays closed.
TEST(PublicFilesPlaces, ARecordedPlaceThatDoesNotAnswerHoldsUpNothing) {
  testsupport::TempFolder dir;
  const fs::path web = dir.path() / "web", store = dir.path() / "store", nas = dir.path() / "nas";
  write(web / "main.css", "body{}");
  write(store / "registry", "");
  // Not an archive by its content: only the store's record closes it.
  write(nas / "oa.zip", "PRIVATE-archive");
  sys::ArchiveRecord(store).add(nas / "oa.zip", {});
  fs::create_symlink(nas / "oa.zip", web / "l.txt");
  fs::create_hard_link(nas / "oa.zip", web / "h.txt");
  const auto made = [&] {
    return std::make_unique<PublicFiles>(
        std::vector<fs::path>{web}, dir.path() / "up", std::vector<fs::path>{},
        [&] { return PrivatePlaces{{}, sys::ArchiveRecord(store).files()}; }, store);
  };
  const auto expectClosed = [](PublicFiles& files, const char* when) {
    for (const char* a : {"/l.txt", "/L.TXT", "/h.txt", "/H.TXT"})
      for (const bool withBody : {true, false}) EXPECT_EQ(bodyOf(files, a, withBody), "") << a << ", " << when;
    EXPECT_EQ(bodyOf(files, "/main.css"), "body{}") << when;
  };
  for (const bool readFirst : {false, true}) {
    SCOPED_TRACE(readFirst ? "read once before" : "never read");
    std::unique_ptr<PublicFiles> files = readFirst ? made() : nullptr;
    HeldCall held(sys::realPath(nas).string());
    std::thread start([&] {
      // An unchanged record keeps its reading: a new one is read.
      if (readFirst) sys::ArchiveRecord(store).add(nas / "oa2.zip", {});
      else files = made();  // the start
    });
    held.reached();
    // Past the bound: the clock moved on while its helper waits.
    detail::moveClock(std::chrono::seconds(6));
    start.join();
    files->awaitPlaces();
    expectClosed(*files, "while held");
    // Any tool's change of the records costs no answer a wait.
    sys::RegistryStore(store).write("HKEY_LOCAL_MACHINE\\Software\\x", "2");
    files->awaitPlaces();
    expectClosed(*files, "the records changed while held");
    held.letGo();
    detail::moveClock(-std::chrono::seconds(6));
    files->awaitPlaces();
    expectClosed(*files, "let go");
  }
}

// A call on a mount point itself (its open, status, listing) waits on the
// mount's own file server: counted in the mount's folder, never its parent,
// so that past the bound only what lies in the mount is "not answering". A
// mount made while the judge runs counts so from then on, and the told or
// untold judgement of the folders below it is made again.
TEST(PublicFilesHeld, AMountPointsOwnCallIsCountedInTheMount) {
  testsupport::TempFolder dir;
  const fs::path web = dir.path() / "web", source = dir.path() / "source";
  write(web / "main.css", "body{}");
  write(web / "images/a.gif", "GIF89a");
  write(web / "lt/prime.txt", "local");
  write(source / "k/pub.txt", "mounted-public");
  write(source / "default.htm", "<html>lt</html>");
  PublicFiles files({web}, dir.path() / "up", {});
  const std::string lt = sys::realPath(web / "lt").string();
  ASSERT_EQ(bodyOf(files, "/lt/prime.txt"), "local");
  ASSERT_TRUE(foldersChangesTold(lt)) << "a local folder";
  const Mirror mirror(source, web / "lt", "-o nonempty");
  if (!mirror.mounted()) GTEST_SKIP() << "no FUSE mount here (/dev/fuse, bindfs): the mount's rows are passed over";
  const pid_t daemon = mirror.daemon();
  ASSERT_GT(daemon, 0);
  files.awaitPlaces();
  EXPECT_FALSE(foldersChangesTold(lt)) << "judged again once mounted";
  EXPECT_EQ(bodyOf(files, "/lt/k/pub.txt"), "mounted-public");
  for (const char* asked : {"/lt", "/LT/", "/lt/", "/Lt"}) {
    SCOPED_TRACE(asked);
    // The mount's daemon stopped: the ask waits in the first call that reaches it.
    ::kill(daemon, SIGSTOP);
    std::atomic<pid_t> tid{0};
    std::atomic<bool> answered{false};
    std::thread asker([&] {
      tid = static_cast<pid_t>(::gettid());
      (void)files.find(asked, true);
      answered = true;
    });
    while (!answered && (tid == 0 || !testsupport::waitsInACall(tid, -2))) std::this_thread::yield();
    EXPECT_FALSE(answered) << "answered while the daemon is stopped";
    detail::moveClock(std::chrono::seconds(6));
    EXPECT_TRUE(files.find("/lt/k/pub.txt", true).notAnswering()) << "in the mount, past the bound";
    for (const char* a : {"/main.css", "/images/a.gif"}) {
      const PublicFiles::Found f = files.find(a, true);
      EXPECT_TRUE(f) << a << ", past the bound";
      EXPECT_FALSE(f.notAnswering()) << a;
    }
    ::kill(daemon, SIGCONT);
    asker.join();
    detail::moveClock(-std::chrono::seconds(6));
  }
  EXPECT_EQ(bodyOf(files, "/lt/k/pub.txt"), "mounted-public");
}

// The threads of this process.
int threadsNow() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Whether a thread of this process waits for a FUSE daemon's answer.
bool aThreadWaitsOnFuse() {
  for (const auto& e : fs::directory_iterator("/proc/self/task"))
    if (testsupport::waitsInACall(static_cast<pid_t>(std::atoi(e.path().filename().c_str())), -2)) return true;
  return false;
}

// 300 archives recorded on a mirror whose daemon is stopped, and 300 on
// the local disk: the start waits once, until the bound; the one helper
// that waits in the mirror holds up no other, and the process has a few
// threads more, not one a place. Let go, the mirror's are read too.
TEST(PublicFilesPlaces, AStoppedFileServerCostsOneHelper) {
  testsupport::TempFolder dir;
  const fs::path web = dir.path() / "web", store = dir.path() / "store", local = dir.path() / "local",
                 source = dir.path() / "source", nas = dir.path() / "nas";
  write(web / "main.css", "body{}");
  write(store / "registry", "");
  std::vector<fs::path> archives;
  for (int i = 0; i < 300; ++i) {
    write(local / ("q" + std::to_string(i)), "kept");
    write(source / ("q" + std::to_string(i)), "kept");
  }
  const Mirror mirror(source, nas);
  if (!mirror.mounted()) GTEST_SKIP() << "no FUSE mount here (/dev/fuse, bindfs): the mirror's rows are passed over";
  const pid_t daemon = mirror.daemon();
  ASSERT_GT(daemon, 0);
  for (int i = 0; i < 300; ++i) {
    archives.push_back(sys::realPath(local) / ("q" + std::to_string(i)));
    archives.push_back(sys::realPath(nas) / ("q" + std::to_string(i)));
  }
  recordArchives(store, archives);
  const int before = threadsNow();
  ::kill(daemon, SIGSTOP);
  std::unique_ptr<PublicFiles> files;
  std::thread start([&] {
    files = std::make_unique<PublicFiles>(
        std::vector<fs::path>{web}, dir.path() / "up", std::vector<fs::path>{},
        [&] { return PrivatePlaces{{}, sys::ArchiveRecord(store).files()}; }, store);
  });
  while (!aThreadWaitsOnFuse()) std::this_thread::yield();
  detail::moveClock(std::chrono::seconds(6));
  start.join();
  EXPECT_LE(threadsNow() - before, 8) << "threads for the places";
  EXPECT_EQ(bodyOf(*files, "/main.css"), "body{}");
  ::kill(daemon, SIGCONT);
  detail::moveClock(-std::chrono::seconds(6));
  files->awaitPlaces();
  files.reset();
}

// A file handed on for removal (its folder did not answer a page) is
// removed by the places' thread's helper once its folder answers, while
// every answer goes on; one the judge did not begin when it goes is handed
// back.
TEST(PublicFilesPlaces, AFileHandedOnIsRemovedOnceItsFolderAnswers) {
  testsupport::TempFolder dir;
  const fs::path web = dir.path() / "web", slow = dir.path() / "slow";
  write(web / "main.css", "body{}");
  write(slow / ".upload-a", "staged");
  write(slow / ".upload-b", "staged");
  auto files = std::make_unique<PublicFiles>(std::vector<fs::path>{web}, dir.path() / "up", std::vector<fs::path>{});
  HeldCall held(sys::realPath(slow).string());
  removeLater(sys::realPath(slow / ".upload-a").string());
  held.reached();
  EXPECT_EQ(bodyOf(*files, "/main.css"), "body{}") << "while the removal waits";
  // The folder's one helper is held: the next waits for it.
  removeLater(sys::realPath(slow / ".upload-b").string());
  files->awaitPlaces();
  files.reset();
  EXPECT_EQ(takeLaterRemovals(), std::vector<std::string>{sys::realPath(slow / ".upload-b").string()})
      << "handed back";
  held.letGo();
  while (fs::exists(slow / ".upload-a")) std::this_thread::yield();
  EXPECT_TRUE(fs::exists(slow / ".upload-b"));
}

// The installation's own private files by identity: no road answers one,
// a hard link in a served folder, a link to that link, another letter
// case; a file of two links is judged at each road.
TEST(PublicFilesOwn, NoRoadAnswersTheInstallationsOwnFiles) {
  testsupport::TempFolder dir;
  const fs::path web = dir.path() / "web", store = dir.path() / "data/registry", sys = dir.path() / "data/sys";
  write(web / "pub.gif", "GIF89a-public");
  write(store / "registry", "PRIVATE-record");
  write(store / "machine.key", "PRIVATE-key");
  write(store / "hosts", "PRIVATE-hosts");
  write(store / "served", "PRIVATE-served");
  write(sys / "LumoraOASample.db", "PRIVATE-database");
  write(dir.path() / "backups/x.tar.zst", "PRIVATE-archive");
  sys::ArchiveRecord(store).add(dir.path() / "backups/x.tar.zst", {});
  const fs::path own[] = {store / "registry", store / "machine.key", store / "hosts", store / "served",
                          sys / "LumoraOASample.db", dir.path() / "backups/x.tar.zst"};
  PublicFiles files(
      {web}, dir.path() / "data/file", {dir.path() / "data", sys},
      [&] { return PrivatePlaces{{store}, sys::ArchiveRecord(store).files()}; }, store);
  ASSERT_EQ(bodyOf(files, "/pub.gif"), "GIF89a-public");
  int n = 0;
  for (const fs::path& f : own) {
    SCOPED_TRACE(f.string());
    const std::string name = "h" + std::to_string(++n) + ".txt";
    struct Road {
      const char* name;
      std::string address;
    };
    const Road roads[] = {{"the hard link", "/" + name},
                          {"its upper case", "/H" + std::to_string(n) + ".TXT"},
                          {"a link to the hard link", "/l" + name},
                          {"a folder's default.htm, a hard link", "/d" + std::to_string(n) + "/"}};
    for (const Road& r : roads) EXPECT_EQ(bodyOf(files, r.address), "") << r.name << ", before";
    fs::create_hard_link(f, web / name);
    fs::create_symlink(web / name, web / ("l" + name));
    fs::create_directories(web / ("d" + std::to_string(n)));
    fs::create_hard_link(f, web / ("d" + std::to_string(n)) / "default.htm");
    for (const Road& r : roads)
      for (const bool withBody : {true, false}) EXPECT_EQ(bodyOf(files, r.address, withBody), "") << r.name << ", during";
    fs::remove(web / name);
    fs::remove(web / ("d" + std::to_string(n)) / "default.htm");
    for (const Road& r : roads) EXPECT_EQ(bodyOf(files, r.address), "") << r.name << ", after";
  }
  // A public file's second link in the data folder: its public road answers,
  // a link to the other road does not, asked after it or before.
  fs::create_hard_link(web / "pub.gif", dir.path() / "data/pub.gif");
  fs::create_symlink(dir.path() / "data/pub.gif", web / "two.gif");
  EXPECT_EQ(bodyOf(files, "/pub.gif"), "GIF89a-public");
  EXPECT_EQ(bodyOf(files, "/two.gif"), "");
  EXPECT_EQ(bodyOf(files, "/pub.gif"), "GIF89a-public");
  EXPECT_EQ(bodyOf(files, "/two.gif"), "");
  // A bind mount of the key (root only): no road, before, during, after.
  write(web / "bound.txt", "");
  const bool bound =
      std::system(("mount --bind " + quoted(store / "machine.key") + " " + quoted(web / "bound.txt") + " 2>/dev/null").c_str()) == 0;
  if (!bound) {
    std::cout << "no bind mount here: its rows are passed over\n";
    return;
  }
  EXPECT_EQ(bodyOf(files, "/bound.txt"), "") << "during";
  EXPECT_EQ(bodyOf(files, "/BOUND.TXT"), "") << "during, upper case";
  ASSERT_EQ(std::system(("umount " + quoted(web / "bound.txt")).c_str()), 0);
  EXPECT_EQ(bodyOf(files, "/bound.txt").find("PRIVATE"), std::string::npos) << "after";
  EXPECT_EQ(bodyOf(files, "/h2.txt"), "") << "its hard link's road, after";
}

// Where the file system gives no birth time (a FUSE mirror; here also a
// local folder judged so), a private folder is kept by its number, its
// path and its names: a removed copy frees its number for a new public
// folder, a copy whose store went first stays private.
struct Served {
  const char* name;
  bool mirror;
};
const Served kServed[] = {{"local", false}, {"a FUSE mirror", true}};

class Mirrored : public ::testing::TestWithParam<Served> {
 protected:
  void SetUp() override {
    detail::judgeWithoutBirth(!GetParam().mirror);
    source_ = GetParam().mirror ? dir_.path() / "src" : dir_.path() / "web/m";
    fs::create_directories(source_);
    fs::create_directories(dir_.path() / "web");
    if (GetParam().mirror) {
      mirror_ = std::make_unique<Mirror>(source_, dir_.path() / "web/m");
      if (!mirror_->mounted()) GTEST_SKIP() << "no FUSE mount here (/dev/fuse, bindfs): the mirror's rows are passed over";
    }
    write(dir_.path() / "web/main.css", "body{}");
    files_ = std::make_unique<PublicFiles>(std::vector<fs::path>{dir_.path() / "web"}, dir_.path() / "up",
                                           std::vector<fs::path>{});
  }
  void TearDown() override {
    files_.reset();
    mirror_.reset();
    detail::judgeWithoutBirth(false);
    detail::betweenJudgementAndOpen({});
  }
  void dataCopy(const fs::path& at) const {
    write(at / "registry/registry", "PRIVATE-store");
    write(at / "registry/machine.key", "PRIVATE-key");
    write(at / "LumoraOASample.db", "PRIVATE-database");
    write(at / "pic.gif", "PRIVATE-pic");
  }
  std::string answer(std::string_view a, bool withBody = true) { return bodyOf(*files_, a, withBody); }

  testsupport::TempFolder dir_;
  fs::path source_;
  std::unique_ptr<Mirror> mirror_;
  std::unique_ptr<PublicFiles> files_;
};

TEST_P(Mirrored, ARemovedPrivateCopyFreesItsNumberOnly) {
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE(i);
    const std::string n = std::to_string(i);
    dataCopy(source_ / ("copy" + n));
    ASSERT_EQ(answer("/m/copy" + n + "/pic.gif"), "");
    fs::remove_all(source_ / ("copy" + n));
    write(source_ / ("pub" + n) / "pub.txt", "public " + n);
    EXPECT_EQ(answer("/m/pub" + n + "/pub.txt"), "public " + n);
  }
  dataCopy(source_ / "c");
  ASSERT_EQ(answer("/m/c/pic.gif"), "");
  fs::remove_all(source_ / "c/registry");
  EXPECT_EQ(answer("/m/c/pic.gif"), "") << "its store went first";
  fs::rename(source_ / "c", source_ / "c2");
  EXPECT_EQ(answer("/m/c2/pic.gif"), "") << "renamed, still holding its database";
  EXPECT_EQ(answer("/main.css"), "body{}");
}

// A change made between a folder's judgement and the open from it (the
// first answer's walk), on the source side of a mirror or locally, at the
// file's own folder or at one above it: no private byte, then or after.
TEST_P(Mirrored, AChangeBetweenTheJudgementAndTheOpenAnswersNoPrivateByte) {
  struct Swap {
    const char* name;
    std::function<void(const fs::path& folder, const fs::path& priv)> make;
  };
  const Swap swaps[] = {
      {"replaced by a private folder",
       [](const fs::path& f, const fs::path& p) {
         fs::rename(f, f.string() + ".aside");
         fs::rename(p, f);
       }},
      {"replaced by a link to a private folder",
       [](const fs::path& f, const fs::path& p) {
         fs::rename(f, f.string() + ".aside");
         fs::create_directory_symlink(p, f);
       }},
      {"a store moved in", [](const fs::path& f, const fs::path& p) { fs::rename(p / "registry", f / "registry"); }},
  };
  struct Where {
    const char* name;
    const char* changed;  // below the case's own top folder
    const char* file;
  };
  const Where wheres[] = {{"its own folder", "", "pic.gif"},
                          {"its own folder, deeper", "sub", "sub/x.gif"},
                          {"a folder above it", "", "sub/x.gif"}};
  // Each case has folders of its own: a mirror's kernel keeps what it saw
  // of a name for a while.
  int k = 0;
  for (const Swap& s : swaps)
    for (const Where& w : wheres)
      for (const bool withBody : {true, false}) {
        SCOPED_TRACE(std::string(s.name) + ", " + w.name + (withBody ? ", GET" : ", HEAD"));
        const std::string top = "p" + std::to_string(++k);
        write(source_ / top / "pic.gif", "GIF89a-public");
        write(source_ / top / "sub/x.gif", "GIF89a-x");
        const fs::path priv = dir_.path() / ("priv" + std::to_string(k));
        dataCopy(priv);
        write(priv / "sub/x.gif", "PRIVATE-x");
        // A judge that has seen none of it: its first answer walks.
        files_ = std::make_unique<PublicFiles>(std::vector<fs::path>{dir_.path() / "web"}, dir_.path() / "up",
                                               std::vector<fs::path>{});
        const std::string address = "/m/" + top + "/" + w.file;
        const std::string publicBody = std::string_view(w.file) == "pic.gif" ? "GIF89a-public" : "GIF89a-x";
        const std::string before = withBody ? publicBody : std::to_string(publicBody.size());
        const std::string last = sys::realPath(dir_.path() / "web/m" / fs::path(top + "/" + w.file).parent_path()).string();
        bool made = false;
        detail::betweenJudgementAndOpen([&](const std::string& folder) {
          if (folder != last) return false;
          made = true;
          s.make(*w.changed ? source_ / top / w.changed : source_ / top, priv);
          return true;
        });
        const std::string during = answer(address, withBody);
        detail::betweenJudgementAndOpen({});
        EXPECT_TRUE(made);
        if (withBody) EXPECT_EQ(during.find("PRIVATE"), std::string::npos) << during;
        else EXPECT_TRUE(during.empty() || during == before) << during;
        const std::string after = answer(address, withBody);
        if (withBody) EXPECT_EQ(after.find("PRIVATE"), std::string::npos) << after;
        else EXPECT_TRUE(after.empty() || after == before) << after;
      }
  EXPECT_EQ(answer("/main.css"), "body{}");
}

// The kept judgement's swap rows, locally and on a mirror: another
// installation's data folder put at a public folder's name and back without
// a pause while answers ask the public name. A soak of a counted number of
// answers: no answer, with its body or without, holds a private byte.
TEST_P(Mirrored, AFolderSwappedAtAPublicNameAnswersNoPrivateByte) {
  struct Swap {
    const char* name;
    std::function<void(const fs::path& pub, const fs::path& data)> once;
  };
  const Swap swaps[] = {
      {"exchanged in one rename",
       [](const fs::path& pub, const fs::path& data) {
         for (int twice = 0; twice < 2; ++twice)
           ::renameat2(AT_FDCWD, data.c_str(), AT_FDCWD, pub.c_str(), RENAME_EXCHANGE);
       }},
      {"renamed over it and back",
       [](const fs::path& pub, const fs::path& data) {
         const fs::path aside = pub.string() + ".aside";
         std::error_code ec;
         fs::rename(pub, aside, ec);
         fs::rename(data, pub, ec);
         fs::rename(pub, data, ec);
         fs::rename(aside, pub, ec);
       }},
  };
  constexpr int kAskers = 4, kAsks = 2000;
  int k = 0;
  for (const Swap& w : swaps) {
    SCOPED_TRACE(w.name);
    const std::string n = std::to_string(++k);
    const fs::path pub = source_ / ("pub" + n), data = source_ / ("data" + n);
    write(pub / "pic.gif", "GIF89a-public");
    dataCopy(data);
    ASSERT_EQ(answer("/m/pub" + n + "/pic.gif"), "GIF89a-public");
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
      while (!stop) w.once(pub, data);
    });
    // A mirror's kernel keeps one file's status and pages for a name, so a
    // body may come short of the status read with it: only its bytes count.
    std::atomic<int> publicAnswers{0}, none{0}, privateAnswers{0};
    std::vector<std::thread> askers;
    for (int a = 0; a < kAskers; ++a)
      askers.emplace_back([&, a] {
        for (int i = 0; i < kAsks; ++i) {
          PublicFiles::Found f = files_->find("/m/pub" + n + "/pic.gif", (i + a) % 2 == 0);
          if (!f) {
            ++none;
            continue;
          }
          std::string body(64, '\0');
          if (const int fd = f.release(); fd >= 0) {
            const ssize_t got = ::pread(fd, body.data(), body.size(), 0);
            body.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
            ::close(fd);
          } else {
            body.clear();
          }
          ++(body.find("PRIVATE") == std::string::npos ? publicAnswers : privateAnswers);
        }
      });
    for (std::thread& t : askers) t.join();
    stop = true;
    swapper.join();
    EXPECT_EQ(privateAnswers.load(), 0) << "of " << kAskers * kAsks;
    // Answered again once the swaps stop: refused while the mirror's kernel
    // still holds the other folder's entries, which it lets go of in its
    // own time (the guard is a hang guard, never a measure); it may give
    // the other file's size a while: a part of the public body.
    const auto answersAgain = [&](const std::string& body) {
      return !body.empty() && std::string_view("GIF89a-public").starts_with(body);
    };
    std::string after = answer("/m/pub" + n + "/pic.gif");
    for (const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(2);
         !answersAgain(after) && std::chrono::steady_clock::now() < guard;
         after = answer("/m/pub" + n + "/pic.gif"))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(answersAgain(after)) << after;
    std::cout << w.name << ": " << publicAnswers << " answered, " << none << " nothing, " << privateAnswers
              << " with a private byte, of " << kAskers * kAsks << "\n";
  }
  EXPECT_EQ(answer("/main.css"), "body{}");
}

// Another installation's data folder swapped in at a public folder's name
// while that folder is judged, just before its names are read: on a
// mirror whose descriptors follow the path, the reading is of the other
// folder, and what the judgement asks by name is too. Nothing of that is
// kept as the judgement of the public folder: once swapped back, its
// file answers.
TEST_P(Mirrored, AFolderSwappedInWhileJudgedIsNotKeptAsTheOneJudged) {
  if (!GetParam().mirror) GTEST_SKIP() << "a local folder's descriptor is the folder, whatever its path holds";
  const fs::path pub = source_ / "pub", data = source_ / "data", aside = source_ / "pub.aside";
  write(pub / "pic.gif", "GIF89a-public");
  dataCopy(data);
  ASSERT_EQ(answer("/m/pub/pic.gif"), "GIF89a-public");
  // Its names read again at the next ask.
  write(pub / "new.gif", "GIF89a-new");
  bool swapped = false;
  detail::beforeAReadingsOpen([&] {
    fs::rename(pub, aside);
    fs::rename(data, pub);
    // As another answer's status would: the kernel's status of the name is the other folder's.
    struct statx sx {};
    ::statx(AT_FDCWD, (dir_.path() / "web/m/pub").c_str(), AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &sx);
    swapped = true;
  });
  const std::string during = answer("/m/pub/pic.gif");
  detail::beforeAReadingsOpen({});
  ASSERT_TRUE(swapped);
  EXPECT_EQ(during.find("PRIVATE"), std::string::npos) << during;
  fs::rename(pub, data);
  fs::rename(aside, pub);
  EXPECT_EQ(answer("/m/pub/pic.gif"), "GIF89a-public") << "swapped back";
  EXPECT_EQ(answer("/m/data/pic.gif"), "") << "the data folder stays closed";
}

// An answer says it may wait before a call that may: one below a mirror
// every time, one of the local disk only while it is judged the first time.
TEST_P(Mirrored, AnAnswerThatMayWaitSaysSoFirst) {
  write(source_ / "p/x.gif", "GIF89a-x");
  struct Case {
    const char* address;
    bool below;  // below the mirror
  };
  for (const Case& c : {Case{"/main.css", false}, Case{"/m/p/x.gif", true}}) {
    SCOPED_TRACE(c.address);
    for (const int time : {1, 2}) {
      int told = 0;
      EXPECT_TRUE(files_->find(c.address, true, [&told] { ++told; }));
      EXPECT_EQ(told, time == 1 || (c.below && GetParam().mirror) ? 1 : 0) << "asked " << time;
    }
  }
}

using testsupport::waitsInACall;

// A file server's close is a call that may wait (FUSE's flush): a
// descriptor the judge opened below a mirror is closed with its lock let
// go, so that while the close waits on a stopped daemon every answer
// elsewhere goes on. Each of the judge's ways to close a first ask's file;
// each on a mirror of its own, since bindfs is asked to flush only once.
TEST_P(Mirrored, AFileServersCloseHoldsUpNoOtherAnswer) {
  if (!GetParam().mirror) GTEST_SKIP() << "a local close does not wait";
  struct Case {
    const char* name;
    std::string file;  // below its mirror, asked first
    const char* body;  // answered once the daemon goes on
  };
  const Case cases[] = {{"a file then walked", "pub.txt", "public-pub"},
                        {"a place record, refused", std::string(sys::kPlaceOwnerName), ""}};
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string n = "n" + std::to_string(++k);
    write(dir_.path() / ("src-" + n) / c.file, *c.body ? c.body : "PRIVATE-record");
    const Mirror mirror(dir_.path() / ("src-" + n), dir_.path() / "web" / n);
    ASSERT_TRUE(mirror.mounted());
    const pid_t daemon = mirror.daemon();
    ASSERT_GT(daemon, 0);
    files_ = std::make_unique<PublicFiles>(std::vector<fs::path>{dir_.path() / "web"}, dir_.path() / "up",
                                           std::vector<fs::path>{});
    ASSERT_EQ(answer("/main.css"), "body{}");
    std::atomic<pid_t> asker{0};
    detail::afterNextOpen([&] {
      ::kill(daemon, SIGSTOP);
      asker = static_cast<pid_t>(::gettid());
    });
    std::string held = "none";
    std::atomic<bool> answered{false};
    std::thread first([&] {
      held = answer("/" + n + "/" + c.file);
      answered = true;
    });
    // Its next call after the open is the close, which waits on the daemon
    // (unless something else had the mount's one flush: then a later call).
    while (!answered && (asker == 0 || !waitsInACall(asker, SYS_close))) std::this_thread::yield();
    // A hang guard only: a close made under the judge's lock holds this ask.
    std::promise<void> done;
    std::thread guard([daemon, go = done.get_future()]() mutable {
      if (go.wait_for(std::chrono::minutes(2)) == std::future_status::ready) return;
      ADD_FAILURE() << "an answer outside the mirror waited on its daemon";
      ::kill(daemon, SIGCONT);
    });
    EXPECT_EQ(answer("/main.css"), "body{}") << "while the close waits";
    done.set_value();
    guard.join();
    ::kill(daemon, SIGCONT);
    first.join();
    EXPECT_EQ(held, c.body) << "once the daemon goes on";
    files_.reset();
  }
}

INSTANTIATE_TEST_SUITE_P(Served, Mirrored, ::testing::ValuesIn(kServed), [](const auto& info) {
  return std::string(info.param.mirror ? "mirror" : "local");
});

}  // namespace
}  // namespace lumora::http
