// The registry in place: one file of named text values under a root folder
// (the installation's registry store, RegistryStore::rootFor), written
// atomically with mode 0600.
// Values are addressed by their full path, for example
// "HKEY_LOCAL_MACHINE\Software\lumorasoft\quellin\ConnectString";
// the path compares without letter case.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lumora::sys {

// The data folder of a server that names none (--data), in its working
// folder.
inline constexpr const char* kDefaultDataFolder = "data";

class RegistryStore {
 public:
  explicit RegistryStore(std::filesystem::path root);
  // The value, or nullopt when the store or the value is missing.
  std::optional<std::string> read(std::string_view fullPath) const;
  // Writes (creating the store); throws std::runtime_error on failure.
  void write(std::string_view fullPath, std::string_view value);
  void remove(std::string_view fullPath);
  // The value; when there is none, `make`'s written first. Writers that
  // come at once get the one value (throws std::runtime_error).
  std::string readOrWrite(std::string_view fullPath, const std::function<std::string()>& make);
  const std::filesystem::path& root() const { return root_; }
  // The one rule by which the server, the tools and the scripts find an
  // installation's store: LUMORA_REGISTRY_ROOT when it is set, else the
  // folder "registry" of the installation's data folder. Throws
  // SettingRefused (platform/sys/settings.h) for a value it cannot take.
  static std::filesystem::path rootFor(const std::filesystem::path& dataFolder);
  // The store of a program that names no data folder: rootFor the default
  // data folder, in the working folder (absolute).
  static std::filesystem::path defaultRoot();

 private:
  std::filesystem::path root_;
};

// The value that names a store: its id, under the configuration
// component's key.
inline constexpr std::string_view kStoreIdPath = "HKEY_LOCAL_MACHINE\\Software\\lumorasoft\\quellin\\StoreID";

// The store's other files, which tell a store whose own file cannot say.
inline constexpr std::string_view kStoreCompanions[] = {"machine.key", "hosts"};
bool isStoreCompanion(std::string_view name);

// What a folder holds of a registry store. A store is a file "registry"
// that reads as one (its id), or that cannot be read while the folder also
// holds the store's other files (machine.key, hosts); any other file of
// that name (a note, a picture) is nobody's. The file is read only for the
// id, never through a link unless `followLink` (a link judged where it
// leads).
struct FoundStore {
  enum class Kind { None, Store, Unreadable };
  Kind kind = Kind::None;
  std::string id;  // for Store
  explicit operator bool() const { return kind != Kind::None; }
};
FoundStore storeIn(const std::filesystem::path& folder, bool followLink = false);

// The store's folder, made (mode 0700) when missing; throws
// std::runtime_error when it cannot be.
void ensureStoreFolder(const std::filesystem::path& root);
// Replaces a file of the store whole: the data written and synced beside it
// (mode 0600), renamed into place, the folder synced, so a reader sees the
// old file or the new one. Throws std::runtime_error.
void replaceStoreFile(const std::filesystem::path& file, std::string_view data);

// A text as the store's files keep it on one line ("\\", tab, CR and LF
// escaped), and back.
std::string escapeStoreText(std::string_view s);
std::string unescapeStoreText(std::string_view s);

// An exclusive lock (flock) on a file of the store's folder, made when
// missing, held from construction to destruction across processes; throws
// std::runtime_error when it cannot be taken.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& file);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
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
