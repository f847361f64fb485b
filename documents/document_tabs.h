// The tabbed frames of one official document (the handling frame, the view
// frames): a strip of tabs over one inline frame each, all loaded with the
// page, the first shown.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runtime/page.h"

namespace lumora::documents {

// A tab's label (the page's own text) and its frame's address.
using DocumentTab = std::pair<std::string, std::string>;

// Writes the whole frame page.
void writeDocumentTabs(runtime::PageContext& ctx, const std::vector<DocumentTab>& tabs);

}  // namespace lumora::documents
