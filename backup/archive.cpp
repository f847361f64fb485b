// The backup archive through libarchive, hashed with libsodium.
#include "backup/archive.h"

#include <archive.h>
#include <locale.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <signal.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>

#include "backup/hand_backup.h"
#include "platform/sys/account_files.h"

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

// 1 << 20 is 1,048,576 bytes: the read buffer for files and the block size given to libarchive
// when an archive is opened for reading.
constexpr std::size_t kChunk = 1 << 20;

// libarchive converts member names through the thread's locale; names are
// UTF-8 (Chinese file names among them) whatever locale the caller runs in.
class Utf8Names {
 public:
  // Switches the locale of the calling thread alone, so other threads keep theirs. The UTF-8
  // locale is built once and kept for the life of the process. If the system has none, previous_
  // stays 0 and the destructor has nothing to restore.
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

// Two lowercase digits for a byte, high half first: 0xAF gives "af". The lowercase matters where
// digests are compared as text, as in addFile.
std::string hex(const unsigned char* d, std::size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[d[i] >> 4];
    out += digits[d[i] & 15];
  }
  return out;
}

// A running hash that can be read once: digest() finalizes the state, and hexDigest() goes through
// digest(). Call one of the two, once, after the last add().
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

// Takes its reason from errno, so nothing that may change errno can run between the failed call
// and this one. Callers that must close or look something up first save errno and put it back.
[[noreturn]] void systemFail(const std::string& what, const fs::path& p) {
  throw std::system_error(errno, std::generic_category(), what + " " + p.string());
}

// Accepts a path such as "a/b.txt" and refuses "", "/a", "a/", "a//b" and "../a". Bytes from 0x80
// up pass, so UTF-8 names are accepted. Control bytes are refused; a tab or a line break in a name
// would also upset the line formats below, which use them as separators.
bool isCleanRelative(std::string_view rel) {
  if (rel.empty() || rel.front() == '/' || rel.back() == '/') return false;
  std::size_t start = 0;
  // Runs once more for the part after the last slash. For "ab/c", of size 4, the parts are 0 to 2
  // and 3 to 4; start then becomes 5 and the loop ends.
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

// Opening read-only is enough for fsync and also works on a folder, which is how finish() makes
// the rename last.
void syncPath(const fs::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) systemFail("Cannot open", p);
  const int rc = ::fsync(fd);
  // Saved because close() may overwrite it before the failure is reported.
  const int err = errno;
  ::close(fd);
  if (rc != 0) {
    errno = err;
    systemFail("Cannot sync", p);
  }
}

std::string hexOf(const Sha256Digest& digest) { return hex(digest.data(), digest.size()); }

// Reads from the descriptor's present position to its end and leaves closing to the caller. The
// path is asked for through `file` only when a read fails, so a caller need not build it for each
// file. `chunk` may be empty; otherwise it is called after each block read.
Measure measureOpen(int fd, const std::function<fs::path()>& file, const std::function<void()>& chunk) {
  // Most uploads are small: one read, and no large buffer for each.
  thread_local std::string buf(kChunk, '\0');
  Sha256 h;
  Measure out;
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Building the path may change errno, and systemFail reads it.
      const int error = errno;
      const fs::path named = file();
      errno = error;
      systemFail("Cannot read", named);
    }
    if (n == 0) break;
    h.add(buf.data(), static_cast<std::size_t>(n));
    out.size += static_cast<std::uint64_t>(n);
    if (chunk) chunk();
  }
  out.sha256 = h.digest();
  return out;
}

MemberInfo describeFile(const fs::path& file, const std::string& name, const std::function<void()>& chunk) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) systemFail("Cannot open", file);
  try {
    const Measure m = measureOpen(fd, [&] { return file; }, chunk);
    ::close(fd);
    return {name, m.size, hexOf(m.sha256)};
  } catch (...) {
    ::close(fd);
    throw;
  }
}

std::string sha256OfFile(const fs::path& file) { return describeFile(file, "").sha256; }

// Takes the name without its top folder. Apart from the fixed names, a member must lie under the
// upload prefix with a clean relative path behind it. readArchive asks this before it stages a
// member, so a name with ".." gets no file.
bool isKnownMember(std::string_view name) {
  if (name == kManifestMember || name == kChangesMember || name == "database/QuellinOA.backup" ||
      name == "database/QuellinOASample.backup" || name == "registry/machine.key")
    return true;
  return name.substr(0, kUploadMemberPrefix.size()) == kUploadMemberPrefix &&
         isCleanRelative(name.substr(kUploadMemberPrefix.size()));
}

// ---------------------------------------------------------------- manifest

std::string Manifest::head() const {
  // Writes the lines that stand before the members. A manifest with missing files carries the
  // other format number, since line() accepts "missing" lines under that number alone.
  std::ostringstream out;
  out << "QuellinBackUp manifest " << (missing.empty() ? format : kManifestFormatLacking) << "\n";
  out << "engine " << engine << "\n";
  out << "time " << time << "\n";
  out << "description " << description << "\n";
  // A "-" holds the place of an absent member or version. The line is read back by splitting at
  // blanks, and an empty field would shift the next one into its place.
  for (const Database& d : databases) {
    out << "database " << d.name << " " << (d.member.empty() ? "-" : d.member) << " "
        << (d.schemaVersion ? std::to_string(*d.schemaVersion) : "-") << "\n";
  }
  // The three owner lines stand or fall together, on the store id.
  if (!ownerStoreId.empty()) {
    out << "owner " << ownerStoreId << "\n";
    out << "ownerstore " << ownerStore << "\n";
    out << "ownerarchive " << ownerArchive << "\n";
  }
  return out.str();
}

