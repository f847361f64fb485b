// The registry store and the protection of secrets kept in it.
// The store is one file, "registry", of lines "<path>\t<value>" with "\\",
// tab, CR and LF escaped, so any value survives; a write replaces the whole
// file by rename, so a reader sees the old or the new file, never half.
#include "platform/sys/registry.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/sys/account_files.h"
#include "platform/sys/settings.h"

namespace lumora::sys {
namespace fs = std::filesystem;

namespace {

constexpr const char* kStoreFile = "registry";
constexpr const char* kLockFile = "registry.lock";
// unprotect cuts exactly this text off before it decodes, so values already stored depend on its
// spelling.
constexpr std::string_view kMarker = "lumora-protected:1:";

// The error number is an argument because callers close or unlink before they report, and either
// may change errno.
[[noreturn]] void fail(const std::string& what, const fs::path& p, int err) {
  throw std::runtime_error(what + " \"" + p.string() + "\": " + std::strerror(err));
}

// Folds A to Z alone, whatever the locale: the bytes of a UTF-8 letter such as "Ä" pass unchanged,
// so paths that differ in its case stay different.
std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// After this the one raw tab on a written line parts path from value, and the one raw newline ends
// it. The backslash is escaped as well, else the path "a\temp" would come back with a tab in it.
std::string escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (const char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// One pass from the left, so an escaped backslash is used up before the next character is looked
// at: "\\t" gives a backslash and a "t", not a tab.
std::string unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept.
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    switch (s[++i]) {
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: out += s[i];  // "\\" and anything written by hand
    }
  }
  return out;
}

struct Entry {
  std::string path;
  std::string value;
};

// The whole file, or nullopt when it does not exist.
std::optional<std::string> readFile(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Only a missing file counts as an empty store. Any other failure has to throw: an update that
    // took it for empty would write the file back without its other values.
    if (errno == ENOENT) return std::nullopt;
    fail("Cannot read", file, errno);
  }
  std::string data;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      fail("Cannot read", file, err);
    }
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

// Lines without a tab (blank, hand-written notes) hold no value and are
// passed over.
std::vector<Entry> load(const fs::path& file) {
  // Entries keep the file's order, duplicates included: read takes the first of a path, and
  // updateHeld folds them into one.
  std::vector<Entry> entries;
  const std::optional<std::string> data = readFile(file);
  if (!data) return entries;
  std::string_view rest = *data;
  while (!rest.empty()) {
    const std::size_t nl = rest.find('\n');
    // Without a newline nl is npos and substr takes all that is left, so a last line that lacks
    // its newline still counts.
    const std::string_view line = rest.substr(0, nl);
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    entries.push_back({unescape(line.substr(0, tab)), unescape(line.substr(tab + 1))});
  }
  return entries;
}

void writeAll(int fd, std::string_view data, const fs::path& p) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("Cannot write", p, errno);
    }
    // write may take only part of the data; the loop goes on with the rest.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Makes a rename or link in the folder last through a power loss. Failures are passed over, since
