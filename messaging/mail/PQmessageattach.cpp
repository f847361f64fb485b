// Streams one attachment of a mail, to its sender and its recipients only:
// the stored names follow the mail's key, so a name alone must not open a
// file.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>

#include "messaging/mail/mail_store.h"
#include "messaging/mail/pages.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/files/upload_calls.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::messaging::mail {
namespace {

bool endsWithNoCase(std::string_view text, std::string_view tail) {
  if (tail.size() > text.size()) return false;
  text.remove_prefix(text.size() - tail.size());
  return std::equal(text.begin(), text.end(), tail.begin(), tail.end(), [](unsigned char a, unsigned char b) {
    return std::tolower(a) == std::tolower(b);
  });
}

}  // namespace
namespace {

namespace fs = std::filesystem;

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Pictures are shown; every other type is offered as a download.
struct FileType {
  std::string mime;
  bool picture;
};
FileType typeOf(const std::string& name) {
  static const std::map<std::string, FileType> kTypes = {
      {".gif", {"image/gif", true}},        {".jpg", {"image/jpeg", true}},
      {".jpeg", {"image/jpeg", true}},      {".png", {"image/png", true}},
      {".bmp", {"image/bmp", true}},        {".pdf", {"application/pdf", false}},
      {".txt", {"text/plain", false}},      {".doc", {"application/msword", false}},
      {".xls", {"application/vnd.ms-excel", false}},
      {".zip", {"application/zip", false}},
  };
  const std::size_t dot = name.rfind('.');
  const auto it = dot == std::string::npos ? kTypes.end() : kTypes.find(lower(name.substr(dot)));
  return it == kTypes.end() ? FileType{"application/octet-stream", false} : it->second;
}

[[noreturn]] void notFound(runtime::PageContext& ctx) {
  ctx.response.write("附件不存在");
  runtime::endPage();
}

}  // namespace

void PQmessageattach::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  const std::optional<Mail> m = visibleMail(ctx, ctx.request["ZQID"]);
  const auto serial = whole::read(ctx.request["SerialNumber"], whole::kKey);
  if (!m || !serial) notFound(ctx);
  const db::Recordset rs = ctx.db().query(
      "SELECT FileName, FileTitle FROM ZQ_EmailAttachments WHERE EmailID = ? AND SerialNumber = ?",
      {Value(m->id), Value(*serial)});
  if (rs.eof()) notFound(ctx);
  const std::string stored = rs["FileName"].toText();
  fs::path path;
  try {
    if (m->fetched()) {
      const std::vector<std::string> owners = m->to.accounts();
      if (owners.empty()) notFound(ctx);
      path = runtime::uploadPath(ctx, {owners.front(), std::to_string(m->id), stored});
    } else {
      path = runtime::uploadPath(ctx, {stored});
    }
  } catch (const VbError&) {
    notFound(ctx);  // a stored name that would leave the folder
  }
  std::optional<std::string> bytes;
  try {
    bytes = runtime::readUpload(path);
  } catch (const runtime::FolderNotAnswering&) {
    // As /file/ answers a folder whose file server does not answer; the
    // file is not said to be missing.
    runtime::fileNotReadableNow(ctx);
  }
  if (!bytes) notFound(ctx);

  const FileType type = typeOf(stored);
  const std::size_t dot = stored.rfind('.');
  // The title of an internal attachment has no extension; a fetched mail's
  // title is the sent file name and already ends with it.
  std::string fileName = rs["FileTitle"].toText();
  if (dot != std::string::npos && !endsWithNoCase(fileName, stored.substr(dot))) fileName += stored.substr(dot);
  auto& out = ctx.response;
  out.setContentType(type.mime);
  out.addHeader("X-Content-Type-Options", "nosniff");
  if (!type.picture)
    out.addHeader("Content-Disposition",
                  "attachment; filename=\"attachment" +
                      (dot == std::string::npos ? "" : url::param(stored.substr(dot))) +
                      "\"; filename*=UTF-8''" + url::param(fileName));
  out.binaryWrite(std::move(*bytes));
}

}  // namespace lumora::messaging::mail
