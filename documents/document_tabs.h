// The tabbed frames of one official document (the handling frame, the view
// frames): a strip of tabs over one inline frame each, all loaded with the
// page, the first shown.
#pragma once

#include <string>
#include <vector>

#include "runtime/frame/page.h"

namespace lumora::documents {

// When a tab's frame loads. A page with its own editor must not load
// while the first tab's editor starts: the editors of one session share
// the key that hands a frame its starting text.
enum class TabLoad { WithPage, AfterFirst };

// A tab's label (the page's own text) and its frame's address.
struct DocumentTab {
  std::string label;
  std::string address;
  TabLoad load = TabLoad::WithPage;
};

// Writes the whole frame page.
void writeDocumentTabs(runtime::PageContext& ctx, const std::vector<DocumentTab>& tabs);

}  // namespace lumora::documents
