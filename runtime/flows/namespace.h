// Callers across the tree spell runtime::name: this lets that reach the folder's names.
#pragma once

namespace lumora::runtime::flows {}
namespace lumora::runtime {
using namespace flows;
}  // namespace lumora::runtime
