// The POP3 session over libcurl. Every command is one transfer on the same
// easy handle, which keeps the one connection; a transfer that had to open
// a new connection means the session broke off, and then the message
// numbers no longer hold, so the session refuses every further step.
#include "platform/mail/pop3.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/db/statement_count.h"

namespace lumora::mail {

namespace {

constexpr int kPop3sPort = 995;

void initCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
  std::string data;
  long long limit = -1;  // -1: no limit
  bool overflow = false;
};

std::size_t collect(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t n = size * count;
  if (sink->limit >= 0 && static_cast<long long>(sink->data.size() + n) > sink->limit) {
    sink->overflow = true;
    return 0;  // stops the transfer
  }
  sink->data.append(buffer, n);
  return n;
}

// The policy once more on the address curl is about to connect to, so a
// name that resolves differently after the check cannot reach a private host.
curl_socket_t openSocket(void* user, curlsocktype, curl_sockaddr* address) {
  const auto* policy = static_cast<const HostPolicy*>(user);
  char text[INET6_ADDRSTRLEN] = {};
  if (address->family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&address->addr)->sin_addr, text, sizeof text);
  } else if (address->family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&address->addr)->sin6_addr, text, sizeof text);
  } else {
    return CURL_SOCKET_BAD;
  }
  if (!policy->allowPrivate && isPrivateAddress(text)) return CURL_SOCKET_BAD;
  return ::socket(address->family, address->socktype, address->protocol);
}

// "n value" lines of a UIDL or LIST answer.
std::map<int, std::string> numberedLines(const std::string& text) {
  std::map<int, std::string> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    int n = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + space, n);
    if (ec != std::errc() || end != line.data() + space || n < 1) continue;
    std::string value = line.substr(space + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    if (!value.empty()) out.emplace(n, value);
  }
  return out;
}

const char* describe(HostCheck check) {
  switch (check) {
    case HostCheck::BadPort: return "port not allowed";
    case HostCheck::BadHost: return "host name not allowed";
    case HostCheck::Unresolved: return "host not found";
    case HostCheck::PrivateRefused: return "private or loopback address refused";
    case HostCheck::Allowed: break;
  }
  return "";
}

}  // namespace

struct Pop3Session::Impl {
  Pop3Options options;
  std::unique_ptr<CURL, void (*)(CURL*)> curl{nullptr, curl_easy_cleanup};
  std::string base;   // "pop3://host:port/"
  std::string where;  // "host:port" for the messages
  bool opened = false, broken = false, ended = false;
  char error[CURL_ERROR_SIZE] = {};

  // One command; false (with the reason) when it fails or the connection
  // was not the session's own.
  bool run(const std::string& path, const char* command, bool body, Sink* sink, std::string& why) {
    db::waitOutsideTheDatabase("a mail server");
    if (broken || ended) {
      why = where + ": session is no longer open";
      return false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        options.deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      why = where + ": time limit reached";
      return false;
    }
    CURL* c = curl.get();
    Sink discard;
    Sink* into = sink ? sink : &discard;
    const std::string url = base + path;
    error[0] = 0;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, command);
    curl_easy_setopt(c, CURLOPT_NOBODY, body ? 0L : 1L);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, into);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    const CURLcode rc = curl_easy_perform(c);
    long connects = 0;
    curl_easy_getinfo(c, CURLINFO_NUM_CONNECTS, &connects);
    if (opened && connects > 0) broken = true;
    if (rc != CURLE_OK) {
      why = where + ": " + (into->overflow ? "message larger than allowed" : error[0] ? error : curl_easy_strerror(rc));
      // curl ends the session itself after any failure, a plain "-ERR" too.
      broken = true;
      return false;
    }
    // curl ends a transfer at the end of the stream as well as at the
    // final ".", so a line cut half-way through a message looks like a
    // short message: only a line that is still open proves it complete.
    if (!broken && std::strcmp(command ? command : "", "QUIT") != 0 && !lineOpen()) broken = true;
    if (broken) {
      why = where + ": connection lost";
      return false;
    }
    return true;
  }

  bool lineOpen() {
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(curl.get(), CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK || socket == CURL_SOCKET_BAD)
      return false;
    char byte;
    const ssize_t n = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
  }
};

