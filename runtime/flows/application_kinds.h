// The kinds of application that have no process set of their own: their
// process key stands where a form's table number stands.
#pragma once

namespace lumora::runtime::inline flows {

inline constexpr long long kVehicleApplication = -1;
inline constexpr long long kMeetingRoomApplication = -2;

}  // namespace lumora::runtime::inline flows
