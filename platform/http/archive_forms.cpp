// The backup tool's archive known in every form it is packed in, by the
// names of its members; and a store known by what its file reads as.
#include "platform/http/archive_forms.h"

#include <archive.h>
#include <archive_entry.h>
#include <bzlib.h>
#include <lzma.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/http/http_util.h"
#include "platform/sys/archive_record.h"
#include "platform/sys/registry.h"

namespace lumora::http {
namespace {

using detail::fileCall;

constexpr std::size_t kHeadBytes = 512;
// What is read of a file to judge it.
constexpr off_t kMostRead = off_t(1) << 20;
// What its streams may give unpacked, however well they compress.
constexpr la_int64_t kMostUnpacked = la_int64_t(64) << 20;
// Archives held in archives are looked into this deep (a zip of a zip of
// the tool's archive).
constexpr int kDeepest = 2;

// Whether a member's name is one of the tool's archive (its manifest, a
// database copy, the machine key), at the top or below one folder.
bool isToolMemberName(std::string_view name) {
  std::vector<std::string_view> parts;
  for (const auto part : detail::splitPath(name, false))
    if (!part.empty() && part != ".") parts.push_back(part);
  const std::size_t n = parts.size();
  // The name's last parts, with at most one folder above them.
  const auto ends = [&](std::size_t k) { return n == k || n == k + 1; };
  if (ends(1) && parts[n - 1] == sys::kArchiveManifestMember) return true;
  if (ends(2) && parts[n - 2] == "database" && parts[n - 1].starts_with("QuellinOA") &&
      parts[n - 1].ends_with(".backup"))
    return true;
  return ends(2) && parts[n - 2] == "registry" && parts[n - 1] == "machine.key";
}

enum class Packing { None, Gzip, Xz, Lzma, Bzip2, OtherCompression, Zip, Tar };

Packing packingOf(const unsigned char* b, std::size_t n) {
  const auto at = [&](std::size_t i, std::string_view magic) {
    return n >= i + magic.size() && std::memcmp(b + i, magic.data(), magic.size()) == 0;
  };
  if (at(0, "\x28\xB5\x2F\xFD")) return Packing::OtherCompression;  // zstd
  if (n >= 4 && (b[0] & 0xF0) == 0x50 && b[1] == 0x2A && b[2] == 0x4D && b[3] == 0x18)
    return Packing::OtherCompression;  // zstd's skippable frame
  if (at(0, "\x04\x22\x4D\x18")) return Packing::OtherCompression;  // lz4
  if (at(0, "\x1F\x8B")) return Packing::Gzip;
  if (at(0, std::string_view("\xFD" "7zXZ\0", 6))) return Packing::Xz;
  if (at(0, std::string_view("\x5D\0\0", 3))) return Packing::Lzma;
  if (at(0, "BZh")) return Packing::Bzip2;
  if (at(0, "PK\x03\x04")) return Packing::Zip;
  if (at(257, "ustar")) return Packing::Tar;
  return Packing::None;
}

// What reading a stream's members found.
enum class Found { Public, Tool, CutBeforeFirst };

// The file, from its start, within the bound of bytes read; seekable, so a
// zip is read from its central directory. The descriptor's offset stays.
struct FileSource {
  int fd;
  la_int64_t at = 0;
  off_t left = kMostRead;
  std::array<char, 16 * 1024> buf{};
  static la_ssize_t read(::archive*, void* self, const void** out) {
    auto& s = *static_cast<FileSource*>(self);
    *out = s.buf.data();
    if (s.left <= 0) return 0;
    fileCall();
    const ssize_t n = ::pread(s.fd, s.buf.data(), std::min<off_t>(s.buf.size(), s.left), s.at);
    if (n < 0) return -1;
    s.at += n;
    s.left -= n;
    return n;
  }
  static la_int64_t seek(::archive*, void* self, la_int64_t offset, int whence) {
    auto& s = *static_cast<FileSource*>(self);
    if (whence == SEEK_END) {
      struct stat st {};
      fileCall();
      if (::fstat(s.fd, &st) != 0) return ARCHIVE_FATAL;
      offset += st.st_size;
    } else if (whence == SEEK_CUR) {
      offset += s.at;
    }
    if (offset < 0) return ARCHIVE_FATAL;
    return s.at = offset;
  }
};

// A member's content read as a stream of its own, its first bytes (already
// read to judge it) given again first.
struct MemberSource {
  ::archive* outer;
  const unsigned char* head;
  std::size_t headSize;
  bool given = false;
  std::array<char, 16 * 1024> buf{};
  static la_ssize_t read(::archive*, void* self, const void** out) {
    auto& s = *static_cast<MemberSource*>(self);
    if (!s.given) {
      s.given = true;
      *out = s.head;
      return static_cast<la_ssize_t>(s.headSize);
    }
    const la_ssize_t n = archive_read_data(s.outer, s.buf.data(), s.buf.size());
    *out = s.buf.data();
    return n;
  }
};

// Bytes unpacked already; `cut`: they end where the stream was cut, and
// reading past them fails as the cut stream does.
struct BytesSource {
  const std::string* bytes;
  bool cut;
  bool given = false;
  static la_ssize_t read(::archive* a, void* self, const void** out) {
    auto& s = *static_cast<BytesSource*>(self);
    *out = s.bytes->data();
    if (!s.given) {
      s.given = true;
      if (!s.bytes->empty()) return static_cast<la_ssize_t>(s.bytes->size());
    }
    if (!s.cut) return 0;
    archive_set_error(a, EIO, "cut");
    return ARCHIVE_FATAL;
  }
};

// Reads up to `n` bytes of the current member.
std::size_t readMember(::archive* a, unsigned char* into, std::size_t n, bool* failed = nullptr) {
  std::size_t got = 0;
  la_ssize_t r = 0;
  while (got < n && (r = archive_read_data(a, into + got, n - got)) > 0) got += static_cast<std::size_t>(r);
  if (failed) *failed = r < 0;
  return got;
}

// The members of the stream, each name and each member that is an archive
// itself (down to kDeepest), until one is the tool's, the stream ends or it
// cannot be read on. `mayBeEmpty`: a stream that gives nothing may be an
// empty one (a read of the source that fails reads as empty too).
Found membersOf(void* source, archive_read_callback* read, archive_seek_callback* seek, Packing packing, int depth,
                bool mayBeEmpty = true) {
  ::archive* a = archive_read_new();
  archive_read_support_filter_zstd(a);
  archive_read_support_filter_gzip(a);
  archive_read_support_filter_xz(a);
  archive_read_support_filter_lzma(a);
  archive_read_support_filter_bzip2(a);
  archive_read_support_filter_lz4(a);
  archive_read_support_format_tar(a);
  if (seek) archive_read_support_format_zip_seekable(a);
  archive_read_support_format_zip_streamable(a);
  archive_read_support_format_raw(a);
  if (mayBeEmpty) archive_read_support_format_empty(a);
  archive_read_set_read_callback(a, read);
  if (seek) archive_read_set_seek_callback(a, seek);
  archive_read_set_callback_data(a, source);
  // A zip its reader refuses at its first header is no zip; any other
  // stream that cannot be read as far as its first member may be a copy
  // still being written.
  const Found unread = packing == Packing::Zip ? Found::Public : Found::CutBeforeFirst;
  Found found = unread;
  if (archive_read_open1(a) == ARCHIVE_OK) {
    bool any = false;
    for (;;) {
      archive_entry* e = nullptr;
      const int r = archive_read_next_header(a, &e);
      if (r == ARCHIVE_EOF) {
        // Empty only when it ended whole: a filter that failed reads as empty too.
        found = any || archive_format(a) != ARCHIVE_FORMAT_EMPTY || archive_errno(a) == 0 ? Found::Public : unread;
        break;
      }
      if (r < ARCHIVE_WARN) {
        found = any ? Found::Public : unread;
        break;
      }
      any = true;
      if (archive_format(a) == ARCHIVE_FORMAT_RAW) {
        // Compressed data that is no archive: one unless it is cut before
        // it could have shown a tar header.
        std::array<unsigned char, kHeadBytes> data{};
        bool failed = false;
        const std::size_t got = readMember(a, data.data(), data.size(), &failed);
        found = failed && got < data.size() ? Found::CutBeforeFirst : Found::Public;
        break;
      }
      const char* raw = archive_entry_pathname_utf8(e);
      if (!raw) raw = archive_entry_pathname(e);
      if (raw && isToolMemberName(raw)) {
        found = Found::Tool;
        break;
      }
      // Passing over a member unpacks it: one that would take the stream
      // past its bound ends the reading.
      if (archive_filter_code(a, 0) != ARCHIVE_FILTER_NONE && archive_entry_size_is_set(e) &&
          archive_filter_bytes(a, 0) + archive_entry_size(e) > kMostUnpacked) {
        found = Found::Public;
        break;
      }
      if (depth < kDeepest && archive_entry_filetype(e) == AE_IFREG) {
        std::array<unsigned char, kHeadBytes> head{};
        const std::size_t got = readMember(a, head.data(), head.size());
        if (const Packing inner = packingOf(head.data(), got); inner != Packing::None) {
          MemberSource member{a, head.data(), got};
          if (membersOf(&member, &MemberSource::read, nullptr, inner, depth + 1) != Found::Public) {
            found = Found::Tool;
            break;
          }
        }
      }
      if (archive_filter_bytes(a, 0) > kMostUnpacked) {
        found = Found::Public;
        break;
      }
    }
  }
  archive_read_free(a);
  return found;
}

// How a compressed stream's start unpacked: whole, cut (its bytes ran out,
// or went wrong after some were given), no stream of its kind (its
// decoder refused it at once), or not known here.
enum class Unpacked { Unknown, Whole, Cut, Invalid };

// The start of a compressed file unpacked as far as its bytes go, for a
// stream that libarchive gives nothing of (its reader keeps what it
// unpacked until a block is whole, and a cut stream loses the last one).
Unpacked unpackedAsFar(int fd, Packing packing, std::string& out) {
  std::vector<unsigned char> in(static_cast<std::size_t>(kMostRead));
  fileCall();
  const ssize_t n = ::pread(fd, in.data(), in.size(), 0);
  if (n <= 0) return Unpacked::Unknown;
  out.assign(kMostRead, '\0');
  std::size_t made = 0;
  bool whole = false, refused = false;
  if (packing == Packing::Gzip) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) return Unpacked::Unknown;
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(n);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int r = inflate(&z, Z_SYNC_FLUSH);
    whole = r == Z_STREAM_END;
    refused = r == Z_DATA_ERROR;
    made = z.total_out;
    inflateEnd(&z);
  } else if (packing == Packing::Xz || packing == Packing::Lzma) {
    lzma_stream z = LZMA_STREAM_INIT;
    if (lzma_auto_decoder(&z, UINT64_MAX, 0) != LZMA_OK) return Unpacked::Unknown;
    z.next_in = in.data();
    z.avail_in = static_cast<std::size_t>(n);
    z.next_out = reinterpret_cast<std::uint8_t*>(out.data());
    z.avail_out = out.size();
    const lzma_ret r = lzma_code(&z, LZMA_FINISH);
    whole = r == LZMA_STREAM_END;
    refused = r == LZMA_FORMAT_ERROR || r == LZMA_DATA_ERROR || r == LZMA_OPTIONS_ERROR;
    made = z.total_out;
    lzma_end(&z);
  } else if (packing == Packing::Bzip2) {
    bz_stream z{};
    if (BZ2_bzDecompressInit(&z, 0, 0) != BZ_OK) return Unpacked::Unknown;
    z.next_in = reinterpret_cast<char*>(in.data());
    z.avail_in = static_cast<unsigned>(n);
    z.next_out = out.data();
    z.avail_out = static_cast<unsigned>(out.size());
    const int r = BZ2_bzDecompress(&z);
    whole = r == BZ_STREAM_END;
    refused = r == BZ_DATA_ERROR || r == BZ_DATA_ERROR_MAGIC;
    made = out.size() - z.avail_out;
    BZ2_bzDecompressEnd(&z);
  } else {
    return Unpacked::Unknown;
  }
  out.resize(made);
  if (refused && made == 0) return Unpacked::Invalid;
  return whole ? Unpacked::Whole : Unpacked::Cut;
}

}  // namespace

