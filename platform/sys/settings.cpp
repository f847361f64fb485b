#include "platform/sys/settings.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>

namespace lumora::sys {
namespace fs = std::filesystem;

namespace {

// The value as the refusal shows it: one line, not too long.
std::string shown(std::string_view value) {
  std::string out;
  for (const char c : value.substr(0, 80)) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  if (value.size() > 80) out += "…";
  return out;
}

bool allDigits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

bool isIp(const std::string& s) {
  unsigned char buf[16];
  return inet_pton(AF_INET, s.c_str(), buf) == 1 || inet_pton(AF_INET6, s.c_str(), buf) == 1;
}

// The address as the host writes a peer's: IPv6 in its short form.
std::string canonicalIp(const std::string& s) {
  unsigned char buf[16];
  char text[INET6_ADDRSTRLEN] = {};
  if (inet_pton(AF_INET6, s.c_str(), buf) == 1 && inet_ntop(AF_INET6, buf, text, sizeof text)) return text;
  return s;
}

// A host name: labels of letters, digits and "-", dot-separated.
bool isHostName(std::string_view s) {
  if (s.empty() || s.size() > 253) return false;
  std::size_t label = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '.') {
      if (label == 0 && i != s.size()) return false;
      label = 0;
      continue;
    }
    const char c = s[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok || ++label > 63) return false;
  }
  return true;
}

bool isHost(std::string_view s) {
  if (s.size() > 2 && s.front() == '[' && s.back() == ']') {
    unsigned char buf[16];
    return inet_pton(AF_INET6, std::string(s.substr(1, s.size() - 2)).c_str(), buf) == 1;
  }
  return isIp(std::string(s)) || isHostName(s);
}

bool hasBlankOrControl(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return true;
  return false;
}

// "scheme:rest", the scheme a letter then letters, digits, "+", "-", ".".
std::optional<std::string> schemeOf(std::string_view s) {
  const std::size_t colon = s.find(':');
  if (colon == 0 || colon == std::string_view::npos || colon + 1 == s.size()) return std::nullopt;
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = s[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return std::nullopt;
    scheme += static_cast<char>(letter ? c | 0x20 : c);
  }
  return scheme;
}

// http(s)://host[:port][/path]: the host and port judged.
bool isSiteAddress(std::string_view s) {
  const auto scheme = schemeOf(s);
  if (!scheme || (*scheme != "http" && *scheme != "https") || hasBlankOrControl(s)) return false;
  std::string_view rest = s.substr(scheme->size() + 1);
  if (!rest.starts_with("//")) return false;
  rest.remove_prefix(2);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos) return false;
  std::string_view host = authority;
  const std::size_t close = authority.rfind(']');
  const std::size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos && (close == std::string_view::npos || colon > close)) {
    const std::string_view port = authority.substr(colon + 1);
    if (!allDigits(port) || port.size() > 5 || std::stoi(std::string(port)) < 1 || std::stoi(std::string(port)) > 65535)
      return false;
    host = authority.substr(0, colon);
  }
  return isHost(host);
}

// The text set, when `fits` takes it; unset, the fallback.
template <class Fits>
std::string judgedText(std::string_view name, std::string fallback, std::string_view takes, Fits fits) {
  auto v = settingValue(name);
  if (!v) return fallback;
  if (!fits(*v)) throw SettingRefused(name, *v, takes);
  return std::move(*v);
}

}  // namespace

SettingRefused::SettingRefused(std::string_view name, std::string_view value, std::string_view takes)
    : std::runtime_error("设置 " + std::string(name) + " 的值“" + shown(value) + "”不能使用，它应当是 " + std::string(takes) +
                         "。请改正它，或去掉它以使用默认值。"),
      name_(name) {}

