// The one sanitizer for rich text that users write (mail bodies, articles,
// posts, notices) and for mail fetched from outside. Stored text is kept as
// it was sent; pages pass it through here when they show it.
//
// The text is parsed by a real HTML parser (as the body of a document, the
// way a browser would read it) and written out again from an allow-list:
// known formatting and table elements with their presentational attributes.
// Script, style sheets, forms, plug-in objects, foreign (SVG, MathML)
// content, comments, event handlers, element ids and names are dropped.
// Links keep only http:, https:, mailto: or site-relative addresses; a
// picture keeps its address only when it lies in the upload folder (/file/)
// or on another host, so no <img> of a message can make the reader's
// browser call a page of this site; inline frames and embedded media only
// from another host.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/http/server_objects.h"
#include "runtime/output/namespace.h"

namespace lumora::html {

// One element of a narrower allow-list, with the only attributes it keeps
// and the test each value must pass.
struct NarrowElement {
  std::string tag;  // lower case: "font"
  std::vector<std::pair<std::string, std::function<bool(std::string_view)>>> attributes;
};

struct SanitizeOptions {
  // Host names (no port) under which browsers reach this site; an absolute
  // picture or frame address on one of them counts as this site.
  std::vector<std::string> ownHosts;
  // When set, only these elements are kept (any other keeps its text, as an
  // unknown tag does), each with only its listed attributes.
  const std::vector<NarrowElement>* only = nullptr;
  // When set, receives for every picture kept that lies in the upload
  // folder its path there ("x.gif" for "../file/x.gif?1", and for
  // "http://any-host:port/file/x.gif"), in order: the pictures a page that
  // shows the text shows, whatever host names this site.
  std::vector<std::string>* uploadPictures = nullptr;
};

// The rich text, safe to write into a page as it is.
std::string sanitize(std::string_view rich, const SanitizeOptions& options = {});

// The site's own host names as the request shows them (Host header, server
// name).
SanitizeOptions sanitizeOptionsFor(const Request& request);

// sanitize() with the request's own host names.
inline std::string richText(const Request& request, std::string_view rich) {
  return sanitize(rich, sanitizeOptionsFor(request));
}

}  // namespace lumora::html
