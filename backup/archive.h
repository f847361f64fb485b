// The backup archive: a pax tar compressed with zstd, written once under a
// temporary name and renamed, never updated in place; its manifest of our
// own (what it holds, with the size and SHA-256 of every member) comes
// first, so that a restore knows every member before it writes one, and
// what of the upload files went or changed after the manifest was written
// is named in a member at its end. Archives of earlier versions carry the
// manifest last, and are still read.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "backup/bounded_calls.h"
#include "platform/sys/archive_record.h"
#include "platform/sys/pushed_writes.h"

struct archive;

namespace lumora::backup {

inline constexpr std::string_view kManifestMember = sys::kArchiveManifestMember;
// Where an upload file lies in the archive: "Quellin/file/a/b.doc".
inline constexpr std::string_view kUploadMemberPrefix = "Quellin/file/";
inline constexpr int kManifestFormat = 1;
// An archive that lacks files the databases list names them, which a
// reader of format 1 would take for a damaged manifest.
inline constexpr int kManifestFormatLacking = 2;

// The member at the archive's end that names the upload files the archive
// does not hold as its manifest lists them. A reader that knows no such
// member refuses the archive, rather than restore those files wrongly.
inline constexpr std::string_view kChangesMember = "QuellinBackUp.changes";

using Sha256Digest = std::array<unsigned char, 32>;
std::string hexOf(const Sha256Digest& digest);

struct MemberInfo {
  std::string name;  // below the system folder's own name: "database/QuellinOA.backup"
  std::uint64_t size = 0;
  std::string sha256;  // lower-case hex
};

struct Manifest {
  int format = kManifestFormat;
  std::string engine;       // "sqlite" or "postgresql"
  std::string time;         // when the backup was made, in the general date form
  std::string description;  // "kv-backup at:" date "(" time ")"
  // Per database: its schema version, or absent when the server had none.
  struct Database {
    std::string name;    // LumoraOA, LumoraOASample
    std::string member;  // its member, "" when absent
    std::optional<long long> schemaVersion;
  };
  std::vector<Database> databases;
  std::vector<MemberInfo> members;  // every member but the manifest
  // Files the databases listed that the upload folder lacked at the backup,
  // each with the records that list it (format 2 only).
  struct Missing {
    std::string name;
    std::string records;
  };
  std::vector<Missing> missing;
  // The store whose backup wrote it and the archive's path then, links
  // followed, for the next backup to that path; empty in earlier ones.
  std::string ownerStoreId, ownerStore, ownerArchive;

  std::string text() const;
  // The text around the members' lines, for a writer that puts many lines
  // of its own before them: text() is head(), the lines, then tail().
  std::string head() const;
  std::string tail() const;
  // A member's line, added to `out`.
  static void addMemberLine(std::string& out, std::string_view sha256, std::uint64_t size, std::string_view name);
  // nullopt and the reason when the text is not a manifest of this format.
  static std::optional<Manifest> parse(std::string_view text, std::string& why);
};

// What the end member says: each upload member the manifest lists that the
// archive does not hold as listed, why, and the records that list the file
// (empty when none does). A restore puts none of them back.
struct Changes {
  enum class Why { Gone, Link, Replaced, Shrunk, Changed, Unread };
  struct Entry {
    std::string member;  // "Quellin/file/..."
    Why why = Why::Gone;
    std::string records;
  };
  std::vector<Entry> entries;

  std::string text() const;
  static std::optional<Changes> parse(std::string_view text, std::string& why);
  // What the administrator reads: "已不在", "内容已改变", ...
  static std::string_view said(Why why);
};

// The archive's own file could not be made, written, synced or renamed in:
// `file` and the system's error, for the tool's line (archiveWriteFailure).
class ArchiveUnwritten : public std::runtime_error {
 public:
  ArchiveUnwritten(const std::string& what, std::filesystem::path file, int error)
      : std::runtime_error(what), file_(std::move(file)), error_(error) {}
  const std::filesystem::path& file() const { return file_; }
  int error() const { return error_; }