// The name comes last because it may contain blanks: the reader takes everything after the second
// one as the name.
void Manifest::addMemberLine(std::string& out, std::string_view sha256, std::uint64_t size, std::string_view name) {
  out.append("member ").append(sha256).append(" ").append(std::to_string(size)).append(" ").append(name).append("\n");
}

// The name ends at a tab, not at a blank, for the same reason. These lines follow the members, so
// a reader that stops at the first member does not see them.
std::string Manifest::tail() const {
  std::string out;
  for (const Missing& m : missing) out += "missing " + m.name + "\t" + m.records + "\n";
  return out;
}

// The order is part of the format: leadingManifest stops at the first member line and counts on
// the head being complete by then.
std::string Manifest::text() const {
  std::string out = head();
  for (const MemberInfo& m : members) addMemberLine(out, m.sha256, m.size, m.name);
  return out + tail();
}

// ---------------------------------------------------------------- end member

namespace {

constexpr std::string_view kChangesHead = "QuellinBackUp changes 1";
// Used in both directions: text() looks up the word for a reason and ChangesLines the reason for a
// word. An entry whose reason is not in this table gets no line from text(), so a new reason needs
// a row here as well as a case in said().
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

// Each line is the word, a blank, the member, a tab and the records, as in "gone x/a b.doc", a tab
// and "12".
std::string Changes::text() const {
  std::string out = std::string(kChangesHead) + "\n";
  for (const Entry& e : entries)
    for (const auto& [why, word] : kWhyWords)
      if (why == e.why) out.append(word).append(" ").append(e.member).append("\t").append(e.records).append("\n");
  return out;
}

namespace {

// Hands each line of text that comes in pieces to `line`, keeping in
// `partial` only the one not yet ended; false once `line` is.
template <class Line>
bool cutLines(std::string& partial, std::string_view piece, Line&& line) {
  // The pieces "ab\ncd" and "e\n" give the lines "ab" and "cde": "cd" waits in `partial` until its
  // line break arrives. An unended last line stays there for the caller to judge.
  while (!piece.empty()) {
    const std::size_t nl = piece.find('\n');
    if (nl == std::string_view::npos) {
      partial.append(piece);
      return true;
    }
    bool ok;
    // A line that lies whole within one piece is handed on without a copy. In both branches the
    // view is good only during the call, so whatever `line` keeps it must copy.
    if (partial.empty()) {
      ok = line(piece.substr(0, nl));
    } else {
      partial.append(piece.substr(0, nl));
      ok = line(std::string_view(partial));
      partial.clear();
    }
    if (!ok) return false;
    piece.remove_prefix(nl + 1);
  }
  return true;
}

// Needs exactly two digits for each byte of the digest, 64 for SHA-256, in either case: "af" gives
// 10 << 4 | 15 = 175. On false, `out` may be partly filled.
bool hexDigest(std::string_view hex, Sha256Digest& out) {
  if (hex.size() != out.size() * 2) return false;
  const auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int hi = value(hex[2 * i]), lo = value(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<unsigned char>(hi << 4 | lo);
  }
  return true;
}

// The whole text must be the number: "12x" stops before its end and fails. from_chars takes no
// leading blank or plus sign, a minus fails for an unsigned type, and a value beyond 64 bits comes
// back as an error.
bool wholeNumber(std::string_view text, std::uint64_t& out) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// The end member read a line at a time: each entry handed to `entry`,
// which returns false (with its own reason) to stop.
class ChangesLines {
 public:
  using Entry = std::function<bool(Changes::Entry&&)>;
  explicit ChangesLines(Entry entry) : entry_(std::move(entry)) {}
  // A failure sticks: later pieces are refused unread. empty_ stays true while nothing but empty
  // pieces arrive, which lets end() accept a member with no bytes.
  bool add(std::string_view piece) {
    if (failed_) return false;
    empty_ = empty_ && piece.empty();
    if (!cutLines(partial_, piece, [this](std::string_view l) { return line(l); })) failed_ = true;
    return !failed_;
  }
  // Whether the text was an end member; an empty one names nothing.
  bool end() const { return !failed_ && (empty_ || (!first_ && partial_.empty())); }
  bool damaged() const { return damaged_; }

