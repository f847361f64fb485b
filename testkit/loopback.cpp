// The loopback client of the tests.
#include "testkit/loopback.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/value/value.h"

namespace lumora::testkit {

// Sends one raw request to a port on the loopback address and splits the answer into status, head
// and body. The exchange connects, reads to the end, stores the head, then looks up a header in it
// to decide whether the body must be unchunked. Without a connection or a blank line after the
// headers, the reply comes back unfilled.
std::string LoopbackReply::header(std::string_view name) const {
  const std::string key = "\r\n" + toLowerAscii(name) + ":";
  const std::string lower = toLowerAscii(head);
  const auto at = lower.find(key);
  if (at == std::string::npos) return {};
  auto from = at + key.size();
  while (from < head.size() && head[from] == ' ') ++from;
  return head.substr(from, head.find("\r\n", from) - from);
}

int connectLoopback(unsigned short port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  ::close(fd);
  return -1;
}

LoopbackReply exchange(unsigned short port, std::string_view request) {
  const int fd = connectLoopback(port);
  std::string raw;
  if (fd >= 0) {
    for (std::size_t sent = 0; sent < request.size();) {
      const ssize_t n = ::write(fd, request.data() + sent, request.size() - sent);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    char buf[65536];
    // Ends only when the peer closes or a read fails, so the request should ask for the connection
    // to be closed.
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) raw.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
  }
  LoopbackReply r;
  const auto end = raw.find("\r\n\r\n");
  if (end == std::string::npos) return r;
  r.head = raw.substr(0, end + 2);
  // "HTTP/1.1 " is nine characters, so the number starts at offset 9.
  if (raw.size() > 9) r.status = std::atoi(raw.c_str() + 9);
  const std::string_view rest = std::string_view(raw).substr(end + 4);
  if (!iequals(r.header("Transfer-Encoding"), "chunked")) {
    r.body = rest;
    return r;
  }
  for (std::size_t at = 0; at < rest.size();) {
    const auto eol = rest.find("\r\n", at);
    if (eol == std::string::npos) break;
    const std::size_t size = std::strtoul(std::string(rest.substr(at, eol - at)).c_str(), nullptr, 16);
    if (size == 0) {
      // Set only in this branch: a chunked body cut off before its zero chunk never gets here.
      r.whole = rest.compare(eol, 4, "\r\n\r\n") == 0;
      break;
    }
    r.body += rest.substr(eol + 2, size);
    // With "5\r\nhello\r\n" at 0, eol is 1, the data starts at 3 and the next size line at 10.
    at = eol + 2 + size + 2;
  }
  return r;
}

}  // namespace lumora::testkit