 private:
  std::filesystem::path file_;
  int error_;
};

// Writes <target>.tmp beside the target, mode 0600, each write a call
// noted in its folder and pushed to the disk as it goes (a few MiB at a
// time); finish() closes it, fsyncs and renames it over the target, unless
// the run was cut by then. Dropped unfinished, the temporary file goes and
// the target stays as it was.
class ArchiveWriter {
 public:
  ArchiveWriter(std::filesystem::path target, std::string prefix);
  ~ArchiveWriter();
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  // Streams the file in as prefix/name, hashing it on the way. With
  // `expected` (what the manifest already says of it), a file that is no
  // longer of that size and content fails the archive.
  void addFile(const std::filesystem::path& source, const std::string& name, const MemberInfo* expected = nullptr);
  void addText(const std::string& name, std::string_view data);
  // A member of `size` bytes written piece by piece: the pieces must come
  // to that size.
  void beginMember(const std::string& name, std::uint64_t size);
  void addData(std::string_view data);
  // The first `size` bytes of the open file, as measured: whole when they
  // hash to `sha256`; a file that shrank as it was read is made up with
  // zeros to the size its header declares.
  enum class Packed { Whole, Shrunk, Changed };
  Packed addMeasured(int fd, const std::string& name, std::uint64_t size, const Sha256Digest& sha256);
  // Called as each piece of a file goes in.
  void onMoved(std::function<void()> moved) { moved_ = std::move(moved); }
  void finish();

 private:
  void header(const std::string& name, std::uint64_t size);
  [[noreturn]] void fail(const std::string& what);
  [[noreturn]] static void unwritten(const std::string& what, const std::filesystem::path& file, int error);
  static ssize_t written(::archive*, void* self, const void* data, std::size_t n);
  std::filesystem::path target_, temp_;
  bounded::Folder at_;  // the archive's folder, each call on it noted
  std::optional<bounded::Partial> partial_;
  std::string prefix_;
  ::archive* a_ = nullptr;
  int fd_ = -1;
  std::uint64_t offset_ = 0;
  sys::PushedWrites pushed_;
  bool done_ = false;
  std::function<void()> moved_;
};

// A file written piece by piece, mode 0600, each write a call noted in its
// folder and pushed to the disk as it goes: the copy another program (pg_dump)
// writes into a pipe. Throws ArchiveUnwritten with the system's error.
class PushedFile {
 public:
  explicit PushedFile(std::filesystem::path file);
  ~PushedFile();
  PushedFile(const PushedFile&) = delete;
  PushedFile& operator=(const PushedFile&) = delete;
  void write(std::string_view piece);
  // Synced and closed.
  void close();

 private:
  std::filesystem::path file_;
  bounded::Folder at_;
  int fd_ = -1;
  std::uint64_t offset_ = 0;
  sys::PushedWrites pushed_;
};

// Thrown by the reader and the restore's checks: the text shown to the user.
class ArchiveRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The members a manifest lists (or a reader met), each a compact record,
// its name in blocks shared by all: a restore holds one for each of
// millions of files.
class ListedMembers {
 public:
  static constexpr std::size_t npos = std::size_t(-1);
  enum class State : std::uint8_t { Unread, Whole, Differs };

  void add(std::string_view name, std::uint64_t size, const Sha256Digest& sha256);
  std::size_t count() const { return records_.size(); }
  std::string_view name(std::size_t i) const;
  std::uint64_t size(std::size_t i) const { return records_[i].size; }
  const Sha256Digest& sha256(std::size_t i) const { return records_[i].sha256; }
  State state(std::size_t i) const { return records_[i].state; }
  void setState(std::size_t i, State s) { records_[i].state = s; }
  // Named by the end member.
  bool named(std::size_t i) const { return records_[i].named; }
  void setNamed(std::size_t i) { records_[i].named = true; }
  // After the last add: the names indexed; the first name listed twice,
  // if one is.
  std::optional<std::string> index();
  // The member of that name, npos for none: the one after the last found
  // first (the order a backup packs them in), else from the index.
  std::size_t find(std::string_view name);

