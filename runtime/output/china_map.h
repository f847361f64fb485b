// The clickable areas of the map of China (images/china.gif, 506 by 584
// pixels) that the postcode look-up and the customer search draw.
#pragma once

#include <span>
#include <string_view>

#include "runtime/output/namespace.h"

namespace lumora::runtime::output {

struct ChinaMapArea {
  std::string_view province;  // the short name the postcode table files under
  std::string_view fullName;  // the name the customer records hold
  std::string_view shape;     // RECT or POLY
  std::string_view coords;
};

// In drawing order: 天津 comes before 北京, so it wins on their shared edge.
std::span<const ChinaMapArea> chinaMapAreas();

}  // namespace lumora::runtime::output
