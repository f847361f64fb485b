// After saves and deletes that return to a list or form; also the result box
// of the external-mail sends, whose working files it removes.
#include "core/boxes/pages.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "runtime/frame/boxes.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/frame/startup.h"

namespace lumora::core::boxes {
namespace fs = std::filesystem;
namespace {

// A name that can only mean one folder directly inside the upload folder.
bool isPlainFolderName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

// The send pages leave their uploads directly in the user's folder and in
// its temp folder; the other subfolders hold received mail and stay.
void removeSendFiles(runtime::PageContext& ctx) {
  const Value source = ctx.session.get("CurrentSource");
  if (!(source.isText() && source.text() == "OutEmailSend")) return;
  // Emptied first: a second box of the session deletes nothing.
  ctx.session.set("CurrentSource", "");
  const std::string user = ctx.session.get("UserName").toText();
  if (!isPlainFolderName(user)) return;
  const fs::path folder = runtime::uploadPath(ctx, {user});
  std::error_code ec;
  // A link in place of the folder is not followed out of the upload folder.
  if (!fs::is_directory(fs::symlink_status(folder, ec))) return;
  std::vector<fs::path> files;
  bool hasTemp = false;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    if (!fs::is_directory(entry.symlink_status(ec))) {
      files.push_back(entry.path());
    } else if (entry.path().filename() == "temp") {
      hasTemp = true;
    }
  }
  for (const fs::path& file : files) {
    // Forced: a read-only working file goes too.
    if (!fs::remove(file, ec) && ec) runtime::reportError(ctx, "deletefolder", ec.value(), ec.message());
  }
  if (hasTemp) runtime::deletefolder(ctx, (folder / "temp").string());
}

}  // namespace

void PQmessageboxurl::I_init(runtime::PageContext& ctx) {
  runtime::PQhtfunctionI_init(ctx);
  const std::string address = runtime::siteAddressOrEmpty(ctx.request["url"].toText());
  runtime::writeMessageBox(
      ctx, {"&nbsp;&nbsp;&nbsp;&nbsp;" +
                runtime::boxMessage(ctx.request.queryString()["msg"].toText()),
            true, "确定", runtime::navigateScript("window", address)});
  removeSendFiles(ctx);
}

}  // namespace lumora::core::boxes
