// The journal of one restore, <database folder>/restore.journal: what a
// later run must know to settle a restore that was cut short. Each line is
// appended and synced (file and folder) before the step it announces; a
// restore that ends removes the journal, one cut short leaves it.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "backup/core.h"

namespace lumora::backup {

// Where a restore stages the archive's members, beside their targets so
// that the renames of the apply stay on one file system: the upload files
// beside the upload folder as resolved (links followed), or inside it when
// it is a mount point of its own (sys::kRestoreStagingName) or no folder
// can be made beside it, and their aside copies likewise.
struct StagingPaths {
  std::filesystem::path files, databases, key;
};
StagingPaths stagingOf(const Installation& where);
// Where an earlier version staged the upload files and set them aside:
// beside the upload folder as named, which is another file system when
// that is a link or a mount point. A journal naming them is this
// installation's; its settling brings them onto the folder's own.
std::filesystem::path earlierFileStaging(const Installation& where);
std::filesystem::path earlierFileAsideBase(const Installation& where);
// The other of the two places this version may stage the upload files and
// set them aside in (inside the folder, or beside it), where a restore run
// by another account put them; empty for a mount point.
std::filesystem::path otherFileStaging(const Installation& where);
std::filesystem::path otherFileAsideBase(const Installation& where);
// Whether `p` (or, while it is not there, the nearest folder above it) lies
// on the file system and the mount of the upload folder as resolved, where
// a rename from the folder works.
bool onUploadFileSystem(const Installation& where, const std::filesystem::path& p);
// `.<name>.<what>` beside `folder`, on its file system.
std::filesystem::path besideFolder(const std::filesystem::path& folder, std::string_view what);
// Nothing at `p`, not even a dangling link.
bool isAbsent(const std::filesystem::path& p);
// The aside copies a restore of this version names: `base`, or the first of
// base.2, base.3, ... that was free.
std::filesystem::path fileAsideBase(const Installation& where);
std::filesystem::path keyAsideBase(const Installation& where);
// Whether `p` is `base` or one of its numbered names.
bool isNumberedCopy(const std::filesystem::path& p, const std::filesystem::path& base);
// Those of them that lie there, `base` first, then by number.
std::vector<std::filesystem::path> numberedCopies(const std::filesystem::path& base);
// What of a restore's files could not be removed, and why.
struct NotRemoved {
  std::filesystem::path path;
  std::string why;
};
// Each path goes, with all it holds; those still there after.
std::vector<NotRemoved> removeAll(const std::vector<std::filesystem::path>& paths);
// Everything staged goes.
std::vector<NotRemoved> removeStaging(const StagingPaths& staging);
// What was not removed, a line each, with the step that removes it; none
// when it left nothing.
std::vector<std::string> notRemovedLines(const std::vector<NotRemoved>& left);
// "  <path>（<bytes> 字节）": a leftover file or folder as the runs list it,
// its size the bytes of the files below it (links not followed).
std::string withSize(const std::filesystem::path& p);

// A database the restore replaces and its staged copy's file name.
struct JournalDatabase {
  std::string name, member;
};

// A journal that names a path this tool never writes for the installation:
// what names it, "<word> <path>".
class JournalDamaged : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class RestoreJournal {
 public:
  static std::filesystem::path pathOf(const Installation& where);
  // The journal a run left, nullopt when there is none. Throws when it is
  // there but cannot be read, or is no file; JournalDamaged when a staging
  // or aside path or a staged copy's name is not one a restore of this
  // installation writes, so that nothing it names is touched.
  static std::optional<RestoreJournal> find(const Installation& where);
  // A new journal for the restore `id` of `archive`, written and synced.
  static RestoreJournal begin(const Installation& where, const std::string& id, const std::filesystem::path& archive,
                              const StagingPaths& staging);

  // Appends "word value" and syncs it; what it records is known at once.
  void add(std::string_view word, const std::string& value);
  // The journal goes; its folder is synced.
  void remove();

  // The restore's own id: the mark its database transactions write.
  const std::string& id() const { return id_; }
  // Whether the journal still names that id (one cut or overwritten may
  // not): only then do the marks tell which side of its first commit the
  // restore stands on.
  bool idKnown() const;
  // The archive it restores, as its line names it; empty when lost.
  const std::string& archive() const { return archive_; }
  const StagingPaths& staging() const { return staging_; }
  const std::vector<JournalDatabase>& databases() const { return databases_; }
  const std::vector<std::filesystem::path>& fileAsides() const { return fileAsides_; }
  const std::vector<std::filesystem::path>& keyAsides() const { return keyAsides_; }
  // Whether the step of the upload files or of the key began: with no
  // database to restore, the point from which the restore goes forward.
  bool liveStepBegun() const { return liveStepBegun_; }

 private:
  void apply(std::string_view word, std::string_view value);
  void refuseForeignPaths(const Installation& where) const;
  std::filesystem::path path_;
  std::string id_, archive_;
  StagingPaths staging_;
  std::vector<JournalDatabase> databases_;
  std::vector<std::filesystem::path> fileAsides_, keyAsides_;
  bool liveStepBegun_ = false;
};

}  // namespace lumora::backup
