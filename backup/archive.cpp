// The backup archive through libarchive, hashed with libsodium.
#include "backup/archive.h"

#include <archive.h>
#include <locale.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

#include "platform/sys/account_files.h"

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChunk = 1 << 20;

// libarchive converts member names through the thread's locale; names are
// UTF-8 (Chinese file names among them) whatever locale the caller runs in.
class Utf8Names {
 public:
  Utf8Names() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (utf8) previous_ = uselocale(utf8);
  }
  ~Utf8Names() {
    if (previous_) uselocale(previous_);
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

 private:
  locale_t previous_ = static_cast<locale_t>(0);
};

std::string hex(const unsigned char* d, std::size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[d[i] >> 4];
    out += digits[d[i] & 15];
  }
  return out;
}

class Sha256 {
 public:
  Sha256() { crypto_hash_sha256_init(&s_); }
  void add(const void* d, std::size_t n) {
    crypto_hash_sha256_update(&s_, static_cast<const unsigned char*>(d), n);
  }
  Sha256Digest digest() {
    Sha256Digest out;
    static_assert(sizeof out == crypto_hash_sha256_BYTES);
    crypto_hash_sha256_final(&s_, out.data());
    return out;
  }
  std::string hexDigest() { return hexOf(digest()); }

 private:
  crypto_hash_sha256_state s_;
};

[[noreturn]] void systemFail(const std::string& what, const fs::path& p) {
  throw std::system_error(errno, std::generic_category(), what + " " + p.string());
}

bool isCleanRelative(std::string_view rel) {
  if (rel.empty() || rel.front() == '/' || rel.back() == '/') return false;
  std::size_t start = 0;
  while (start <= rel.size()) {
    const std::size_t end = std::min(rel.find('/', start), rel.size());
    const std::string_view part = rel.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (const char c : part)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

void syncPath(const fs::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) systemFail("Cannot open", p);
  const int rc = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  if (rc != 0) {
    errno = err;
    systemFail("Cannot sync", p);
  }
}

std::string hexOf(const Sha256Digest& digest) { return hex(digest.data(), digest.size()); }

Measure measureOpen(int fd, const std::function<fs::path()>& file) {
  // Most uploads are small: one read, and no large buffer for each.
  thread_local std::string buf(kChunk, '\0');
  Sha256 h;
  Measure out;
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      const fs::path named = file();
      errno = error;
      systemFail("Cannot read", named);
    }
    if (n == 0) break;
    h.add(buf.data(), static_cast<std::size_t>(n));
    out.size += static_cast<std::uint64_t>(n);
  }
  out.sha256 = h.digest();
  return out;
}

MemberInfo describeFile(const fs::path& file, const std::string& name) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) systemFail("Cannot open", file);
  try {
    const Measure m = measureOpen(fd, [&] { return file; });
    ::close(fd);
    return {name, m.size, hexOf(m.sha256)};
  } catch (...) {
    ::close(fd);
    throw;
  }
}

std::string sha256OfFile(const fs::path& file) { return describeFile(file, "").sha256; }

bool isKnownMember(std::string_view name) {
  if (name == kManifestMember || name == kChangesMember || name == "database/QuellinOA.backup" ||
      name == "database/QuellinOASample.backup" || name == "registry/machine.key")
    return true;
  return name.substr(0, kUploadMemberPrefix.size()) == kUploadMemberPrefix &&
         isCleanRelative(name.substr(kUploadMemberPrefix.size()));
}

// ---------------------------------------------------------------- manifest

std::string Manifest::head() const {
  std::ostringstream out;
  out << "QuellinBackUp manifest " << (missing.empty() ? format : kManifestFormatLacking) << "\n";
  out << "engine " << engine << "\n";
  out << "time " << time << "\n";
  out << "description " << description << "\n";
  for (const Database& d : databases) {
    out << "database " << d.name << " " << (d.member.empty() ? "-" : d.member) << " "
        << (d.schemaVersion ? std::to_string(*d.schemaVersion) : "-") << "\n";
  }
  if (!ownerStoreId.empty()) {
    out << "owner " << ownerStoreId << "\n";
    out << "ownerstore " << ownerStore << "\n";
    out << "ownerarchive " << ownerArchive << "\n";
  }
  return out.str();
}

