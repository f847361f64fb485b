// The requests of this host that wait their turn at a named thing (a
// sign-in count whose tries are all in flight): each holds a ticket in
// the thing's line, oldest first, and whoever frees the thing wakes the
// first in line. A woken request runs again and either takes its turn,
// joins the line again, or leaves it and wakes the next.
#pragma once

#include <cstddef>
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
  // A place in the line of `name` (any letter case) for a request waiting
  // since `since`; null when `most` wait there already.
  std::shared_ptr<WaitTicket> join(std::string_view name, std::size_t most, Clock::time_point since);
  // Wakes the first in the line that still waits; false when none does.
  bool wakeFirst(std::string_view name);
  // How many wait in the line.
  std::size_t waiting(std::string_view name);

 private:
  struct Place {
    Clock::time_point since;
    std::shared_ptr<WaitTicket> ticket;
  };
  // The line without the places whose wait has ended otherwise (their
  // time came); the caller holds m_.
  std::vector<Place>& lineOf(const std::string& key);
  std::mutex m_;
  std::unordered_map<std::string, std::vector<Place>> lines_;
};

}  // namespace lumora::runtime::frame
