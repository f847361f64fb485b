// Callers across the tree spell runtime::name: this lets that reach the folder's names.
#pragma once

namespace lumora::runtime::calendar {}
namespace lumora::runtime {
using namespace calendar;
}  // namespace lumora::runtime
