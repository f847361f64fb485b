// The file-system functions of the shared function library, for the pages
// that keep attachments, pictures and per-user mail folders in the upload
// folder. Every path must lie inside the upload folder; one that leaves it,
// names the folder itself, or has an empty, "." or ".." part is refused
// with the standard error report.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/files/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::files {

// The upload folder: the folder the virtual /file stands for.
std::filesystem::path uploadFolder(const PageContext& ctx);

// Joins names ("clerk1", "temp"; a name may hold "/" between its own parts)
// under the upload folder. Throws VbError when a part is empty, ".", ".."
// or holds a NUL, so a stored or account name cannot leave the folder.
std::filesystem::path uploadPath(const PageContext& ctx, std::initializer_list<std::string_view> names);

// Deletes the file when it exists; a read-only file is refused (reported).
void deletefile(PageContext& ctx, const Value& path);
// Deletes the stored files of the names, under the upload folder: the files
// a delete freed, once it has committed. An empty name is passed over.
void removeUploads(PageContext& ctx, const std::vector<std::string>& names);
// Copies an existing source over the target; nothing when the source is missing.
void copyfile(PageContext& ctx, const Value& source, const Value& target);
// Deletes the folder and everything in it, read-only entries included.
void deletefolder(PageContext& ctx, const Value& path);
// Creates the last level of the path when it does not exist; a missing
// parent folder is reported.
void createfolder(PageContext& ctx, const Value& path);
// The number of files directly in the folder; 0 when it does not exist.
Value getfolderfilescount(PageContext& ctx, const Value& path);
// The names of the files directly in the folder, joined by "*", in the
// order the file system lists them; "" when it does not exist or is empty.
Value getfolderfileslist(PageContext& ctx, const Value& path);

}  // namespace lumora::runtime::files
