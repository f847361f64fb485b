// Mail sent through one of the signed-in user's own external mail accounts
// (the external-mail composer, the help desk's customer mass mail): the
// account by its key and owner, the recipients of a posted star list, the
// posted files as the post carries them, the box that offers the account
// list when there is no account, and the send over SMTP with the host
// policy and TLS by port. The stored password is opened only for the send.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mail/mail.h"
#include "runtime/files/upload.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/page.h"
#include "runtime/messages/namespace.h"

namespace lumora::runtime::messages {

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

// The posted file fields whose names start with "Attach", in the order of
// the post, each with the bytes the post carries and the name the browser
// sent; a later file of the same name replaces the earlier one, and a field
// without a file or above the reader's size limit gives none. Nothing is
// written: a send keeps no file of its own in the upload folder.
std::vector<mail::Attachment> postedAttachments(UpLoadClass& up);

// The composers' submit handler check(): the body from the frame "message"
// into EmailContent, then EmailTo, SendID and EmailSubject in this order,
// then every file row; only then the wait layer wait1 (shown by its
// visibility) and the form layer a1 hidden. It ends the script element
// that the page opened.
inline constexpr std::string_view kAccountMailCheck =
    "function check() {\r\n"
    "\tvar form = document.form1;\r\n"
    "\tform.EmailContent.value = frames.message.document.body.innerHTML;\r\n"
    "\tif (form.EmailTo.value == \"\") { alert(\"收件人不能为空！\"); return false; }\r\n"
    "\tif (form.SendID.value == \"\") { alert(\"请选择发送邮件使用的帐号！\"); "
    "form.SendID.focus(); return false; }\r\n"
    "\tif (form.EmailSubject.value == \"\") { alert(\"邮件主题不能为空！\"); "
    "form.EmailSubject.focus(); return false; }\r\n"
    "\tfor (var i = 0; i < form.elements.length; i++) {\r\n"
    "\t\tvar e = form.elements[i];\r\n"
    "\t\tif (e.type == \"file\" && e.value.replace(/^\\s+|\\s+$/g, \"\") == \"\") {\r\n"
    "\t\t\talert(\"请选择附件！\"); e.focus(); return false;\r\n"
    "\t\t}\r\n"
    "\t}\r\n"
    "\tdocument.getElementById(\"wait1\").style.visibility = \"visible\";\r\n"
    "\tdocument.getElementById(\"a1\").style.display = \"none\";\r\n"
    "\treturn true;\r\n"
    "}\r\n"
    "</script>\r\n";

// Sends the message through the account's server: refused when the port
// is no port or the host policy refuses the host (logged, no password);
// TLS from the start on 465, STARTTLS required on 587. Whether it was sent.
bool sendThroughAccount(PageContext& ctx, const MailAccount& account, const mail::MailMessage& message);

// The post of a send form (an upload): the upload read with its files kept
// in the post, the account that SendID names (else the no-account
// box, for a page `depth` folders below the site root), and the message
// from it and EmailSubject, EmailTo and EmailContent.
struct PostedMail {
  MailAccount account;
  mail::MailMessage message;
};
PostedMail readPostedMail(PageContext& ctx, UpLoadClass& up, int depth);

// Sends the mail with the page connection handed back (nothing waits on
// the database while the mail server answers), marks the session as after
// a send for MessageBoxURL.asp and ends in that box with the result, whose
// button leads to `form` (from the site root), spelt as `spelling` says.
// With `toRequired` a mail without a To address is not tried and counts as
// not sent.
[[noreturn]] void sendPostedMail(PageContext& ctx, const PostedMail& mail, int depth, std::string_view form,
                                 bool toRequired, const BoxSpelling& spelling);
// Ends as a send that failed, nothing tried: a file it was to carry could
// not be read (its folder does not answer).
[[noreturn]] void refusePostedMail(PageContext& ctx, int depth, std::string_view form, const BoxSpelling& spelling);

}  // namespace lumora::runtime::messages
