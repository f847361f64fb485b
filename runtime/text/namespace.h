// Callers across the tree spell runtime::name: this lets that reach the folder's names.
#pragma once

namespace lumora::runtime::text {}
namespace lumora::runtime {
using namespace text;
}  // namespace lumora::runtime
