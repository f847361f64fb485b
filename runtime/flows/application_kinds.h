// The kinds of application that have no process set of their own: their
// process key stands where a form's table number stands.
#pragma once

#include "runtime/flows/namespace.h"

namespace lumora::runtime::flows {

inline constexpr long long kVehicleApplication = -1;
inline constexpr long long kMeetingRoomApplication = -2;

}  // namespace lumora::runtime::flows
