// A digest of rows as a query returns them, written into an edit form and
// compared by its save: a form opened before another save of the same
// record cannot silently undo that save.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/frame/page.h"

namespace lumora::workplan {

// Sixteen hexadecimal digits over every column of every row, in the order
// the query gives them (it should order by a key).
std::string recordStamp(runtime::PageContext& ctx, std::string_view sql, const std::vector<Value>& params);

}  // namespace lumora::workplan
