// The tab frame of the personnel folder: one tab per page, each page in an
// inline frame, all loaded at once; a tab switch only changes what shows,
// so what a user typed in one tab is still there after another.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::hr::personnel {

struct Tab {
  std::string label;
  std::string address;  // relative to the hr folder, ready for an attribute
};

// Writes the whole page, tab 0 open.
void writeTabFrame(runtime::PageContext& ctx, std::span<const Tab> tabs);

}  // namespace lumora::hr::personnel
