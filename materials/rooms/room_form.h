// What the store-room add and edit pop-ups share: the head with the name
// check and the keeper picker, the form, and the checks of a save.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::materials::rooms {

enum class RoomForm { Add, Edit };

// The head (up to </head>) of the pop-up.
std::string roomFormHead(RoomForm form);

// The form, filled with the values given.
struct RoomValues {
  std::string csid, name, keeper, keeperName;
};
std::string roomFormBody(RoomForm form, const RoomValues& values);

// The posted name and keeper when both may be stored: a name not empty
// after trimming and of at most 50 characters, stored as sent; a keeper
// "", "0" or a staff account, in its stored spelling. nullopt after the
// refusal script.
struct RoomPost {
  std::string name, keeper;
};
std::optional<RoomPost> postedRoom(runtime::PageContext& ctx);

}  // namespace lumora::materials::rooms