Pop3Session::Pop3Session(Pop3Options options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
}

Pop3Session::~Pop3Session() {
  if (!impl_->curl || impl_->ended) return;
  // Cut the line before curl's own goodbye, so that nothing marked is deleted.
  curl_socket_t socket = CURL_SOCKET_BAD;
  if (curl_easy_getinfo(impl_->curl.get(), CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK &&
      socket != CURL_SOCKET_BAD)
    ::shutdown(socket, SHUT_RDWR);
}

std::optional<std::vector<Pop3Message>> Pop3Session::open(const Pop3Server& server) {
  Impl& s = *impl_;
  s.where = server.host + ":" + server.port;
  if (s.curl) {
    error_ = s.where + ": session already open";
    return std::nullopt;
  }
  if (const HostCheck check = checkMailServer(server.host, server.port, s.options.policy);
      check != HostCheck::Allowed) {
    error_ = s.where + ": " + describe(check);
    return std::nullopt;
  }
  const int port = *parsePort(server.port);
  initCurl();
  s.curl.reset(curl_easy_init());
  if (!s.curl) {
    error_ = s.where + ": no POP3 client";
    return std::nullopt;
  }
  CURL* c = s.curl.get();
  const bool v6 = server.host.find(':') != std::string::npos;
  s.base = std::string(port == kPop3sPort ? "pop3s://" : "pop3://") +
           (v6 ? "[" + server.host + "]" : server.host) + ":" + std::to_string(port) + "/";
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "pop3,pop3s");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, s.error);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, openSocket);
  curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &s.options.policy);
  curl_easy_setopt(c, CURLOPT_USERNAME, server.user.c_str());
  curl_easy_setopt(c, CURLOPT_PASSWORD, server.password.c_str());
  if (port != kPop3sPort) curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  if (!s.options.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, s.options.caFile.c_str());
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      s.options.deadline - std::chrono::steady_clock::now());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max<long long>(1, left.count())));

  Sink uids, sizes;
  if (!s.run("", "UIDL", true, &uids, error_)) return std::nullopt;
  s.opened = true;
  if (!s.run("", "LIST", true, &sizes, error_)) return std::nullopt;
  const auto uidOf = numberedLines(uids.data);
  std::vector<Pop3Message> out;
  for (const auto& [n, size] : numberedLines(sizes.data)) {
    Pop3Message m;
    m.number = n;
    const auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), m.size);
    if (ec != std::errc()) m.size = 0;
    const auto uid = uidOf.find(n);
    if (uid == uidOf.end()) continue;  // no stable id: it could not be told from a stored one
    m.uid = uid->second;
    out.push_back(std::move(m));
  }
  return out;
}

std::optional<std::string> Pop3Session::retrieve(int number, long long maxBytes) {
  Sink sink;
  // The server's text has a line more than the message; a little slack for it.
  sink.limit = maxBytes + 1024;
  if (!impl_->curl || !impl_->run(std::to_string(number), nullptr, true, &sink, error_)) return std::nullopt;
  if (static_cast<long long>(sink.data.size()) > maxBytes) {
    error_ = impl_->where + ": message larger than allowed";
    return std::nullopt;
  }
  return std::move(sink.data);
}

bool Pop3Session::markDeleted(int number) {
  return impl_->curl && impl_->run(std::to_string(number), "DELE", false, nullptr, error_);
}

bool Pop3Session::quit() {
  if (!impl_->curl) return false;
  const bool ok = impl_->run("", "QUIT", false, nullptr, error_);
  impl_->ended = true;
  if (!ok) {
    // Whatever state the line is in, curl must not say QUIT for us later.
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(impl_->curl.get(), CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK &&
        socket != CURL_SOCKET_BAD)
      ::shutdown(socket, SHUT_RDWR);
  }
  return ok;
}

}  // namespace lumora::mail
