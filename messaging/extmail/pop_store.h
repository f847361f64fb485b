// Files one message fetched over POP3 as an inbox mail of the signed-in
// user: the mail row, the attachment files in the mail's own folder of the
// upload folder, and their rows. Used by the receiving page.
#pragma once

#include <string>

#include "platform/mail/mime_parse.h"
#include "runtime/frame/page.h"

namespace lumora::messaging::extmail {

struct FetchedMail {
  long long account = 0;  // the SA_Email key it came through
  std::string uid;        // its POP3 UID on that account's server
  const mail::mime::ParsedMessage& message;
};

// Stores the message in one transaction and returns the mail's key; its
// attachments are written before it under staged names, and its commit puts
// them in the mail's folder. On a failure nothing stays: no row, no file;
// the failure is thrown.
long long storeFetchedMail(runtime::PageContext& ctx, const FetchedMail& mail);

// What the mail body is stored as: the plain text in a "<pre>" block for a
// plain or alternative message, else the HTML text; a message without the
// text of its kind keeps the other one.
std::string mailContent(const mail::mime::ParsedMessage& m);

// The stored name of the n-th attachment: the number and the sent name's
// extension when that is a short run of letters and digits.
std::string storedAttachmentName(int serial, std::string_view sentName);

// The sent name's last component (after the last "\" or "/"), what the
// attachment is listed under.
std::string attachmentTitle(std::string_view sentName);

}  // namespace lumora::messaging::extmail
