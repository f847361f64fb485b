// The tabbed frames of one record (an official document's handling and
// view frames, a help-desk request's processing and display frames): a
// strip of tabs over one inline frame each, all loaded with the page, the
// first shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/frame/page.h"
#include "runtime/output/namespace.h"

namespace lumora::runtime::output {

// When a tab's frame loads. A page with its own editor must not load
// while the first tab's editor starts: the editors of one session share
// the key that hands a frame its starting text.
enum class TabLoad { WithPage, AfterFirst };

// A tab's label (the page's own text) and its frame's address.
struct RecordTab {
  std::string label;
  std::string address;
  TabLoad load = TabLoad::WithPage;
};

struct RecordTabsPage {
  std::string_view assets;           // "" or "../": the style sheet and the scripts
  std::string_view shown = "block";  // the display that shows a tab's body
};

// Writes the whole frame page.
void writeRecordTabs(PageContext& ctx, const std::vector<RecordTab>& tabs, const RecordTabsPage& page = {});

}  // namespace lumora::runtime::output
