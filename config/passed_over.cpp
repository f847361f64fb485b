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

// One path a line: a line break or a backslash in a name is escaped.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

std::string unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    out += text[++i] == 'n' ? '\n' : text[i];
  }
  return out;
}

}  // namespace

void recordUnreadUploads(const fs::path& registryRoot, const fs::path& uploads) {
  const auto unread = passedOverIn(registryRoot, uploads);
  if (!unread) return;
  const fs::path real = realPlace(uploads);
  std::string text = escaped(real.string());
  for (const fs::path& folder : *unread) text += "\n" + escaped(folder.lexically_relative(real).generic_string());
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
    const std::string line = unescaped(text->substr(start, end - start));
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
