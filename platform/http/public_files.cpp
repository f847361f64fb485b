// The static branch's judge of what is public.
#include "platform/http/public_files.h"

#include "platform/http/http_util.h"

#include <sys/stat.h>

#include "platform/sys/restore_room.h"
#include "platform/value/value.h"

namespace lumora::http {
namespace fs = std::filesystem;
namespace {

bool isInside(const fs::path& p, const fs::path& folder) {
  const fs::path rel = p.lexically_relative(folder);
  return !rel.empty() && *rel.begin() != "..";
}

bool isThere(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

using detail::isRegularFile;

bool isPlaceRecord(const std::string& name) {
  const std::string_view record = sys::kPlaceOwnerName;
  return name == record || (name.size() > record.size() && name.starts_with(record) && name[record.size()] == '.');
}

// Whether the folder is one of any installation's places: it holds a
// registry store, is one, or holds a place record.
bool isPlaceOfAnInstallation(const fs::path& folder) {
  return isRegularFile(folder / "registry") || isRegularFile(folder / "registry" / "registry") ||
         isThere(folder / std::string(sys::kPlaceOwnerName));
}

}  // namespace

fs::path realPath(const fs::path& p) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(p, ec);
  if (ec) return p.lexically_normal();
  fs::path real = fs::weakly_canonical(absolute, ec);
  if (ec) real = absolute.lexically_normal();
  if (!real.has_filename() && real.has_parent_path() && real != real.root_path()) real = real.parent_path();
  return real;
}

PublicFiles::PublicFiles(std::vector<fs::path> roots, fs::path uploads, std::vector<fs::path> privateFolders) {
  for (const fs::path& root : roots)
    if (!root.empty()) roots_.push_back(realPath(root));
  if (!uploads.empty()) closed_.push_back(realPath(uploads));
  for (const fs::path& folder : privateFolders)
    if (!folder.empty()) closed_.push_back(realPath(folder));
}

bool PublicFiles::serves(const fs::path& file) const {
  std::error_code ec;
  const fs::path real = fs::canonical(file, ec);
  if (ec) return false;
  if (isPlaceRecord(real.filename().string())) return false;
  for (const fs::path& folder : closed_)
    if (isInside(real, folder)) return false;
  for (const fs::path& root : roots_)
    if (isInside(real, root) && iequals(real.lexically_relative(root).begin()->string(), "file")) return false;
  for (fs::path folder = real.parent_path(); folder.has_relative_path(); folder = folder.parent_path())
    if (isPlaceOfAnInstallation(folder)) return false;
  return true;
}

}  // namespace lumora::http
