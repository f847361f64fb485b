// Attachment rows and their files.
#include "runtime/files/attachment_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <filesystem>
#include <set>

#include "platform/value/vb.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/files/upload_calls.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::runtime::files {
namespace {

namespace fs = std::filesystem;

// " AND Type = ?" for every mark (or only those that scope the serial),
// with the values after the owner key.
struct Where {
  std::string sql;
  std::vector<Value> params;
};

Where ownerRows(const AttachmentTable& t, long long owner, bool serialScope) {
  Where w{" WHERE " + t.ownerColumn + " = ?", {Value(owner)}};
  for (const KindMark& m : t.marks) {
    if (serialScope && !m.scopesSerial) continue;
    w.sql += " AND " + m.column + " = ?";
    w.params.emplace_back(m.value);
  }
  return w;
}

long long nextSerial(db::Connection& conn, const AttachmentTable& t, long long owner) {
  const Where w = ownerRows(t, owner, true);
  const Value top = conn.scalar("SELECT MAX(" + t.serialColumn + ") FROM " + t.table + w.sql, w.params);
  return top.isBlank() ? 1 : top.toInt64() + 1;
}

// Whether the save gives the name a file again, so that its old file is
// not removed after the commit but replaced.
bool isGivenAgain(const FileChanges& changes, const std::string& name) {
  return std::any_of(changes.moves().begin(), changes.moves().end(),
                     [&](const FileChanges::Move& m) { return m.stored == name; });
}

std::string temporaryName() { return temporaryUploadName(); }

// A name of the journal relative to the upload folder; nothing for one
// that would leave it.
std::optional<fs::path> belowRoot(const fs::path& root, const std::string& relative) {
  const fs::path rel = fs::path(relative).lexically_normal();
  if (rel.empty() || rel.is_absolute()) return std::nullopt;
  for (const fs::path& part : rel)
    if (part == ".." || part == ".") return std::nullopt;
  return root / rel;
}

// The folder entry of a file just made or renamed reaches the disk: in a
// step's body, or at the start.
void syncFolderNow(const fs::path& file) {
  const int fd = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void syncFolderOf(const fs::path& file) {
  uploadStep(file.parent_path(), UploadCall::Form::Write, [file] { syncFolderNow(file); });
}

// The journal row of a file the save wrote under `temporary`; it commits
// or rolls back with the save.
void journal(PageContext& ctx, const std::string& temporary, const std::string& stored, FileChanges& changes) {
  const fs::path root = ctx.env.settings.uploadRoot;
  ctx.db().execute("INSERT INTO OA_FileMove (TempName, StoredName) VALUES (?, ?)",
                   {uploadPath(ctx, {temporary}).lexically_relative(root).generic_string(),
                    uploadPath(ctx, {stored}).lexically_relative(root).generic_string()});
  changes.move({temporary, stored, ctx.db().lastInsertId("OA_FileMove")});
}

// Copies the file to a new name (never over another file), bytes and
// folder entry on disk before the journal row can commit. A target it
// could not fill is removed; the failure is the upload's own words, never
// a path. False when the source is no regular file.
bool copyNew(const fs::path& source, const fs::path& target) {
  // Read for a save: past the bound it fails as the save's writes do.
  const std::optional<fs::path> from = uploadStep(source.parent_path(), UploadCall::Form::Write, [source] {
    const fs::path stored = asStored(source);
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(stored, ec)) ? std::optional<fs::path>(stored) : std::nullopt;
  });
  if (!from) return false;
  const bool done = uploadStep(
      target.parent_path(), UploadCall::Form::Write,
      [from = *from, target] {
        std::error_code ec;
        bool copied = fs::copy_file(from, target, ec);
        if (copied) {
          const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
          copied = fd >= 0 && ::fsync(fd) == 0;
          if (fd >= 0) ::close(fd);
        }
        // EEXIST: another file has the name, which is never touched.
        if (!copied && ec != std::errc::file_exists) fs::remove(target, ec);
        return copied;
      },
      {target});
  if (!done) uploadWriteFailed();
  syncFolderOf(target);
  return true;
}

// Writes the bytes to a new name, as copyNew writes a copy.
void writeNew(const fs::path& target, std::shared_ptr<const std::string> bytes) {
  const bool done = uploadStep(
      target.parent_path(), UploadCall::Form::Write,
      [target, bytes] {
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        bool written = fd >= 0;
        for (std::size_t at = 0; written && at < bytes->size();) {
          const ssize_t n = ::write(fd, bytes->data() + at, bytes->size() - at);
          if (n < 0 && errno == EINTR) continue;
          written = n > 0;
          if (written) at += static_cast<std::size_t>(n);
        }
        written = written && ::fsync(fd) == 0;
        if (fd >= 0 && ::close(fd) != 0) written = false;
        // A name another file had (EEXIST) is never touched.
        if (!written && fd >= 0) ::unlink(target.c_str());
        return written;
      },
      {target});
  if (!done) uploadWriteFailed();
  syncFolderOf(target);
}

void removeUpload(PageContext& ctx, const std::string& name) {
  if (name.empty()) return;
  guard(ctx, "deletefile", [&] { deletefile(ctx, uploadPath(ctx, {name}).string()); });
}

// A new file of a save that did not keep it: at once where its folder
// answers, else once it does.
void removeNew(PageContext& ctx, const std::string& name) {
  if (!name.empty()) removeNowOrLater(uploadPath(ctx, {name}));
}

}  // namespace

