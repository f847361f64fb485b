// The mail server policy of the external accounts.
#include "platform/mail/host_policy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace lumora::mail {
namespace {

// Two addresses share a network when their top bits agree. For 0xAC100000 with 12 bits both sides
// shift right by 20: 172.20 gives 0xAC1 and matches, 172.32 gives 0xAC2 and does not. bits must be
// from 1 to 32, since a shift by 32 is undefined. The last entry, with 3 bits, takes everything
// from 224 up.
bool privateV4(std::uint32_t a) {  // host order
  const auto in = [a](std::uint32_t net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
  return in(0x00000000, 8) || in(0x0A000000, 8) || in(0x7F000000, 8) || in(0xA9FE0000, 16) ||
         in(0xAC100000, 12) || in(0xC0A80000, 16) || in(0x64400000, 10) || in(0xE0000000, 3);
}

// b must point to 16 bytes in network order.
bool privateV6(const unsigned char* b) {
  static const unsigned char kZero[16] = {};
  if (std::memcmp(b, kZero, 15) == 0 && (b[15] == 0 || b[15] == 1)) return true;  // :: and ::1
  static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  if (std::memcmp(b, kMapped, 12) == 0)
    return privateV4(std::uint32_t(b[12]) << 24 | std::uint32_t(b[13]) << 16 | std::uint32_t(b[14]) << 8 | b[15]);
  // The masks keep the prefix bits: a first byte of 0xFD masked with 0xFE gives 0xFC and matches,
  // so fc00::/7 is covered, then fe80::/10 and ff00::/8.
  return (b[0] & 0xFE) == 0xFC || (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) || b[0] == 0xFF;
}

bool privateSockaddr(const sockaddr* sa) {
  if (sa->sa_family == AF_INET)
    return privateV4(ntohl(reinterpret_cast<const sockaddr_in*>(sa)->sin_addr.s_addr));
  if (sa->sa_family == AF_INET6)
    return privateV6(reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr.s6_addr);
  return true;  // no other family is ours to reach
}

// Letters, digits, dots, hyphens and the colons of an IPv6 literal.
bool plainHost(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == ':';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::optional<int> parsePort(std::string_view text) {
  // At most five digits keep the sum at 99999 or less, so it cannot overflow; "00025" is accepted
  // as 25.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

bool isPrivateAddress(std::string_view literal) {
  // inet_pton needs a terminated string, which a view does not promise.
  const std::string text(literal);
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return privateV4(ntohl(v4.s_addr));
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) return privateV6(v6.s6_addr);
  return false;
}

// The text checks come before the lookup, so a bad port or host costs no resolver call.
HostCheck checkMailServer(std::string_view host, std::string_view port, const HostPolicy& policy) {
  if (!parsePort(port)) return HostCheck::BadPort;
  if (!plainHost(host)) return HostCheck::BadHost;
  addrinfo hints{};
  // Naming one socket type keeps getaddrinfo from listing each address once per type; the family
  // stays open, so IPv4 and IPv6 both come back.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(std::string(host).c_str(), nullptr, &hints, &found) != 0 || !found) return HostCheck::Unresolved;
  bool refused = false;
  // One private address among several is enough to refuse the host.
  for (const addrinfo* a = found; a; a = a->ai_next)
    if (privateSockaddr(a->ai_addr)) refused = true;
  freeaddrinfo(found);
  return refused && !policy.allowPrivate ? HostCheck::PrivateRefused : HostCheck::Allowed;
}

}  // namespace lumora::mail
