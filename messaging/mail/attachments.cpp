// Attachments and pictures of a saved mail.
#include "messaging/mail/attachments.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/value/vb.h"
#include "platform/value/whole.h"
#include "runtime/access/password.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/files/own_pictures.h"
#include "runtime/output/picture_listing.h"
#include "runtime/messages/mail_store.h"

namespace lumora::messaging::mail {
namespace {

namespace fs = std::filesystem;

bool isPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

long long nextSerial(runtime::PageContext& ctx, long long mailKey) {
  const Value top = ctx.db().scalar(
      "SELECT MAX(SerialNumber) FROM ZQ_EmailAttachments WHERE EmailID = ?", {Value(mailKey)});
  return top.isNull() || top.isEmpty() ? 1 : top.toInt64() + 1;
}

// The stored name of attachment `serial` of the mail: "E-", the mail's key,
// the number, then a random part, so that the name, which the upload
// folder serves to every signed-in user, cannot be guessed from the key.
std::string storedName(long long key, long long serial, std::string_view extension) {
  std::string token = runtime::randomPassword(20);
  for (char& c : token)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return "E-" + std::to_string(key) + "-" + std::to_string(serial) + "-" + token +
         std::string(extension);
}

// The extension of a stored name, with its point; "" when it has none.
std::string extensionOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

// Removes attachment n of the draft being saved; the file goes after the commit.
void removeAttachment(runtime::PageContext& ctx, long long key, const Value& owner,
                      const Value& serial, runtime::FileChanges& files) {
  const auto ownerKey = whole::read(owner, whole::kKey), number = whole::read(serial, whole::kKey);
  if (!ownerKey || *ownerKey != key || !number) return;
  const db::Recordset rs = ctx.db().query(
      "SELECT FileName FROM ZQ_EmailAttachments WHERE EmailID = ? AND SerialNumber = ?",
      {Value(key), Value(*number)});
  if (rs.eof()) return;
  ctx.db().execute("DELETE FROM ZQ_EmailAttachments WHERE EmailID = ? AND SerialNumber = ?",
                   {Value(key), Value(*number)});
  for (const auto& row : rs)
    if (isPlainName(row["FileName"].toText())) files.release(row["FileName"].toText());
}

// The stored file of an attachment of the forwarded mail, and its title:
// none unless the source mail has a row of that name.
struct SourceFile {
  fs::path path;
  Value title;
};
std::optional<SourceFile> forwardedFile(runtime::PageContext& ctx, const Mail& source, const std::string& sourceName) {
  if (!isPlainName(sourceName)) return std::nullopt;
  const db::Recordset rs = ctx.db().query(
      "SELECT FileName, FileTitle FROM ZQ_EmailAttachments WHERE EmailID = ? AND FileName = ?",
      {Value(source.id), Value(sourceName)});
  if (rs.eof() || rs["FileName"].toText() != sourceName) return std::nullopt;
  if (source.fetched()) {
    // A fetched mail keeps its files in its owner's folder.
    const std::vector<std::string> owners = source.to.accounts();
    if (owners.empty() || !isPlainName(owners.front())) return std::nullopt;
    return SourceFile{runtime::uploadPath(ctx, {owners.front(), std::to_string(source.id), sourceName}), rs["FileTitle"]};
  }
  return SourceFile{runtime::uploadPath(ctx, {sourceName}), rs["FileTitle"]};
}

// The stored names of the forwarded mail's attachments the post ticks.
std::vector<std::string> tickedTakeOvers(const runtime::UpLoadClass& up) {
  std::vector<std::string> out;
  if (!up.FormItem) return out;
  // The hidden field of a ticked box follows it: it is found by place.
  const std::vector<std::string>& names = *up.FormItem;
  for (std::size_t i = 1; i + 1 < names.size(); ++i)
    if (names[i].substr(0, 9) == "NowAttach" && up.Form(names[i]).toText() == "1")
      out.push_back(up.Form(names[i + 1]).toText());
  return out;
}

// Takes over an attachment of the forwarded mail under this mail's name:
// its rows checked again inside the save, its copy made before it.
void takeOver(runtime::PageContext& ctx, long long key, const Mail& source, const std::string& sourceName,
              runtime::StagedCopies& copies, runtime::FileChanges& files) {
  const std::optional<SourceFile> from = forwardedFile(ctx, source, sourceName);
  if (!from) return;
  const long long serial = nextSerial(ctx, key);
  const std::string name = storedName(key, serial, extensionOf(sourceName));
  if (!copies.place(from->path, name, files)) return;
  ctx.db().execute(
      "INSERT INTO ZQ_EmailAttachments (EmailID, SerialNumber, FileName, FileTitle)"
      " VALUES (?, ?, ?, ?)",
      {Value(key), Value(serial), Value(name), from->title});
}

void saveNewFiles(runtime::PageContext& ctx, runtime::UpLoadClass& up, long long key,
                  runtime::FileChanges& files) {
  if (!up.FileItem) return;
  for (std::size_t i = 1; i < up.FileItem->size(); ++i) {
    const std::string& field = (*up.FileItem)[i];
    const std::string ext = up.Form(field + "_Ext").toText();
    const long long serial = nextSerial(ctx, key);
    const Value name(storedName(key, serial, ext.empty() ? "" : "." + ext));
    if (!runtime::placeUpload(ctx, up, field, name.toText(), files)) continue;  // no content, too large: no row
    const std::string suffix = field.size() > 6 ? field.substr(6) : std::string();
    ctx.db().execute(
        "INSERT INTO ZQ_EmailAttachments (EmailID, SerialNumber, FileName, FileTitle)"
        " VALUES (?, ?, ?, ?)",
        {Value(key), Value(serial), name, up.Form("AttachTitle" + suffix)});
  }
}

}  // namespace

runtime::PictureDraft readMailPictures(runtime::PageContext& ctx, runtime::UpLoadClass& up) {
  return runtime::readPictures(ctx, runtime::kMailPictures, {up.Form("EmailContent").toText()},
                               up.Form("ContentPicture").toText());
}

void stageTakeOvers(runtime::PageContext& ctx, const runtime::UpLoadClass& up, const std::optional<Mail>& source,
                    runtime::StagedCopies& copies) {
  if (!source) return;
  for (const std::string& sourceName : tickedTakeOvers(up))
    if (const std::optional<SourceFile> from = forwardedFile(ctx, *source, sourceName)) copies.stage(from->path);
}

void saveattach(runtime::PageContext& ctx, runtime::UpLoadClass& up, long long key, const runtime::PictureDraft& pictures,
                bool draftSaved, const std::optional<Mail>& source, runtime::StagedCopies& copies,
                runtime::FileChanges& files) {
  runtime::listPictures(ctx, Value(key), pictures);
  if (up.FormItem) {
    // The hidden fields of a ticked box follow it: they are found by place.
    const std::vector<std::string>& names = *up.FormItem;
    const auto after = [&](std::size_t i, std::size_t k) {
      return i + k < names.size() ? up.Form(names[i + k]) : Value("");
    };
    for (std::size_t i = 1; i < names.size(); ++i) {
      const std::string& name = names[i];
      if (up.Form(name).toText() != "1") continue;
      const std::string head = name.substr(0, 9);
      if (head == "DelAttach" && draftSaved) removeAttachment(ctx, key, after(i, 2), after(i, 3), files);
      if (head == "NowAttach" && source) takeOver(ctx, key, *source, after(i, 1).toText(), copies, files);
    }
  }
  saveNewFiles(ctx, up, key, files);
}

}  // namespace lumora::messaging::mail
