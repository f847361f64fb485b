// The registry in place: one file of named text values under a root folder
// (default /etc/lumorasoft/quellin/), written atomically with mode 0600.
// Values are addressed by their full path, for example
// "HKEY_LOCAL_MACHINE\Software\lumorasoft\quellin\ConnectString";
// the path compares without letter case.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumora::sys {

class RegistryStore {
 public:
  explicit RegistryStore(std::filesystem::path root);
  // The value, or nullopt when the store or the value is missing.
  std::optional<std::string> read(std::string_view fullPath) const;
  // Writes (creating the store); throws std::runtime_error on failure.
  void write(std::string_view fullPath, std::string_view value);
  void remove(std::string_view fullPath);
  const std::filesystem::path& root() const { return root_; }
  // The root from LUMORA_REGISTRY_ROOT, else /etc/lumorasoft/quellin.
  static std::filesystem::path defaultRoot();

 private:
  std::filesystem::path root_;
};

// Machine-bound protection of secrets (libsodium secretbox) under a key file
// in the registry root, created on first use with mode 0600.
class Protector {
 public:
  explicit Protector(std::filesystem::path keyFile);
  // A protected form that starts with a marker no plain text has.
  std::string protect(std::string_view plain) const;
  static bool isProtected(std::string_view value);
  // The plain text; a value without the marker is returned unchanged.
  // Throws std::runtime_error when a protected value does not open.
  std::string unprotect(std::string_view value) const;

 private:
  std::filesystem::path keyFile_;
};

}  // namespace lumora::sys