std::optional<std::string> settingValue(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

std::string textSetting(std::string_view name, std::string fallback) {
  return settingValue(name).value_or(std::move(fallback));
}

long long numberSetting(std::string_view name, long long fallback, long long least, long long most) {
  const auto v = settingValue(name);
  if (!v) return fallback;
  const std::string takes = std::to_string(least) + " 到 " + std::to_string(most) + " 之间的整数";
  const bool negative = !v->empty() && v->front() == '-';
  const std::string_view digits = std::string_view(*v).substr(negative ? 1 : 0);
  if (!allDigits(digits)) throw SettingRefused(name, *v, takes);
  errno = 0;
  const long long n = std::strtoll(v->c_str(), nullptr, 10);
  if (errno == ERANGE || n < least || n > most) throw SettingRefused(name, *v, takes);
  return n;
}

std::uintmax_t boundValue(std::string_view name, std::uintmax_t fallback, std::uintmax_t least,
                          std::uintmax_t largest) {
  const auto v = settingValue(name);
  if (!v) return fallback;
  const std::string takes = std::to_string(least) + " 或更大的整数（超过 " + std::to_string(largest) + " 的按 " +
                            std::to_string(largest) + " 计）";
  if (!allDigits(*v)) throw SettingRefused(name, *v, takes);
  errno = 0;
  const std::uintmax_t n = std::strtoumax(v->c_str(), nullptr, 10);
  if (errno == ERANGE || n > largest) return largest;
  if (n < least) throw SettingRefused(name, *v, takes);
  return n;
}

bool switchSetting(std::string_view name, bool fallback) {
  return choiceSetting(name, fallback ? "1" : "0", {"0", "1"}) == "1";
}

std::string choiceSetting(std::string_view name, std::string fallback, std::initializer_list<std::string_view> values) {
  const auto v = settingValue(name);
  if (!v) return fallback;
  std::string takes;
  for (const std::string_view value : values) {
    if (*v == value) return *v;
    takes += (takes.empty() ? "" : " 或 ") + std::string(value);
  }
  throw SettingRefused(name, *v, takes);
}

std::optional<fs::path> folderSetting(std::string_view name, FolderUse use) {
  const auto v = settingValue(name);
  if (!v) return std::nullopt;
  const std::string_view takes = use == FolderUse::Read ? "一个已有的、可以读取的文件夹的路径（不能为空，也不能指向文件）"
                                                        : "一个文件夹的路径（不能为空，也不能指向文件）";
  if (v->empty()) throw SettingRefused(name, *v, takes);
  if (use == FolderUse::Path) return fs::path(*v);
  std::error_code ec;
  const fs::file_status st = fs::status(*v, ec);
  if (fs::exists(st) && !fs::is_directory(st)) throw SettingRefused(name, *v, takes);
  // A folder read from: there, and its entries can be listed and opened.
  if (use == FolderUse::Read && (!fs::is_directory(st) || ::access(v->c_str(), R_OK | X_OK) != 0))
    throw SettingRefused(name, *v, takes);
  return fs::path(*v);
}

std::string addressSetting(std::string_view name, std::string fallback) {
  return judgedText(name, std::move(fallback), "带协议的地址（例如 http://www.example.com/），不含空白",
                    [](const std::string& v) { return schemeOf(v) && !hasBlankOrControl(v); });
}

std::string siteAddressSetting(std::string_view name, std::string fallback) {
  return judgedText(name, std::move(fallback), "http 或 https 地址（例如 https://oa.example.com/）",
                    [](const std::string& v) { return isSiteAddress(v); });
}

std::string mailAddressSetting(std::string_view name, std::string fallback) {
  return judgedText(name, std::move(fallback), "一个邮件地址（例如 oa@example.com）", [](const std::string& v) {
    const std::size_t at = v.rfind('@');
    return at != 0 && at != std::string::npos && !hasBlankOrControl(v) &&
           v.find_first_of("<>\",;()[]\\") == std::string::npos && isHostName(std::string_view(v).substr(at + 1));
  });
}

std::string hostSetting(std::string_view name, std::string fallback) {
  return judgedText(name, std::move(fallback), "一个主机名或 IP 地址", [](const std::string& v) { return isHost(v); });
}

std::vector<std::string> ipAddressesSetting(std::string_view name) {
  std::vector<std::string> out;
  const auto v = settingValue(name);
  if (!v) return out;
  std::size_t from = 0;
  while (from <= v->size()) {
    const std::size_t comma = std::min(v->find(',', from), v->size());
    std::string entry = v->substr(from, comma - from);
    const std::size_t b = entry.find_first_not_of(' ');
    entry = b == std::string::npos ? "" : entry.substr(b, entry.find_last_not_of(' ') - b + 1);
    if (!entry.empty()) {
      if (!isIp(entry)) throw SettingRefused(name, *v, "用逗号隔开的 IP 地址（例如 127.0.0.1,::1）");
      out.push_back(canonicalIp(entry));
    }
    from = comma + 1;
  }
  return out;
}

std::string sitePathSetting(std::string_view name, std::string fallback) {
  const auto v = settingValue(name);
  if (!v) return fallback;
  constexpr std::string_view takes = "网站地址中的一段路径（例如 /quellin/，不用时为 /）";
  if (v->empty() || hasBlankOrControl(*v) || v->find_first_of("?#%\\") != std::string::npos)
    throw SettingRefused(name, *v, takes);
  std::string p = *v;
  if (p.front() != '/') p.insert(p.begin(), '/');
  if (p.back() != '/') p += '/';
  // Every name between the slashes is one: no empty, "." or ".." part.
  for (std::size_t from = 1; from < p.size();) {
    const std::size_t slash = p.find('/', from);
    const std::string_view part = std::string_view(p).substr(from, slash - from);
    if (part.empty() || part == "." || part == "..") throw SettingRefused(name, *v, takes);
    from = slash + 1;
  }
  return p;
}

}  // namespace lumora::sys