bool isToolArchive(int fd) {
  std::array<unsigned char, kHeadBytes> head{};
  fileCall();
  const ssize_t n = ::pread(fd, head.data(), head.size(), 0);
  if (n <= 0) return false;
  const Packing packing = packingOf(head.data(), static_cast<std::size_t>(n));
  if (packing == Packing::None) return false;
  FileSource source{fd};
  const Found found = membersOf(&source, &FileSource::read, &FileSource::seek, packing, 0);
  if (found != Found::CutBeforeFirst) return found == Found::Tool;
  // Nothing of it unpacked: what its start unpacks to, read as far as it goes.
  std::string bytes;
  const Unpacked how = unpackedAsFar(fd, packing, bytes);
  if (how == Unpacked::Unknown) return true;
  if (how == Unpacked::Invalid) return false;
  BytesSource unpacked{&bytes, how == Unpacked::Cut};
  return membersOf(&unpacked, &BytesSource::read, nullptr, Packing::Tar, 0, false) != Found::Public;
}

bool holdsStore(int dirFd, bool followLink, std::string_view below) {
  // Through the descriptor: the folder judged, whatever its path holds now.
  std::string folder = "/proc/self/fd/" + std::to_string(dirFd);
  if (!below.empty()) (folder += '/') += below;
  fileCall();
  return static_cast<bool>(sys::storeIn(folder, followLink));
}

}  // namespace lumora::http
