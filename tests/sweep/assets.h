// The sweep's asset check: the pictures, scripts, style sheets and frames
// that a page's markup names, and whether a file or a page answers each.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/frame/page_registry.h"

namespace lumora::sweep {

// Each address the markup loads (img, input image, background, script,
// style sheet link, frame and iframe sources, url() in style attributes and
// style blocks), resolved against the page's address into a path from the
// site's root without query or fragment ("/images/first.gif"). Addresses of
// other sites, script and data addresses and ones that leave the root (they
// come back as "/..", which nothing answers) are as a browser would take
// them.
std::vector<std::string> assetsOfMarkup(std::string_view html, std::string_view pageAddress);

// The url()s of a style sheet, resolved against its own address.
std::vector<std::string> assetsOfStyleSheet(std::string_view css, std::string_view sheetAddress);

enum class AssetState {
  Found,     // a file of the web part or the static set, or a page
  NotBuilt,  // a page address no page has yet: a module still to come
  Missing,
};

// Looks addresses up in the web folders and the page table; style sheets
// found are read once, and what they name is checked with them. An address
// under the site prefix ("/quellin/") is the one without it, as the host
// answers it.
class AssetCheck {
 public:
  AssetCheck(std::vector<std::filesystem::path> roots, const runtime::PageRegistry& pages,
             std::string sitePrefix = {});
  AssetState state(const std::string& path) const;
  const runtime::PageRegistry& pages() const { return pages_; }
  // The addresses a found style sheet names that are themselves missing.
  std::vector<std::string> missingInStyleSheet(const std::string& path);

 private:
  std::vector<std::filesystem::path> roots_;
  const runtime::PageRegistry& pages_;
  std::string sitePrefix_;
  std::map<std::string, std::vector<std::string>> sheets_;
};

}  // namespace lumora::sweep
