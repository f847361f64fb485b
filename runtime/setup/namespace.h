// Callers across the tree spell runtime::name: this lets that reach the folder's names.
#pragma once

namespace lumora::runtime::setup {}
namespace lumora::runtime {
using namespace setup;
}  // namespace lumora::runtime