// the file already stands under its name by then.
void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes `data` to a new file beside `target`, synced, and returns its path.
fs::path writeTemp(const fs::path& target, std::string_view data) {
  // The temporary file lies in the target's own folder because rename and link work only within
  // one file system. mkostemp puts the real name over the X's in this string.
  std::string name = (target.parent_path() / (target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) fail("Cannot create a file in", target.parent_path(), errno);
  try {
    giveToAccount(name, 0600, fd);
    writeAll(fd, data, name);
    // Synced before the caller renames or links it; otherwise a crash could leave the final name
    // on a file whose data never reached the disk.
    if (::fsync(fd) != 0) fail("Cannot write", name, errno);
  } catch (...) {
    ::close(fd);
    ::unlink(name.c_str());
    throw;
  }
  ::close(fd);
  return name;
}

// The store's value changed, its lock held by the caller.
void updateHeld(const fs::path& root, std::string_view fullPath, const std::string_view* value) {
  const fs::path file = root / kStoreFile;
  std::vector<Entry> entries = load(file);
  const std::string key = lowerAscii(fullPath);
  bool found = false;
  std::string out;
  for (const Entry& e : entries) {
    if (lowerAscii(e.path) == key) {
      // The first match keeps its place in the file but takes the new value and the caller's
      // spelling of the path. Later duplicates are dropped; when value is null, which means
      // remove, so is every match.
      if (value && !found) out += escape(fullPath) + "\t" + escape(*value) + "\n";
      found = true;
      continue;
    }
    out += escape(e.path) + "\t" + escape(e.value) + "\n";
  }
  if (!found && value) out += escape(fullPath) + "\t" + escape(*value) + "\n";
  // Removing a path that is not there neither rewrites the file nor creates one.
  if (!found && !value) return;
  replaceStoreFile(file, out);
}

void update(const fs::path& root, std::string_view fullPath, const std::string_view* value) {
  // The folder comes first, as the lock is a file in it. That file is separate from the store's
  // because each write renames a new file into the store's place, and a lock on the old one would
  // not hold back a process that opens the new.
  ensureStoreFolder(root);
  // Serialises read-modify-write cycles of all processes sharing the store.
  const FileLock lock(root / kLockFile);
  updateHeld(root, fullPath, value);
}

void initSodium() {
  if (sodium_init() < 0) throw std::runtime_error("The cryptography library cannot start");
}

std::string readKey(const fs::path& keyFile) {
  std::optional<std::string> key = readFile(keyFile);
  if (!key) throw std::runtime_error("The machine key \"" + keyFile.string() + "\" is missing");
  // secretbox reads its full key length through a bare pointer, so a shorter key would be read
  // past its end.
  if (key->size() != crypto_secretbox_KEYBYTES)
    throw std::runtime_error("The machine key \"" + keyFile.string() + "\" has the wrong size");
  return std::move(*key);
}

// The key, made on first use. A new key is written to a temporary file and
// linked into place, so two processes starting together agree on one key.
std::string loadOrCreateKey(const fs::path& keyFile) {
  std::error_code ec;
  // When exists cannot tell, it answers false and creation is tried; the link below still refuses
  // to replace a key that is there.
  if (fs::exists(keyFile, ec)) return readKey(keyFile);
  ensureStoreFolder(keyFile.parent_path().empty() ? fs::path(".") : keyFile.parent_path());
  std::string key(crypto_secretbox_KEYBYTES, '\0');
  crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
  const fs::path temp = writeTemp(keyFile, key);
  sodium_memzero(key.data(), key.size());
  // Unlike rename, link fails when the name is taken, so a process that comes second cannot
  // replace a key that may already protect a value.
  const int linked = ::link(temp.c_str(), keyFile.c_str());
  const int err = errno;
  ::unlink(temp.c_str());
  // EEXIST means another process's key is in place, which serves as well as this one.
  if (linked != 0 && err != EEXIST) fail("Cannot create the machine key", keyFile, err);
  syncFolder(keyFile.parent_path());
  // Read back from the file, so whoever lost the race returns the winner's key and not its own.
  return readKey(keyFile);
}

}  // namespace

std::string escapeStoreText(std::string_view s) { return escape(s); }
std::string unescapeStoreText(std::string_view s) { return unescape(s); }

void ensureStoreFolder(const fs::path& root) {
  std::error_code ec;
  if (fs::is_directory(root, ec)) return;
  // An error here is left to mkdir, which then fails and reports it. Only the last folder is made
  // with mode 0700; its parents get the usual one.
  if (root.has_parent_path()) fs::create_directories(root.parent_path(), ec);
  if (::mkdir(root.c_str(), 0700) != 0) {
    if (errno != EEXIST) fail("Cannot create the registry folder", root, errno);
    // The name was taken after the check above, so giveToAccount is left to whoever made the
    // folder.
    return;
  }
  giveToAccount(root, 0700);
}

void replaceStoreFile(const fs::path& file, std::string_view data) {
  const fs::path temp = writeTemp(file, data);
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    fail("Cannot replace", file, err);
  }
  syncFolder(file.parent_path());
}

FileLock::FileLock(const fs::path& file) {
  // A constructor that throws runs no destructor, so each failure below closes the descriptor
  // itself.
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) fail("Cannot open", file, errno);
  try {
    giveToAccount(file, 0600, fd_);
  } catch (...) {
    ::close(fd_);
    throw;
  }
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      const int err = errno;
      ::close(fd_);
      fail("Cannot lock", file, err);
    }
  }
}

// Closing the descriptor gives up the flock. The file stays: if it were deleted, one process could
// hold the old file while another locks a new one of the same name.
FileLock::~FileLock() { ::close(fd_); }

bool isStoreCompanion(std::string_view name) {
  return std::find(std::begin(kStoreCompanions), std::end(kStoreCompanions), name) != std::end(kStoreCompanions);
}

