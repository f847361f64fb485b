// Callers across the tree spell runtime::name: this lets that reach the folder's names.
#pragma once

namespace lumora::runtime::frame {}
namespace lumora::runtime {
using namespace frame;
}  // namespace lumora::runtime