void Manifest::addMemberLine(std::string& out, std::string_view sha256, std::uint64_t size, std::string_view name) {
  out.append("member ").append(sha256).append(" ").append(std::to_string(size)).append(" ").append(name).append("\n");
}

std::string Manifest::tail() const {
  std::string out;
  for (const Missing& m : missing) out += "missing " + m.name + "\t" + m.records + "\n";
  return out;
}

std::string Manifest::text() const {
  std::string out = head();
  for (const MemberInfo& m : members) addMemberLine(out, m.sha256, m.size, m.name);
  return out + tail();
}

// ---------------------------------------------------------------- end member

namespace {

constexpr std::string_view kChangesHead = "QuellinBackUp changes 1";
constexpr std::pair<Changes::Why, std::string_view> kWhyWords[] = {
    {Changes::Why::Gone, "gone"},       {Changes::Why::Link, "link"},       {Changes::Why::Replaced, "replaced"},
    {Changes::Why::Shrunk, "shrunk"},   {Changes::Why::Changed, "changed"}, {Changes::Why::Unread, "unread"}};

}  // namespace

std::string_view Changes::said(Why why) {
  switch (why) {
    case Why::Gone:
      return "已不在";
    case Why::Link:
      return "换成了链接";
    case Why::Replaced:
      return "换成了另一个文件";
    case Why::Shrunk:
      return "变短了";
    case Why::Changed:
      return "内容已改变";
    case Why::Unread:
      return "无法读取";
  }
  return "";
}

std::string Changes::text() const {
  std::string out = std::string(kChangesHead) + "\n";
  for (const Entry& e : entries)
    for (const auto& [why, word] : kWhyWords)
      if (why == e.why) out.append(word).append(" ").append(e.member).append("\t").append(e.records).append("\n");
  return out;
}

std::optional<Changes> Changes::parse(std::string_view text, std::string& why) {
  why = "备份文件末尾的 " + std::string(kChangesMember) + " 已损坏";
  Changes c;
  std::size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (first) {
      if (line != kChangesHead) return std::nullopt;
      first = false;
      continue;
    }
    const std::size_t space = line.find(' '), tab = line.find('\t');
    if (space == std::string_view::npos || tab == std::string_view::npos || tab < space) return std::nullopt;
    Entry e;
    const std::string_view word = line.substr(0, space);
    const auto known = std::find_if(std::begin(kWhyWords), std::end(kWhyWords),
                                    [&](const auto& w) { return w.second == word; });
    if (known == std::end(kWhyWords)) return std::nullopt;
    e.why = known->first;
    e.member = std::string(line.substr(space + 1, tab - space - 1));
    e.records = std::string(line.substr(tab + 1));
    c.entries.push_back(std::move(e));
  }
  if (first) return std::nullopt;
  why.clear();
  return c;
}

std::optional<Manifest> Manifest::parse(std::string_view text, std::string& why) {
  Manifest m;
  std::istringstream in{std::string(text)};
  std::string line;
  if (!std::getline(in, line) || line.rfind("QuellinBackUp manifest ", 0) != 0) {
    why = "不是本系统的备份文件";
    return std::nullopt;
  }
  m.format = std::atoi(line.c_str() + 23);
  if (m.format != kManifestFormat && m.format != kManifestFormatLacking) {
    why = "备份文件的格式版本 " + std::to_string(m.format) + " 无法识别";
    return std::nullopt;
  }
  while (std::getline(in, line)) {
    const auto sp = line.find(' ');
    const std::string key = line.substr(0, sp);
    const std::string rest = sp == std::string::npos ? "" : line.substr(sp + 1);
    if (key == "engine") {
      m.engine = rest;
    } else if (key == "time") {
      m.time = rest;
    } else if (key == "description") {
      m.description = rest;
    } else if (key == "owner") {
      m.ownerStoreId = rest;
    } else if (key == "ownerstore") {
      m.ownerStore = rest;
    } else if (key == "ownerarchive") {
      m.ownerArchive = rest;
    } else if (key == "database") {
      std::istringstream f(rest);
      Database d;
      std::string member, version;
      f >> d.name >> member >> version;
      if (member != "-") d.member = member;
      if (version != "-" && !version.empty()) d.schemaVersion = std::atoll(version.c_str());
      m.databases.push_back(d);
    } else if (key == "member") {
      MemberInfo mi;
      std::istringstream f(rest);
      f >> mi.sha256 >> mi.size;
      // the name is the rest of the line after the second blank
      const auto a = rest.find(' ');
      const auto b = a == std::string::npos ? a : rest.find(' ', a + 1);
      if (b == std::string::npos || !f) {
        why = "备份文件的清单已损坏";
        return std::nullopt;
      }
      mi.name = rest.substr(b + 1);
      m.members.push_back(mi);
    } else if (key == "missing" && m.format == kManifestFormatLacking) {
      const auto tab = rest.find('\t');
      m.missing.push_back({rest.substr(0, tab), tab == std::string::npos ? "" : rest.substr(tab + 1)});
    } else if (!line.empty()) {
      why = "备份文件的清单已损坏";
      return std::nullopt;
    }
  }
  return m;
}