FoundStore storeIn(const fs::path& folder, bool followLink) {
  FoundStore out;
  const fs::path file = folder / kStoreFile;
  struct stat st {};
  // lstat shows a link as itself, so the S_ISREG test turns it away; stat shows the file it leads
  // to.
  const auto status = followLink ? ::stat : ::lstat;
  if (status(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return out;
  // Its other files say a store is there when the file itself cannot say.
  const auto withItsFiles = [&] {
    struct stat other {};
    for (const std::string_view name : kStoreCompanions)
      if (::lstat((folder / name).c_str(), &other) == 0 && S_ISREG(other.st_mode)) return true;
    return false;
  };
  // A store holds a few values; a file far bigger is something else.
  constexpr off_t kLargestStore = 1 << 20;
  std::optional<std::string> id;
  bool unread = false;
  if (st.st_size > kLargestStore) {
    unread = true;
  } else {
    try {
      id = RegistryStore(folder).read(kStoreIdPath);
    } catch (const std::runtime_error&) {
      unread = true;
    }
  }
  // An id settles it alone. A readable file without one is a Store with an empty id when
  // machine.key lies beside it, and None when it lies alone.
  if (id && !id->empty()) {
    out.kind = FoundStore::Kind::Store;
    out.id = *id;
  } else if (withItsFiles()) {
    // Unread, or without an id yet: a store all the same when its other
    // files are beside it.
    out.kind = unread ? FoundStore::Kind::Unreadable : FoundStore::Kind::Store;
  }
  return out;
}

RegistryStore::RegistryStore(fs::path root) : root_(std::move(root)) {}

// Takes no lock, since a rename swaps the whole file at once. A null result means no such path; a
// stored empty value comes back as an empty string.
std::optional<std::string> RegistryStore::read(std::string_view fullPath) const {
  const std::string key = lowerAscii(fullPath);
  for (Entry& e : load(root_ / kStoreFile))
    if (lowerAscii(e.path) == key) return std::move(e.value);
  return std::nullopt;
}

void RegistryStore::write(std::string_view fullPath, std::string_view value) {
  update(root_, fullPath, &value);
}

void RegistryStore::remove(std::string_view fullPath) { update(root_, fullPath, nullptr); }

// The lookup and the write share one lock, so no other writer comes between them. make runs while
// it is held and must not write to this store; if it throws, nothing is stored.
std::string RegistryStore::readOrWrite(std::string_view fullPath, const std::function<std::string()>& make) {
  ensureStoreFolder(root_);
  const FileLock lock(root_ / kLockFile);
  if (auto value = read(fullPath)) return std::move(*value);
  const std::string value = make();
  const std::string_view written = value;
  // Not write(): that would open the lock file again, and flock through a second descriptor would
  // wait forever for the lock held here.
  updateHeld(root_, fullPath, &written);
  return value;
}

fs::path RegistryStore::rootFor(const fs::path& dataFolder) {
  if (auto root = folderSetting("LUMORA_REGISTRY_ROOT")) return std::move(*root);
  return dataFolder / "registry";
}

fs::path RegistryStore::defaultRoot() {
  std::error_code ec;
  fs::path data = fs::absolute(kDefaultDataFolder, ec);
  // absolute fails when the working folder cannot be found; the relative path is then used as it
  // is.
  if (ec) data = kDefaultDataFolder;
  return rootFor(data.lexically_normal());
}

Protector::Protector(fs::path keyFile) : keyFile_(std::move(keyFile)) {}

std::string Protector::protect(std::string_view plain) const {
  initSodium();
  std::string key = loadOrCreateKey(keyFile_);
  // The box is nonce, then tag, then ciphertext as long as the plain text: 5 bytes of text make 24
  // + 16 + 5 = 45, or 60 characters of base64.
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
  unsigned char* nonce = box.data();
  // A nonce must not repeat under one key. Drawn afresh each time, it also makes the same text
  // give a different protected form on each call.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                        reinterpret_cast<const unsigned char*>(key.data()));
  sodium_memzero(key.data(), key.size());
  std::string encoded(sodium_base64_encoded_len(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), box.data(), box.size(), sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts the closing NUL, 61 for those 45 bytes; this cuts it off.
  encoded.resize(std::strlen(encoded.c_str()));
  return std::string(kMarker) + encoded;
}

bool Protector::isProtected(std::string_view value) { return value.starts_with(kMarker); }

std::string Protector::unprotect(std::string_view value) const {
  if (!isProtected(value)) return std::string(value);
  initSodium();
  const std::string_view encoded = value.substr(kMarker.size());
  // Base64 never decodes to more bytes than it has characters, so this is room enough.
  std::vector<unsigned char> box(encoded.size());
  std::size_t boxLen = 0;
  // With null for both the characters to ignore and the end pointer, a stray or trailing character
  // is an error. The length test keeps the subtraction for the plain text's size below from
  // wrapping under zero.
  if (sodium_base642bin(box.data(), box.size(), encoded.data(), encoded.size(), nullptr, &boxLen, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      boxLen < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    throw std::runtime_error("The protected value is damaged");
  // A protected value never makes a new key: without the key it cannot open.
  std::string key = readKey(keyFile_);
  std::string plain(boxLen - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  const int opened = crypto_secretbox_open_easy(
      reinterpret_cast<unsigned char*>(plain.data()), box.data() + crypto_secretbox_NONCEBYTES,
      boxLen - crypto_secretbox_NONCEBYTES, box.data(), reinterpret_cast<const unsigned char*>(key.data()));
  // Wiped before the result is looked at, so the key is also cleared when the throw below is
  // taken.
  sodium_memzero(key.data(), key.size());
  // The tag is checked before anything is decrypted: another key or a single changed byte ends
  // here, not in garbled text.
  if (opened != 0) throw std::runtime_error("The protected value does not open with this machine's key");
  return plain;
}

}  // namespace lumora::sys
