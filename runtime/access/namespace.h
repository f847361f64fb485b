// Callers across the tree spell runtime::name: this lets that reach the folder's names.
#pragma once

namespace lumora::runtime::access {}
namespace lumora::runtime {
using namespace access;
}  // namespace lumora::runtime
