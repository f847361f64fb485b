// The lines are short (a few times a count's limit, a few hundred where
// they go by turns), so each is a vector kept in order of waiting.
#include "runtime/frame/waiting_room.h"

#include <algorithm>

#include "platform/value/value.h"

namespace lumora::runtime::frame {

// Keeps a line of waiting tickets for each name, ignoring ASCII case, and wakes them one at a
// time, by turns where callers name them. A caller reads wakes, later passes that count to join,
// and wakeFirst raises it, so a wake in between is noticed. Everything shared is guarded by m_,
// which lineOf expects its caller to hold. lineOf also drops tickets already woken and creates a
// missing line, so callers erase lines they find empty.
WaitingRoom::Line& WaitingRoom::lineOf(const std::string& key) {
  Line& line = lines_[key];
  std::erase_if(line.places, [](const Place& p) { return p.ticket->woken(); });
  return line;
}

std::uint64_t WaitingRoom::wakes(std::string_view name) {
  std::lock_guard lock(m_);
  return wakes_[bucketOf(toLowerAscii(name))];
}

std::shared_ptr<WaitTicket> WaitingRoom::join(std::string_view name, std::size_t most, Clock::time_point since,
                                              std::uint64_t wakesSeen, std::string_view turn, std::size_t mostInAll) {
  std::shared_ptr<WaitTicket> givenUp;
  std::shared_ptr<WaitTicket> ticket;
  {
    std::lock_guard lock(m_);
    const std::string key = toLowerAscii(name);
    Line& line = lineOf(key);
    const auto placesOf = [&](std::string_view t) {
      return static_cast<std::size_t>(
          std::count_if(line.places.begin(), line.places.end(), [&](const Place& p) { return p.turn == t; }));
    };
    const std::size_t own = placesOf(turn);
    // Without a turn, the limit is on the whole line; with one, on that turn's own places, and the
    // whole line is limited further down.
    if (turn.empty() ? line.places.size() >= most : own >= most) return nullptr;
    ticket = std::make_shared<WaitTicket>();
    // A wake came after the caller read the count and may have been meant for it, so it gets a
    // ticket already woken and takes no place.
    if (wakes_[bucketOf(key)] != wakesSeen) {
      if (line.places.empty()) lines_.erase(key);
      ticket->wake();
      return ticket;
    }
    if (!turn.empty() && line.places.size() >= std::max(most, mostInAll)) {
      const auto fullest = std::max_element(line.turns.begin(), line.turns.end(),
                                            [&](const auto& a, const auto& b) { return placesOf(a) < placesOf(b); });
      // A place moves only if that leaves the newcomer's turn no fuller than the other: 5 against
      // 3 becomes 4 and 4, but 4 against 3 is refused.
      if (fullest == line.turns.end() || placesOf(*fullest) <= own + 1) return nullptr;
      const auto latest = std::find_if(line.places.rbegin(), line.places.rend(),
                                       [&](const Place& p) { return p.turn == *fullest; });
      // The ticket is moved out before its place is erased, and woken once the lock is released.
      givenUp = std::move(latest->ticket);
      line.places.erase(std::next(latest).base());
    }
    // Ordered by since, not by time of joining; equal times keep their order of joining.
    const auto at = std::upper_bound(line.places.begin(), line.places.end(), since,
                                     [](Clock::time_point t, const Place& p) { return t < p.since; });
    line.places.insert(at, Place{since, ticket, std::string(turn)});
    if (std::find(line.turns.begin(), line.turns.end(), turn) == line.turns.end()) line.turns.emplace_back(turn);
  }
  if (givenUp) givenUp->wake();
  return ticket;
}

bool WaitingRoom::wakeFirst(std::string_view name) {
  std::shared_ptr<WaitTicket> first;
  {
    std::lock_guard lock(m_);
    const std::string key = toLowerAscii(name);
    // Counted even when nobody waits, so that a join still on its way with the older count is
    // woken at once.
    ++wakes_[bucketOf(key)];
    Line& line = lineOf(key);
    if (line.places.empty()) {
      lines_.erase(key);
      return false;
    }
    // The oldest of the next turn with places (a turn whose places have
    // all ended leaves the rotation here), which then goes to the back.
    std::string turn;
    auto at = line.places.end();
    while (at == line.places.end() && !line.turns.empty()) {
      turn = std::move(line.turns.front());
      line.turns.pop_front();
      at = std::find_if(line.places.begin(), line.places.end(), [&](const Place& p) { return p.turn == turn; });
    }
    if (at == line.places.end()) {
      at = line.places.begin();
      turn = at->turn;
    }
    first = std::move(at->ticket);
    line.places.erase(at);
    // With two places for A and one for B, and A in front, the wakes go A, B, A.
    if (std::any_of(line.places.begin(), line.places.end(), [&](const Place& p) { return p.turn == turn; }))
      line.turns.push_back(turn);
    if (line.places.empty()) lines_.erase(key);
  }
  first->wake();
  return true;
}

std::size_t WaitingRoom::waiting(std::string_view name) {
  std::lock_guard lock(m_);
  const std::string key = toLowerAscii(name);
  const std::size_t n = lineOf(key).places.size();
  if (n == 0) lines_.erase(key);
  return n;
}

std::size_t WaitingRoom::waitingInAll() {
  std::lock_guard lock(m_);
  std::size_t n = 0;
  // The key exists, so lineOf inserts nothing and the loop's iterator stays valid; emptied lines
  // are left, since erasing one here would break the loop.
  for (auto& [key, line] : lines_) n += lineOf(key).places.size();
  return n;
}

}  // namespace lumora::runtime::frame
