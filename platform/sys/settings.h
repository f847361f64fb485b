// The installation's settings: variables of a program's environment, read
// at its start, one reader for each kind of value. An unset variable keeps
// the default; a value set that the setting cannot take never becomes the
// default: the reader throws SettingRefused, whose text is one line that
// names the setting, the value and what the setting takes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::sys {

class SettingRefused : public std::runtime_error {
 public:
  SettingRefused(std::string_view name, std::string_view value, std::string_view takes);
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// The value as set, or nullopt when the variable is unset.
std::optional<std::string> settingValue(std::string_view name);

// Any text; a value set empty is empty.
std::string textSetting(std::string_view name, std::string fallback);

// A whole number from `least` to `most`, written in digits; outside them
// it is refused.
long long numberSetting(std::string_view name, long long fallback, long long least, long long most);

// A count or size that bounds something, written in digits, from `least`:
// a value past what its type holds stands at the type's largest, never
// wraps.
std::uintmax_t boundValue(std::string_view name, std::uintmax_t fallback, std::uintmax_t least,
                          std::uintmax_t largest);
template <class T>
T boundSetting(std::string_view name, T fallback, T least = 0) {
  static_assert(std::numeric_limits<T>::is_integer);
  return static_cast<T>(boundValue(name, static_cast<std::uintmax_t>(fallback), static_cast<std::uintmax_t>(least),
                                   static_cast<std::uintmax_t>(std::numeric_limits<T>::max())));
}

// `0` or `1`.
bool switchSetting(std::string_view name, bool fallback);

// One of the values named, as written.
std::string choiceSetting(std::string_view name, std::string fallback, std::initializer_list<std::string_view> values);

// A folder: refused when empty, or when it names something that is not a
// folder; a relative one is taken as written, from the working folder. One
// the program makes may not be made yet; one it only reads must be there
// and readable; one taken by its path is refused only when empty (no call
// is made there: its caller judges what is there, with Made, later).
enum class FolderUse { Made, Read, Path };
std::optional<std::filesystem::path> folderSetting(std::string_view name, FolderUse use = FolderUse::Made);

// An address with its scheme ("http://host/", "about:blank"), no blanks.
std::string addressSetting(std::string_view name, std::string fallback);
// An http or https address with a host, as the site is reached.
std::string siteAddressSetting(std::string_view name, std::string fallback);
// A mail address, name@domain.
std::string mailAddressSetting(std::string_view name, std::string fallback);
// A host name or an IP address.
std::string hostSetting(std::string_view name, std::string fallback);
// IP addresses, comma-separated, each as the host writes a peer's
// address; empty for none.
std::vector<std::string> ipAddressesSetting(std::string_view name);
// A path of the site's addresses, "/" and names: "/name/" (a leading and a
// trailing "/" added where missing), or "/" alone.
std::string sitePathSetting(std::string_view name, std::string fallback);

}  // namespace lumora::sys