std::vector<StoredAttachment> storedAttachments(db::Connection& conn, const AttachmentTable& t, long long owner) {
  const Where w = ownerRows(t, owner, false);
  const std::string key = t.rowKey.empty() ? std::string() : ", " + t.rowKey;
  std::vector<StoredAttachment> out;
  for (const auto& row : conn.query("SELECT " + t.serialColumn + " AS Serial, " + t.nameColumn + " AS Name, " +
                                        t.titleColumn + " AS Title" + key + " FROM " + t.table + w.sql +
                                        " ORDER BY " + t.serialColumn + (t.rowKey.empty() ? "" : ", " + t.rowKey),
                                    w.params)) {
    StoredAttachment a;
    a.serial = row["Serial"].isBlank() ? 0 : row["Serial"].toInt64();
    a.fileName = row["Name"].toText();
    a.title = row["Title"].toText();
    if (!t.rowKey.empty()) a.rowKey = row[t.rowKey];
    out.push_back(std::move(a));
  }
  return out;
}

bool hasAttachments(db::Connection& conn, const AttachmentTable& t, long long owner) {
  const Where w = ownerRows(t, owner, false);
  return !conn.query("SELECT " + t.serialColumn + " FROM " + t.table + w.sql, w.params).eof();
}

std::string deleteBox(std::size_t n, std::initializer_list<std::pair<std::string_view, std::string>> hidden,
                      FieldIds ids) {
  const std::string i = std::to_string(n);
  const auto named = [&](std::string_view name) {
    const std::string full = std::string(name) + i;
    return "name=\"" + full + "\"" + (ids == FieldIds::Named ? " id=\"" + full + "\"" : std::string());
  };
  std::string out = "<input type=\"checkbox\" " + named("DelAttach") + " value=\"1\">删除附件" + i;
  for (const auto& [name, value] : hidden)
    out += "<input type=\"hidden\" " + named(name) + " value=\"" + html::attr(value) + "\">";
  return out;
}

std::vector<Value> tickedValues(const UpLoadClass& up, std::string_view field) {
  std::vector<Value> out;
  if (!up.FormItem) return out;
  for (const std::string& name : *up.FormItem) {
    if (name.size() < 9 || !iequals(std::string_view(name).substr(0, 9), "DelAttach")) continue;
    if (up.Form(name).toText() != "1") continue;
    out.push_back(up.Form(std::string(field) + name.substr(9)));
  }
  return out;
}

