// The store's records of what below the upload folder could not be read.
#include "config/passed_over.h"

#include <stdexcept>
#include <string>

#include "config/quellin.h"
#include "config/store_places.h"
#include "platform/sys/registry.h"

namespace lumora::config {
namespace fs = std::filesystem;

namespace {

std::string valueName(const char* value) { return std::string(kQuellinKey) + value; }

// One path a line, escaped as the store's texts are: the folder first, then
// each path relative to it; an empty record is none.
void writeRecord(const fs::path& registryRoot, const char* value, const fs::path& real,
                 const std::vector<fs::path>& paths) {
  std::string text = sys::escapeStoreText(real.string());
  for (const fs::path& p : paths) text += "\n" + sys::escapeStoreText(p.lexically_relative(real).generic_string());
  sys::RegistryStore store(registryRoot);
  const auto before = store.read(valueName(value));
  if (paths.empty()) {
    if (before) store.remove(valueName(value));
    return;
  }
  if (before != text) store.write(valueName(value), text);
}

std::optional<UnreadUploads> readRecord(const fs::path& registryRoot, const char* value) {
  std::optional<std::string> text;
  try {
    text = sys::RegistryStore(registryRoot).read(valueName(value));
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
  if (!text) return std::nullopt;
  UnreadUploads out;
  std::size_t start = 0;
  for (bool first = true; start <= text->size(); first = false) {
    const std::size_t end = std::min(text->find('\n', start), text->size());
    const std::string line = sys::unescapeStoreText(std::string_view(*text).substr(start, end - start));
    start = end + 1;
    if (first) {
      out.uploads = line;
    } else if (!line.empty() && fs::path(line).is_relative() && *fs::path(line).begin() != "..") {
      out.folders.emplace_back(line);
    }
  }
  return out;
}

}  // namespace

void recordUnreadUploads(const fs::path& registryRoot, const fs::path& uploads) {
  const auto unread = passedOverIn(registryRoot, uploads);
  if (!unread) return;
  writeRecord(registryRoot, kUnreadUploadsValue, realPlace(uploads), *unread);
}

std::optional<UnreadUploads> unreadUploads(const fs::path& registryRoot) {
  return readRecord(registryRoot, kUnreadUploadsValue);
}

void recordBackupUnread(const fs::path& registryRoot, const fs::path& uploads, const std::vector<fs::path>& unread) {
  // The paths as the walk named them below the folder as named; the record
  // keeps them below the folder where it really lies.
  const fs::path real = realPlace(uploads);
  std::vector<fs::path> below;
  for (const fs::path& p : unread)
    if (const fs::path rel = p.lexically_relative(uploads); !rel.empty() && *rel.begin() != "..") below.push_back(real / rel);
  writeRecord(registryRoot, kBackupUnreadValue, real, below);
}

std::optional<UnreadUploads> backupUnread(const fs::path& registryRoot) {
  return readRecord(registryRoot, kBackupUnreadValue);
}

}  // namespace lumora::config
