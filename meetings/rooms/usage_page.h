// The room usage pages: the usage report and the room picker's list share
// one page method and one grid (the rooms of a page, each with its hidden
// bookings row over a period); where they differ is the data of a variant.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::meetings::rooms {

enum class UsageVariant { Report, Picker };

// The whole page of the variant, from the start-ups to the closing tags.
void writeUsagePage(runtime::PageContext& ctx, UsageVariant variant);

}  // namespace lumora::meetings::rooms
