// The configuration component: each call reads one value of the registry
// store and opens it when it is protected.
#include "config/quellin.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/db/db.h"
#include "platform/sys/account_files.h"
#include "platform/sys/random.h"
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

std::string storeId(const std::filesystem::path& root) {
  return sys::RegistryStore(root).readOrWrite(std::string(kQuellinKey) + std::string(kStoreIdValue),
                                              [] { return sys::randomHex(16); });
}

std::optional<std::string> readStoreId(const std::filesystem::path& root) {
  return sys::RegistryStore(root).read(std::string(kQuellinKey) + std::string(kStoreIdValue));
}

std::string normaliseSysPath(std::string_view raw) {
  std::string s = vb::trim(raw);
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

void writeAsTheInstallation(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path folder = root;
  try {
    const auto recorded = sys::RegistryStore(root).read(std::string(kQuellinKey) + std::string(kSysPathValue));
    if (const std::string data = recorded ? normaliseSysPath(*recorded) : ""; !data.empty() && fs::is_directory(data, ec))
      folder = data;
  } catch (const std::runtime_error&) {
    // a store that cannot be read: its folder's owner
  }
  if (!fs::is_directory(folder, ec)) folder = root.parent_path();
  sys::writeForOwnerOf(folder);
}

namespace {

// The key a restore set aside in the store that opens the protected text:
// machine.key.aside, or one of its numbered names, the newest first.
std::filesystem::path asideKeyOpening(const std::filesystem::path& root, const std::string& stored) {
  namespace fs = std::filesystem;
  const std::string base = std::string(kMachineKeyFile) + ".aside";
  std::vector<std::pair<unsigned long, fs::path>> asides;
  std::error_code ec;
  for (auto it = fs::directory_iterator(root, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string digits = name.size() > base.size() + 1 ? name.substr(base.size() + 1) : "";
    if (name == base)
      asides.emplace_back(1, it->path());
    else if (name.rfind(base + ".", 0) == 0 && !digits.empty() && digits.size() <= 9 &&
             digits.find_first_not_of("0123456789") == std::string::npos)
      asides.emplace_back(std::stoul(digits), it->path());
  }
  std::sort(asides.rbegin(), asides.rend());
  for (const auto& [n, key] : asides) {
    try {
      sys::Protector(key).unprotect(stored);
      return key;
    } catch (const std::runtime_error&) {
    }
  }
  return {};
}

}  // namespace

std::optional<StoreProblem> storeProblem(const std::filesystem::path& root) {
  std::optional<std::string> stored;
  try {
    stored = sys::RegistryStore(root).read(std::string(kQuellinKey) + "ConnectString");
  } catch (const std::runtime_error& e) {
    return StoreProblem{StoreProblem::Kind::Unreadable, root, e.what(), {}};
  }
  if (!stored || !sys::Protector::isProtected(*stored)) return std::nullopt;
  const std::filesystem::path key = root / kMachineKeyFile;
  std::error_code ec;
  if (std::filesystem::symlink_status(key, ec).type() == std::filesystem::file_type::not_found)
    return StoreProblem{StoreProblem::Kind::KeyMissing, key, "", asideKeyOpening(root, *stored)};
  try {
    sys::Protector(key).unprotect(*stored);
  } catch (const std::runtime_error& e) {
    return StoreProblem{StoreProblem::Kind::KeyUnusable, key, e.what(), asideKeyOpening(root, *stored)};
  }
  return std::nullopt;
}

std::string describe(const StoreProblem& p) {
  // Where a store's key comes from once it is gone: the key a cut-short
  // restore set aside, when that is the one that opens the text, else the
  // backup's.
  const std::string keyFrom =
      p.opener.empty()
          ? "：请放回建立这个注册表存储时的 machine.key（QuellinBackUp 的备份文件中有它：registry/machine.key）。"
          : "：能打开它的是上次还原放在一旁的密钥 " + p.opener.string() + "，请把现在的 machine.key（如有）另存一份，再把 " +
                p.opener.filename().string() + " 改名为 machine.key。";
  switch (p.kind) {
    case StoreProblem::Kind::Unreadable:
      return "无法读取注册表存储 " + p.path.string() + "（" + p.why +
             "）：请让本程序的账户可以读取它，或用 LUMORA_REGISTRY_ROOT 指定本安装的注册表存储。";
    case StoreProblem::Kind::KeyMissing:
      return "机器密钥 " + p.path.string() + " 不存在，注册表存储中加密保存的连接字符串无法读取" + keyFrom;
    case StoreProblem::Kind::KeyUnusable:
      return "机器密钥 " + p.path.string() + " 打不开注册表存储中加密保存的连接字符串（" + p.why + "）" + keyFrom;
  }
  return p.why;
}

std::optional<FolderProblem> folderProblem(const std::filesystem::path& folder, MakeFolder make) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::status(folder, ec);
  if (fs::exists(st) && !fs::is_directory(st)) return FolderProblem{FolderProblem::Kind::NotAFolder, ""};
  if (!fs::exists(st)) {
    if (make == MakeFolder::No) return FolderProblem{FolderProblem::Kind::Missing, ""};
    try {
      sys::makeFoldersForAccount(folder);
    } catch (const fs::filesystem_error& e) {
      return FolderProblem{FolderProblem::Kind::Missing, e.code().message()};
    } catch (const std::runtime_error& e) {
      return FolderProblem{FolderProblem::Kind::Missing, e.what()};
    }
  }
  // Writing is tried, not judged from the modes: they tell nothing of a
  // read-only file system, or of an account that passes every mode.
  std::string probe = (folder / ".lumora-write-check.XXXXXX").string();
  const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) return FolderProblem{FolderProblem::Kind::NotWritable, std::strerror(errno)};
  ::close(fd);
  ::unlink(probe.c_str());
  return std::nullopt;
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
