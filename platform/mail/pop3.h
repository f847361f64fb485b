// The POP3 client of the external mail accounts, over libcurl: one session
// on one mailbox, in which the receiving page lists the messages, fetches
// the new ones and marks messages for deletion. Deletions take effect only
// when the session ends with QUIT, so a session that breaks off deletes
// nothing. A step that fails (a refusal, a cut line, a time-out) ends the
// session: every later step fails too.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/mail/host_policy.h"

namespace lumora::mail {

struct Pop3Server {
  std::string host, port;  // as the account gives them; checked by the host policy
  std::string user, password;
};

struct Pop3Options {
  HostPolicy policy;
  // The session gives up at this moment, whatever it is doing.
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  std::string caFile;  // the certificate authorities to trust; empty: the system's
};

struct Pop3Message {
  int number = 0;        // 1 up to the count, as the server numbers them this session
  long long size = 0;    // in bytes, as LIST gives it
  std::string uid;       // as UIDL gives it
};

class Pop3Session {
 public:
  explicit Pop3Session(Pop3Options options);
  ~Pop3Session();  // ends the session with QUIT when it is still whole
  Pop3Session(const Pop3Session&) = delete;
  Pop3Session& operator=(const Pop3Session&) = delete;

  // Checks the server against the policy, connects (POP3S on port 995,
  // otherwise STLS where the server offers it), logs in and lists the
  // mailbox with each message's size and UID. nullopt on any failure.
  std::optional<std::vector<Pop3Message>> open(const Pop3Server& server);
  // The whole message text; nullopt when the server fails, the session has
  // broken off, or the message is larger than maxBytes.
  std::optional<std::string> retrieve(int number, long long maxBytes);
  // Marks a message for deletion at the end of the session.
  bool markDeleted(int number);
  // Ends the session with QUIT; true when the server confirmed it, which is
  // when the marked messages are gone.
  bool quit();
  // Why the last step failed (server and reason, never the password).
  const std::string& error() const { return error_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string error_;
};

}  // namespace lumora::mail