 private:
  bool line(std::string_view line) {
    if (first_) {
      first_ = false;
      return line == kChangesHead || (damaged_ = true, false);
    }
    // The word ends at the first blank and the member at the first tab, so a member may contain
    // blanks. A tab before the first blank means there is no word and the line is damaged.
    const std::size_t space = line.find(' '), tab = line.find('\t');
    if (space == std::string_view::npos || tab == std::string_view::npos || tab < space) return damaged_ = true, false;
    const std::string_view word = line.substr(0, space);
    const auto known = std::find_if(std::begin(kWhyWords), std::end(kWhyWords),
                                    [&](const auto& w) { return w.second == word; });
    if (known == std::end(kWhyWords)) return damaged_ = true, false;
    return entry_({std::string(line.substr(space + 1, tab - space - 1)), known->first, std::string(line.substr(tab + 1))});
  }
  Entry entry_;
  std::string partial_;
  bool first_ = true, failed_ = false, damaged_ = false, empty_ = true;
};

std::string changesDamaged() { return "备份文件末尾的 " + std::string(kChangesMember) + " 已损坏"; }

}  // namespace

// The reason is set first and cleared on success, so each early return already carries it. Empty
// text is refused here, although ChangesLines::end() accepts it for an end member inside an
// archive.
std::optional<Changes> Changes::parse(std::string_view text, std::string& why) {
  why = changesDamaged();
  Changes c;
  ChangesLines lines([&](Entry&& e) {
    c.entries.push_back(std::move(e));
    return true;
  });
  if (text.empty() || !lines.add(text) || !lines.end()) return std::nullopt;
  why.clear();
  return c;
}

// May be called with pieces cut anywhere. Once it has returned false it keeps doing so, and end()
// hands out the reason that line() left in why_.
bool ManifestLines::add(std::string_view piece) {
  if (failed_) return false;
  // A line is judged once it ends; the last may end with the text.
  if (!cutLines(partial_, piece, [this](std::string_view l) { return line(l); })) failed_ = true;
  return !failed_;
}

namespace {
// The head's lines of one word and its text.
constexpr std::pair<std::string_view, std::string Manifest::*> kHeadWords[] = {
    {"engine", &Manifest::engine},      {"time", &Manifest::time},
    {"description", &Manifest::description}, {"owner", &Manifest::ownerStoreId},
    {"ownerstore", &Manifest::ownerStore}, {"ownerarchive", &Manifest::ownerArchive}};
}  // namespace

// Takes one line without its break, from add() or, for a last unended line, from end(). The first
// must be the heading with a known format number; the others are sorted by their first word.
bool ManifestLines::line(std::string_view line) {
  const auto damaged = [this] {
    why_ = "备份文件的清单已损坏";
    return false;
  };
  if (first_) {
    first_ = false;
    if (line.rfind("QuellinBackUp manifest ", 0) != 0) {
      why_ = "不是本系统的备份文件";
      return false;
    }
    // 23 is the length of the heading text tested above, its last blank included. Text that is no
    // number reads as 0 and is then held against the two known formats like any other value.
    head_.format = std::atoi(std::string(line.substr(23)).c_str());
    if (head_.format != kManifestFormat && head_.format != kManifestFormatLacking) {
      why_ = "备份文件的格式版本 " + std::to_string(head_.format) + " 无法识别";
      return false;
    }
    return true;
  }
  // A line without a blank is all key and has an empty rest.
  const auto sp = line.find(' ');
  const std::string_view key = line.substr(0, sp);
  const std::string_view rest = sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1);
  if (key == "member") {
    // "<sha256> <size> <name>": the name is the rest of the line.
    const auto a = rest.find(' ');
    const auto b = a == std::string_view::npos ? a : rest.find(' ', a + 1);
    Sha256Digest sha{};
    std::uint64_t size = 0;
    // For a 64-digit hash, then "120", then "x/a b.doc", a is 64 and b is 68: the size is the 3
    // characters from 65 and the name starts at 69, blanks included.
    if (b == std::string_view::npos || !hexDigest(rest.substr(0, a), sha) || !wholeNumber(rest.substr(a + 1, b - a - 1), size))
      return damaged();
    // leadingManifest watches this mark to stop reading.
    membersBegun_ = true;
    // Members go to the callback and are not stored in head_, so a long list need not be held
    // twice. leadingManifest passes no callback.
    if (member_) member_(rest.substr(b + 1), size, sha);
  } else if (const auto word = std::find_if(std::begin(kHeadWords), std::end(kHeadWords),
                                            [&](const auto& w) { return w.first == key; });
             word != std::end(kHeadWords)) {
    // The table holds pointers to members, so this one line fills whichever field the word stands
    // for. A word that comes twice keeps its last text.
    head_.*(word->second) = rest;
  } else if (key == "database") {
    std::istringstream f{std::string(rest)};
    Manifest::Database d;
    std::string member, version;
    f >> d.name >> member >> version;
    if (member != "-") d.member = member;
    // A line without the third field reads as one without a version.
    if (version != "-" && !version.empty()) d.schemaVersion = std::atoll(version.c_str());
    head_.databases.push_back(d);
  } else if (key == "missing" && head_.format == kManifestFormatLacking) {
    // Without a tab the whole rest is the name and the records stay empty.
    const auto tab = rest.find('\t');
    head_.missing.push_back({std::string(rest.substr(0, tab)),
                             tab == std::string_view::npos ? "" : std::string(rest.substr(tab + 1))});
  } else if (!line.empty()) {
    // Blank lines pass; an unknown word damages the manifest, and so does "missing" under the
    // format that does not have it.
    return damaged();
  }
  return true;
}

// Call once the text is complete. It judges a last line that had no break, then refuses text in
// which no line was seen at all. The manifest returned has no members; they went to the callback.
std::optional<Manifest> ManifestLines::end(std::string& why) {
  if (!failed_ && !partial_.empty()) {
    const std::string last = std::move(partial_);
    partial_.clear();
    failed_ = !line(last);
  }
  if (!failed_ && first_) {
    why_ = "不是本系统的备份文件";
    failed_ = true;
  }
  if (failed_) {
    why = why_;
    return std::nullopt;
  }
  return head_;
}

// The result of add() can be ignored because a failure sticks and end() reports it. The members
// are attached only to a manifest that was accepted.
std::optional<Manifest> Manifest::parse(std::string_view text, std::string& why) {
  std::vector<MemberInfo> members;
  ManifestLines lines([&](std::string_view name, std::uint64_t size, const Sha256Digest& sha) {
    members.push_back({std::string(name), size, hexOf(sha)});
  });
  lines.add(text);
  auto m = lines.end(why);
  if (m) m->members = std::move(members);
  return m;
}

// ---------------------------------------------------------------- listed members

namespace {
// Names are packed into blocks of 4 MiB, so a long list costs a few large allocations instead of
// one for each name.
constexpr std::size_t kNameBlock = 4 << 20;
std::uint64_t hashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }
}  // namespace

