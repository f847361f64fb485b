// The sweep's asset check.
#include "tests/sweep/assets.h"

#include <gumbo.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "platform/http/host.h"
#include "platform/value/value.h"

namespace lumora::sweep {
namespace fs = std::filesystem;
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && iequals(text.substr(0, prefix.size()), prefix);
}

// The address as a browser loads it from the page, or "" when it is not
// this site's or loads nothing.
std::string resolve(std::string_view ref, std::string_view base) {
  while (!ref.empty() && std::isspace(static_cast<unsigned char>(ref.front()))) ref.remove_prefix(1);
  while (!ref.empty() && std::isspace(static_cast<unsigned char>(ref.back()))) ref.remove_suffix(1);
  // An address that starts with '#' points into the page already loaded, so nothing is fetched for
  // it.
  if (ref.empty() || ref.front() == '#') return "";
  // The last entry, "//", is an address that names its own host, so it is left out with the
  // schemes.
  for (const std::string_view scheme : {"javascript:", "vbscript:", "data:", "about:", "mailto:", "//"})
    if (startsWithNoCase(ref, scheme)) return "";
  if (ref.find("://") != std::string_view::npos) return "";
  // The query and fragment go before any path work: "img/a.gif?v=1#x" becomes "img/a.gif". An
  // address that was only a query is empty after this and yields "".
  std::string text(ref.substr(0, ref.find_first_of("?#")));
  for (char& c : text)
    if (c == '\\') c = '/';  // as browsers read an http address
  if (text.empty()) return "";
  // A relative address starts from the folder of the base: "img/x.gif" on "/a/b.asp" becomes
  // "/a/img/x.gif".
  if (text.front() != '/') text = std::string(base.substr(0, base.rfind('/') + 1)) + text;
  std::vector<std::string> parts;
  std::stringstream in(text);
  // The leading slash and doubled slashes give empty parts, which are dropped: "/a/./../b//c.gif"
  // ends as "/b/c.gif".
  for (std::string part; std::getline(in, part, '/');) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();  // above the root stays at the root
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  // Splitting loses a closing slash, so it is put back: "/a/" stays a folder address, and "/.."
  // becomes "/".
  if (out.empty() || text.back() == '/') out += "/";
  return out;
}

void urlsOfCss(std::string_view css, std::string_view base, std::vector<std::string>& out) {
  // Group 1 is the opening quote, if there is one, and \1 asks for the same one at the end; group
  // 2 is the bare address. Compiled once, on first use.
  static const std::regex kUrl(R"re(url\(\s*(['"]?)([^'")]*)\1\s*\))re", std::regex::icase);
  // The iterators point into this copy, so it must outlive the loop.
  const std::string text(css);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kUrl); it != std::sregex_iterator(); ++it)
    if (auto a = resolve((*it)[2].str(), base); !a.empty()) out.push_back(std::move(a));
}

// The value belongs to the parse tree and is gone once the tree is destroyed; null when the
// element lacks the attribute.
const char* attribute(const GumboElement& e, const char* name) {
  const GumboAttribute* a = gumbo_get_attribute(&e.attributes, name);
  return a ? a->value : nullptr;
}

