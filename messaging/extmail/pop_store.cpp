// Filing a fetched message.
#include "messaging/extmail/pop_store.h"

#include <cctype>
#include <filesystem>

#include "runtime/files/attachment_store.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/files/upload_calls.h"
#include "runtime/text/html.h"
#include "runtime/messages/mail_store.h"

namespace lumora::messaging::extmail {

namespace {

constexpr std::size_t kMaxExtension = 10;

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
  return out;
}

bool isBlank(std::string_view s) {
  return s.find_first_not_of(' ') == std::string_view::npos;
}

Value dateOf(const runtime::PageContext& ctx, const std::optional<std::time_t>& when) {
  if (!when) return Value(ctx.now());  // no readable Date: the day it arrived here
  std::tm t{};
  localtime_r(&*when, &t);
  return Value(Date{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec});
}

}  // namespace

std::string mailContent(const mail::mime::ParsedMessage& m) {
  const auto pre = [&] { return "<pre>" + html::text(m.textBody) + "</pre><br>"; };
  const bool plain = m.contentType == "multipart/alternative" || m.contentType == "text/plain";
  if (plain) return m.textBody.empty() && !m.htmlBody.empty() ? m.htmlBody : pre();
  return m.htmlBody.empty() && !m.textBody.empty() ? pre() : m.htmlBody;
}

std::string attachmentTitle(std::string_view sentName) {
  const std::size_t cut = sentName.find_last_of("\\/");
  return std::string(cut == std::string_view::npos ? sentName : sentName.substr(cut + 1));
}

std::string storedAttachmentName(int serial, std::string_view sentName) {
  const std::string title = attachmentTitle(sentName);
  const std::size_t dot = title.rfind('.');
  std::string ext;
  if (dot != std::string::npos && dot + 1 < title.size() && title.size() - dot - 1 <= kMaxExtension) {
    for (const char c : title.substr(dot + 1)) {
      if (!std::isalnum(static_cast<unsigned char>(c))) {
        ext.clear();
        break;
      }
      ext += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return std::to_string(serial) + (ext.empty() ? "" : "." + ext);
}

long long storeFetchedMail(runtime::PageContext& ctx, const FetchedMail& mail) {
  const mail::mime::ParsedMessage& m = mail.message;
  const std::string user = ctx.session.get("UserName").toText();
  runtime::MailRow row;
  row.subject = Value(isBlank(m.subject) ? std::string("无标题") : m.subject);
  row.content = Value(mailContent(m));
  row.fromName = Value(m.fromName);
  row.from = Value(m.from);
  row.impDegree = Value(std::to_string(m.priority));
  row.status = Value("1");
  row.date = dateOf(ctx, m.date);
  row.to.add(user);
  row.toDis = Value(joined(m.to));
  row.cc = Value(joined(m.cc));
  row.msgId = Value(mail.uid);
  row.account = Value(mail.account);
  row.source = Value("2");

  // The attachments are written before the transaction, under staged
  // names; the commit puts them in the folder named by the new key.
  runtime::StagedCopies staged(ctx);
  const auto label = [](int serial) { return "attachment-" + std::to_string(serial); };
  if (!m.attachments.empty()) {
    // The user's folder too, so that the commit has only the mail's own to make.
    const std::filesystem::path mine = runtime::uploadPath(ctx, {user});
    if (!runtime::uploadStep(mine.parent_path(), runtime::UploadCall::Form::Write, [mine] {
          std::error_code ec;
          std::filesystem::create_directories(mine, ec);
          return !ec;
        }))
      runtime::uploadWriteFailed();
    int serial = 0;
    for (const mail::mime::ParsedAttachment& a : m.attachments) staged.stageBytes(label(++serial), a.content);
  }
  long long key = 0;
  runtime::commitWhen(ctx, [&](runtime::FileChanges& files) {
    key = runtime::storeMail(ctx.db(), row);
    // The folder is new with the key, so nothing in it belongs to another mail.
    const std::string folder = user + "/" + std::to_string(key) + "/";
    int serial = 0;
    for (const mail::mime::ParsedAttachment& a : m.attachments) {
      const std::string name = storedAttachmentName(++serial, a.name);
      std::string title = attachmentTitle(a.name);
      if (title.empty()) title = name;
      if (!staged.place(label(serial), folder + name, files)) throw std::runtime_error("attachment file not written");
      ctx.db().execute(
          "INSERT INTO ZQ_EmailAttachments (EmailID, SerialNumber, FileName, FileTitle) VALUES (?, ?, ?, ?)",
          {key, serial, name, title});
    }
    return true;
  });
  return key;
}

}  // namespace lumora::messaging::extmail
