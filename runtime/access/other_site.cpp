// The other-site test of the sign-in pages: Fetch Metadata first, the
// Origin header for browsers that send none.
#include "runtime/access/other_site.h"

#include <string>

namespace lumora::runtime::access {
namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// host[:port] lower-cased, without the scheme's default port, which an
// Origin leaves out and a Host header may name.
std::string authority(std::string_view hostPort, std::string_view scheme) {
  std::string a = toLowerAscii(trimmed(hostPort));
  const std::string_view defaultPort = scheme == "https" ? ":443" : scheme == "http" ? ":80" : "";
  if (!defaultPort.empty() && a.size() > defaultPort.size() && a.ends_with(defaultPort))
    a.resize(a.size() - defaultPort.size());
  return a;
}

}  // namespace

bool isFromOtherSite(const Request& request) {
  const std::string site = request.header("Sec-Fetch-Site");
  if (!trimmed(site).empty()) return iequals(trimmed(site), "cross-site");
  const std::string origin = std::string(trimmed(request.header("Origin")));
  if (origin.empty()) return false;
  // "null" (a sandboxed frame, a data: page) and anything unreadable are
  // another site's.
  const auto sep = origin.find("://");
  if (sep == std::string::npos || sep == 0) return true;
  const std::string scheme = toLowerAscii(origin.substr(0, sep));
  std::string host = request.header("Host");
  if (trimmed(host).empty()) host = request.serverVariable("SERVER_NAME");
  return authority(std::string_view(origin).substr(sep + 3), scheme) != authority(host, scheme);
}

}  // namespace lumora::runtime::access
