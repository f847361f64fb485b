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

// The disk path a caller passed, checked to lie below the upload folder.
fs::path confined(const PageContext& ctx, const Value& v) {
  std::string text = v.cstr();
  if (text.empty() || text.front() != '/') refusePath();
  while (text.size() > 1 && text.back() == '/') text.pop_back();  // "file/x/" names the folder x
  for (std::size_t start = 1; start <= text.size();) {
    const std::size_t end = std::min(text.find('/', start), text.size());
    if (isBadPart(std::string_view(text).substr(start, end - start))) refusePath();
    start = end + 1;
  }
  const fs::path path(text);
  const fs::path root = fs::weakly_canonical(uploadFolder(ctx));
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
  // Names are matched in any letter case, as the pages' addresses are.
  return ctx.server.mapPath(joined);
}

void deletefile(PageContext& ctx, const Value& path) {
  guard(ctx, "deletefile", [&] {
    const UploadCall call(folderOf(ctx, path), UploadCall::Form::Write);
    translated([&] { removeFile(confined(ctx, path)); });
  });
}

void removeUploads(PageContext& ctx, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (name.empty()) continue;  // a row without a stored file
    guard(ctx, "deletefile", [&] {
      const fs::path file = uploadPath(ctx, {name});
      // Freed by a commit: a folder that does not answer has it later.
      if (uploadFolderNotAnswering(file.parent_path())) return http::removeLater(file.string());
      deletefile(ctx, file.string());
    });
  }
}

void copyfile(PageContext& ctx, const Value& source, const Value& target) {
  guard(ctx, "copyfile", [&] {
    const UploadCall read(folderOf(ctx, source), UploadCall::Form::Read);
    const UploadCall write(folderOf(ctx, target), UploadCall::Form::Write);
    translated([&] { copyOver(confined(ctx, source), confined(ctx, target)); });
  });
}

void deletefolder(PageContext& ctx, const Value& path) {
  guard(ctx, "deletefolder", [&] {
    const UploadCall call(placeOf(ctx, path), UploadCall::Form::Write);
    translated([&] { removeFolder(confined(ctx, path)); });
  });
}

void createfolder(PageContext& ctx, const Value& path) {
  guard(ctx, "createfolder", [&] {
    const UploadCall call(folderOf(ctx, path), UploadCall::Form::Write);
    translated([&] { makeFolder(confined(ctx, path)); });
  });
}

Value getfolderfilescount(PageContext& ctx, const Value& path) {
  return guard(ctx, "getfolderfilescount", [&] {
    const UploadCall call(placeOf(ctx, path), UploadCall::Form::Read);
    return translated([&] { return Value(static_cast<long long>(filesIn(confined(ctx, path)).size())); });
  });
}

Value getfolderfileslist(PageContext& ctx, const Value& path) {
  return guard(ctx, "getfolderfileslist", [&] {
    const UploadCall call(placeOf(ctx, path), UploadCall::Form::Read);
    return translated([&] {
      // "*" before and after every name, then one of each end removed.
      std::string list = "*";
      for (const std::string& name : filesIn(confined(ctx, path))) list += name + "*";
      if (!list.empty() && list.front() == '*') list.erase(0, 1);
      if (!list.empty() && list.back() == '*') list.pop_back();
      return Value(list);
    });
  });
}

}  // namespace lumora::runtime::files
