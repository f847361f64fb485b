// File-system functions over the upload folder, each under its own
// standard error handler.
#include "runtime/files/fs_helpers.h"

#include "platform/http/later_removals.h"
#include "runtime/files/upload_calls.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

namespace lumora::runtime::files {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void refusePath() {
  throw VbError(vberr::kInvalidCall, "Invalid procedure call or argument: path outside the upload folder");
}

// The file-system object's own numbers and texts, never the disk path.
[[noreturn]] void failFs(const std::error_code& ec) {
  const int e = ec.value();
  if (e == EACCES || e == EPERM || e == EROFS || e == ENOTEMPTY) throw VbError(70, "Permission denied");
  if (e == ENOENT || e == ENOTDIR) throw VbError(76, "Path not found");
  if (e == EEXIST) throw VbError(58, "File already exists");
  throw VbError(vberr::kInvalidCall, ec.message());
}

// Runs fn with a failure of the file system turned into the object's error.
template <class F>
auto translated(F&& fn) {
  try {
    return fn();
  } catch (const fs::filesystem_error& e) {
    failFs(e.code());
  }
}

bool isBadPart(std::string_view part) {
  return part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos;
}

// The disk path a caller passed, checked to lie below the upload folder
// `root`; made inside the step, since it asks the file system where the
// folders on its way lie.
fs::path confined(const fs::path& uploads, const std::string& given) {
  std::string text = given;
  if (text.empty() || text.front() != '/') refusePath();
  while (text.size() > 1 && text.back() == '/') text.pop_back();  // "file/x/" names the folder x
  for (std::size_t start = 1; start <= text.size();) {
    const std::size_t end = std::min(text.find('/', start), text.size());
    if (isBadPart(std::string_view(text).substr(start, end - start))) refusePath();
    start = end + 1;
  }
  const fs::path path(text);
  const fs::path root = fs::weakly_canonical(uploads);
  // Links on the way are resolved, the last part itself is not: deleting a
  // link removes the link.
  const fs::path real = fs::weakly_canonical(path.parent_path()) / path.filename();
  const fs::path rel = real.lexically_relative(root);
  if (rel.empty() || rel == "." || *rel.begin() == "..") refusePath();
  return real;
}

// A caller's path as its calls are counted: the upload folder for a path
// that is refused anyway.
fs::path placeOf(const PageContext& ctx, const Value& v) {
  const fs::path path = fs::path(v.cstr()).lexically_normal();
  return path.is_absolute() && path.has_relative_path() ? path : uploadFolder(ctx);
}

// The folder a caller's file lies in.
fs::path folderOf(const PageContext& ctx, const Value& v) { return placeOf(ctx, v).parent_path(); }

bool isReadOnly(const fs::path& p) {
  return (fs::status(p).permissions() & fs::perms::owner_write) == fs::perms::none;
}

// Opens every folder of the tree for the owner so a forced delete can
// remove read-only entries below it; links are not followed.
void openTree(const fs::path& folder) {
  std::error_code ec;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_directory() && !entry.is_symlink()) openTree(entry.path());
  }
}

void removeFile(const fs::path& p) {
  if (!fs::is_regular_file(p)) return;
  // The file-system object refuses read-only files without the force option.
  if (isReadOnly(p)) throw VbError(70, "Permission denied");
  fs::remove(p);
}

void copyOver(const fs::path& from, const fs::path& to) {
  if (!fs::is_regular_file(from)) return;
  if (fs::exists(to) && isReadOnly(to)) throw VbError(70, "Permission denied");
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

void removeFolder(const fs::path& p) {
  if (!fs::is_directory(fs::symlink_status(p))) return;
  openTree(p);
  fs::remove_all(p);
}

void makeFolder(const fs::path& p) {
  if (fs::is_directory(p)) return;
  fs::create_directory(p);  // one level: a missing parent fails
}

// The names of the files directly in the folder; none when it is missing.
std::vector<std::string> filesIn(const fs::path& p) {
  std::vector<std::string> names;
  if (!fs::is_directory(p)) return names;
  for (const auto& entry : fs::directory_iterator(p))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  return names;
}

}  // namespace