// ---------------------------------------------------------------- writer

ArchiveWriter::ArchiveWriter(fs::path target, std::string prefix)
    : target_(std::move(target)), prefix_(std::move(prefix)) {
  temp_ = sys::archivePartialOf(target_);
  ::unlink(temp_.c_str());  // a crashed run's leftover
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd_ < 0) systemFail("Cannot create", temp_);
  sys::giveNewArchiveToAccount(temp_, 0600, fd_);
  a_ = archive_write_new();
  if (archive_write_set_format_pax(a_) != ARCHIVE_OK || archive_write_add_filter_zstd(a_) != ARCHIVE_OK ||
      archive_write_open_fd(a_, fd_) != ARCHIVE_OK)
    fail("The archive could not be started");
}

ArchiveWriter::~ArchiveWriter() {
  if (a_) {
    archive_write_free(a_);
    a_ = nullptr;
  }
  if (fd_ >= 0) ::close(fd_);
  if (!done_) ::unlink(temp_.c_str());
}

void ArchiveWriter::fail(const std::string& what) {
  const char* why = a_ ? archive_error_string(a_) : nullptr;
  throw std::runtime_error(what + (why ? std::string(": ") + why : std::string()));
}

void ArchiveWriter::header(const std::string& name, std::uint64_t size) {
  const Utf8Names names;
  archive_entry* e = archive_entry_new();
  archive_entry_set_pathname_utf8(e, (prefix_ + "/" + name).c_str());
  archive_entry_set_filetype(e, AE_IFREG);
  archive_entry_set_perm(e, 0600);
  archive_entry_set_size(e, static_cast<la_int64_t>(size));
  archive_entry_set_mtime(e, std::time(nullptr), 0);
  const int rc = archive_write_header(a_, e);
  archive_entry_free(e);
  if (rc != ARCHIVE_OK) fail("The archive could not take " + name);
}

void ArchiveWriter::beginMember(const std::string& name, std::uint64_t size) { header(name, size); }

void ArchiveWriter::addData(std::string_view data) {
  if (!data.empty() && archive_write_data(a_, data.data(), data.size()) != static_cast<la_ssize_t>(data.size()))
    fail("The archive could not take its data");
}

ArchiveWriter::Packed ArchiveWriter::addMeasured(int fd, const std::string& name, std::uint64_t size,
                                                 const Sha256Digest& sha256) {
  thread_local std::string buf(kChunk, '\0');
  header(name, size);
  Sha256 h;
  bool shrunk = false;
  std::uint64_t left = size;
  while (left > 0) {
    ssize_t n = ::read(fd, buf.data(), std::min<std::uint64_t>(buf.size(), left));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) systemFail("Cannot read", name);
    if (n == 0) {
      // Shorter now than measured: the header's size is kept.
      shrunk = true;
      n = static_cast<ssize_t>(std::min<std::uint64_t>(buf.size(), left));
      std::memset(buf.data(), 0, static_cast<std::size_t>(n));
    }
    if (archive_write_data(a_, buf.data(), static_cast<std::size_t>(n)) != n) fail("The archive could not take " + name);
    h.add(buf.data(), static_cast<std::size_t>(n));
    left -= static_cast<std::uint64_t>(n);
    if (moved_) moved_();
  }
  if (shrunk) return Packed::Shrunk;
  return h.digest() == sha256 ? Packed::Whole : Packed::Changed;
}

