// The two finance lists of bills with unchecked lines: the check queue
// and the unchecked bills. One list: the bills of kinds "0", "1" and "3"
// that hold a line with the empty checker, newest bill date first, sixteen
// a page; each list writes its own number and action cells.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "materials/bill_kinds.h"
#include "runtime/frame/page.h"

namespace lumora::materials::rooms {

struct BillQueue {
  std::string_view right;       // CHKFIN05, CHKFIN03
  std::string_view title;       // the document title
  std::string_view caption;     // the title bar's text
  std::string_view address;     // the page's own address, for the pager
  std::string_view headerAttributes;  // of the heading row
  std::string_view actionHeading;     // "审核", "修改"
  bool centred = false;
  std::function<std::string(const BillKind&, const std::string& orderCode)> number;  // the number cell's content
  std::function<std::string(const BillKind&, const std::string& orderCode)> action;  // the action cell's link
};

// The whole page (the start-ups have run).
void writeBillQueue(runtime::PageContext& ctx, const BillQueue& queue);

}  // namespace lumora::materials::rooms