fs::path uploadFolder(const PageContext& ctx) { return ctx.server.uploadRoot(); }

fs::path uploadPath(const PageContext& ctx, std::initializer_list<std::string_view> names) {
  std::string joined = "/file";
  if (names.size() == 0) refusePath();
  for (const std::string_view name : names) {
    for (std::size_t start = 0;;) {
      const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
      const std::string_view part = name.substr(start, end - start);
      if (isBadPart(part)) refusePath();
      joined += "/" + std::string(part);
      if (end == name.size()) break;
      start = end + 1;
    }
  }
  // As spelled: the steps that reach a stored file match its name in any
  // letter case, where its folder answers, never the page itself.
  return ctx.server.mapPathAsSpelled(joined);
}

void deletefile(PageContext& ctx, const Value& path) {
  guard(ctx, "deletefile", [&] {
    const std::string given = path.cstr();
    const fs::path uploads = uploadFolder(ctx);
    try {
      uploadStep(folderOf(ctx, path), UploadCall::Form::Write, [given, uploads] {
        translated([&] { removeFile(asStored(confined(uploads, given))); });
      });
    } catch (const UploadWriteNotAnswered&) {
      // A file freed by a commit goes once its folder answers.
      if (const fs::path file = placeOf(ctx, path); file != uploads) http::removeLater(file.string());
    }
  });
}

void removeUploads(PageContext& ctx, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (name.empty()) continue;  // a row without a stored file
    guard(ctx, "deletefile", [&] { deletefile(ctx, uploadPath(ctx, {name}).string()); });
  }
}

void copyfile(PageContext& ctx, const Value& source, const Value& target) {
  guard(ctx, "copyfile", [&] {
    const std::string from = source.cstr(), to = target.cstr();
    const fs::path uploads = uploadFolder(ctx);
    // The copy waits in the target's folder, its read in the source's: the
    // source's is asked first.
    if (uploadFolderNotAnswering(folderOf(ctx, source))) uploadWriteFailed();
    uploadStep(folderOf(ctx, target), UploadCall::Form::Write, [from, to, uploads] {
      translated([&] { copyOver(asStored(confined(uploads, from)), confined(uploads, to)); });
    });
  });
}

void deletefolder(PageContext& ctx, const Value& path) {
  guard(ctx, "deletefolder", [&] {
    const std::string given = path.cstr();
    const fs::path uploads = uploadFolder(ctx);
    uploadStep(placeOf(ctx, path), UploadCall::Form::Write,
               [given, uploads] { translated([&] { removeFolder(confined(uploads, given)); }); });
  });
}

void createfolder(PageContext& ctx, const Value& path) {
  guard(ctx, "createfolder", [&] {
    const std::string given = path.cstr();
    const fs::path uploads = uploadFolder(ctx);
    uploadStep(folderOf(ctx, path), UploadCall::Form::Write,
               [given, uploads] { translated([&] { makeFolder(confined(uploads, given)); }); });
  });
}

Value getfolderfilescount(PageContext& ctx, const Value& path) {
  return guard(ctx, "getfolderfilescount", [&] {
    const std::string given = path.cstr();
    const fs::path uploads = uploadFolder(ctx);
    return uploadStep(placeOf(ctx, path), UploadCall::Form::Read, [given, uploads] {
      return translated([&] { return Value(static_cast<long long>(filesIn(confined(uploads, given)).size())); });
    });
  });
}

Value getfolderfileslist(PageContext& ctx, const Value& path) {
  return guard(ctx, "getfolderfileslist", [&] {
    const std::string given = path.cstr();
    const fs::path uploads = uploadFolder(ctx);
    const std::vector<std::string> names = uploadStep(placeOf(ctx, path), UploadCall::Form::Read, [given, uploads] {
      return translated([&] { return filesIn(confined(uploads, given)); });
    });
    // "*" before and after every name, then one of each end removed.
    std::string list = "*";
    for (const std::string& name : names) list += name + "*";
    if (!list.empty() && list.front() == '*') list.erase(0, 1);
    if (!list.empty() && list.back() == '*') list.pop_back();
    return Value(list);
  });
}

}  // namespace lumora::runtime::files
