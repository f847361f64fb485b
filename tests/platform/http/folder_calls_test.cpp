// The calls of the file system under way, judged anew: a stall that ended
// (a call that had waited past the bound returned) makes its siblings,
// begun before, count only once they have waited past the bound since; and
// the tests' clock file is read only from a regular file, again only when
// its time changes, never waiting on what it names.
#include "platform/http/folder_calls.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "platform/sys/local_files.h"
#include "tests/support/temp_folder.h"

namespace lumora::http {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A call of a thread of its own whose first call in `folder` waits until let go.
class HeldThread {
 public:
  explicit HeldThread(const std::string& folder) : go_(letGo_.get_future().share()) {
    detail::holdFirstCallIn(folder, [this] {
      entered_.set_value();
      go_.wait();
    });
    thread_ = std::thread([folder] {
      FolderCalls calls;
      calls.in(folder, false);
    });
    entered_.get_future().wait();
  }
  ~HeldThread() {
    if (thread_.joinable()) letGo();
  }
  void letGo() {
    letGo_.set_value();
    thread_.join();
  }

 private:
  std::promise<void> entered_, letGo_;
  std::shared_future<void> go_;
  std::thread thread_;
};

// Two calls held in one stall: past the bound what lies beside either is
// "not answering". One returns: its file server answers again, so the other,
// begun before, counts again only once it has waited past the bound since;
// a call begun after that return counts from its own start.
TEST(FolderCallsJudged, AStallThatEndedIsJudgedAnew) {
  testsupport::TempFolder dir;
  fs::create_directories(dir.path() / "a");
  fs::create_directories(dir.path() / "b");
  fs::create_directories(dir.path() / "c");
  const std::string a = sys::realPath(dir.path() / "a").string(), b = sys::realPath(dir.path() / "b").string(),
                    c = sys::realPath(dir.path() / "c").string();
  HeldThread first(a), second(b);
  EXPECT_FALSE(notAnswering(b + "/x")) << "before the bound";
  detail::moveClock(6s);
  EXPECT_TRUE(notAnswering(a + "/x"));
  EXPECT_TRUE(notAnswering(b + "/x"));
  first.letGo();
  EXPECT_FALSE(notAnswering(a + "/x")) << "returned";
  EXPECT_FALSE(notAnswering(b + "/x")) << "its file server answered since it began";
  {
    HeldThread later(c);
    detail::moveClock(6s);
    EXPECT_TRUE(notAnswering(b + "/x")) << "a bound since that answer";
    EXPECT_TRUE(notAnswering(c + "/x")) << "begun after the answer: by its own start";
    later.letGo();
  }
  second.letGo();
  detail::moveClock(-12s);
  EXPECT_FALSE(notAnswering(b + "/x"));
}

// Sets the modification time of what lies at `p` (a link itself) `ago`
// before now, and returns it: a change just made may still be read again.
timespec agedBy(const fs::path& p, std::chrono::seconds ago) {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME, &t);
  t.tv_sec -= ago.count();
  const timespec times[2] = {t, t};
  EXPECT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  return t;
}

// The clock file is read from a regular file only, judged on what it
// opened without waiting (a FIFO nobody writes, a folder, a link: no
// shift, at once), and read again only when its time changes: rewritten
// under its old time, the shift read before stands.
TEST(ShiftFileRead, OnlyARegularFileAndAgainOnlyWhenItsTimeChanges) {
  testsupport::TempFolder dir;
  const fs::path file = dir.path() / "shift", fifo = dir.path() / "fifo", link = dir.path() / "link",
                 folder = dir.path() / "folder";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(folder);
  std::ofstream(file) << "6\n";
  fs::create_symlink(file, link);
  for (const fs::path& other : {fifo, folder, link}) {
    SCOPED_TRACE(other.string());
    agedBy(other, 10s);
    detail::ShiftFile shift(other.string());
    // A hang guard only: the read must never wait on what it names.
    auto read = std::async(std::launch::async, [&shift] { return shift.seconds(); });
    ASSERT_EQ(read.wait_for(60s), std::future_status::ready) << "waited on it";
    EXPECT_EQ(read.get(), 0);
    EXPECT_EQ(shift.seconds(), 0);
    EXPECT_EQ(shift.reads(), 1u) << "judged once while it stays as it is";
  }
  const timespec was = agedBy(file, 10s);
  detail::ShiftFile shift(file.string());
  EXPECT_EQ(shift.seconds(), 6);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(shift.seconds(), 6);
  EXPECT_EQ(shift.reads(), 1u) << "not read at every clock read";
  std::ofstream(file, std::ios::trunc) << "7\n";
  const timespec times[2] = {was, was};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  EXPECT_EQ(shift.seconds(), 6) << "its time unchanged";
  agedBy(file, 5s);
  EXPECT_EQ(shift.seconds(), 7) << "its time changed";
  EXPECT_EQ(shift.reads(), 2u);
  fs::remove(file);
  EXPECT_EQ(shift.seconds(), 0) << "gone";
}

}  // namespace
}  // namespace lumora::http
