// The lines of sign-ins waiting their turn at a count.
#include "runtime/frame/waiting_room.h"

#include <gmock/gmock.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lumora::runtime::frame {
namespace {

using Clock = WaitingRoom::Clock;

// Places in one line, each named; which ones a wake reached, in order.
class Line {
 public:
  explicit Line(WaitingRoom& room, std::string name = "count") : room_(room), name_(std::move(name)) {}
  // Whether it took a place.
  bool join(const std::string& who, std::string_view turn = {}, std::size_t most = 4, std::size_t inAll = 0) {
    auto ticket = room_.join(name_, most, since_ += std::chrono::milliseconds(1), room_.wakes(name_), turn, inAll);
    if (!ticket) return false;
    tickets_[who] = ticket;
    return true;
  }
  bool woken(const std::string& who) { return tickets_.at(who)->woken(); }
  // Wakes the first in line: who it was.
  std::string wake() {
    std::map<std::string, bool> before;
    for (auto& [who, t] : tickets_) before[who] = t->woken();
    if (!room_.wakeFirst(name_)) return "";
    for (auto& [who, t] : tickets_)
      if (t->woken() && !before[who]) return who;
    return "?";
  }

 private:
  WaitingRoom& room_;
  std::string name_;
  Clock::time_point since_ = Clock::now();
  std::map<std::string, std::shared_ptr<WaitTicket>> tickets_;
};

// Without turns, the oldest first and at most `most` in all.
TEST(WaitingRoom, ALineWithoutTurnsWakesTheOldestFirst) {
  WaitingRoom room;
  Line line(room);
  for (const std::string who : {"a1", "a2", "b1"}) ASSERT_TRUE(line.join(who, {}, 3));
  EXPECT_FALSE(line.join("c1", {}, 3));
  EXPECT_EQ(line.wake(), "a1");
  EXPECT_EQ(line.wake(), "a2");
  EXPECT_EQ(line.wake(), "b1");
  EXPECT_EQ(line.wake(), "");
}

// By turns: one of each turn after another, the oldest of each; each turn
// holds at most `most`, the line `inAll`, where the turn with the most
// gives up its latest to one with fewer by more than one.
TEST(WaitingRoom, ALineByTurnsWakesOneOfEachTurnAndTheFullestGivesWay) {
  WaitingRoom room;
  Line line(room);
  for (const std::string who : {"a1", "a2", "a3", "a4"}) ASSERT_TRUE(line.join(who, "A", 4, 6));
  EXPECT_FALSE(line.join("a5", "A", 4, 6)) << "a turn's bound";
  ASSERT_TRUE(line.join("b1", "B", 4, 6));
  ASSERT_TRUE(line.join("c1", "C", 4, 6));
  ASSERT_TRUE(line.join("d1", "D", 4, 6)) << "the line is full: A gives way";
  EXPECT_TRUE(line.woken("a4")) << "A's latest, woken to be judged again";
  ASSERT_TRUE(line.join("b2", "B", 4, 6));
  EXPECT_TRUE(line.woken("a3")) << "A still had more than one more than B";
  EXPECT_FALSE(line.join("c2", "C", 4, 6)) << "none has more than one more than C";
  EXPECT_EQ(line.wake(), "a1");
  EXPECT_EQ(line.wake(), "b1");
  EXPECT_EQ(line.wake(), "c1");
  EXPECT_EQ(line.wake(), "d1");
  EXPECT_EQ(line.wake(), "a2");
  EXPECT_EQ(line.wake(), "b2");
  EXPECT_EQ(line.wake(), "");
}

}  // namespace
}  // namespace lumora::runtime::frame
