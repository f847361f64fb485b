// Which mail servers the users' external accounts may reach: a port must
// be a number from 1 to 65535, a host must be a plain host name or
// address, and every address it resolves to must be public unless the
// installation allows loopback and private ranges. The POP3 and SMTP
// clients of the external accounts check a server here before connecting.
#pragma once

#include <optional>
#include <string_view>

namespace lumora::mail {

struct HostPolicy {
  bool allowPrivate = false;  // the installation serves mail on its own network
};

enum class HostCheck { Allowed, BadPort, BadHost, Unresolved, PrivateRefused };

// The port of a text of digits only, from 1 to 65535.
std::optional<int> parsePort(std::string_view text);

// True for loopback, private, link-local, shared, unspecified and
// multicast addresses (IPv4 or IPv6, IPv4-mapped included); a text that is
// no literal address is not one.
bool isPrivateAddress(std::string_view literal);

// Checks the host and port text of an account against the policy,
// resolving a host name.
HostCheck checkMailServer(std::string_view host, std::string_view port, const HostPolicy& policy);

}  // namespace lumora::mail
