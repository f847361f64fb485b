// The keys the library's pages take from a request: a record key, and the
// ticked keys of a list joined by "*" (dellist).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace lumora::library {

// The items of a "*"-joined list that are whole numbers, in order; empty
// and other items are passed over.
std::vector<long long> keysOf(std::string_view list);

}  // namespace lumora::library
