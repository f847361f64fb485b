// One HTTP request over loopback to a host the test started, for the few
// tests that need what only the real host does (streaming, the session
// cookie, other origins).
#pragma once

#include <string>
#include <string_view>

namespace lumora::testkit {

struct LoopbackReply {
  int status = 0;
  std::string head;  // the status line and headers, each line ending in CRLF
  std::string body;  // a chunked body taken apart
  bool whole = false;  // a chunked body ended with its last chunk
  // A header's value ("" when absent), the name in any letter case.
  std::string header(std::string_view name) const;
};

// A socket connected to the host's port on loopback, or -1; the caller
// closes it.
int connectLoopback(unsigned short port);

// Sends the raw request (which should ask for "Connection: close") and reads
// the answer to the end.
LoopbackReply exchange(unsigned short port, std::string_view request);

}  // namespace lumora::testkit
