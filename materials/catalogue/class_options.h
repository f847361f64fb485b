// The class selects of the material form and the picker's class step:
// every first class, and every second class twice (the visible list and
// the hidden full list myse.js narrows it from).
#pragma once

#include <string>

#include "runtime/frame/page.h"

namespace lumora::materials::catalogue {

// "<option value=\"\" selected></option>" and one option per first class
// in id order.
std::string firstClassOptions(runtime::PageContext& ctx);
// The same over every second class.
std::string secondClassOptions(runtime::PageContext& ctx);

}  // namespace lumora::materials::catalogue