std::vector<Value> tickedValuesAfter(const UpLoadClass& up, std::size_t places) {
  std::vector<Value> out;
  if (!up.FormItem) return out;
  const std::vector<std::string>& names = *up.FormItem;
  for (std::size_t i = 1; i < names.size(); ++i) {
    if (names[i].size() < 9 || !iequals(std::string_view(names[i]).substr(0, 9), "DelAttach")) continue;
    if (up.Form(names[i]).toText() != "1" || i + places >= names.size()) continue;
    out.push_back(up.Form(names[i + places]));
  }
  return out;
}

void FileChanges::move(Move m) { moves_.push_back(std::move(m)); }

void FileChanges::release(std::string stored) {
  if (!stored.empty()) freed_.push_back(std::move(stored));
}

bool placeUpload(PageContext& ctx, UpLoadClass& up, std::string_view field, const std::string& storedName,
                 FileChanges& changes) {
  assert(ctx.db().inTransaction() && "a file waiting for the commit is journaled in its transaction");
  uploadPath(ctx, {storedName});  // refuses a name that would leave the folder
  // Written before the transaction began (commitWhen), journaled now.
  if (const std::optional<std::string> staged = up.TakeStaged(field)) {
    journal(ctx, *staged, storedName, changes);
    return true;
  }
  const std::string temporary = temporaryName();
  switch (up.SaveNew(field, temporary)) {
    case UpLoadClass::NewFile::NoFile: return false;
    case UpLoadClass::NewFile::Written: break;
    case UpLoadClass::NewFile::NameTaken: throw VbError(vberr::kInvalidCall, "The upload could not be kept for its save");
  }
  journal(ctx, temporary, storedName, changes);
  return true;
}

StagedCopies::StagedCopies(PageContext& ctx) : ctx_(ctx) {}

StagedCopies::~StagedCopies() {
  for (const auto& [source, temporary] : copies_)
    if (!taken_.contains(temporary)) removeNew(ctx_, temporary);
}

bool StagedCopies::stage(const fs::path& source) {
  assert(!ctx_.db().inTransaction() && "the copy is made before the save's transaction");
  const std::string temporary = temporaryName();
  if (!copyNew(source, uploadPath(ctx_, {temporary}))) return false;
  copies_.emplace(source.lexically_normal().string(), temporary);
  return true;
}

void StagedCopies::stageBytes(const std::string& label, std::string_view bytes) {
  assert(!ctx_.db().inTransaction() && "the file is written before the save's transaction");
  const std::string temporary = temporaryName();
  // A copy of its own: the step may outlive the page's wait.
  writeNew(uploadPath(ctx_, {temporary}), std::make_shared<const std::string>(bytes));
  copies_.emplace(fs::path(label).lexically_normal().string(), temporary);
}

bool StagedCopies::place(const fs::path& source, const std::string& storedName, FileChanges& changes) {
  assert(ctx_.db().inTransaction() && "a file waiting for the commit is journaled in its transaction");
  uploadPath(ctx_, {storedName});
  const auto [from, to] = copies_.equal_range(source.lexically_normal().string());
  for (auto it = from; it != to; ++it) {
    if (taken_.contains(it->second)) continue;
    journal(ctx_, it->second, storedName, changes);
    taken_.insert(it->second);
    return true;
  }
  return false;
}

bool holdOwner(db::Connection& conn, const AttachmentTable& t, long long owner) {
  return conn.execute("UPDATE " + t.ownerTable + " SET " + t.ownerKey + " = " + t.ownerKey + " WHERE " + t.ownerKey +
                          " = ?",
                      {Value(owner)}) > 0;
}

