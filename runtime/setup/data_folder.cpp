#include "runtime/setup/data_folder.h"

#include <sys/stat.h>

#include <system_error>

namespace lumora::runtime::setup {
namespace fs = std::filesystem;

namespace {

constexpr fs::perms kFolderMode = fs::perms::owner_all;
constexpr fs::perms kFileMode = fs::perms::owner_read | fs::perms::owner_write;

// One entry to its mode; false when it had it already or is no file or folder.
bool makeEntryPrivate(const fs::path& p, const fs::file_status& st) {
  const fs::perms wanted = st.type() == fs::file_type::directory ? kFolderMode
                           : st.type() == fs::file_type::regular ? kFileMode
                                                                  : st.permissions();
  if ((st.permissions() & fs::perms::mask) == wanted) return false;
  std::error_code ec;
  fs::permissions(p, wanted, fs::perm_options::replace | fs::perm_options::nofollow, ec);
  return !ec;
}

}  // namespace

void keepNewFilesPrivate() { ::umask(077); }

int makePrivate(const fs::path& folder, const fs::path& passOver) {
  std::error_code ec;
  const fs::file_status top = fs::symlink_status(folder, ec);
  if (ec || top.type() != fs::file_type::directory) return 0;
  int changed = makeEntryPrivate(folder, top) ? 1 : 0;
  for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // By its name, before any call on it: its file server may not answer.
    if (!passOver.empty() && it->path() == passOver) {
      it.disable_recursion_pending();
      continue;
    }
    const fs::file_status st = it->symlink_status(ec);
    if (ec) break;
    if (st.type() == fs::file_type::symlink) continue;  // never followed
    if (makeEntryPrivate(it->path(), st)) ++changed;
  }
  return changed;
}

}  // namespace lumora::runtime::setup