void ArchiveWriter::addFile(const fs::path& source, const std::string& name, const MemberInfo* expected) {
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) systemFail("Cannot open", source);
  struct stat st {};
  ::fstat(fd, &st);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  const auto changed = [&] { return std::runtime_error("The file changed while the backup read it: " + source.string()); };
  try {
    if (expected && expected->size != size) throw changed();
    header(name, size);
    Sha256 h;
    std::string buf(kChunk, '\0');
    std::uint64_t left = size;
    while (left > 0) {
      const ssize_t n = ::read(fd, buf.data(), std::min<std::uint64_t>(buf.size(), left));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) systemFail("Cannot read", source);  // it shrank while we read it
      if (archive_write_data(a_, buf.data(), static_cast<std::size_t>(n)) != n)
        fail("The archive could not take " + name);
      h.add(buf.data(), static_cast<std::size_t>(n));
      left -= static_cast<std::uint64_t>(n);
      if (moved_) moved_();
    }
    if (expected && expected->sha256 != h.hexDigest()) throw changed();
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
}

void ArchiveWriter::addText(const std::string& name, std::string_view data) {
  header(name, data.size());
  if (!data.empty() && archive_write_data(a_, data.data(), data.size()) != static_cast<la_ssize_t>(data.size()))
    fail("The archive could not take " + name);
}

void ArchiveWriter::finish() {
  if (archive_write_close(a_) != ARCHIVE_OK) fail("The archive could not be closed");
  archive_write_free(a_);
  a_ = nullptr;
  if (::fsync(fd_) != 0) systemFail("Cannot sync", temp_);
  ::close(fd_);
  fd_ = -1;
  if (::rename(temp_.c_str(), target_.c_str()) != 0) systemFail("Cannot rename", temp_);
  done_ = true;
  syncPath(target_.parent_path().empty() ? fs::path(".") : target_.parent_path());
}

// ---------------------------------------------------------------- reader

namespace {

// The largest manifest read.
constexpr std::uint64_t kManifestMaxBytes = std::uint64_t(64) << 20;

// A zstd-compressed tar to read, freed however the reading ends.
struct TarReader {
  ::archive* a = archive_read_new();
  TarReader() {
    archive_read_support_filter_zstd(a);
    archive_read_support_format_tar(a);
  }
  ~TarReader() { archive_read_free(a); }
  TarReader(const TarReader&) = delete;
  TarReader& operator=(const TarReader&) = delete;
};

}  // namespace

