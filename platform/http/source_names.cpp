// The names of server-side source, and the one line said of each folder
// that holds some.
#include "platform/http/source_names.h"

#include "platform/http/http_util.h"
#include "platform/sys/local_files.h"
#include "platform/value/value.h"

namespace lumora::http {

// With no slash, rfind gives npos, npos + 1 wraps to 0, and the whole path is the name. The size
// test lets a file named just ".inc" count, while "page.asp.txt" does not.
bool isServerSideSource(std::string_view path) {
  const std::string_view name = path.substr(path.rfind('/') + 1);
  for (const std::string_view suffix : {".asp", ".asa", ".inc", ".cdx", ".config"})
    if (name.size() >= suffix.size() && iequals(name.substr(name.size() - suffix.size()), suffix)) return true;
  return false;
}

SourceNotices::SourceNotices(const std::vector<std::filesystem::path>& roots) {
  for (const std::filesystem::path& r : roots) {
    // An empty root keeps its slot, so the same index serves roots_ and said_, but it is left out
    // of unsaid_; counted there, it would keep allSaid() from ever being true.
    roots_.push_back(r.empty() ? "" : sys::realPath(r).string());
    if (!r.empty()) unsaid_.fetch_add(1, std::memory_order_relaxed);
  }
  said_.assign(roots_.size(), false);
}

void SourceNotices::asked(const std::filesystem::path& file) {
  const std::string f = file.string();
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    const std::string& r = roots_[i];
    if (r.empty() || f.size() <= r.size() || !detail::isInside(f, r)) continue;
    {
      const std::lock_guard lock(m_);
      if (said_[i]) return;
      said_[i] = true;
      unsaid_.fetch_sub(1, std::memory_order_relaxed);
    }
    // The line is written after the lock is released, so a slow log holds up no other request.
    detail::logError("网页文件夹 " + r + " 中的 " + f +
             " 是服务器端的源文件（.asp、.asa、.inc、.cdx、.config），任何地址都不提供这类文件。");
    return;
  }
}

}  // namespace lumora::http