// Adds addresses in document order and keeps duplicates. Text and comment nodes end the recursion.
void walk(const GumboNode* node, std::string_view base, std::vector<std::string>& out) {
  if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT) return;
  const GumboVector* children =
      node->type == GUMBO_NODE_DOCUMENT ? &node->v.document.children : &node->v.element.children;
  if (node->type == GUMBO_NODE_ELEMENT) {
    const GumboElement& e = node->v.element;
    auto add = [&](const char* ref) {
      if (!ref) return;
      if (auto a = resolve(ref, base); !a.empty()) out.push_back(std::move(a));
    };
    switch (e.tag) {
      case GUMBO_TAG_IMG:
      case GUMBO_TAG_SCRIPT:
      case GUMBO_TAG_FRAME:
      case GUMBO_TAG_IFRAME: add(attribute(e, "src")); break;
      case GUMBO_TAG_INPUT: {
        const char* type = attribute(e, "type");
        // Other input types do not load their src.
        if (type && iequals(type, "image")) add(attribute(e, "src"));
        break;
      }
      case GUMBO_TAG_LINK: {
        const char* rel = attribute(e, "rel");
        const char* href = attribute(e, "href");
        // A substring match, so "alternate stylesheet" counts too. Without such a rel, the
        // resolved address decides; its query is already gone, so "main.css?v=2" still matches.
        if (href && ((rel && toLowerAscii(rel).find("stylesheet") != std::string::npos) ||
                     toLowerAscii(resolve(href, base)).ends_with(".css")))
          add(href);
        break;
      }
      case GUMBO_TAG_STYLE:
        for (unsigned i = 0; i < children->length; ++i) {
          const auto* c = static_cast<const GumboNode*>(children->data[i]);
          if (c->type == GUMBO_NODE_TEXT) urlsOfCss(c->v.text.text, base, out);
        }
        break;
      default: break;
    }
    // Read on every element, whatever its tag, as is the style attribute.
    add(attribute(e, "background"));
    if (const char* style = attribute(e, "style")) urlsOfCss(style, base, out);
  }
  for (unsigned i = 0; i < children->length; ++i)
    walk(static_cast<const GumboNode*>(children->data[i]), base, out);
}

}  // namespace

std::vector<std::string> assetsOfMarkup(std::string_view html, std::string_view pageAddress) {
  std::vector<std::string> out;
  GumboOutput* parsed = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
  walk(parsed->document, pageAddress, out);
  // The tree can go now because the walk stored strings of its own.
  gumbo_destroy_output(&kGumboDefaultOptions, parsed);
  return out;
}

std::vector<std::string> assetsOfStyleSheet(std::string_view css, std::string_view sheetAddress) {
  std::vector<std::string> out;
  urlsOfCss(css, sheetAddress, out);
  return out;
}

AssetCheck::AssetCheck(std::vector<fs::path> roots, const runtime::PageRegistry& pages, std::string sitePrefix)
    : roots_(std::move(roots)), pages_(pages), sitePrefix_(std::move(sitePrefix)) {}

AssetState AssetCheck::state(const std::string& given) const {
  // A prefix of "/" strips nothing. With "/app/", the address "/app/img/a.gif" is looked up as
  // "/img/a.gif".
  const bool prefixed = sitePrefix_.size() > 1 && given.size() > sitePrefix_.size() &&
                        iequals(std::string_view(given).substr(0, sitePrefix_.size()), sitePrefix_);
  const std::string path = prefixed ? "/" + given.substr(sitePrefix_.size()) : given;
  if (pages_.byAddress(path)) return AssetState::Found;
  if (!http::resolveStatic(roots_, path).empty()) return AssetState::Found;
  // Reached only when neither a registered page nor a static file answers; the extension alone
  // then separates a page not built from a missing file.
  return toLowerAscii(path).ends_with(".asp") ? AssetState::NotBuilt : AssetState::Missing;
}

std::vector<std::string> AssetCheck::missingInStyleSheet(const std::string& path) {
  if (!toLowerAscii(path).ends_with(".css")) return {};
  // Keyed in lower case, so spellings that differ only in case share one result and the sheet is
  // read once.
  const auto known = sheets_.find(toLowerAscii(path));
  if (known != sheets_.end()) return known->second;
  std::vector<std::string> missing;
  // A sheet that is not found gives an empty list, which is remembered like any other.
  if (const fs::path file = http::resolveStatic(roots_, path); !file.empty()) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Addresses resolve against the sheet's own path, not the page that links it. Pages not built
    // are left out of the list.
    for (const auto& a : assetsOfStyleSheet(text.str(), path))
      if (state(a) == AssetState::Missing) missing.push_back(a);
  }
  sheets_[toLowerAscii(path)] = missing;
  return missing;
}

}  // namespace lumora::sweep
