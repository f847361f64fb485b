// The read-only view of one event, as the display page (from the month
// calendar and the start page) and the past-event view write it.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::desk::schedule {

enum class View { Display, Past };

void writeEventView(runtime::PageContext& ctx, View view);

}  // namespace lumora::desk::schedule
