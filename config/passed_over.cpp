// The store's record of the upload folders a host's start passed over.
#include "config/passed_over.h"

#include <stdexcept>
#include <string>

#include "config/quellin.h"
#include "config/store_places.h"
#include "platform/sys/registry.h"

namespace lumora::config {
namespace fs = std::filesystem;

namespace {

std::string valueName() { return std::string(kQuellinKey) + kUnreadUploadsValue; }

}  // namespace

void recordUnreadUploads(const fs::path& registryRoot, const fs::path& uploads) {
  const auto unread = passedOverIn(registryRoot, uploads);
  if (!unread) return;
  const fs::path real = realPlace(uploads);
  // One path a line, escaped as the store's texts are.
  std::string text = sys::escapeStoreText(real.string());
  for (const fs::path& folder : *unread)
    text += "\n" + sys::escapeStoreText(folder.lexically_relative(real).generic_string());
  sys::RegistryStore store(registryRoot);
  const auto before = store.read(valueName());
  if (unread->empty()) {
    if (before) store.remove(valueName());
    return;
  }
  if (before != text) store.write(valueName(), text);
}

std::optional<UnreadUploads> unreadUploads(const fs::path& registryRoot) {
  std::optional<std::string> text;
  try {
    text = sys::RegistryStore(registryRoot).read(valueName());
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

}  // namespace lumora::config
