// The rich-text sanitizer: gumbo parses, an allow-list writes back.
#include "runtime/output/sanitizer.h"

#include <gumbo.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "platform/http/host.h"
#include "runtime/text/html.h"

namespace lumora::html {
namespace {

// What becomes of an element.
enum class Fate {
  Keep,     // written with its allowed attributes
  Unwrap,   // its tag dropped, its content kept
  Drop,     // dropped with everything inside
};

// How an attribute's value is checked.
enum class AttrRule {
  Plain,    // any text (encoded on output)
  Link,     // an address a user follows
  Picture,  // an address the browser loads by itself: upload folder or another host
  Framed,   // a document or plug-in the browser loads: another host only
  Style,    // inline style, filtered per declaration
  Target,   // a window name
};

const std::unordered_map<std::string_view, AttrRule>& commonAttributes() {
  static const std::unordered_map<std::string_view, AttrRule> k = {
      {"align", AttrRule::Plain},       {"valign", AttrRule::Plain},
      {"title", AttrRule::Plain},       {"dir", AttrRule::Plain},
      {"lang", AttrRule::Plain},        {"style", AttrRule::Style},
      {"width", AttrRule::Plain},       {"height", AttrRule::Plain},
      {"border", AttrRule::Plain},      {"bgcolor", AttrRule::Plain},
      {"color", AttrRule::Plain},       {"face", AttrRule::Plain},
      {"size", AttrRule::Plain},        {"colspan", AttrRule::Plain},
      {"rowspan", AttrRule::Plain},     {"cellpadding", AttrRule::Plain},
      {"cellspacing", AttrRule::Plain}, {"nowrap", AttrRule::Plain},
      {"alt", AttrRule::Plain},         {"span", AttrRule::Plain},
      {"start", AttrRule::Plain},       {"type", AttrRule::Plain},
      {"value", AttrRule::Plain},       {"clear", AttrRule::Plain},
      {"hspace", AttrRule::Plain},      {"vspace", AttrRule::Plain},
      {"frame", AttrRule::Plain},       {"rules", AttrRule::Plain},
      {"summary", AttrRule::Plain},     {"scope", AttrRule::Plain},
      {"noshade", AttrRule::Plain},     {"bordercolor", AttrRule::Plain},
  };
  return k;
}

// Attributes that only some elements carry.
AttrRule const* elementAttribute(GumboTag tag, std::string_view name) {
  static const AttrRule link = AttrRule::Link, picture = AttrRule::Picture,
                        framed = AttrRule::Framed, target = AttrRule::Target,
                        plain = AttrRule::Plain;
  switch (tag) {
    case GUMBO_TAG_A:
      if (name == "href") return &link;
      if (name == "target") return &target;
      return nullptr;
    case GUMBO_TAG_IMG:
      return name == "src" ? &picture : nullptr;
    case GUMBO_TAG_IFRAME:
      if (name == "src") return &framed;
      if (name == "frameborder" || name == "scrolling" || name == "marginwidth" ||
          name == "marginheight")
        return &plain;
      return nullptr;
    case GUMBO_TAG_EMBED:
      if (name == "src") return &framed;
      if (name == "autostart" || name == "loop") return &plain;
      return nullptr;
    default:
      return nullptr;
  }
}

Fate fateOf(const GumboElement& e) {
  if (e.tag_namespace != GUMBO_NAMESPACE_HTML) return Fate::Drop;
  switch (e.tag) {
    case GUMBO_TAG_A: case GUMBO_TAG_ABBR: case GUMBO_TAG_ACRONYM: case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_B: case GUMBO_TAG_BDO: case GUMBO_TAG_BIG: case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_BR: case GUMBO_TAG_CAPTION: case GUMBO_TAG_CENTER: case GUMBO_TAG_CITE:
    case GUMBO_TAG_CODE: case GUMBO_TAG_COL: case GUMBO_TAG_COLGROUP: case GUMBO_TAG_DD:
    case GUMBO_TAG_DEL: case GUMBO_TAG_DFN: case GUMBO_TAG_DIV: case GUMBO_TAG_DL:
    case GUMBO_TAG_DT: case GUMBO_TAG_EM: case GUMBO_TAG_EMBED: case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_FONT: case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3:
    case GUMBO_TAG_H4: case GUMBO_TAG_H5: case GUMBO_TAG_H6: case GUMBO_TAG_HR:
    case GUMBO_TAG_I: case GUMBO_TAG_IFRAME: case GUMBO_TAG_IMG: case GUMBO_TAG_INS:
    case GUMBO_TAG_KBD: case GUMBO_TAG_LABEL: case GUMBO_TAG_LEGEND: case GUMBO_TAG_LI:
    case GUMBO_TAG_NOBR: case GUMBO_TAG_OL: case GUMBO_TAG_P: case GUMBO_TAG_PRE:
    case GUMBO_TAG_Q: case GUMBO_TAG_S: case GUMBO_TAG_SAMP: case GUMBO_TAG_SMALL:
    case GUMBO_TAG_SPAN: case GUMBO_TAG_STRIKE: case GUMBO_TAG_STRONG: case GUMBO_TAG_SUB:
    case GUMBO_TAG_SUP: case GUMBO_TAG_TABLE: case GUMBO_TAG_TBODY: case GUMBO_TAG_TD:
    case GUMBO_TAG_TFOOT: case GUMBO_TAG_TH: case GUMBO_TAG_THEAD: case GUMBO_TAG_TR:
    case GUMBO_TAG_TT: case GUMBO_TAG_U: case GUMBO_TAG_UL: case GUMBO_TAG_VAR:
    case GUMBO_TAG_WBR:
      return Fate::Keep;
    // Content that runs, loads, styles the page, asks for input or is not
    // shown as text.
    case GUMBO_TAG_SCRIPT: case GUMBO_TAG_STYLE: case GUMBO_TAG_OBJECT: case GUMBO_TAG_APPLET:
    case GUMBO_TAG_PARAM: case GUMBO_TAG_FRAME: case GUMBO_TAG_FRAMESET:
    case GUMBO_TAG_NOFRAMES: case GUMBO_TAG_NOSCRIPT: case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_TEMPLATE: case GUMBO_TAG_TITLE: case GUMBO_TAG_HEAD: case GUMBO_TAG_META:
    case GUMBO_TAG_LINK: case GUMBO_TAG_BASE: case GUMBO_TAG_TEXTAREA: case GUMBO_TAG_SELECT:
    case GUMBO_TAG_OPTION: case GUMBO_TAG_OPTGROUP: case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_INPUT: case GUMBO_TAG_XMP: case GUMBO_TAG_PLAINTEXT: case GUMBO_TAG_MATH:
    case GUMBO_TAG_SVG: case GUMBO_TAG_VIDEO: case GUMBO_TAG_AUDIO: case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK: case GUMBO_TAG_CANVAS: case GUMBO_TAG_ISINDEX:
    case GUMBO_TAG_KEYGEN: case GUMBO_TAG_DATALIST: case GUMBO_TAG_OUTPUT:
    case GUMBO_TAG_MAP: case GUMBO_TAG_AREA: case GUMBO_TAG_BGSOUND:
      return Fate::Drop;
    default:
      // html, body, form, unknown and Office tags (<o:p>): their text stays.
      return Fate::Unwrap;
  }
}

bool isVoid(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_BR: case GUMBO_TAG_HR: case GUMBO_TAG_IMG: case GUMBO_TAG_COL:
    case GUMBO_TAG_EMBED: case GUMBO_TAG_WBR:
      return true;
    default:
      return false;
  }
}

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string trimmed(std::string_view s) {
  const auto isTrim = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!s.empty() && isTrim(s.back())) s.remove_suffix(1);
  while (!s.empty() && isTrim(s.front())) s.remove_prefix(1);
  return std::string(s);
}

