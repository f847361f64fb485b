// Mail sent through one of the signed-in user's own external mail accounts
// (the external-mail composer, the help desk's customer mass mail): the
// account by its key and owner, the recipients of a posted star list, the
// posted files in a folder of the one send, the box that offers the account
// list when there is no account, and the send over SMTP with the host
// policy and TLS by port. The stored password is opened only for the send.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mail/mail.h"
#include "runtime/files/upload.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::inline messages {

struct MailAccount {
  std::string host, port, login, password, senderName, address;  // password as stored
};

// The account of SA_Email with the posted key that belongs to the signed-in
// user; a key that is no whole number, names no account or another user's
// gives none.
std::optional<MailAccount> ownMailAccount(PageContext& ctx, const Value& key);

// Ends in the button-less box "MessageboxNone.asp" (`up` leads the address
// from a page's folder: "" or "../") with the message that no account is
// set up and the buttons that open the account list or go back; the
// buttons' markup is kept in the session key yesorno.
[[noreturn]] void refuseWithoutAccount(PageContext& ctx, std::string_view up);

// A star list ("*a*b*", one address alone, "," also separating) as its
// addresses, blanks around each trimmed. A piece that is no plain address
// is passed over, so nothing but an address reaches the envelope or a header.
std::vector<std::string> addressesOf(std::string list);

// A header text as one line: a control character becomes a blank.
std::string oneLine(std::string text);

// The folder of one send, below the user's own folder of the upload folder,
// made when the send starts and removed when it ends, sent or not, also
// when the page stops on a failure. The reader saves the posted files there.
class SendFolder {
 public:
  SendFolder(PageContext& ctx, UpLoadClass& up);
  ~SendFolder();
  SendFolder(const SendFolder&) = delete;
  SendFolder& operator=(const SendFolder&) = delete;

  // The posted file fields whose names start with "Attach", in the order of
  // the post, saved under generated names and attached under the names the
  // browser sent; a later file of the same name replaces the earlier one.
  std::vector<mail::Attachment> postedFiles();

 private:
  UpLoadClass& up_;
  std::filesystem::path folder_;
};

// Sends the message through the account's server: refused when the port
// is no port or the host policy refuses the host (logged, no password);
// TLS from the start on 465, STARTTLS required on 587. Whether it was sent.
bool sendThroughAccount(PageContext& ctx, const MailAccount& account, const mail::MailMessage& message);

}  // namespace lumora::runtime::inline messages
