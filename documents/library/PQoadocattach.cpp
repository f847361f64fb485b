// Hands one attachment of a library document to a reader of its folder.
// The stored names carry a random part and no page shows them, so the
// file is reached through here, where the folder's view right is tested.
#include <filesystem>
#include <optional>

#include "documents/library/library.h"
#include "documents/library/pages.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/files/upload_calls.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::documents::library {
namespace {

std::string extensionOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Pictures are shown in the window; everything else is a download.
std::string pictureType(const std::string& ext) {
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "gif" || ext == "png" || ext == "bmp") return "image/" + ext;
  return {};
}

}  // namespace

void PQoadocattach::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  const std::optional<long long> id = whole::read(ctx.request["OAID"], whole::kSigned);
  const std::optional<long long> serial = whole::read(ctx.request["SerialNumber"], whole::kSigned);
  if (!id || !serial) runtime::endPage();
  const std::optional<Document> doc = readDocument(ctx, *id);
  if (!doc || !mayRead(ctx, *doc)) runtime::endPage();
  const db::Recordset rs = ctx.db().query(
      "SELECT FileName, FileTitle FROM OA_DocAttachments WHERE DOCID = ? AND SerialNumber = ?", {*id, *serial});
  if (rs.eof()) runtime::endPage();
  const std::string stored = rs["FileName"].toText();
  const std::filesystem::path path = runtime::uploadPath(ctx, {stored});
  std::optional<std::string> bytes;
  try {
    bytes = runtime::readUpload(path);
  } catch (const runtime::FolderNotAnswering&) {
    // As /file/ answers a folder whose file server does not answer; the
    // file is not said to be missing.
    runtime::fileNotReadableNow(ctx);
  }
  if (!bytes) {
    ctx.response.write("附件不存在");
    runtime::endPage();
  }
  const std::string ext = extensionOf(stored);
  const std::string picture = pictureType(ext);
  auto& out = ctx.response;
  out.setContentType(picture.empty() ? "application/octet-stream" : picture);
  out.addHeader("X-Content-Type-Options", "nosniff");
  if (picture.empty()) {
    const std::string shown = rs["FileTitle"].toText() + (ext.empty() ? "" : "." + ext);
    out.addHeader("Content-Disposition", "attachment; filename=\"file" + (ext.empty() ? "" : "." + url::param(ext)) +
                                             "\"; filename*=UTF-8''" + url::param(shown));
  }
  out.binaryWrite(std::move(*bytes));
}

}  // namespace lumora::documents::library
