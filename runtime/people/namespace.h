// Callers across the tree spell runtime::name: this lets that reach the folder's names.
#pragma once

namespace lumora::runtime::people {}
namespace lumora::runtime {
using namespace people;
}  // namespace lumora::runtime
