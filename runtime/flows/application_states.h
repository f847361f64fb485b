// The states an application's WorkStag takes beside the numbers of its
// nodes; node numbers are handed out below the two end states.
#pragma once

#include "runtime/flows/namespace.h"

namespace lumora::runtime::flows {

inline constexpr long long kNotSubmitted = 0;
inline constexpr long long kApproved = 9998;
inline constexpr long long kRejected = 9999;

// Whether a WorkStag names a node the application waits at.
constexpr bool isNodeState(long long stage) { return stage != kNotSubmitted && stage != kApproved && stage != kRejected; }

}  // namespace lumora::runtime::flows