// A name goes into the last block if it fits the space left there, otherwise into a new one: with
// 10 bytes left, a name of 40 starts a new block. A name longer than 4 MiB gets a block of its own
// size. A record keeps block number, offset and length rather than a pointer.
void ListedMembers::add(std::string_view name, std::uint64_t size, const Sha256Digest& sha256) {
  if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < name.size()) {
    blocks_.emplace_back();
    blocks_.back().reserve(std::max(kNameBlock, name.size()));
  }
  std::string& block = blocks_.back();
  Record r;
  r.block = static_cast<std::uint32_t>(blocks_.size() - 1);
  r.offset = static_cast<std::uint32_t>(block.size());
  r.length = static_cast<std::uint32_t>(name.size());
  r.size = size;
  r.sha256 = sha256;
  block.append(name);
  records_.push_back(r);
}

std::string_view ListedMembers::name(std::size_t i) const {
  const Record& r = records_[i];
  return std::string_view(blocks_[r.block]).substr(r.offset, r.length);
}

// Call after the last add() and before looking names up out of order. It builds the pairs of hash
// and position, sorts them, and returns a name that is listed twice, or nothing if the names
// differ.
std::optional<std::string> ListedMembers::index() {
  records_.shrink_to_fit();
  byHash_.clear();
  byHash_.reserve(records_.size());
  for (std::size_t i = 0; i < records_.size(); ++i) byHash_.emplace_back(hashOf(name(i)), static_cast<std::uint32_t>(i));
  std::sort(byHash_.begin(), byHash_.end());
  // Equal names have equal hashes and so lie in one run after the sort. Different names can share
  // a hash too, which is why the names themselves are compared within the run.
  for (std::size_t i = 0; i < byHash_.size(); ++i)
    for (std::size_t j = i + 1; j < byHash_.size() && byHash_[j].first == byHash_[i].first; ++j)
      if (name(byHash_[i].second) == name(byHash_[j].second)) return std::string(name(byHash_[j].second));
  return std::nullopt;
}

// Tries the record after the last hit first: members that come in list order cost one comparison
// each and no hash. Otherwise it searches by hash and moves the guess, so a hit at 7 makes 8 the
// next try. Returns npos for an unlisted name.
std::size_t ListedMembers::find(std::string_view wanted) {
  if (next_ < records_.size() && name(next_) == wanted) return next_++;
  const std::uint64_t h = hashOf(wanted);
  // 0 is the lowest position, so the pair (h, 0) sorts before or at the first entry with this hash
  // and the search lands at the start of its run.
  for (auto it = std::lower_bound(byHash_.begin(), byHash_.end(), std::make_pair(h, std::uint32_t(0)));
       it != byHash_.end() && it->first == h; ++it)
    if (name(it->second) == wanted) {
      next_ = it->second + 1;
      return it->second;
    }
  return npos;
}

// ---------------------------------------------------------------- writer

ArchiveWriter::ArchiveWriter(fs::path target, std::string prefix)
    : target_(std::move(target)), prefix_(std::move(prefix)) {
  // The archive is written under a partial name and gets its real one in finish(), so a run that
  // ends early leaves no half archive under the target's name.
  temp_ = sys::archivePartialOf(target_);
  at_ = bounded::folder(temp_.parent_path());
  const bounded::Call call(at_, temp_);
  ::unlink(temp_.c_str());  // a crashed run's leftover
  partial_.emplace(temp_);
  // O_EXCL makes the open fail if a file of this name has appeared since the unlink above, instead
  // of writing into it.
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd_ < 0) unwritten("Cannot create", temp_, errno);
  pushed_.reset(fd_);
  sys::giveNewArchiveToAccount(temp_, 0600, fd_);
  a_ = archive_write_new();
  // As a file written by descriptor: the last block not padded.
  if (archive_write_set_format_pax(a_) != ARCHIVE_OK || archive_write_add_filter_zstd(a_) != ARCHIVE_OK ||
      archive_write_set_bytes_in_last_block(a_, 1) != ARCHIVE_OK ||
      archive_write_open2(a_, this, nullptr, written, nullptr, nullptr) != ARCHIVE_OK)
    fail("The archive could not be started");
}

// libarchive's write callback. One write() may take fewer bytes than offered, so it goes on until
// the whole block is out. On failure it leaves errno in the archive object, where fail() finds it
// and reports the file rather than the format.
ssize_t ArchiveWriter::written(::archive* a, void* self, const void* data, std::size_t n) {
  auto* w = static_cast<ArchiveWriter*>(self);
  for (std::size_t at = 0; at < n;) {
    const ssize_t put = ::write(w->fd_, static_cast<const char*>(data) + at, n - at);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      archive_set_error(a, errno, "Cannot write %s", w->temp_.c_str());
      return -1;
    }
    w->pushed_.wrote(w->offset_, static_cast<std::size_t>(put));
    w->offset_ += static_cast<std::uint64_t>(put);
    at += static_cast<std::size_t>(put);
  }
  return static_cast<ssize_t>(n);
}

// The order matters: freeing an archive that was not closed can still push bytes through
// written(), which needs the descriptor open. The partial file is removed unless finish() got as
// far as the rename.
ArchiveWriter::~ArchiveWriter() {
  if (a_) {
    archive_write_free(a_);
    a_ = nullptr;
  }
  if (fd_ >= 0) ::close(fd_);
  if (!done_) {
    const bounded::Call call(at_, temp_);
    ::unlink(temp_.c_str());
  }
}