// An address as the browser reads it: tabs and line ends inside are
// ignored, blanks and control characters at either end trimmed, and a
// backslash is a slash.
std::string normaliseAddress(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (char c : raw) {
    if (c == '\t' || c == '\n' || c == '\r') continue;
    out += c == '\\' ? '/' : c;
  }
  return trimmed(out);
}

// The scheme in lower case, "" for a relative address.
std::string schemeOf(std::string_view address) {
  const std::size_t end = address.find_first_of(":/?#");
  if (end == std::string_view::npos || address[end] != ':') return {};
  return lowerAscii(address.substr(0, end));
}

// The host of a "//host..." address part, lower-cased, without user,
// port or final dot; "" when there is none.
std::string hostOf(std::string_view afterSlashes) {
  std::string_view authority = afterSlashes.substr(0, afterSlashes.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  std::string_view host;
  if (!authority.empty() && authority.front() == '[') {
    host = authority.substr(0, authority.find(']') + 1);
  } else {
    host = authority.substr(0, authority.find(':'));
  }
  std::string h = lowerAscii(host);
  while (!h.empty() && h.back() == '.') h.pop_back();
  return h;
}

// The stored path an address into the upload folder names, as the host
// reads it: "/file/...", "file/..." or "../file/..." as the editors of the
// module folders insert it, its query and fragment dropped. None for any
// other address, or one with a part that would leave the folder.
std::optional<std::string> uploadStoredPathOf(std::string_view address) {
  std::string_view p = address.substr(0, address.find_first_of("?#"));
  if (p.empty()) return std::nullopt;
  if (p.front() == '/') return http::uploadStoredPath(p);
  while (p.substr(0, 3) == "../") p.remove_prefix(3);
  return http::uploadStoredPath("/" + std::string(p));
}

bool isUploadPath(std::string_view address) { return uploadStoredPathOf(address).has_value(); }

// The parser's cost grows with the square of the nesting depth (each start
// tag looks through the open elements), so before parsing, start tags
// nested deeper than this are left out. Elements whose end tag may be
// omitted (p, li, td, ...) and void elements are not counted, so long
// legacy tables keep their markup.
constexpr int kMaxNesting = 256;

bool countsForNesting(std::string_view name) {
  static const std::unordered_set<std::string> kNotCounted = {
      "p", "li", "td", "th", "tr", "dt", "dd", "option", "optgroup", "tbody", "thead", "tfoot",
      "colgroup", "caption", "rt", "rp", "br", "hr", "img", "col", "embed", "wbr", "input",
      "meta", "link", "base", "param", "area", "source", "track", "keygen", "frame", "isindex",
      "basefont", "bgsound"};
  return !kNotCounted.count(lowerAscii(name));
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The end of the tag that starts at `at` (one past its ">"), quotes in
// attribute values skipped.
std::size_t tagEnd(std::string_view in, std::size_t at) {
  char quote = 0;
  for (std::size_t i = at + 1; i < in.size(); ++i) {
    const char c = in[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return in.size();
}

std::string limitNesting(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  int depth = 0;
  std::size_t i = 0;
  while (i < in.size()) {
    const std::size_t lt = in.find('<', i);
    if (lt == std::string_view::npos || lt + 1 >= in.size()) {
      out.append(in.substr(i));
      break;
    }
    out.append(in.substr(i, lt - i));
    const bool closing = in[lt + 1] == '/';
    const std::size_t nameAt = lt + (closing ? 2 : 1);
    if (nameAt >= in.size() || !isAsciiLetter(in[nameAt])) {
      out += '<';
      i = lt + 1;
      continue;
    }
    std::size_t nameEnd = nameAt;
    while (nameEnd < in.size() && (isAsciiLetter(in[nameEnd]) ||
                                   (in[nameEnd] >= '0' && in[nameEnd] <= '9')))
      ++nameEnd;
    const std::size_t end = tagEnd(in, lt);
    const std::string_view tag = in.substr(lt, end - lt);
    // "<div/>" opens a div all the same.
    const bool counted = countsForNesting(in.substr(nameAt, nameEnd - nameAt));
    if (!counted) {
      out.append(tag);
    } else if (closing) {
      if (depth <= kMaxNesting) out.append(tag);
      if (depth > 0) --depth;
    } else {
      if (depth < kMaxNesting) out.append(tag);
      ++depth;
    }
    i = end;
  }
  return out;
}

class Writer {
 public:
  explicit Writer(const SanitizeOptions& options) : options_(options) {}

  std::string run(const GumboNode* root) {
    walk(root);
    return std::move(out_);
  }

 private:
  bool isOwnHost(const std::string& host) const {
    return std::any_of(options_.ownHosts.begin(), options_.ownHosts.end(),
                       [&](const std::string& own) { return lowerAscii(own) == host; });
  }

  // nullopt: the attribute is dropped.
  std::optional<std::string> address(const std::string& value, AttrRule rule) const {
    const std::string a = normaliseAddress(value);
    if (a.empty()) return std::nullopt;
    const std::string scheme = schemeOf(a);
    std::string_view rest;
    if (scheme.empty()) {
      if (a.substr(0, 2) != "//") {
        if (rule == AttrRule::Link) return a;
        if (rule == AttrRule::Picture && isUploadPath(a)) return a;
        return std::nullopt;
      }
      rest = std::string_view(a).substr(2);
    } else if (scheme == "http" || scheme == "https") {
      // "http:x" without slashes is relative to the page in a browser.
      const std::string_view afterColon = std::string_view(a).substr(scheme.size() + 1);
      if (afterColon.substr(0, 2) != "//") return std::nullopt;
      rest = afterColon.substr(2);
    } else if (scheme == "mailto" && rule == AttrRule::Link) {
      return a;
    } else {
      return std::nullopt;
    }
    if (rule == AttrRule::Link) return a;
    const std::string host = hostOf(rest);
    if (host.empty()) return std::nullopt;
    if (!isOwnHost(host)) return a;
    if (rule == AttrRule::Picture) {
      const std::size_t pathAt = rest.find_first_of("/?#");
      if (pathAt != std::string_view::npos && rest[pathAt] == '/' &&
          isUploadPath(rest.substr(pathAt)))
        return a;
    }
    return std::nullopt;
  }

  // The path in the upload folder of a kept picture address. An absolute
  // address names the site's folder whatever its host or port: the site is
  // reached under several names, and a picture copied out of a page keeps
  // the one the copier's browser used.
  static std::optional<std::string> uploadPathOf(std::string_view a) {
    const std::string scheme = schemeOf(a);
    if (scheme.empty() && a.substr(0, 2) != "//") return uploadStoredPathOf(a);
    const std::string_view rest = a.substr(scheme.empty() ? 2 : scheme.size() + 3);
    const std::size_t pathAt = rest.find_first_of("/?#");
    if (pathAt == std::string_view::npos || rest[pathAt] != '/') return std::nullopt;
    return uploadStoredPathOf(rest.substr(pathAt));
  }

  static std::optional<std::string> style(const std::string& value) {
    static const std::unordered_set<std::string_view> kProperties = {
        "color", "background-color", "background", "font", "font-family", "font-size",
        "font-weight", "font-style", "font-variant", "text-align", "text-decoration",
        "text-indent", "text-transform", "line-height", "letter-spacing", "word-spacing",
        "word-break", "word-wrap", "white-space", "vertical-align", "direction", "margin",
        "margin-top", "margin-right", "margin-bottom", "margin-left", "padding",
        "padding-top", "padding-right", "padding-bottom", "padding-left", "border",
        "border-top", "border-right", "border-bottom", "border-left", "border-color",
        "border-style", "border-width", "border-collapse", "border-spacing", "width",
        "height", "max-width", "min-width", "max-height", "min-height", "list-style",
        "list-style-type", "float", "clear", "display", "table-layout", "caption-side",
        "empty-cells"};
    // Ways CSS loads, runs or escapes its own text.
    static const std::string_view kRefused[] = {"url(", "expression", "javascript", "\\", "/*",
                                                "@", "<", ">", "behavior", "binding",
                                                "image", "var(", "attr(", "&"};
    std::string kept;
    std::string_view rest = value;
    while (!rest.empty()) {
      const std::size_t semi = rest.find(';');
      const std::string_view decl = rest.substr(0, semi);
      rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
      const std::size_t colon = decl.find(':');
      if (colon == std::string_view::npos) continue;
      const std::string prop = lowerAscii(trimmed(decl.substr(0, colon)));
      const std::string val = trimmed(decl.substr(colon + 1));
      if (!kProperties.count(prop) || val.empty()) continue;
      const std::string lowerVal = lowerAscii(val);
      if (std::any_of(std::begin(kRefused), std::end(kRefused), [&](std::string_view bad) {
            return lowerVal.find(bad) != std::string::npos;
          }))
        continue;
      if (std::any_of(val.begin(), val.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        continue;
      if (!kept.empty()) kept += "; ";
      kept += prop + ": " + val;
    }
    if (kept.empty()) return std::nullopt;
    return kept;
  }

  static bool isWindowName(const std::string& v) {
    return !v.empty() && v.size() <= 64 && std::all_of(v.begin(), v.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
             c == '_';
    });
  }

  const NarrowElement* narrowOf(const GumboElement& e) const {
    const std::string_view tag = gumbo_normalized_tagname(e.tag);
    for (const NarrowElement& n : *options_.only)
      if (n.tag == tag) return &n;
    return nullptr;
  }

  void openNarrowTag(const GumboElement& e, const NarrowElement& allowed) {
    out_ += '<';
    out_ += allowed.tag;
    for (unsigned i = 0; i < e.attributes.length; ++i) {
      const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
      if (a->attr_namespace != GUMBO_ATTR_NAMESPACE_NONE) continue;
      const std::string name = lowerAscii(a->name);
      for (const auto& [attr, test] : allowed.attributes) {
        if (attr != name || !test(a->value)) continue;
        out_ += ' ' + name + "=\"" + html::attr(a->value) + '"';
        break;
      }
    }
    out_ += '>';
  }

  void openTag(const GumboElement& e) {
    if (options_.only) return openNarrowTag(e, *narrowOf(e));
    out_ += '<';
    out_ += gumbo_normalized_tagname(e.tag);
    for (unsigned i = 0; i < e.attributes.length; ++i) {
      const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
      if (a->attr_namespace != GUMBO_ATTR_NAMESPACE_NONE) continue;
      const std::string name = lowerAscii(a->name);
      const AttrRule* rule = elementAttribute(e.tag, name);
      if (!rule) {
        const auto it = commonAttributes().find(name);
        if (it == commonAttributes().end()) continue;
        rule = &it->second;
      }
      std::optional<std::string> value = std::string(a->value);
      switch (*rule) {
        case AttrRule::Plain: break;
        case AttrRule::Link:
        case AttrRule::Picture:
        case AttrRule::Framed: value = address(*value, *rule); break;
        case AttrRule::Style: value = style(*value); break;
        case AttrRule::Target:
          if (!isWindowName(*value)) value.reset();
          break;
      }
      if (!value) continue;
      if (options_.uploadPictures && e.tag == GUMBO_TAG_IMG && *rule == AttrRule::Picture)
        if (std::optional<std::string> path = uploadPathOf(*value)) options_.uploadPictures->push_back(std::move(*path));
      out_ += ' ';
      out_ += name;
      out_ += "=\"";
      out_ += html::attr(*value);
      out_ += '"';
    }
    // A picture or frame whose address was refused loads nothing at all.
    out_ += '>';
  }

  // Depth-first without recursion, so deeply nested input cannot exhaust
  // the stack.
  void walk(const GumboNode* root) {
    struct Frame {
      const GumboNode* node;
      unsigned next;
      bool written;
    };
    std::vector<Frame> stack;
    const auto enter = [&](const GumboNode* n) {
      switch (n->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
          out_ += html::text(n->v.text.text);
          return;
        case GUMBO_NODE_ELEMENT: {
          Fate fate = fateOf(n->v.element);
          if (fate == Fate::Drop) return;
          if (fate == Fate::Keep && options_.only && !narrowOf(n->v.element)) fate = Fate::Unwrap;
          const bool written = fate == Fate::Keep;
          if (written) openTag(n->v.element);
          if (written && isVoid(n->v.element.tag)) return;
          stack.push_back({n, 0, written});
          return;
        }
        case GUMBO_NODE_DOCUMENT:
          stack.push_back({n, 0, false});
          return;
        default:  // comments, templates
          return;
      }
    };
    enter(root);
    while (!stack.empty()) {
      Frame& f = stack.back();
      const GumboVector& children = f.node->type == GUMBO_NODE_DOCUMENT
                                        ? f.node->v.document.children
                                        : f.node->v.element.children;
      if (f.next < children.length) {
        const auto* child = static_cast<const GumboNode*>(children.data[f.next++]);
        enter(child);
        continue;
      }
      if (f.written) {
        out_ += "</";
        out_ += gumbo_normalized_tagname(f.node->v.element.tag);
        out_ += '>';
      }
      stack.pop_back();
    }
  }

  const SanitizeOptions& options_;
  std::string out_;
};

}  // namespace

std::string sanitize(std::string_view rich, const SanitizeOptions& options) {
  if (rich.empty()) return {};
  GumboOptions parse = kGumboDefaultOptions;
  parse.fragment_context = GUMBO_TAG_BODY;
  parse.max_errors = 0;  // the errors are not used; do not keep them
  const std::string limited = limitNesting(rich);
  std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> output(
      gumbo_parse_with_options(&parse, limited.data(), limited.size()),
      [](GumboOutput* o) { gumbo_destroy_output(&kGumboDefaultOptions, o); });
  assert(output && "gumbo always gives a tree");
  return Writer(options).run(output->root);
}

SanitizeOptions sanitizeOptionsFor(const Request& request) {
  SanitizeOptions o;
  const std::string host = hostOf(request.header("Host"));
  if (!host.empty()) o.ownHosts.push_back(host);
  std::string server = lowerAscii(request.serverVariable("SERVER_NAME"));
  if (!server.empty() && server != host) o.ownHosts.push_back(std::move(server));
  return o;
}

}  // namespace lumora::html
