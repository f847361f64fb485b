// The configuration component: each call reads one value of the registry
// store and opens it when it is protected.
#include "config/quellin.h"

#include <stdexcept>

#include "platform/db/db.h"
#include "platform/sys/registry.h"
#include "platform/value/vb.h"

#ifndef LUMORA_QUELLIN_AUTHOR
#define LUMORA_QUELLIN_AUTHOR "Lumora"
#endif
#ifndef LUMORA_QUELLIN_VERSION
#define LUMORA_QUELLIN_VERSION "2026 1.0 2026-12-19 12"
#endif

namespace lumora::config {

quellin::quellin() : root_(sys::RegistryStore::defaultRoot()) {}

quellin::quellin(std::filesystem::path root) : root_(std::move(root)) {}

// The description names the value's path only; the value itself may hold a
// password and never reaches an error report.
std::string quellin::readValue(const char* name) const {
  const std::string path = std::string(kQuellinKey) + name;
  try {
    const std::optional<std::string> stored = sys::RegistryStore(root_).read(path);
    if (!stored)
      throw VbError(kRegistryValueMissing, "Unable to open registry key \"" + path + "\" for reading.");
    return sys::Protector(root_ / kMachineKeyFile).unprotect(*stored);
  } catch (const VbError&) {
    throw;
  } catch (const std::runtime_error& e) {
    throw VbError(kRegistryReadFailed,
                  "Unable to read registry key \"" + path + "\": " + e.what());
  }
}

namespace {

// The embedded database's folder, when relative or empty, under the data
// folder; any other text as it stands.
std::string resolvedAgainst(const std::string& text, const std::filesystem::path& dataFolder) {
  db::ConnectionText t;
  try {
    t = db::ConnectionText::parse(text);
  } catch (const db::DbError&) {
    return text;  // the reader reports what it cannot open
  }
  if (t.driver != "sqlite" || std::filesystem::path(t.server).is_absolute()) return text;
  std::string folder = (dataFolder / t.server).lexically_normal().string();
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  t.server = folder;
  return t.str();
}

}  // namespace

std::string normaliseSysPath(std::string_view raw) {
  std::string s = vb::trim(raw);
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string quellin::ConnectString() const { return resolvedAgainst(readValue("ConnectString"), dataFolder()); }

std::filesystem::path quellin::dataFolder() const {
  // The value the server records (runtime/setup/server_folders.cpp); blanks and a final
  // "/" as the backup tool reads it.
  std::string folder;
  try {
    folder = sys::RegistryStore(root_).read(std::string(kQuellinKey) + "syspath").value_or("");
  } catch (const std::runtime_error&) {
    folder.clear();  // an unreadable value names no folder: the store's own stands
  }
  while (!folder.empty() && folder.back() == ' ') folder.pop_back();
  while (!folder.empty() && folder.front() == ' ') folder.erase(folder.begin());
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!folder.empty() && std::filesystem::path(folder).is_absolute()) return folder;
  std::filesystem::path store = std::filesystem::absolute(root_).lexically_normal();
  if (!store.has_filename()) store = store.parent_path();
  return store.parent_path();
}
std::string quellin::DataSource() const { return readValue("DataSource"); }
std::string quellin::UserName() const { return readValue("UserName"); }
std::string quellin::PassWord() const { return readValue("PassWord"); }

Value quellin::GetAuthor() const { return Value(LUMORA_QUELLIN_AUTHOR); }
Value quellin::GetVersion() const { return Value(LUMORA_QUELLIN_VERSION); }

void quellin::writeConnectString(const std::string& text) const {
  const std::string path = std::string(kQuellinKey) + "ConnectString";
  sys::RegistryStore(root_).write(path, sys::Protector(root_ / kMachineKeyFile).protect(text));
}

}  // namespace lumora::config
