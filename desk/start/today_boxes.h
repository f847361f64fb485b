// The boxes of the start page (OA_MyToday.asp): the tab header of the left
// column's boxes, the pending-work box and the right column. Only the start
// page uses them; each writes its markup straight into the response.
#pragma once

#include <string>
#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::desk::start {

// The title strip above a left-column box.
std::string tabHeader(std::string_view title);

// The module switch: the module list holds the code followed by "*".
bool isModuleOn(runtime::PageContext& ctx, std::string_view code);

// The pending-work box: the items the site runs and the user may work in,
// two to a table row, each with its count from the pending-work rules.
void writePendingBox(runtime::PageContext& ctx, const Date& now);

// The right column, from the cell that ends the left column to the cell
// that ends the right one: the schedule of today and tomorrow, the work
// arrangements and the birthdays of the month.
void writeRightColumn(runtime::PageContext& ctx, const Date& now);

}  // namespace lumora::desk::start