void removeAttachments(PageContext& ctx, const AttachmentTable& t, long long owner, std::string_view column,
                       const std::vector<Value>& keys, FileChanges& changes) {
  for (const Value& posted : keys) {
    const std::optional<long long> key = whole::read(posted, whole::kKey);
    if (!key) continue;
    Where w = ownerRows(t, owner, false);
    w.sql += " AND " + std::string(column) + " = ?";
    w.params.emplace_back(*key);
    for (const auto& row : ctx.db().query("SELECT " + t.nameColumn + " AS Name FROM " + t.table + w.sql, w.params))
      changes.release(row["Name"].toText());
    ctx.db().execute("DELETE FROM " + t.table + w.sql, w.params);
  }
}

void storePostedFiles(PageContext& ctx, UpLoadClass& up, const AttachmentTable& t, long long owner,
                      FileChanges& changes, std::initializer_list<std::string_view> others) {
  assert(ctx.db().inTransaction() && "serial numbers are taken inside the writing transaction");
  if (!up.FileItem || up.FileItem->size() < 2) return;
  if (!holdOwner(ctx.db(), t, owner)) throw VbError(vberr::kInvalidCall, "The record of the attachments is gone");
  std::string columns = t.ownerColumn;
  std::string marks;
  std::vector<Value> head = {Value(owner)};
  for (const KindMark& m : t.marks) {
    columns += ", " + m.column;
    marks += ", ?";
    head.emplace_back(m.value);
  }
  const std::string insert = "INSERT INTO " + t.table + " (" + columns + ", " + t.serialColumn + ", " + t.nameColumn +
                             ", " + t.titleColumn + ") VALUES (?" + marks + ", ?, ?, ?)";
  const std::vector<std::string>& fields = *up.FileItem;
  for (std::size_t i = 1; i < fields.size(); ++i) {
    const std::string& field = fields[i];
    if (std::any_of(others.begin(), others.end(), [&](std::string_view o) { return iequals(o, field); })) continue;
    const long long serial = nextSerial(ctx.db(), t, owner);
    const std::string stored = t.storedName(owner, serial, up.Form(field + "_Ext").toText());
    if (!placeUpload(ctx, up, field, stored, changes)) continue;
    std::string title = up.Form("AttachTitle" + (field.size() > 6 ? field.substr(6) : std::string())).toText();
    if (t.titleLength > 0) title = vb::left(title, static_cast<long long>(t.titleLength));
    std::vector<Value> values = head;
    values.insert(values.end(), {Value(serial), Value(stored), Value(title)});
    ctx.db().execute(insert, values);
  }
}

void commitFiles(PageContext& ctx, const FileChanges& changes) {
  for (const FileChanges::Move& m : changes.moves()) {
    bool left = false;
    guard(ctx, "renamefile", [&] {
      const fs::path target = uploadPath(ctx, {m.stored});
      const fs::path from = uploadPath(ctx, {m.temporary});
      try {
        // The rename and its folder's entry on disk, in one step.
        const bool placed = uploadStep(target.parent_path(), UploadCall::Form::Write, [from, target] {
          std::error_code ec;
          fs::rename(from, target, ec);
          // A folder named by the record's new key is made at its commit.
          if (ec == std::errc::no_such_file_or_directory && !fs::exists(target.parent_path())) {
            fs::create_directories(target.parent_path(), ec);
            if (!ec) syncFolderNow(target.parent_path());
            if (!ec) fs::rename(from, target, ec);
          }
          // Another host's start may have put it in place first.
          if (ec && !(ec == std::errc::no_such_file_or_directory && fs::exists(target))) return false;
          syncFolderNow(target);
          return true;
        });
        if (!placed) uploadWriteFailed();  // the words of a write, never the path
      } catch (const UploadWriteNotAnswered&) {
        // Committed, it stands: its journal row puts the file in place once
        // the rename returns, or at the next start.
        left = true;
        return;
      }
      ctx.db().execute("DELETE FROM OA_FileMove WHERE MoveID = ?", {m.journal});
    });
    if (left) break;
  }
  for (const std::string& name : changes.freed())
    if (!isGivenAgain(changes, name)) removeUpload(ctx, name);
}

