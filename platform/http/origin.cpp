// The own-origin judgement: Fetch Metadata first, the Origin header for
// browsers that send none.
#include "platform/http/origin.h"

#include <optional>
#include <string>

#include "platform/http/http_util.h"

namespace lumora::http {
namespace {

using detail::trimBlanks;

// host[:port] lower-cased, without the scheme's default port, which an
// Origin leaves out and a Host header may name.
std::string authority(std::string_view hostPort, std::string_view scheme) {
  std::string a = toLowerAscii(trimBlanks(hostPort));
  const std::string_view defaultPort = scheme == "https" ? ":443" : scheme == "http" ? ":80" : "";
  if (!defaultPort.empty() && a.size() > defaultPort.size() && a.ends_with(defaultPort))
    a.resize(a.size() - defaultPort.size());
  return a;
}

struct Origin {
  std::string scheme, authority;
};

// "scheme://host[:port]" and whatever path follows it; nothing when the
// text has no scheme or no host.
std::optional<Origin> originOf(std::string_view url) {
  url = trimBlanks(url);
  const auto sep = url.find("://");
  if (sep == std::string_view::npos || sep == 0) return std::nullopt;
  Origin o;
  o.scheme = toLowerAscii(url.substr(0, sep));
  std::string_view rest = url.substr(sep + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (rest.empty()) return std::nullopt;
  o.authority = authority(rest, o.scheme);
  return o;
}

}  // namespace

bool isOwnOrigin(std::string_view fetchSite, std::string_view origin, std::string_view host,
                 std::string_view siteURL) {
  fetchSite = trimBlanks(fetchSite);
  if (!fetchSite.empty()) return iequals(fetchSite, "same-origin") || iequals(fetchSite, "none");
  if (trimBlanks(origin).empty()) return true;
  // "null" (a sandboxed frame, a data: page) and anything unreadable are
  // another origin's.
  const std::optional<Origin> sent = originOf(origin);
  if (!sent) return false;
  // The site reached by address and by name keeps both: the browser's Host
  // is whichever it used.
  if (sent->authority == authority(host, sent->scheme)) return true;
  const std::optional<Origin> site = originOf(siteURL);
  return site && site->scheme == sent->scheme && site->authority == sent->authority;
}

bool isOwnOrigin(const Request& request, std::string_view siteURL) {
  std::string host = request.header("Host");
  if (trimBlanks(host).empty()) host = request.serverVariable("SERVER_NAME");
  return isOwnOrigin(request.header("Sec-Fetch-Site"), request.header("Origin"), host, siteURL);
}

}  // namespace lumora::http
