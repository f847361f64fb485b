// The live state of the meeting rooms, kept in the shared values so that
// every web host sees one room: per room its presence (members with their
// last call) and its board of 25 lines, each changed in one update. The
// message service writes them; the room list reads the member counts.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/frame/page.h"

namespace lumora::chat::rooms {

// A member of a room and the absolute time (clock seconds) of his last call.
// The display name is what the room shows; the account is who he is.
struct Member {
  std::string name, sex, ip, photo;
  double lastAccess = 0;
  std::string account;
};

// A member is dropped once his last call lies this long or longer behind.
inline constexpr double kIdleSeconds = 20;

struct BoardSlot {
  std::string line;  // the board's HTML of the line
  std::string to;    // the addressee's account for a private line; empty for everybody
  std::string from;  // the sender's account
};
inline constexpr std::size_t kBoardLines = 25;
using Board = std::array<BoardSlot, kBoardLines>;  // [0] the newest

// Names of a room's values.
std::string presenceName(long long room);
std::string boardName(long long room);
// An account waiting for removal and the text he is shown ("account", "text").
std::string lockName(long long room);

// The packed forms of the values (any text survives a round trip).
std::string packMembers(const std::vector<Member>& members);
std::vector<Member> unpackMembers(const std::optional<std::string>& value);
// The member count a presence value holds, without reading the rows.
long long memberCount(const std::optional<std::string>& value);
std::string packBoard(const Board& board);
Board unpackBoard(const std::optional<std::string>& value);
std::string packLock(std::string_view name, std::string_view text);
std::pair<std::string, std::string> unpackLock(const std::optional<std::string>& value);

// One call's change of the presence: the caller joins when his account has
// no row, is stamped `now`, and everyone idle kIdleSeconds or more is
// dropped. Returns the members after the change.
std::vector<Member> touchPresence(runtime::SharedValues& values, long long room, const Member& caller,
                                  double now);

// Stores a line as the newest of the room's board, the oldest falling out;
// returns the board it made.
Board storeLine(runtime::SharedValues& values, long long room, const BoardSlot& slot);

// What a call reads besides the presence, in one read: the removal waiting
// and the board.
struct RoomReading {
  std::optional<std::string> lock, board;
};
RoomReading readRoom(runtime::SharedValues& values, long long room);

// Takes the removal waiting for the account in the room, once: the text he
// is shown, or nothing. `seen` is the lock as read; one for somebody else
// costs nothing more.
std::optional<std::string> takeRemoval(runtime::SharedValues& values, long long room, const std::string& account,
                                       const std::optional<std::string>& seen);

// Removes the room's values (after the room's row is deleted).
void removeRoomState(runtime::SharedValues& values, long long room);

}  // namespace lumora::chat::rooms
