// Outgoing mail: the one sender interface the mail helpers and the mail
// pages use, the SMTP sender over libcurl, the MIME writer it uses, and a
// recording fake for the tests.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/eventlog.h"

namespace lumora::mail {

// The bytes travel with the message: the page reads a stored file through
// the upload folder's unit, so that sending makes no file call.
struct Attachment {
  std::string bytes;
  std::string name;  // the name the receiver sees; empty: none is given
};

struct MailMessage {
  std::string from, fromName;  // UTF-8 throughout
  std::vector<std::string> to, cc, bcc;
  std::string subject;
  std::string htmlBody, textBody;  // both set: multipart/alternative
  std::vector<Attachment> attachments;
  int priority = 0;    // X-Priority 1 (highest) to 5 (lowest); 0 sends none
  std::string server;  // "host" or "host:port" for this message; empty: the sender's own
};

class MailSender {
 public:
  virtual ~MailSender() = default;
  // Sends one message; false when it was not handed to the server.
  virtual bool send(const MailMessage& message) = 0;
};

struct SmtpSettings {
  std::string host = "127.0.0.1";
  int port = 25;
  std::string user, password;  // no login when user is empty
  bool startTls = false;       // when set, a server without STARTTLS is refused
  bool implicitTls = false;    // TLS from the first byte (smtps, port 465)
  std::chrono::seconds timeout{60};
};

// SMTP through libcurl. A failure is logged to the event log (server,
// recipients and the reason; never the password) and reported as false.
class SmtpCurlSender final : public MailSender {
 public:
  SmtpCurlSender(SmtpSettings settings, sys::EventLog* log);
  bool send(const MailMessage& message) override;

 private:
  SmtpSettings settings_;
  sys::EventLog* log_;
};

// Records every message; send() answers `result`.
class FakeMailSender final : public MailSender {
 public:
  bool send(const MailMessage& message) override;
  std::vector<MailMessage> sent() const;
  bool result = true;

 private:
  mutable std::mutex m_;
  std::vector<MailMessage> sent_;
};

// The MIME writer: headers and body with CR LF line ends, UTF-8 header text
// as RFC 2047 encoded words, bodies and attachments in base64.
namespace mime {

// A header text as is when it is plain printable ASCII, otherwise as
// encoded words of at most 75 characters joined by folding white space;
// a character is never split between two words.
std::string encodeWord(std::string_view utf8);
// "Name <addr>" with the name encoded or quoted; the address alone when the name is empty.
std::string mailbox(std::string_view name, std::string_view address);
// An address fit for an envelope and a header: no blanks, controls, brackets,
// quotes or commas, one "@" with text on both sides.
bool isPlainAddress(std::string_view address);
std::string base64(std::string_view bytes, std::size_t lineLength = 76);

struct Envelope {
  std::string date;       // RFC 5322 date text
  std::string messageId;  // without the angle brackets
  std::string boundary;   // the prefix of the part boundaries
};
// The whole message text.
std::string build(const MailMessage& message, const Envelope& envelope);
// A fresh envelope: the current local date, a random id and boundary.
Envelope freshEnvelope(std::string_view fromAddress);

}  // namespace mime

}  // namespace lumora::mail
