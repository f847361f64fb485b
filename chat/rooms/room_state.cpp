// The values as packed records; the count of a presence stands alone in
// its first record.
#include "chat/rooms/room_state.h"

#include "chat/packed_values.h"
#include "runtime/text/account_lists.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace lumora::chat::rooms {
namespace {

std::string prefix(long long room) { return "Room_" + std::to_string(room) + "_"; }

std::string timeText(double t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.3f", t);
  return buf;
}

}  // namespace

std::string presenceName(long long room) { return prefix(room) + "OnLineUser"; }
std::string boardName(long long room) { return prefix(room) + "Board"; }
std::string lockName(long long room) { return prefix(room) + "lock"; }

// The first record holds the count alone, so the room list reads it
// without unpacking the rows.
std::string packMembers(const std::vector<Member>& members) {
  std::vector<Record> recs{{std::to_string(members.size())}};
  for (const Member& m : members) recs.push_back({m.name, m.sex, m.ip, m.photo, timeText(m.lastAccess), m.account});
  return packRecords(recs);
}

std::vector<Member> unpackMembers(const std::optional<std::string>& value) {
  std::vector<Member> out;
  if (!value) return out;
  const auto recs = unpackRecords(*value);
  for (std::size_t i = 1; i < recs.size(); ++i) {
    const auto& r = recs[i];
    const std::string t = fieldOf(r, 4);
    out.push_back({fieldOf(r, 0), fieldOf(r, 1), fieldOf(r, 2), fieldOf(r, 3),
                   t.empty() ? 0 : std::strtod(t.c_str(), nullptr), fieldOf(r, 5)});
  }
  return out;
}

long long memberCount(const std::optional<std::string>& value) {
  if (!value) return 0;
  const std::string_view v = *value;
  long long n = 0;
  std::from_chars(v.data(), v.data() + std::min(v.size(), v.find_first_not_of("0123456789")), n);
  return n;
}

std::string packBoard(const Board& board) {
  std::vector<Record> recs;
  for (const BoardSlot& s : board) recs.push_back({s.line, s.to, s.from});
  return packRecords(recs);
}

Board unpackBoard(const std::optional<std::string>& value) {
  Board b;
  if (!value) return b;
  const auto recs = unpackRecords(*value);
  for (std::size_t i = 0; i < recs.size() && i < b.size(); ++i)
    b[i] = {fieldOf(recs[i], 0), fieldOf(recs[i], 1), fieldOf(recs[i], 2)};
  return b;
}

std::string packLock(std::string_view name, std::string_view text) {
  return packRecords({{std::string(name), std::string(text)}});
}

std::pair<std::string, std::string> unpackLock(const std::optional<std::string>& value) {
  if (!value) return {};
  const auto recs = unpackRecords(*value);
  if (recs.empty()) return {};
  return {fieldOf(recs[0], 0), fieldOf(recs[0], 1)};
}

std::vector<Member> touchPresence(runtime::SharedValues& values, long long room, const Member& caller,
                                  double now) {
  std::vector<Member> result;
  // The change may run again on the database form: it only computes, and
  // the members kept are those of its last run.
  values.update(presenceName(room), [&](const std::optional<std::string>& cur) {
    std::vector<Member> members = unpackMembers(cur);
    std::vector<Member> kept;
    bool present = false;
    for (Member& m : members) {
      if (m.account.empty()) continue;  // a row of an older form, which named no account
      // Two staff may share a display name, and anyone may change his: the
      // account alone tells members apart.
      if (runtime::sameAccount(m.account, caller.account)) {
        if (present) continue;  // listed once
        present = true;
        m.lastAccess = now;
      }
      if (now - m.lastAccess < kIdleSeconds && m.lastAccess - now < kIdleSeconds) kept.push_back(std::move(m));
    }
    if (!present) {
      Member joined = caller;
      joined.lastAccess = now;
      kept.push_back(std::move(joined));
    }
    result = kept;
    return std::optional<std::string>(packMembers(kept));
  });
  return result;
}

Board storeLine(runtime::SharedValues& values, long long room, const BoardSlot& slot) {
  Board next;
  values.update(boardName(room), [&](const std::optional<std::string>& cur) {
    const Board old = unpackBoard(cur);
    next = Board{};
    next[0] = slot;
    for (std::size_t i = 1; i < next.size(); ++i) next[i] = old[i - 1];
    return std::optional<std::string>(packBoard(next));
  });
  return next;
}

RoomReading readRoom(runtime::SharedValues& values, long long room) {
  const runtime::SharedValues::Found found = values.getMany({lockName(room), boardName(room)});
  RoomReading r;
  if (const auto it = found.find(lockName(room)); it != found.end()) r.lock = it->second;
  if (const auto it = found.find(boardName(room)); it != found.end()) r.board = it->second;
  return r;
}

std::optional<std::string> takeRemoval(runtime::SharedValues& values, long long room, const std::string& account,
                                       const std::optional<std::string>& seen) {
  const std::string name = lockName(room);
  if (!runtime::sameAccount(unpackLock(seen).first, account)) return std::nullopt;
  std::optional<std::string> text;
  values.update(name, [&](const std::optional<std::string>& cur) -> std::optional<std::string> {
    const auto [who, shown] = unpackLock(cur);
    text.reset();
    if (!runtime::sameAccount(who, account)) return cur;
    text = shown;
    return std::nullopt;
  });
  return text;
}

void removeRoomState(runtime::SharedValues& values, long long room) {
  values.remove(presenceName(room));
  values.remove(boardName(room));
  values.remove(lockName(room));
}

}  // namespace lumora::chat::rooms
