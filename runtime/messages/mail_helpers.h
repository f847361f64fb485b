// The four mail senders of the shared function library. Each call builds
// one message, hands it to a mail sender and keeps nothing; the sender,
// the sender address and the mail account come from the settings.
#pragma once

#include "platform/mail/mail.h"
#include "platform/value/value.h"
#include "runtime/frame/page.h"
#include "runtime/messages/namespace.h"

namespace lumora::runtime::messages {

// The SMTP server, port and account of the installation settings.
mail::SmtpSettings smtpSettings(const Settings& settings);

// Sends through the given server from the given sender; the recipient name
// is not used. The HTML flag is true for True, -1, "-1" or "true" in any
// case; a flag that is Null or text neither numeric nor true/false is
// reported as an error and nothing is sent. A failed send is not reported
// to the page (the sender logs it). No server: nothing happens.
void sendemail(PageContext& ctx, mail::MailSender& sender, const Value& server, const Value& from,
               const Value& fromName, const Value& to, const Value& toName, const Value& subject,
               const Value& body, const Value& html);

// Send an HTML mail (jmail, cdonts) or a mail without body (aspemail) from
// the settings' sender. "OK" when sent; a failure is reported with the
// function's name and gives Empty.
Value jmail(PageContext& ctx, mail::MailSender& sender, const Value& subject, const Value& body,
            const Value& to);
Value cdonts(PageContext& ctx, mail::MailSender& sender, const Value& subject, const Value& body,
             const Value& to);
Value aspemail(PageContext& ctx, mail::MailSender& sender, const Value& subject, const Value& body,
               const Value& to);

// The same over the SMTP server of the settings.
void sendemail(PageContext& ctx, const Value& server, const Value& from, const Value& fromName,
               const Value& to, const Value& toName, const Value& subject, const Value& body,
               const Value& html);
Value jmail(PageContext& ctx, const Value& subject, const Value& body, const Value& to);
Value cdonts(PageContext& ctx, const Value& subject, const Value& body, const Value& to);
Value aspemail(PageContext& ctx, const Value& subject, const Value& body, const Value& to);

}  // namespace lumora::runtime::messages
