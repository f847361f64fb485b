// Sends the composed external mail through one of the user's own accounts
// over SMTP, with the attachments carried over from the forwarded mail and
// the new ones, and answers with the result box. Nothing is stored.
#include "messaging/extsend/pages.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "messaging/extsend/source_mail.h"
#include "platform/mail/host_policy.h"
#include "platform/mail/mail.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/text/html.h"
#include "runtime/messages/mail_password.h"
#include "runtime/frame/startup.h"
#include "runtime/files/upload.h"

namespace lumora::messaging::extsend {
namespace fs = std::filesystem;
namespace {

struct Account {
  std::string host, port, login, password, senderName, address;
};

constexpr std::string_view kYesOrNo =
    "<INPUT type=button value=' 是 ' class='buttons02' "
    "onclick=javascript:window.location.href='ZQ_EmailOption.asp';>  <INPUT type=button  "
    "class='buttons02' value=' 否 ' onclick=javascript:window.history.back(2);></p>";

std::optional<Account> ownAccount(runtime::PageContext& ctx, const Value& key) {
  const std::optional<long long> id = wholeKey(key);
  if (!id) return std::nullopt;
  const db::Recordset rs = ctx.db().query(
      "SELECT SMTPIP, SMTPPort, EUsername, EPassword, SenderName, EmailAddress FROM SA_Email"
      " WHERE OAID = ? AND Username = ?",
      {Value(*id), ctx.session["UserName"]});
  if (rs.eof()) return std::nullopt;
  return Account{rs["SMTPIP"].toText(),     rs["SMTPPort"].toText(),   rs["EUsername"].toText(),
                 rs["EPassword"].toText(),  rs["SenderName"].toText(), rs["EmailAddress"].toText()};
}

// A star list ("*a*b*", or one address alone) as its addresses, blanks
// around each trimmed. A piece that is no plain address is passed over, so nothing but an address
// reaches the envelope or a header.
std::vector<std::string> addressesOf(std::string list) {
  if (!list.empty() && list.front() == '*') list.erase(0, 1);
  if (!list.empty() && list.back() == '*') list.pop_back();
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from <= list.size()) {
    const std::size_t end = std::min(list.find_first_of("*,", from), list.size());
    std::string piece = list.substr(from, end - from);
    const std::size_t first = piece.find_first_not_of(" \t");
    piece = first == std::string::npos ? "" : piece.substr(first, piece.find_last_not_of(" \t") - first + 1);
    if (mail::mime::isPlainAddress(piece)) out.push_back(piece);
    from = end + 1;
  }
  return out;
}

// A header text is one line: a control character (a posted or stored line
// break) becomes a blank, also inside the encoded words mail readers decode.
std::string oneLine(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return text;
}

std::string lastComponent(const std::string& name) {
  const std::size_t cut = name.find_last_of("\\/");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('\0') == std::string::npos &&
         name.find_first_of("\\/") == std::string::npos;
}

// The stored files of the forwarded mail that the form ticked: each ticked
// NowAttach box is followed by the field with the file's stored name.
std::vector<mail::Attachment> carriedOver(runtime::PageContext& ctx, const runtime::UpLoadClass& up) {
  std::vector<mail::Attachment> out;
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
    fs::path path;
    if (m.fetched()) {
      // Receiving files a mail's attachments under its recipient's folder.
      const std::vector<std::string> owners = m.to.accounts();
      if (owners.empty() || !isPlainName(owners.front())) continue;
      path = runtime::uploadPath(ctx, {owners.front(), std::to_string(m.id), file});
    } else {
      path = runtime::uploadPath(ctx, {file});
    }
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) out.push_back({path, file});
  }
  return out;
}