// Turns libarchive's last error into an exception. A positive error number is thrown as
// ArchiveUnwritten with the partial file and the number; anything else becomes a plain runtime
// error.
void ArchiveWriter::fail(const std::string& what) {
  const char* why = a_ ? archive_error_string(a_) : nullptr;
  const std::string said = what + (why ? std::string(": ") + why : std::string());
  // The writer's own file refused the bytes (no room, a read-only mount).
  if (const int error = a_ ? archive_errno(a_) : 0; error > 0) unwritten(said, temp_, error);
  throw std::runtime_error(said);
}

void ArchiveWriter::unwritten(const std::string& what, const fs::path& file, int error) {
  throw ArchiveUnwritten(what + " " + file.string() + ": " + std::strerror(error), file, error);
}

// Starts a member under the top folder prefix_. The size is fixed here, before a byte of the body
// is written, so whoever calls this must then supply exactly that many bytes.
void ArchiveWriter::header(const std::string& name, std::uint64_t size) {
  const bounded::Call call(at_, temp_);
  const Utf8Names names;
  archive_entry* e = archive_entry_new();
  archive_entry_set_pathname_utf8(e, (prefix_ + "/" + name).c_str());
  archive_entry_set_filetype(e, AE_IFREG);
  archive_entry_set_perm(e, 0600);
  archive_entry_set_size(e, static_cast<la_int64_t>(size));
  archive_entry_set_mtime(e, std::time(nullptr), 0);
  const int rc = archive_write_header(a_, e);
  // Freed before the result is judged, because fail() throws.
  archive_entry_free(e);
  if (rc != ARCHIVE_OK) fail("The archive could not take " + name);
}

// For a member whose body comes in pieces: the sizes given to addData() afterwards must add up to
// `size`.
void ArchiveWriter::beginMember(const std::string& name, std::uint64_t size) { header(name, size); }

void ArchiveWriter::addData(std::string_view data) {
  const bounded::Call call(at_, temp_);
  if (!data.empty() && archive_write_data(a_, data.data(), data.size()) != static_cast<la_ssize_t>(data.size()))
    fail("The archive could not take its data");
}

// Packs a file measured earlier from a descriptor that must stand at its start. A changed file
// does not stop the run; the result tells the caller what happened. At most `size` bytes are read,
// so a file that merely grew at its end still counts as Whole.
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
      // Zeros fill the rest of the promised size. A file measured at 100 bytes that now holds 60
      // is packed as its 60 bytes and 40 zeros and reported as Shrunk.
      n = static_cast<ssize_t>(std::min<std::uint64_t>(buf.size(), left));
      std::memset(buf.data(), 0, static_cast<std::size_t>(n));
    }
    {
      // Covers the write to the archive but not the read above: the call is bound to the archive's
      // folder, and the source file may lie elsewhere.
      const bounded::Call call(at_, temp_);
      if (archive_write_data(a_, buf.data(), static_cast<std::size_t>(n)) != n)
        fail("The archive could not take " + name);
    }
    h.add(buf.data(), static_cast<std::size_t>(n));
    left -= static_cast<std::uint64_t>(n);
    if (moved_) moved_();
  }
  if (shrunk) return Packed::Shrunk;
  return h.digest() == sha256 ? Packed::Whole : Packed::Changed;
}

// The strict counterpart of addMeasured: a file that differs from `expected` throws. With no
// `expected`, the size found at opening is packed and no hash is compared.
void ArchiveWriter::addFile(const fs::path& source, const std::string& name, const MemberInfo* expected) {
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) systemFail("Cannot open", source);
  struct stat st {};
  ::fstat(fd, &st);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  const auto changed = [&] { return std::runtime_error("The file changed while the backup read it: " + source.string()); };
  try {
    // Compared before the header is written, so a wrong size adds nothing to the archive.
    if (expected && expected->size != size) throw changed();
    header(name, size);
    Sha256 h;
    std::string buf(kChunk, '\0');
    std::uint64_t left = size;
    while (left > 0) {
      const ssize_t n = ::read(fd, buf.data(), std::min<std::uint64_t>(buf.size(), left));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) systemFail("Cannot read", source);  // it shrank while we read it
      {
        const bounded::Call call(at_, temp_);
        if (archive_write_data(a_, buf.data(), static_cast<std::size_t>(n)) != n)
          fail("The archive could not take " + name);
      }
      h.add(buf.data(), static_cast<std::size_t>(n));
      left -= static_cast<std::uint64_t>(n);
      if (moved_) moved_();
    }
    // Known only after the body has been packed. The member is then already in the partial file,
    // so the archive must be given up.
    if (expected && expected->sha256 != h.hexDigest()) throw changed();
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
}

// For bodies held in memory, whose size is known at once. Empty text makes a member of size 0.
void ArchiveWriter::addText(const std::string& name, std::string_view data) {
  header(name, data.size());
  const bounded::Call call(at_, temp_);
  if (!data.empty() && archive_write_data(a_, data.data(), data.size()) != static_cast<la_ssize_t>(data.size()))
    fail("The archive could not take " + name);
}

