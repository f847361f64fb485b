// The transaction and file handling of the attachment saves.
#include "workplan/file_save.h"

#include "runtime/files/fs_helpers.h"

namespace lumora::workplan {

// Deletes uploads by name and ties the files of a save to the outcome of its transaction: written
// ones go when it fails, freed ones once it commits.
void removeUploads(runtime::PageContext& ctx, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (name.empty()) continue;
    runtime::guard(ctx, "deletefile", [&] { runtime::deletefile(ctx, runtime::uploadPath(ctx, {name}).string()); });
  }
}

void saveWithFiles(runtime::PageContext& ctx, const std::function<void(SavedFiles&)>& save) {
  SavedFiles files;
  try {
    // tx lives inside the try, so it is gone before a handler deletes files; `files` lives
    // outside, so the handlers still see the names.
    auto tx = ctx.db().begin();
    save(files);
    tx.commit();
  } catch (const Refusal& r) {
    removeUploads(ctx, files.written);
    ctx.response.write(r.text);
    runtime::endPage();
  } catch (...) {
    removeUploads(ctx, files.written);
    throw;
  }
  removeUploads(ctx, files.freed);
}

}  // namespace lumora::workplan
