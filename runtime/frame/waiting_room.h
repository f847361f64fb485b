// The requests of this host that wait their turn at a named thing (a
// sign-in count whose tries are all in flight): each holds a ticket in
// the thing's line, oldest first, and whoever frees the thing wakes the
// first in line. A woken request runs again and either takes its turn,
// joins the line again, or leaves it and wakes the next. A wake that finds
// the line empty is not lost on one that is about to join: joining tells
// it (wakes, join).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/http/server_objects.h"
#include "runtime/frame/namespace.h"

namespace lumora::runtime::frame {

class WaitingRoom {
 public:
  using Clock = WaitTicket::Clock;
  // The wakes the line of `name` has had, as a count that only grows (lines
  // whose names share a bucket share it: a shared one only looks again).
  std::uint64_t wakes(std::string_view name);
  // A place in the line of `name` (any letter case) for a request waiting
  // since `since`; null when `most` wait there already. When the line was
  // woken since it read `wakesSeen`, the ticket comes back woken and takes
  // no place: what it judged on may have changed meanwhile. With `turn`,
  // the line goes by turns: `most` bounds each turn's places and
  // `mostInAll` the line's; at that bound the turn with the most places,
  // if more than one more than this one's, gives up its latest (woken, it
  // is judged again) to make room.
  std::shared_ptr<WaitTicket> join(std::string_view name, std::size_t most, Clock::time_point since,
                                   std::uint64_t wakesSeen, std::string_view turn = {}, std::size_t mostInAll = 0);
  // Wakes the first in the line that still waits; false when none does.
  bool wakeFirst(std::string_view name);
  // How many wait in the line; in every line.
  std::size_t waiting(std::string_view name);
  std::size_t waitingInAll();

 private:
  static constexpr std::size_t kWakeBuckets = 4096;
  std::size_t bucketOf(const std::string& key) const { return std::hash<std::string>{}(key) % kWakeBuckets; }
  struct Place {
    Clock::time_point since;
    std::shared_ptr<WaitTicket> ticket;
    std::string turn;  // "" in a line without turns
  };
  struct Line {
    std::vector<Place> places;
    // The turns with places, the next first.
    std::deque<std::string> turns;
  };
  // The line without the places whose wait has ended otherwise (their
  // time came); the caller holds m_.
  Line& lineOf(const std::string& key);
  std::mutex m_;
  std::unordered_map<std::string, Line> lines_;
  std::array<std::uint64_t, kWakeBuckets> wakes_{};
};

}  // namespace lumora::runtime::frame