// Call once, after the last member. If it throws before the rename, the destructor removes the
// partial file.
void ArchiveWriter::finish() {
  // Written, synced and renamed in this order, each a call of its own: one
  // that overran ends the run before the next.
  {
    const bounded::Call call(at_, temp_);
    // Closing writes out the compressed rest and the end of the archive through written(), so it
    // must come before the sync.
    if (archive_write_close(a_) != ARCHIVE_OK) fail("The archive could not be closed");
    archive_write_free(a_);
    a_ = nullptr;
  }
  {
    const bounded::Call call(at_, temp_);
    // Synced before the rename: otherwise a crash could leave the target's name on a file whose
    // contents had not reached the disk.
    if (::fsync(fd_) != 0) unwritten("Cannot sync", temp_, errno);
    if (::close(fd_) != 0) {
      // Cleared before the throw, so the destructor does not close the same number again.
      fd_ = -1;
      unwritten("Cannot close", temp_, errno);
    }
    fd_ = -1;
  }
  {
    // A signal that comes from here on finds the archive whole: it is
    // taken once the rename is done, or the run is cut before it.
    sigset_t cutting, before;
    sigemptyset(&cutting);
    for (const int sig : {SIGHUP, SIGINT, SIGTERM}) sigaddset(&cutting, sig);
    ::pthread_sigmask(SIG_BLOCK, &cutting, &before);
    // Read after the signals are blocked. One that came earlier shows here and prevents the
    // rename; one that comes later waits until done_ is set and the old mask is back.
    const int cut = backupCutBy();
    int renamed = -1, error = 0;
    if (cut == 0) {
      const bounded::Call call(at_, temp_);
      renamed = ::rename(temp_.c_str(), target_.c_str());
      // Kept at once, since the steps before the throw below may change errno.
      error = errno;
    }
    if (renamed == 0) {
      // From here on the destructor leaves the file alone, even if the sync of the folder below
      // throws.
      done_ = true;
      partial_.reset();
      bounded::archiveIsWhole();
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    // Thrown after the signal mask is restored, so the thread does not go on with the signals
    // blocked.
    if (cut != 0) throw std::runtime_error("cut");
    if (renamed != 0) unwritten("Cannot rename", temp_, error);
  }
  // The archive's name made durable: a call on the archive itself.
  const bounded::Call call(at_, target_);
  // The rename is an entry in the folder, so the folder is what must be synced. A target given as
  // a bare file name has an empty parent, for which "." stands in.
  syncPath(target_.parent_path().empty() ? fs::path(".") : target_.parent_path());
}

// Creates the file or empties an existing one. Follow with write() and then close(), which syncs;
// a file left to the destructor is closed without a sync and without a report.
PushedFile::PushedFile(fs::path file) : file_(std::move(file)), at_(bounded::folder(file_.parent_path())) {
  const bounded::Call call(at_, file_);
  fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd_ < 0) throw ArchiveUnwritten("Cannot create " + file_.string() + ": " + std::strerror(errno), file_, errno);
  pushed_.reset(fd_);
}

PushedFile::~PushedFile() {
  if (fd_ < 0) return;
  const bounded::Call call(at_, file_);
  ::close(fd_);
}

void PushedFile::write(std::string_view piece) {
  const bounded::Call call(at_, file_);
  // write() may take part of the piece or be interrupted, so the loop goes on from the bytes
  // already taken. The offset counts over the whole file, across calls.
  for (std::size_t at = 0; at < piece.size();) {
    const ssize_t n = ::write(fd_, piece.data() + at, piece.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ArchiveUnwritten("Cannot write " + file_.string() + ": " + std::strerror(errno), file_, errno);
    pushed_.wrote(offset_, static_cast<std::size_t>(n));
    offset_ += static_cast<std::uint64_t>(n);
    at += static_cast<std::size_t>(n);
  }
}

void PushedFile::close() {
  const bounded::Call call(at_, file_);
  const int fd = fd_;
  // Given up first, so the destructor does not close it a second time, whichever step below
  // throws.
  fd_ = -1;
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    throw ArchiveUnwritten("Cannot sync " + file_.string() + ": " + std::strerror(error), file_, error);
  }
  if (::close(fd) != 0)
    throw ArchiveUnwritten("Cannot close " + file_.string() + ": " + std::strerror(errno), file_, errno);
}

// ---------------------------------------------------------------- reader

namespace {

// A zstd-compressed tar to read, freed however the reading ends.
struct TarReader {
  ::archive* a = archive_read_new();
  // Tar is the one format enabled, so a file in another container fails at opening or at its first
  // header.
  TarReader() {
    archive_read_support_filter_zstd(a);
    archive_read_support_format_tar(a);
  }
  ~TarReader() { archive_read_free(a); }
  TarReader(const TarReader&) = delete;
  TarReader& operator=(const TarReader&) = delete;
};

}  // namespace

// A quick look at an archive's head without reading its members. It returns nothing for a file
// that is no archive, or whose first member is not the manifest, as in the older layout; it does
// not throw for these.
std::optional<Manifest> leadingManifest(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  const Utf8Names names;
  const TarReader r;
  archive_entry* e = nullptr;
  const bounded::Call call(path.parent_path());
  if (archive_read_open_filename(r.a, path.c_str(), kChunk) != ARCHIVE_OK ||
      archive_read_next_header(r.a, &e) != ARCHIVE_OK)
    return std::nullopt;
  const char* raw = archive_entry_pathname_utf8(e);
  const std::string full = raw ? raw : "";
  const auto slash = full.find('/');
  if (slash == std::string::npos || full.substr(slash + 1) != kManifestMember || !archive_entry_size_is_set(e))
    return std::nullopt;
  // The head comes before the members' lines: no more is read.
  ManifestLines lines({});
  // 64 KiB is ample for the few lines of the head, and reading stops after the piece that holds
  // the first member line.
  std::string buf(64 << 10, '\0');
  for (;;) {
    const la_ssize_t n = archive_read_data(r.a, buf.data(), buf.size());
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    if (!lines.add(std::string_view(buf.data(), static_cast<std::size_t>(n)))) return std::nullopt;
    // What follows the first member line is not read, a line cut there neither.
    if (lines.membersBegun()) return lines.head();
  }
  std::string why;
  // Reached when the manifest lists no members; end() then judges the whole text.
  return lines.end(why);
}

