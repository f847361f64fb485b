// The mail senders of the shared function library.
#include "runtime/messages/mail_helpers.h"

namespace lumora::runtime::messages {

namespace {

// The HTML flag read as a whole number: "true"/"false" texts count as -1
// and 0, as the page language converts them.
long wholeFlag(const Value& v) {
  if (v.isText()) {
    if (iequals(v.text(), "true")) return -1;
    if (iequals(v.text(), "false")) return 0;
  }
  return v.toInt32();
}

mail::SmtpCurlSender smtpOf(const PageContext& ctx) {
  return mail::SmtpCurlSender(smtpSettings(ctx.env.settings), ctx.env.log);
}

// Our mail component raises when the server refuses the message, so the
// caller never reads "OK" for a mail that was not sent.
void sendOrFail(mail::MailSender& sender, const mail::MailMessage& m) {
  if (!sender.send(m)) throw VbError(vberr::kInvalidCall, "The mail server did not accept the message");
}

mail::MailMessage fromSettings(const PageContext& ctx, const Value& subject, const Value& to) {
  mail::MailMessage m;
  m.from = ctx.env.settings.smtpFrom;
  m.to = {to.toText()};
  m.subject = subject.toText();
  return m;
}

}  // namespace

mail::SmtpSettings smtpSettings(const Settings& settings) {
  mail::SmtpSettings s;
  s.host = settings.smtpHost;
  s.port = settings.smtpPort;
  s.user = settings.smtpUser;
  s.password = settings.smtpPassword;
  s.startTls = settings.smtpStartTls;
  return s;
}

void sendemail(PageContext& ctx, mail::MailSender& sender, const Value& server, const Value& from,
               const Value& fromName, const Value& to, const Value& toName, const Value& subject,
               const Value& body, const Value& html) {
  if (server.isBlank()) return;
  std::optional<mail::MailMessage> m = guard(ctx, "sendemail", [&] {
    // Both readings of the flag are made, so either one can fail.
    const bool asText = toLowerAscii(html.cstr()) == "true";
    const bool asNumber = wholeFlag(html) == -1;
    mail::MailMessage msg;
    msg.server = server.toText();
    msg.from = from.toText();
    msg.fromName = fromName.toText();
    msg.to = {to.toText()};
    msg.subject = subject.toText();
    (asText || asNumber ? msg.htmlBody : msg.textBody) = body.toText() + "\r\n";
    return std::optional<mail::MailMessage>(std::move(msg));
  });
  if (!m) return;
  sender.send(*m);  // the outcome of the send itself is not the page's concern
}

Value jmail(PageContext& ctx, mail::MailSender& sender, const Value& subject, const Value& body,
            const Value& to) {
  return guard(ctx, "jmail", [&] {
    mail::MailMessage m = fromSettings(ctx, subject, to);
    m.htmlBody = body.toText();
    m.priority = 3;
    sendOrFail(sender, m);
    return Value("OK");
  });
}

Value cdonts(PageContext& ctx, mail::MailSender& sender, const Value& subject, const Value& body,
             const Value& to) {
  return guard(ctx, "cdonts", [&] {
    mail::MailMessage m = fromSettings(ctx, subject, to);
    m.htmlBody = body.toText();  // body format 0 and mail format 0: an HTML body in MIME
    sendOrFail(sender, m);
    return Value("OK");
  });
}

Value aspemail(PageContext& ctx, mail::MailSender& sender, const Value& subject, const Value& body,
               const Value& to) {
  // The body is never handed on, and nothing supplies a server or a body of
  // the component's own: the settings' server sends a mail without body.
  return guard(ctx, "aspemail", [&] {
    const mail::MailMessage m = fromSettings(ctx, subject, to);
    sendOrFail(sender, m);
    return Value("OK");
  });
}

void sendemail(PageContext& ctx, const Value& server, const Value& from, const Value& fromName,
               const Value& to, const Value& toName, const Value& subject, const Value& body,
               const Value& html) {
  auto sender = smtpOf(ctx);
  sendemail(ctx, sender, server, from, fromName, to, toName, subject, body, html);
}

Value jmail(PageContext& ctx, const Value& subject, const Value& body, const Value& to) {
  auto sender = smtpOf(ctx);
  return jmail(ctx, sender, subject, body, to);
}

Value cdonts(PageContext& ctx, const Value& subject, const Value& body, const Value& to) {
  auto sender = smtpOf(ctx);
  return cdonts(ctx, sender, subject, body, to);
}

Value aspemail(PageContext& ctx, const Value& subject, const Value& body, const Value& to) {
  auto sender = smtpOf(ctx);
  return aspemail(ctx, sender, subject, body, to);
}

}  // namespace lumora::runtime::messages
