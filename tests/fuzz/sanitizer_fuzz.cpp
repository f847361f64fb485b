// libFuzzer target for the rich-text sanitizer: any input must give output
// without a crash or a hang, and that output, read again by the parser,
// must hold no script, no event handler and no javascript: address.
#include <gumbo.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/output/sanitizer.h"

namespace {

// Sanitizes the fuzzer's bytes, parses the result again and walks the tree, calling abort on a
// forbidden element, attribute or address so that the fuzzer records the input. lower and squeeze
// normalise names and values before they are compared.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Drops bytes up to 0x20, so "java\nScript:" is compared as "javascript:". The unsigned cast keeps
// bytes from 0x80 up, which a signed char would make negative.
std::string squeeze(const char* v) {
  std::string out;
  for (const char* p = v; *p; ++p)
    if (static_cast<unsigned char>(*p) > 0x20) out += *p;
  return lower(out);
}

void check(const GumboNode* root) {
  // An explicit stack keeps deeply nested input from exhausting the call stack; the visiting order
  // does not matter.
  std::vector<const GumboNode*> stack{root};
  while (!stack.empty()) {
    const GumboNode* n = stack.back();
    stack.pop_back();
    if (n->type != GUMBO_NODE_ELEMENT) continue;
    const GumboElement& e = n->v.element;
    if (e.tag == GUMBO_TAG_SCRIPT || e.tag == GUMBO_TAG_STYLE || e.tag == GUMBO_TAG_OBJECT ||
        e.tag_namespace != GUMBO_NAMESPACE_HTML)
      std::abort();
    for (unsigned i = 0; i < e.attributes.length; ++i) {
      const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
      const std::string name = lower(a->name);
      // rfind with position 0 is a prefix test, so onclick and onerror both match.
      if (name.rfind("on", 0) == 0 || name == "id" || name == "name") std::abort();
      if (squeeze(a->value).find("javascript:") != std::string::npos) std::abort();
    }
    for (unsigned i = 0; i < e.children.length; ++i)
      stack.push_back(static_cast<const GumboNode*>(e.children.data[i]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const lumora::html::SanitizeOptions site{{"oa.example.com"}};
  const std::string in(reinterpret_cast<const char*>(data), size);
  const std::string out = lumora::html::sanitize(in, site);
  GumboOptions o = kGumboDefaultOptions;
  // The output is parsed as content inside a body, not as a whole document.
  o.fragment_context = GUMBO_TAG_BODY;
  GumboOutput* parsed = gumbo_parse_with_options(&o, out.data(), out.size());
  check(parsed->root);
  // Frees the nodes that check reads, so it has to come after it.
  gumbo_destroy_output(&o, parsed);
  return 0;
}
