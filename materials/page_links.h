// The short pager of the materials work lists and the picker: "首页",
// "前页", "后页" and "尾页" below the list, links only where they lead
// somewhere, written only when there is more than one page.
#pragma once

#include <functional>
#include <string>

#include "runtime/output/search_bar.h"

namespace lumora::materials {

// The pager's table ("" for a single page); `address` gives the link of a
// page number, ready for an attribute.
std::string pageLinks(const runtime::search::Paging& paging, const std::function<std::string(long long)>& address,
                      std::string_view cellAttributes = {});

}  // namespace lumora::materials
