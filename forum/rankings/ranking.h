// The one body of the three cross-board rankings.
#pragma once

#include <string_view>

#include "forum/forum_frame.h"
#include "runtime/frame/page.h"

namespace lumora::forum::rankings {

struct Ranking {
  std::string_view title;   // also the heading's text
  std::string_view column;  // ranked by, descending
  Blanks blanks;
};

void writeRanking(runtime::PageContext& ctx, const Ranking& r);

}  // namespace lumora::forum::rankings
