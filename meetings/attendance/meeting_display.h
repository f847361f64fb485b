// The two meeting displays: the notice as its participants and registrant
// see it, and, for the all-meetings list, the same with the minutes. Who
// may see a meeting is the rule of the list that offers the display;
// anyone else gets the page of a key that names no meeting.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::meetings::attendance {

enum class Display { Notice, WithMinutes };

// The whole page, from the start-ups on.
void writeMeetingDisplay(runtime::PageContext& ctx, Display display);

}  // namespace lumora::meetings::attendance
