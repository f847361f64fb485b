// The SMTP sender over libcurl.
#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "platform/db/statement_count.h"
#include "platform/mail/mail.h"

namespace lumora::mail {

namespace {

// The part of the built message that curl has not taken yet. It is only a view, so the text behind
// it must outlive the transfer.
struct Reader {
  std::string_view rest;
};

// curl calls this until it returns 0, which ends the message. With 40000 bytes left and room for
// 16384, the calls return 16384, 16384, 7232 and then 0.
std::size_t readBody(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* r = static_cast<Reader*>(user);
  const std::size_t n = std::min(size * count, r->rest.size());
  std::memcpy(buffer, r->rest.data(), n);
  r->rest.remove_prefix(n);
  return n;
}

void initCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// "host" or "host:port" of a message; the settings fill what is missing.
std::pair<std::string, long> serverOf(const MailMessage& m, const SmtpSettings& s) {
  if (m.server.empty()) return {s.host, s.port};
  const std::size_t colon = m.server.rfind(':');
  // A second colon means a bare IPv6 address, kept whole with the port of the settings;
  // "mail.example:2525" has one colon and splits into host and port 2525.
  if (colon == std::string::npos || m.server.find(':') != colon) return {m.server, s.port};
  try {
    return {m.server.substr(0, colon), std::stol(m.server.substr(colon + 1))};
  } catch (const std::exception&) {
    return {m.server, s.port};
  }
}

std::string listOf(const MailMessage& m) {
  std::string out;
  for (const auto* list : {&m.to, &m.cc, &m.bcc})
    for (const std::string& a : *list) out += (out.empty() ? "" : ", ") + a;
  return out;
}

}  // namespace

SmtpCurlSender::SmtpCurlSender(SmtpSettings settings, sys::EventLog* log)
    : settings_(std::move(settings)), log_(log) {}

bool SmtpCurlSender::send(const MailMessage& m) {
  db::waitOutsideTheDatabase("a mail server");
  const auto [host, port] = serverOf(m, settings_);
  const std::string where = host + ":" + std::to_string(port);
  // Logs the reason when there is a log and returns false, so each early exit below is a single
  // statement.
  const auto fail = [&](std::string_view why) {
    if (log_) log_->error("Mail to " + listOf(m) + " via " + where + " not sent: " + std::string(why));
    return false;
  };
  // These characters would change how the URL built below is read: in "a@b", "a" would become a
  // login name.
  if (host.empty() || host.find_first_of("/@ \r\n") != std::string::npos) return fail("no mail server");
  if (!mime::isPlainAddress(m.from)) return fail("invalid sender address");
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> rcpt(nullptr, curl_slist_free_all);
  bool any = false;
  for (const auto* list : {&m.to, &m.cc, &m.bcc})
    for (const std::string& a : *list) {
      if (!mime::isPlainAddress(a)) return fail("invalid recipient address");
      // The append returns the head of the same list, so ownership is released first; otherwise
      // reset would free the nodes it has just been given.
      rcpt.reset(curl_slist_append(rcpt.release(), ("<" + a + ">").c_str()));
      any = true;
    }
  if (!any) return fail("no recipient");
  const std::string text = mime::build(m, mime::freshEnvelope(m.from));

  initCurl();
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return fail("no SMTP client");
  CURL* c = curl.get();
  const bool v6 = host.find(':') != std::string::npos;
  const std::string url = (settings_.implicitTls ? "smtps://" : "smtp://") + (v6 ? "[" + host + "]" : host) +
                          ":" + std::to_string(port);
  const std::string from = "<" + m.from + ">";
  Reader reader{text};
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  // curl keeps the pointer and does not copy this list, so rcpt has to live until the transfer is
  // over.
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
  curl_easy_setopt(c, CURLOPT_READFUNCTION, readBody);
  curl_easy_setopt(c, CURLOPT_READDATA, &reader);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings_.timeout.count()));
  // Limits the whole transfer, connecting included, where the line before limits only the
  // connecting.
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(settings_.timeout.count()));
  if (!settings_.user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, settings_.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, settings_.password.c_str());
  }
  // With CURLUSESSL_ALL the transfer fails when TLS cannot be set up, so the login is not sent in
  // the clear.
  if (settings_.startTls) curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  const CURLcode rc = curl_easy_perform(c);
  if (rc == CURLE_OK) return true;
  long code = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
  // The buffer can stay empty on failure, hence the general text; the code stays 0 when the server
  // never replied.
  std::string why = error[0] ? error : curl_easy_strerror(rc);
  if (code) why += " (server reply " + std::to_string(code) + ")";
  return fail(why);
}

}  // namespace lumora::mail