void discardFiles(PageContext& ctx, const FileChanges& changes) {
  assert(!ctx.db().inTransaction() && "the new files go once their journal rows rolled back");
  for (const FileChanges::Move& m : changes.moves()) removeNew(ctx, m.temporary);
}

int completeFileMoves(db::Connection& conn, const fs::path& uploadRoot) {
  int done = 0;
  for (const auto& row : conn.query("SELECT MoveID, TempName, StoredName FROM OA_FileMove ORDER BY MoveID")) {
    const std::optional<fs::path> from = belowRoot(uploadRoot, row["TempName"].toText());
    const std::optional<fs::path> to = belowRoot(uploadRoot, row["StoredName"].toText());
    std::error_code ec;
    // Gone already when the save's own commit, or another host, did it; a
    // rename that fails keeps its row for the next start.
    if (from && to && fs::is_regular_file(fs::symlink_status(*from, ec))) {
      fs::rename(*from, *to, ec);
      if (ec == std::errc::no_such_file_or_directory && !fs::exists(to->parent_path())) {
        fs::create_directories(to->parent_path(), ec);
        if (!ec) fs::rename(*from, *to, ec);
      }
      if (ec) continue;
      {
        http::FolderCalls calls;
        calls.in(to->parent_path().lexically_normal().string(), true);
        syncFolderNow(*to);
      }
      ++done;
    }
    conn.execute("DELETE FROM OA_FileMove WHERE MoveID = ?", {row["MoveID"]});
  }
  return done;
}

UploadSweep sweepUploadFolder(db::Connection& conn, const fs::path& uploadRoot, fs::file_time_type before) {
  UploadSweep sweep;
  sweep.completed = completeFileMoves(conn, uploadRoot);
  // A row whose rename failed keeps its file for the next start.
  std::set<fs::path> journaled;
  for (const auto& row : conn.query("SELECT TempName FROM OA_FileMove ORDER BY MoveID"))
    if (const std::optional<fs::path> p = belowRoot(uploadRoot, row["TempName"].toText())) journaled.insert(p->lexically_normal());
  sweep.removed = removeInterruptedUploads(uploadRoot, before, journaled);
  return sweep;
}

UpLoadClass readSavePost(PageContext& ctx, std::string_view folder, std::string_view connection) {
  PQdbconnI_init(ctx, connection);
  PQuploadclassI_init(ctx);
  PQhtfunctionI_init(ctx);
  UpLoadClass up(ctx);
  up.SavePath(Value(std::string(folder)));
  up.AutoSave(Value(2));
  up.UpLoadDo();
  return up;
}

void stagePostedFiles() {
  for (UpLoadClass* up : UpLoadClass::ReadersOfThisThread()) up->StageFiles(temporaryName);
}

bool commitWhen(PageContext& ctx, const std::function<bool(FileChanges&)>& save) {
  // The posted files are written before the transaction: a write that waits
  // holds no database lock or connection, and a folder that does not answer
  // fails the save before it begins.
  stagePostedFiles();
  FileChanges changes;
  bool kept = false;
  try {
    auto tx = ctx.db().begin();
    kept = save(changes);
    if (kept) tx.commit();
  } catch (...) {
    discardFiles(ctx, changes);
    throw;
  }
  // The transaction has rolled back before its files go.
  if (!kept) {
    discardFiles(ctx, changes);
    return false;
  }
  commitFiles(ctx, changes);
  return true;
}

void saveWithFiles(PageContext& ctx, const std::function<void(FileChanges&)>& save) {
  try {
    commitWhen(ctx, [&](FileChanges& changes) {
      save(changes);
      return true;
    });
  } catch (const Refusal& r) {
    ctx.response.write(r.text);
    endPage();
  }
}

}  // namespace lumora::runtime::files
