// The rows of the progress table: the sub-plans of one plan that the user
// may view, each with its hidden detail row (actions, dates, attachments,
// responsible persons, content, day and man-day bars), the reports filed on
// the plan, and blank rows up to the user's rows per page.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::workplan::progress {

void tsdstructure(runtime::PageContext& ctx, long long plan, long long maxRows);

// share(x, y): x / y * 100 read to 15 significant digits, then cut toward
// zero, so 2 of 3 is 66 and 57 of 100 is 57.
long long share(double x, double y);

}  // namespace lumora::workplan::progress
