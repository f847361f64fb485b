// The lines are short (a few times a count's limit), so each is a vector
// kept in order of waiting.
#include "runtime/frame/waiting_room.h"

#include <algorithm>

#include "platform/value/value.h"

namespace lumora::runtime::frame {

std::vector<WaitingRoom::Place>& WaitingRoom::lineOf(const std::string& key) {
  std::vector<Place>& line = lines_[key];
  std::erase_if(line, [](const Place& p) { return p.ticket->woken(); });
  return line;
}

std::uint64_t WaitingRoom::wakes(std::string_view name) {
  std::lock_guard lock(m_);
  return wakes_[bucketOf(toLowerAscii(name))];
}

std::shared_ptr<WaitTicket> WaitingRoom::join(std::string_view name, std::size_t most, Clock::time_point since,
                                              std::uint64_t wakesSeen) {
  std::lock_guard lock(m_);
  const std::string key = toLowerAscii(name);
  std::vector<Place>& line = lineOf(key);
  if (line.size() >= most) return nullptr;
  auto ticket = std::make_shared<WaitTicket>();
  if (wakes_[bucketOf(key)] != wakesSeen) {
    if (line.empty()) lines_.erase(key);
    ticket->wake();
    return ticket;
  }
  const auto at = std::upper_bound(line.begin(), line.end(), since,
                                   [](Clock::time_point t, const Place& p) { return t < p.since; });
  line.insert(at, Place{since, ticket});
  return ticket;
}

bool WaitingRoom::wakeFirst(std::string_view name) {
  std::shared_ptr<WaitTicket> first;
  {
    std::lock_guard lock(m_);
    const std::string key = toLowerAscii(name);
    ++wakes_[bucketOf(key)];
    std::vector<Place>& line = lineOf(key);
    if (line.empty()) {
      lines_.erase(key);
      return false;
    }
    first = std::move(line.front().ticket);
    line.erase(line.begin());
    if (line.empty()) lines_.erase(key);
  }
  first->wake();
  return true;
}

std::size_t WaitingRoom::waiting(std::string_view name) {
  std::lock_guard lock(m_);
  const std::string key = toLowerAscii(name);
  const std::size_t n = lineOf(key).size();
  if (n == 0) lines_.erase(key);
  return n;
}

}  // namespace lumora::runtime::frame
