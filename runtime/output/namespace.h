// Callers across the tree spell runtime::name: this lets that reach the folder's names.
#pragma once

namespace lumora::runtime::output {}
namespace lumora::runtime {
using namespace output;
}  // namespace lumora::runtime
