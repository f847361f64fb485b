// The media address rule.
#include "runtime/files/media_address.h"

#include <cctype>

namespace lumora::runtime::files {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && startsWithNoCase(a, b);
}

// The host without its port ("[::1]:80" keeps its brackets).
std::string_view hostName(std::string_view host) {
  const std::size_t colon = host.rfind(':');
  if (colon != std::string_view::npos && host.find(']', colon) == std::string_view::npos) return host.substr(0, colon);
  return host;
}

// A relative path under file/ whose parts are all real names.
bool isUploadPath(std::string_view path) {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (!startsWithNoCase(path, "file/")) return false;
  path.remove_prefix(5);
  const std::size_t query = path.find_first_of("?#");
  if (query != std::string_view::npos) path = path.substr(0, query);
  std::size_t at = 0;
  for (;;) {
    const std::size_t slash = path.find('/', at);
    const std::string_view part = path.substr(at, slash == std::string_view::npos ? path.npos : slash - at);
    if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos ||
        part.find('%') != std::string_view::npos)
      return false;
    if (slash == std::string_view::npos) return true;
    at = slash + 1;
  }
}

}  // namespace

bool isMediaAddress(std::string_view address, std::string_view siteHost) {
  // Nothing that could leave the quoted attribute or start another one.
  for (char c : address)
    if (static_cast<unsigned char>(c) <= ' ' || c == '\'' || c == '"' || c == '<' || c == '>' || c == '`' ||
        c == '\\')
      return false;
  if (isUploadPath(address)) return true;
  std::string_view rest;
  if (startsWithNoCase(address, "http://")) rest = address.substr(7);
  else if (startsWithNoCase(address, "https://")) rest = address.substr(8);
  else return false;
  const std::size_t end = rest.find_first_of("/?#");
  std::string_view host = rest.substr(0, end);
  const std::size_t at = host.rfind('@');
  if (at != std::string_view::npos) host.remove_prefix(at + 1);
  if (host.empty()) return false;
  // This site's own name, on any port, reaches its pages: only the upload folder.
  if (equalsNoCase(hostName(host), hostName(siteHost)))
    return isUploadPath(end == std::string_view::npos ? "" : rest.substr(end));
  return true;
}

}  // namespace lumora::runtime::files
