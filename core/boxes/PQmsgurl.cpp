// The approval pages' result box. The session keeps the navigation the
// button is to do, as "parent.location.href='OA_CheckList.asp?TableType=I'";
// the click script is built anew from the frame and the address in it, so
// stored text never runs as script.
#include "core/boxes/pages.h"

#include <optional>

#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"

namespace lumora::core::boxes {
namespace {

struct Navigation {
  std::string target;   // "parent", "window", "top", "self"
  std::string address;  // inside the site
};

// Reads "<frame>.location.href='<address>'" with an optional ";"; any other
// text gives nothing, and the button then does nothing.
std::optional<Navigation> readNavigation(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == ';')) s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  for (std::string_view target : {"parent", "window", "top", "self"}) {
    const std::string head = std::string(target) + ".location.href='";
    if (s.size() <= head.size() || s.compare(0, head.size(), head) != 0 || s.back() != '\'')
      continue;
    const std::string address = s.substr(head.size(), s.size() - head.size() - 1);
    if (address.find('\'') != std::string::npos || !runtime::isSiteAddress(address))
      return std::nullopt;
    return Navigation{std::string(target), address};
  }
  return std::nullopt;
}

}  // namespace

void PQmsgurl::I_init(runtime::PageContext& ctx) {
  const auto nav = readNavigation(ctx.session.get("CurrentURL").toText());
  runtime::writeMessageBox(ctx, {html::text(ctx.request.queryString()["msg"]), true,
                                 "确定",
                                 nav ? runtime::navigateScript(nav->target, nav->address)
                                     : std::string()});
}

}  // namespace lumora::core::boxes