// Reads an archive through once, stages its members and checks them. With a leading manifest, a
// member is held against the list before a file is made for it. In the older layout the members
// are collected and compared at the end. Most faults throw ArchiveRefused, and files already
// staged are then left to the caller.
ReadResult readArchive(const fs::path& path, std::uint64_t maxMemberBytes, const StageMember& stage,
                       const std::function<void(const Manifest&, const ListedMembers&)>& manifestFirst) {
  const Utf8Names names;
  const TarReader r;
  const bounded::Folder from = bounded::folder(path.parent_path());
  // Held in an optional so that it can end right after the opening instead of lasting through the
  // whole read.
  std::optional<bounded::Call> opening(std::in_place, from);
  if (archive_read_open_filename(r.a, path.c_str(), kChunk) != ARCHIVE_OK)
    throw ArchiveRefused(std::string("无法读取备份文件：") + archive_error_string(r.a));
  ReadResult result;
  std::string prefix;
  // What the manifest lists; for an archive of the older layout, also what
  // was read before (and after) it, judged against it at the end.
  ListedMembers listed, read;
  bool manifestMet = false, ended = false, anyRead = false;
  std::string buf(kChunk, '\0');
  opening.reset();
  for (;;) {
    archive_entry* e = nullptr;
    bounded::moved();
    const int rc = [&] {
      const bounded::Call call(from);
      return archive_read_next_header(r.a, &e);
    }();
    if (rc == ARCHIVE_EOF) break;
    if (rc != ARCHIVE_OK) throw ArchiveRefused(std::string("备份文件已损坏：") + archive_error_string(r.a));
    if (ended) throw ArchiveRefused("备份文件已损坏：" + std::string(kChangesMember) + " 之后还有成员");
    const char* raw = archive_entry_pathname_utf8(e);
    // Falls back to the unconverted name when no UTF-8 form is to be had; the checks below apply
    // to it just the same.
    if (!raw) raw = archive_entry_pathname(e);
    const std::string full = raw ? raw : "";
    const auto slash = full.find('/');
    const std::string top = full.substr(0, slash);
    const std::string name = slash == std::string::npos ? "" : full.substr(slash + 1);
    // The first member sets the top folder and the rest must share it: after "A/x", a member "B/y"
    // is refused.
    if (top.empty() || top == "." || top == ".." || (!prefix.empty() && top != prefix) ||
        !isKnownMember(name))
      throw ArchiveRefused("备份文件中有不允许的成员：" + full);
    prefix = top;
    // The staging below writes plain bytes to one file, so links, folders and devices have no
    // place here.
    if (archive_entry_filetype(e) != AE_IFREG || archive_entry_hardlink(e) != nullptr ||
        archive_entry_symlink(e) != nullptr)
      throw ArchiveRefused("备份文件中的成员不是普通文件：" + full);
    const bool manifest = name == kManifestMember;
    const bool changes = name == kChangesMember;
    if (manifest && manifestMet) throw ArchiveRefused("备份文件中的成员重复：" + full);
    if (!archive_entry_size_is_set(e)) throw ArchiveRefused("备份文件已损坏：" + full);
    const auto size = static_cast<std::uint64_t>(archive_entry_size(e));
    // The end member names what a leading manifest lists: it has no
    // meaning without one.
    if (changes && !result.manifestFirst) throw ArchiveRefused("备份文件中有不允许的成员：" + full);
    ended = changes;
    // The manifest and the end member are read a line at a time, of any size.
    if (!manifest && !changes && size > maxMemberBytes) throw ArchiveRefused("备份文件中的成员过大：" + full);
    std::size_t at = ListedMembers::npos;
    if (result.manifestFirst && !manifest && !changes) {
      // Unlisted, repeated and wrongly sized members are refused here, before stage() is asked for
      // a file. The position found is used again for the hash check after the body.
      at = listed.find(name);
      if (at == ListedMembers::npos) throw ArchiveRefused("备份文件中有清单未列出的成员：" + name);
      if (listed.state(at) != ListedMembers::State::Unread) throw ArchiveRefused("备份文件中的成员重复：" + full);
      if (listed.size(at) != size) throw ArchiveRefused("备份文件的成员校验失败：" + name);
    }
    // anyRead is set once another member has been read, so this is true only for a manifest that
    // leads the archive.
    const bool first = manifest && !anyRead;
    std::optional<ManifestLines> manifestLines;
    if (manifest) {
      manifestLines.emplace([&listed](std::string_view n, std::uint64_t s, const Sha256Digest& d) { listed.add(n, s, d); });
    }
    std::optional<ChangesLines> changesLines;
    std::string changesWhy;
    if (changes)
      changesLines.emplace([&](Changes::Entry&& entry) {
        // Only upload files may be named as changed; a database or key member in this list is
        // refused like an unlisted one.
        const std::size_t i =
            entry.member.rfind(kUploadMemberPrefix, 0) == 0 ? listed.find(entry.member) : ListedMembers::npos;
        if (i == ListedMembers::npos) {
          changesWhy = "备份文件末尾的 " + std::string(kChangesMember) + " 列出了清单中没有的上传文件：" + entry.member;
          return false;
        }
        // A member named twice is accepted, but enters the result once.
        if (listed.named(i)) return true;
        listed.setNamed(i);
        // The records a restore names come from the databases it restores.
        entry.records.clear();
        result.changes.entries.push_back(std::move(entry));
        return true;
      });
    Sha256 h;
    std::uint64_t got = 0;
    int fd = -1;
    fs::path target;
    std::function<void(std::uint64_t)> fits;
    if (!manifest && !changes) {
      StagedMember staged = stage(name, size);
      target = std::move(staged.file);
      fits = std::move(staged.fits);
      // Asked with the announced size before the file is created, and again in the loop with the
      // bytes that have arrived.
      if (fits) fits(size);
      fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd < 0) systemFail("Cannot create", target);
      try {
        sys::giveNewFileToAccount(target, 0600, fd);
      } catch (const std::runtime_error& error) {
        throw ArchiveRefused(error.what());
      }
    }
    for (;;) {
      const la_ssize_t n = archive_read_data(r.a, buf.data(), buf.size());
      if (n == 0) break;
      if (n < 0) {
        if (fd >= 0) ::close(fd);
        throw ArchiveRefused(std::string("备份文件已损坏：") + archive_error_string(r.a));
      }
      got += static_cast<std::uint64_t>(n);
      // Stops before the surplus is hashed or written; the size check after the loop then refuses
      // the archive.
      if (got > size) break;
      if (fits) {
        try {
          fits(got);
        } catch (...) {
          ::close(fd);
          throw;
        }
      }
      const std::string_view piece(buf.data(), static_cast<std::size_t>(n));
      if (manifestLines) {
        // The rest of a manifest already found bad is not read; end() below gives the reason.
        if (!manifestLines->add(piece)) break;
      } else if (changesLines) {
        if (!changesLines->add(piece)) break;
      } else {
        h.add(piece.data(), piece.size());
        if (::write(fd, piece.data(), piece.size()) != n) {
          ::close(fd);
          systemFail("Cannot write", target);
        }
      }
    }
    if (fd >= 0) ::close(fd);
    if (manifestLines) {
      std::string why;
      auto head = manifestLines->end(why);
      if (!head) throw ArchiveRefused(why);
      if (got != size) throw ArchiveRefused("备份文件已损坏：" + full);
      manifestMet = true;
      result.manifest = std::move(head);
      // Does two jobs: it refuses a manifest that lists a name twice, and it builds the index that
      // find() needs for members out of list order.
      if (auto twice = listed.index()) throw ArchiveRefused("备份文件的清单已损坏：" + *twice + " 列出了两次");
      if (first) {
        // First: what it lists bounds everything that follows.
        result.manifestFirst = true;
        if (manifestFirst) manifestFirst(*result.manifest, listed);
      }
      continue;
    }
    if (changesLines) {
      if (!changesWhy.empty()) throw ArchiveRefused(changesWhy);
      if (!changesLines->end()) throw ArchiveRefused(changesDamaged());
      if (got != size) throw ArchiveRefused("备份文件已损坏：" + full);
      continue;
    }
    if (got != size) throw ArchiveRefused("备份文件已损坏：" + full);
    anyRead = true;
    const Sha256Digest digest = h.digest();
    // Members other than uploads are reported with their hashes, in the order they were read.
    if (name.rfind(kUploadMemberPrefix, 0) != 0) result.others.push_back({name, size, hexOf(digest)});
    if (!result.manifestFirst) {
      read.add(name, size, digest);
      continue;
    }
    // An upload file that changed as it was packed is judged with the end
    // member; nothing else may differ.
    if (listed.sha256(at) == digest) {
      listed.setState(at, ListedMembers::State::Whole);
    } else if (name.rfind(kUploadMemberPrefix, 0) == 0) {
      // Not refused yet: the end member, which may name this file as changed, comes after it.
      listed.setState(at, ListedMembers::State::Differs);
    } else {
      throw ArchiveRefused("备份文件的成员校验失败：" + name);
    }
  }
  // An archive without a manifest does not throw; the caller must look whether result.manifest is
  // set.
  if (!result.manifest) return result;
  if (!result.manifestFirst) {
    // The older layout: every member read is one the manifest lists, as it
    // lists it, and it lists nothing more.
    if (auto twice = read.index()) throw ArchiveRefused("备份文件中的成员重复：" + prefix + "/" + *twice);
    // The first difference is held back until the loop is through, so an unlisted member is
    // reported ahead of it.
    std::optional<std::string> differs;
    for (std::size_t i = 0; i < read.count(); ++i) {
      const std::size_t at = listed.find(read.name(i));
      if (at == ListedMembers::npos) throw ArchiveRefused("备份文件中有清单未列出的成员：" + std::string(read.name(i)));
      listed.setState(at, ListedMembers::State::Whole);
      if (!differs && (listed.size(at) != read.size(i) || listed.sha256(at) != read.sha256(i)))
        differs = std::string(read.name(i));
    }
    if (differs) throw ArchiveRefused("备份文件的成员校验失败：" + *differs);
  }
  // A member that differs passes only if the end member named it. The second loop applies the same
  // rule to members that did not come at all. In the older layout none is named, so a listed
  // member that was not read is refused there.
  for (std::size_t i = 0; i < listed.count(); ++i)
    if (listed.state(i) == ListedMembers::State::Differs && !listed.named(i))
      throw ArchiveRefused("备份文件的成员校验失败：" + std::string(listed.name(i)));
  for (std::size_t i = 0; i < listed.count(); ++i)
    if (listed.state(i) == ListedMembers::State::Unread && !listed.named(i))
      throw ArchiveRefused("备份文件不完整，缺少：" + std::string(listed.name(i)));
  return result;
}

}  // namespace lumora::backup
