// The family of the panel's three event lists: one page body, one rule per
// tab for which events it lists, and its columns and links.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::desk::schedule {

enum class Tab { Current, Upcoming, Past };

// The head and body of a tab page around its list.
void writeTabPage(runtime::PageContext& ctx, Tab tab);

}  // namespace lumora::desk::schedule