// The request's own file folder goes when the send is over, sent or not,
// and also when the page stops on a failure.
struct RemovedAtEnd {
  fs::path folder;
  ~RemovedAtEnd() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

std::string randomFolderName() {
  std::random_device random;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "send-";
  for (int i = 0; i < 16; ++i) out += kHex[random() & 15];
  return out;
}

// New files go under generated names into a folder of this request only,
// so two sends of one user never meet; the name sent by the browser is
// the one the receiver sees, and a later file of the same name replaces
// the earlier one.
std::vector<mail::Attachment> newFiles(runtime::UpLoadClass& up, const fs::path& folder) {
  std::vector<mail::Attachment> out;
  if (!up.FileItem) return out;
  for (std::size_t i = 1; i < up.FileItem->size(); ++i) {
    const std::string& field = (*up.FileItem)[i];
    if (field.compare(0, 6, "Attach") != 0) continue;
    const std::string shown = lastComponent(up.Form(field + "_Name").toText());
    Value stored(0);
    if (!up.Save(field, stored)) continue;  // no file, or above the size limit
    mail::Attachment a{folder / stored.toText(), shown};
    const auto same = std::find_if(out.begin(), out.end(), [&](const auto& o) { return o.name == shown; });
    if (same != out.end() && !shown.empty()) *same = a;
    else out.push_back(a);
  }
  return out;
}

bool sendThrough(runtime::PageContext& ctx, const Account& account, const mail::MailMessage& message) {
  const auto port = mail::parsePort(account.port);
  const mail::HostCheck check =
      mail::checkMailServer(account.host, account.port, {ctx.env.settings.mailAllowPrivateHosts});
  if (!port || check != mail::HostCheck::Allowed) {
    ctx.log().error("Mail via " + account.host + ":" + account.port + " not sent: the mail server is not allowed");
    return false;
  }
  mail::SmtpSettings settings;
  settings.host = account.host;
  settings.port = *port;
  // TLS by port: 465 speaks it from the start, 587 must offer STARTTLS.
  settings.implicitTls = *port == 465;
  settings.startTls = *port == 587;
  settings.user = account.login;
  if (!account.login.empty()) {
    try {
      settings.password = runtime::openMailPassword(ctx, account.password);
    } catch (const std::exception&) {
      ctx.log().error("Mail via " + account.host + ":" + account.port + " not sent: the stored password does not open");
      return false;
    }
  }
  return mail::SmtpCurlSender(settings, &ctx.log()).send(message);
}

}  // namespace

void PQsaemailsenddo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.setBuffer(true);
  ctx.response.setExpires(0);
  runtime::UpLoadClass up(ctx);
  up.AutoSave(Value(2));
  up.UpLoadDo();

  const std::optional<Account> account = ownAccount(ctx, up.Form("SendID"));
  if (!account) {
    ctx.session.set("yesorno", Value(std::string(kYesOrNo)));
    ctx.response.redirect("MessageboxNone.asp?msg=" +
                          url::param("    <p align=left>对不起,请您首先配置邮件帐号信息，指定一个发送邮件服务器。"
                                     "</p><p align=center> " +
                                     ctx.session.get("yesorno").toText()));
  }

  mail::MailMessage message;
  message.from = account->address;
  message.fromName = oneLine(account->senderName);
  message.subject = oneLine(up.Form("EmailSubject").toText());
  message.priority = 3;
  message.to = addressesOf(up.Form("EmailTo").toText());
  message.cc = addressesOf(up.Form("emailcc").toText());
  message.bcc = addressesOf(up.Form("emailbcc").toText());
  message.htmlBody = up.Form("EmailContent").toText();
  message.attachments = carriedOver(ctx, up);

  const std::string user = ctx.session["UserName"].toText();
  const std::string folderName = randomFolderName();
  const fs::path folder = runtime::uploadPath(ctx, {user, folderName});
  runtime::createfolder(ctx, Value(runtime::uploadPath(ctx, {user}).string()));
  runtime::createfolder(ctx, Value(folder.string()));
  const RemovedAtEnd removed{folder};
  up.SavePath(Value("file/" + user + "/" + folderName + "/"));
  for (mail::Attachment& a : newFiles(up, folder)) message.attachments.push_back(std::move(a));

  const bool sent = sendThrough(ctx, *account, message);
  ctx.session.set("CurrentSource", Value("OutEmailSend"));
  ctx.conn.reset();
  ctx.response.redirect("MessageboxURL.asp?msg=" + url::param(sent ? "邮件发送成功！" : "邮件发送失败！") +
                        "&url=SA_EmailSend.asp");
}

}  // namespace lumora::messaging::extsend
