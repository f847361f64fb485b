// Callers across the tree spell runtime::name: this lets that reach the folder's names.
#pragma once

namespace lumora::runtime::files {}
namespace lumora::runtime {
using namespace files;
}  // namespace lumora::runtime
