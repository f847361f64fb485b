// Callers across the tree spell runtime::name: this lets that reach the folder's names.
#pragma once

namespace lumora::runtime::messages {}
namespace lumora::runtime {
using namespace messages;
}  // namespace lumora::runtime