 private:
  struct Record {
    std::uint32_t block = 0, offset = 0, length = 0;
    State state = State::Unread;
    bool named = false;
    std::uint64_t size = 0;
    Sha256Digest sha256{};
  };
  std::vector<std::string> blocks_;
  std::deque<Record> records_;  // grown without a copy of them all
  std::vector<std::pair<std::uint64_t, std::uint32_t>> byHash_;
  std::size_t next_ = 0;
};

// A manifest read a line at a time as its text comes, never whole: its
// head (engine, time, databases, owner, missing files) kept, each member
// line handed to `member`. The first fault stops it, with the reason.
class ManifestLines {
 public:
  using Member = std::function<void(std::string_view name, std::uint64_t size, const Sha256Digest& sha256)>;
  explicit ManifestLines(Member member) : member_(std::move(member)) {}
  // False once the text is not a manifest of this format.
  bool add(std::string_view piece);
  // The text ended: the head (members left out), or nullopt and `why`.
  std::optional<Manifest> end(std::string& why);
  // Whether a member line has been met (the head is whole by then), and
  // the head so far.
  bool membersBegun() const { return membersBegun_; }
  const Manifest& head() const { return head_; }

 private:
  bool line(std::string_view line);
  Member member_;
  Manifest head_;
  std::string partial_, why_;
  bool first_ = true, failed_ = false, membersBegun_ = false;
};

// Reads the archive once. For each member (a regular file, its name checked
// and cut below the system folder's name) `stage` gives the file to write it
// to, told the size the member declares, and the check of its room; its
// size and SHA-256 are taken while it streams, and each staged file is the
// account's (sys::giveNewFileToAccount) as it is made; none is synced, the
// caller syncs their file systems. The manifest and the end member are
// read a line at a time. When the manifest comes first, `manifestFirst`
// sees it before anything is staged, and every later member is refused
// before a byte of it is written unless the manifest lists it with its
// size, and refused as soon as its content differs, but for an upload
// file's, which the end member must then name; at the end each listed
// member was read or is named there. An archive of the older layout (the
// manifest last) is judged against it at its end. Throws ArchiveRefused on
// anything unexpected.
struct ReadResult {
  std::optional<Manifest> manifest;  // its head, members left out; none when it has none
  bool manifestFirst = false;
  Changes changes;                   // what the end member names (their records left out)
  std::vector<MemberInfo> others;    // the members read that are no upload files
};
struct StagedMember {
  std::filesystem::path file;
  // Told the size the member declares before a byte of it is written, then
  // the bytes it has come to as it streams (before they are written);
  // throws ArchiveRefused once they would not fit. None: no bound.
  std::function<void(std::uint64_t bytes)> fits;
};
using StageMember = std::function<StagedMember(const std::string& name, std::uint64_t size)>;
ReadResult readArchive(const std::filesystem::path& archive, std::uint64_t maxMemberBytes, const StageMember& stage,
                       const std::function<void(const Manifest&, const ListedMembers&)>& manifestFirst = {});

// The head of the manifest of an archive that carries it first, read no
// further than its first member line; nullopt for none there, an older
// archive or one that cannot be read.
std::optional<Manifest> leadingManifest(const std::filesystem::path& archive);

// A regular file's size and SHA-256, as a member of the name would list it.
// `chunk` is told after each piece read.
MemberInfo describeFile(const std::filesystem::path& file, const std::string& name,
                        const std::function<void()>& chunk = {});
// What an open file holds from where it is read to its end: its size and
// SHA-256; throws std::system_error naming `file` when a read fails.
struct Measure {
  std::uint64_t size = 0;
  Sha256Digest sha256{};
};
Measure measureOpen(int fd, const std::function<std::filesystem::path()>& file, const std::function<void()>& chunk = {});

// Whether a member name (below the system folder's name) is one of the
// forms a backup writes: "Quellin/file/<normalised relative path>", the
// two database files, "registry/machine.key", the manifest or the end member.
bool isKnownMember(std::string_view name);

// SHA-256 of a file, lower-case hex.
std::string sha256OfFile(const std::filesystem::path& file);

// fsync of a file or folder; throws std::system_error.
void syncPath(const std::filesystem::path& p);

}  // namespace lumora::backup
