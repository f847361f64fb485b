// Mail through a user's own external mail account.
#include "runtime/messages/account_mail.h"

#include <algorithm>

#include "platform/mail/host_policy.h"
#include "runtime/frame/boxes.h"
#include "runtime/messages/mail_password.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::runtime::messages {
namespace {

// Ends with the </p> of the centred paragraph that refuseWithoutAccount opens, so the two texts
// must change together.
constexpr std::string_view kYesOrNo =
    "<INPUT type=button value=' 是 ' class='buttons02' "
    "onclick=javascript:window.location.href='ZQ_EmailOption.asp';>  <INPUT type=button  "
    "class='buttons02' value=' 否 ' onclick=javascript:window.history.back(2);></p>";

// Cuts at the last slash of either kind, because a browser may send a whole path: "C:\docs\a.pdf"
// gives "a.pdf". A name that ends in a slash gives an empty text.
std::string lastComponent(const std::string& name) {
  const std::size_t cut = name.find_last_of("\\/");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

}  // namespace

std::optional<MailAccount> ownMailAccount(PageContext& ctx, const Value& key) {
  const std::optional<long long> id = whole::read(key, whole::kKey);
  if (!id) return std::nullopt;
  // The owner is part of the condition, so another user's key looks just like a key that does not
  // exist.
  const db::Recordset rs = ctx.db().query(
      "SELECT SMTPIP, SMTPPort, EUsername, EPassword, SenderName, EmailAddress FROM SA_Email"
      " WHERE OAID = ? AND Username = ?",
      {Value(*id), ctx.session["UserName"]});
  if (rs.eof()) return std::nullopt;
  return MailAccount{rs["SMTPIP"].toText(),    rs["SMTPPort"].toText(),   rs["EUsername"].toText(),
                     rs["EPassword"].toText(), rs["SenderName"].toText(), rs["EmailAddress"].toText()};
}

// Stores the buttons in the session first and then builds the message from that same key, so the
// box and the session hold the same markup.
void refuseWithoutAccount(PageContext& ctx, std::string_view up) {
  ctx.session.set("yesorno", Value(std::string(kYesOrNo)));
  messageBoxNone(ctx, folderDepth(up),
                 "    <p align=left>对不起,请您首先配置邮件帐号信息，指定一个发送邮件服务器。"
                 "</p><p align=center> " +
                     ctx.session.get("yesorno").toText());
}

// Drops one star at each end, then cuts at each star or comma. "*p*q, r*" becomes "p*q, r" and
// gives the pieces "p", "q" and "r", of which those that pass isPlainAddress are kept in list
// order. Duplicates stay.
std::vector<std::string> addressesOf(std::string list) {
  if (!list.empty() && list.front() == '*') list.erase(0, 1);
  if (!list.empty() && list.back() == '*') list.pop_back();
  std::vector<std::string> out;
  std::size_t from = 0;
  // At the last piece find_first_of returns npos, which min turns into the list's size; from then
  // becomes size + 1 and ends the loop. An empty list still makes one pass, with an empty piece.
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

std::string oneLine(std::string text) {
  // The cast matters: where char is signed, the bytes of UTF-8 text above 0x7f would be negative,
  // compare below 0x20 and be blanked. Each control byte gives one blank, so CR LF becomes two.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return text;
}

std::vector<mail::Attachment> postedAttachments(UpLoadClass& up) {
  std::vector<mail::Attachment> out;
  if (!up.FileItem) return out;
  // Counting starts at 1, so the entry at index 0 is never read as a field name.
  for (std::size_t i = 1; i < up.FileItem->size(); ++i) {
    const std::string& field = (*up.FileItem)[i];
    if (field.compare(0, 6, "Attach") != 0) continue;
    // An empty text for no file, and for one above the size limit.
    const Value data = up.GetData(field);
    if (data.kind() != Value::Kind::Bytes) continue;
    mail::Attachment a{data.rawBytes(), lastComponent(up.Form(field + "_Name").toText())};
    // A replaced file keeps the earlier one's place in the list. Files without a name are not
    // compared as duplicates: each of them is kept.
    const auto same = std::find_if(out.begin(), out.end(), [&](const auto& o) { return o.name == a.name; });
    if (same != out.end() && !a.name.empty()) *same = std::move(a);
    else out.push_back(std::move(a));
  }
  return out;
}

// Works in the order port and host, then password, then connection, so a refused server never
// causes the stored password to be opened. Every refusal is logged and returns false; the caller
// gets no reason.
bool sendThroughAccount(PageContext& ctx, const MailAccount& account, const mail::MailMessage& message) {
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
  // An account without a login is sent with no password at all, and its stored one is not opened.
  if (!account.login.empty()) {
    try {
      settings.password = openMailPassword(ctx, account.password);
    } catch (const std::exception&) {
      // The log line names only the server; the exception's own text is left out.
      ctx.log().error("Mail via " + account.host + ":" + account.port + " not sent: the stored password does not open");
      return false;
    }
  }
  return mail::SmtpCurlSender(settings, &ctx.log()).send(message);
}

PostedMail readPostedMail(PageContext& ctx, UpLoadClass& up, int depth) {
  ctx.response.setBuffer(true);
  ctx.response.setExpires(0);
  // The save mode has to be set before UpLoadDo reads the post, and the form fields below can be
  // read only after it.
  up.AutoSave(Value(2));
  up.UpLoadDo();
  std::optional<MailAccount> account = ownMailAccount(ctx, up.Form("SendID"));
  if (!account) {
    std::string toRoot;
    for (int i = 0; i < depth; ++i) toRoot += "../";
    // Does not return, which is why account can be dereferenced below without another check. A
    // depth of 2 leads there with "../../".
    refuseWithoutAccount(ctx, toRoot);
  }
  PostedMail posted{std::move(*account), {}};
  // The sender name and the subject pass through oneLine, as a line break in them could start a
  // new header. The list of recipients may come out empty here; sendPostedMail decides whether
  // that matters. The posted files are not put into the message here.
  mail::MailMessage& message = posted.message;
  message.from = posted.account.address;
  message.fromName = oneLine(posted.account.senderName);
  message.subject = oneLine(up.Form("EmailSubject").toText());
  message.priority = 3;
  message.to = addressesOf(up.Form("EmailTo").toText());
  message.htmlBody = up.Form("EmailContent").toText();
  return posted;
}

namespace {

// Sets the session mark first, because messageBoxURL ends the page and nothing after it would run.
[[noreturn]] void endSend(PageContext& ctx, bool sent, int depth, std::string_view form, const BoxSpelling& spelling) {
  ctx.session.set("CurrentSource", Value("OutEmailSend"));
  messageBoxURL(ctx, depth, sent ? "邮件发送成功！" : "邮件发送失败！", form, spelling);
}

}  // namespace

void sendPostedMail(PageContext& ctx, const PostedMail& mail, int depth, std::string_view form, bool toRequired,
                    const BoxSpelling& spelling) {
  const mail::MailMessage& m = mail.message;
  // Its last statement has run: the mail server is waited for without it.
  ctx.conn.reset();
  // The check for recipients comes first, so a mail that needs one and has none never reaches the
  // mail server. The account was copied out of its row earlier, so no recordset is needed here.
  const bool sent = (!toRequired || !m.to.empty()) && sendThroughAccount(ctx, mail.account, m);
  endSend(ctx, sent, depth, form, spelling);
}

void refusePostedMail(PageContext& ctx, int depth, std::string_view form, const BoxSpelling& spelling) {
  // Hands the connection back as sendPostedMail does, so both ends leave the page in the same
  // state.
  ctx.conn.reset();
  endSend(ctx, false, depth, form, spelling);
}

}  // namespace lumora::runtime::messages