std::optional<Manifest> leadingManifest(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  const Utf8Names names;
  const TarReader r;
  archive_entry* e = nullptr;
  if (archive_read_open_filename(r.a, path.c_str(), kChunk) != ARCHIVE_OK ||
      archive_read_next_header(r.a, &e) != ARCHIVE_OK)
    return std::nullopt;
  const char* raw = archive_entry_pathname_utf8(e);
  const std::string full = raw ? raw : "";
  const auto slash = full.find('/');
  if (slash == std::string::npos || full.substr(slash + 1) != kManifestMember || !archive_entry_size_is_set(e) ||
      static_cast<std::uint64_t>(archive_entry_size(e)) > kManifestMaxBytes)
    return std::nullopt;
  std::string text(static_cast<std::size_t>(archive_entry_size(e)), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const la_ssize_t n = archive_read_data(r.a, text.data() + got, text.size() - got);
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  std::string why;
  return Manifest::parse(text, why);
}

ReadResult readArchive(const fs::path& path, std::uint64_t maxMemberBytes, const StageMember& stage,
                       const std::function<void(const Manifest&)>& manifestFirst) {
  const Utf8Names names;
  const TarReader r;
  if (archive_read_open_filename(r.a, path.c_str(), kChunk) != ARCHIVE_OK)
    throw ArchiveRefused(std::string("无法读取备份文件：") + archive_error_string(r.a));
  ReadResult result;
  std::string prefix;
  std::set<std::string> seen;
  // What a manifest that came first lists; nothing for an older archive.
  std::optional<std::map<std::string, MemberInfo>> listed;
  bool ended = false;  // by the end member
  std::string buf(kChunk, '\0');
  for (;;) {
    archive_entry* e = nullptr;
    const int rc = archive_read_next_header(r.a, &e);
    if (rc == ARCHIVE_EOF) break;
    if (rc != ARCHIVE_OK) throw ArchiveRefused(std::string("备份文件已损坏：") + archive_error_string(r.a));
    if (ended) throw ArchiveRefused("备份文件已损坏：" + std::string(kChangesMember) + " 之后还有成员");
    const char* raw = archive_entry_pathname_utf8(e);
    if (!raw) raw = archive_entry_pathname(e);
    const std::string full = raw ? raw : "";
    const auto slash = full.find('/');
    const std::string top = full.substr(0, slash);
    const std::string name = slash == std::string::npos ? "" : full.substr(slash + 1);
    if (top.empty() || top == "." || top == ".." || (!prefix.empty() && top != prefix) ||
        !isKnownMember(name))
      throw ArchiveRefused("备份文件中有不允许的成员：" + full);
    prefix = top;
    if (archive_entry_filetype(e) != AE_IFREG || archive_entry_hardlink(e) != nullptr ||
        archive_entry_symlink(e) != nullptr)
      throw ArchiveRefused("备份文件中的成员不是普通文件：" + full);
    if (!seen.insert(name).second) throw ArchiveRefused("备份文件中的成员重复：" + full);
    if (!archive_entry_size_is_set(e)) throw ArchiveRefused("备份文件已损坏：" + full);
    const auto size = static_cast<std::uint64_t>(archive_entry_size(e));
    // The end member names what a leading manifest lists: it has no
    // meaning without one.
    const bool changes = name == kChangesMember;
    if (changes && !listed) throw ArchiveRefused("备份文件中有不允许的成员：" + full);
    ended = changes;
    const bool manifest = name == kManifestMember;
    const bool kept = manifest || changes;  // in memory
    if (size > (kept ? kManifestMaxBytes : maxMemberBytes))
      throw ArchiveRefused("备份文件中的成员过大：" + full);
    const MemberInfo* expected = nullptr;
    if (listed && !kept) {
      const auto it = listed->find(name);
      if (it == listed->end()) throw ArchiveRefused("备份文件中有清单未列出的成员：" + name);
      if (it->second.size != size) throw ArchiveRefused("备份文件的成员校验失败：" + name);
      expected = &it->second;
    }
    Sha256 h;
    std::uint64_t got = 0;
    int fd = -1;
    fs::path target;
    std::function<void(std::uint64_t)> fits;
    if (!kept) {
      StagedMember staged = stage(name, size);
      target = std::move(staged.file);
      fits = std::move(staged.fits);
      if (fits) fits(size);
      fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd < 0) systemFail("Cannot create", target);
    }
    for (;;) {
      const la_ssize_t n = archive_read_data(r.a, buf.data(), buf.size());
      if (n == 0) break;
      if (n < 0) {
        if (fd >= 0) ::close(fd);
        throw ArchiveRefused(std::string("备份文件已损坏：") + archive_error_string(r.a));
      }
      got += static_cast<std::uint64_t>(n);
      if (got > size) break;
      if (fits) {
        try {
          fits(got);
        } catch (...) {
          ::close(fd);
          throw;
        }
      }
      h.add(buf.data(), static_cast<std::size_t>(n));
      if (kept) {
        (manifest ? result.manifestText : result.changesText).append(buf.data(), static_cast<std::size_t>(n));
      } else if (::write(fd, buf.data(), static_cast<std::size_t>(n)) != n) {
        ::close(fd);
        systemFail("Cannot write", target);
      }
    }
    if (fd >= 0) {
      const int rcSync = ::fsync(fd);
      ::close(fd);
      if (rcSync != 0) systemFail("Cannot sync", target);
    }
    if (got != size) throw ArchiveRefused("备份文件已损坏：" + full);
    if (changes) continue;
    if (manifest) {
      if (result.members.empty()) {
        // First: what it lists bounds everything that follows.
        std::string why;
        const std::optional<Manifest> m = Manifest::parse(result.manifestText, why);
        if (!m) throw ArchiveRefused(why);
        listed.emplace();
        for (const MemberInfo& mi : m->members) (*listed)[mi.name] = mi;
        if (manifestFirst) manifestFirst(*m);
      }
      continue;
    }
    MemberInfo read{name, size, h.hexDigest()};
    // An upload file that changed as it was packed is judged with the end
    // member; nothing else may differ.
    if (expected && expected->sha256 != read.sha256 && name.rfind(kUploadMemberPrefix, 0) != 0)
      throw ArchiveRefused("备份文件的成员校验失败：" + name);
    result.members.push_back(std::move(read));
  }
  return result;
}

}  // namespace lumora::backup
