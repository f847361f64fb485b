// The runtime's folders, each an inline namespace of lumora::runtime named
// after its folder: runtime::name reaches every folder's functions, and
// runtime::access::name says where one lives. Declared here once, inline,
// so that every translation unit sees them the same way, the generated page
// tables included.
#pragma once

namespace lumora::runtime {
inline namespace text {}
inline namespace frame {}
inline namespace access {}
inline namespace files {}
inline namespace output {}
inline namespace calendar {}
inline namespace messages {}
inline namespace flows {}
inline namespace people {}
inline namespace setup {}
}  // namespace lumora::runtime
