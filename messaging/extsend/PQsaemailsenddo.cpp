// Sends the composed external mail through one of the user's own accounts
// over SMTP, with the attachments carried over from the forwarded mail and
// the new ones, and answers with the result box. Nothing is stored: the new
// files go from the post, the carried ones are read whole through the
// upload folder's unit.
#include "messaging/extsend/pages.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "messaging/extsend/source_mail.h"
#include "platform/mail/mail.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/files/upload_calls.h"
#include "runtime/text/html.h"
#include "runtime/messages/account_mail.h"
#include "runtime/frame/startup.h"
#include "runtime/files/upload.h"

namespace lumora::messaging::extsend {
namespace fs = std::filesystem;
namespace {

std::string lastComponent(const std::string& name) {
  const std::size_t cut = name.find_last_of("\\/");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('\0') == std::string::npos &&
         name.find_first_of("\\/") == std::string::npos;
}

struct CarriedFile {
  fs::path path;
  std::string name;
};

// The stored files of the forwarded mail that the form ticked: each ticked
// NowAttach box is followed by the field with the file's stored name.
std::vector<CarriedFile> carriedOver(runtime::PageContext& ctx, const runtime::UpLoadClass& up) {
  std::vector<CarriedFile> out;
  if (!up.FormItem) return out;
  const std::optional<SourceMail> source = ownSourceMail(ctx, up.Form("ZQID"));
  if (!source) return out;
  const SourceMail& m = *source;
  const std::vector<std::string>& names = *up.FormItem;
  for (std::size_t i = 1; i + 1 < names.size(); ++i) {
    if (names[i].compare(0, 9, "NowAttach") != 0 || up.Form(names[i]).toText() != "1") continue;
    const std::string file = lastComponent(up.Form(names[i + 1]).toText());
    if (!isPlainName(file)) continue;
    const db::Recordset rs = ctx.db().query(
        "SELECT FileName FROM ZQ_EmailAttachments WHERE EmailID = ? AND FileName = ?", {Value(m.id), Value(file)});
    if (rs.eof() || rs["FileName"].toText() != file) continue;
    if (m.fetched()) {
      // Receiving files a mail's attachments under its recipient's folder.
      const std::vector<std::string> owners = m.to.accounts();
      if (owners.empty() || !isPlainName(owners.front())) continue;
      out.push_back({runtime::uploadPath(ctx, {owners.front(), std::to_string(m.id), file}), file});
    } else {
      out.push_back({runtime::uploadPath(ctx, {file}), file});
    }
  }
  return out;
}

}  // namespace

void PQsaemailsenddo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::UpLoadClass up(ctx);
  runtime::PostedMail mail = runtime::readPostedMail(ctx, up, 0);
  mail::MailMessage& message = mail.message;
  message.cc = runtime::addressesOf(up.Form("emailcc").toText());
  message.bcc = runtime::addressesOf(up.Form("emailbcc").toText());
  const runtime::BoxSpelling box{.page = "MessageboxURL.asp"};
  for (const CarriedFile& f : carriedOver(ctx, up)) {
    std::optional<std::string> bytes;
    try {
      bytes = runtime::readUpload(f.path);
    } catch (const runtime::FolderNotAnswering&) {
      // Never sent without a file the user chose.
      runtime::refusePostedMail(ctx, 0, "SA_EmailSend.asp", box);
    }
    // A file gone from the folder is left out, as the send always did.
    if (bytes) message.attachments.push_back({std::move(*bytes), f.name});
  }
  for (mail::Attachment& a : runtime::postedAttachments(up)) message.attachments.push_back(std::move(a));
  runtime::sendPostedMail(ctx, mail, 0, "SA_EmailSend.asp", false, box);
}

}  // namespace lumora::messaging::extsend
