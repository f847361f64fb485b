// Reading and writing archives member by member, for tests that take a
// real backup apart and put hostile ones together.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumora::backup::testing_backup {

// Tests unpack an archive into a plain vector of members, change that vector at will, and pack it
// again as a zstd-compressed pax archive. Order and duplicate names survive both ways, so a test
// can move, repeat or drop members. Reading keeps only names and contents: a link or device comes
// back with the default kind and no target. After contents change, the manifest's digests and
// sizes can be recomputed so that only the intended damage remains.
struct Entry {
  enum class Kind { File, Symlink, HardLink, Device };
  std::string name;
  std::string data;
  Kind kind = Kind::File;
  std::string link;
};

inline std::vector<Entry> listArchive(const std::filesystem::path& path) {
  // Names such as 附件.txt need a UTF-8 locale for libarchive's conversion; the static makes the
  // call run once per process.
  static const bool utf8 = [] { return setlocale(LC_CTYPE, "C.UTF-8") != nullptr; }();
  (void)utf8;
  archive* a = archive_read_new();
  archive_read_support_filter_all(a);
  archive_read_support_format_all(a);
  if (archive_read_open_filename(a, path.c_str(), 1 << 16) != ARCHIVE_OK) {
    archive_read_free(a);
    throw std::runtime_error("cannot open " + path.string());
  }
  std::vector<Entry> out;
  archive_entry* e = nullptr;
  while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
    Entry x;
    // A name with no UTF-8 form falls back to its raw bytes.
    x.name = archive_entry_pathname_utf8(e) ? archive_entry_pathname_utf8(e) : archive_entry_pathname(e);
    char buf[65536];
    la_ssize_t n;
    while ((n = archive_read_data(a, buf, sizeof buf)) > 0) x.data.append(buf, static_cast<std::size_t>(n));
    out.push_back(std::move(x));
  }
  archive_read_free(a);
  return out;
}

// Reads the whole archive on each call. The first member of that name wins, and an absent member
// gives the same empty string as an empty one.
inline std::string memberText(const std::filesystem::path& path, const std::string& name) {
  for (const Entry& e : listArchive(path))
    if (e.name == name) return e.data;
  return {};
}

inline void writeArchive(const std::filesystem::path& path, const std::vector<Entry>& entries) {
  setlocale(LC_CTYPE, "C.UTF-8");
  archive* a = archive_write_new();
  archive_write_set_format_pax(a);
  archive_write_add_filter_zstd(a);
  archive_write_open_filename(a, path.c_str());
  for (const Entry& x : entries) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname_utf8(e, x.name.c_str());
    archive_entry_set_perm(e, 0600);
    switch (x.kind) {
      case Entry::Kind::File:
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_size(e, static_cast<la_int64_t>(x.data.size()));
        break;
      case Entry::Kind::Symlink:
        archive_entry_set_filetype(e, AE_IFLNK);
        archive_entry_set_symlink(e, x.link.c_str());
        break;
      case Entry::Kind::HardLink:
        // A tar hard link is an ordinary entry that carries a target and no body, hence size 0.
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_hardlink(e, x.link.c_str());
        archive_entry_set_size(e, 0);
        break;
      case Entry::Kind::Device:
        archive_entry_set_filetype(e, AE_IFCHR);
        archive_entry_set_rdev(e, makedev(1, 3));
        break;
    }
    archive_write_header(a, e);
    if (x.kind == Entry::Kind::File && !x.data.empty()) archive_write_data(a, x.data.data(), x.data.size());
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
}

inline std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement containing `from` is not
  // replaced again: "a" to "aa" turns "aba" into "aabaa". `from` must not be empty, as an empty
  // string matches at every position.
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

inline std::string sha256Hex(const std::string& data) {
  unsigned char out[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(out, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : out) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// The manifest's member lines made to match the entries again, so a test
// reaches the checks behind the hashes.
inline void fixManifest(std::vector<Entry>& entries) {
  std::string lines;
  Entry* manifest = nullptr;
  for (Entry& e : entries) {
    if (e.name.ends_with("QuellinBackUp.manifest")) {
      manifest = &e;
      continue;
    }
    // The manifest names members without their top folder: "Lumora/registry/machine.key" is listed
    // as "registry/machine.key". A name without a slash stays whole, because npos + 1 wraps to 0.
    lines += "member " + sha256Hex(e.data) + " " + std::to_string(e.data.size()) + " " +
             e.name.substr(e.name.find('/') + 1) + "\n";
  }
  if (!manifest) return;
  std::string kept;
  std::size_t start = 0;
  while (start < manifest->data.size()) {
    const std::size_t end = manifest->data.find('\n', start);
    const std::string line = manifest->data.substr(start, end - start);
    if (line.rfind("member ", 0) != 0) kept += line + "\n";
    // A last line without a newline must end the loop here, since npos + 1 would restart it at 0.
    start = end == std::string::npos ? manifest->data.size() : end + 1;
  }
  manifest->data = kept + lines;
}

}  // namespace lumora::backup::testing_backup
