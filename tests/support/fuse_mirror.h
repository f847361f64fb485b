// A FUSE mirror (bindfs) for tests of file servers that stop: the daemon
// that answers for it, and whether a thread waits on such a daemon.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace lumora::testsupport {

// A FUSE mirror (bindfs) of `source` at `at`: a file server whose source
// side stands for another machine's writes. Not mounted where FUSE cannot be.
class Mirror {
 public:
  // `options`: bindfs's own, as its command line takes them ("-o ...").
  Mirror(const std::filesystem::path& source, const std::filesystem::path& at, const std::string& options = {})
      : at_(at) {
    std::filesystem::create_directories(at);
    mounted_ = std::system(("bindfs " + options + " " + quoted(source) + " " + quoted(at) + " >/dev/null 2>&1").c_str()) == 0;
  }
  ~Mirror() {
    if (mounted_) (void)std::system(("fusermount -u " + quoted(at_) + " 2>/dev/null || umount -l " + quoted(at_)).c_str());
  }
  Mirror(const Mirror&) = delete;
  Mirror& operator=(const Mirror&) = delete;
  bool mounted() const { return mounted_; }
  // The daemon that answers for it (bindfs went to the background), or 0.
  pid_t daemon() const {
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
      std::ifstream in(e.path() / "cmdline", std::ios::binary);
      std::vector<std::string> args;
      for (std::string a; std::getline(in, a, '\0');) args.push_back(a);
      if (!args.empty() && std::filesystem::path(args[0]).filename() == "bindfs" &&
          std::find(args.begin(), args.end(), at_.string()) != args.end())
        return static_cast<pid_t>(std::atoi(e.path().filename().c_str()));
    }
    return 0;
  }

 private:
  static std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }
  std::filesystem::path at_;
  bool mounted_ = false;
};

// The call the thread `tid` of this process is in (its number), or -1.
inline long callOf(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long n = -1;
  return in >> n ? n : -1;
}

// Whether the thread `tid` of this process waits in a call: `call`, or
// any call that waits for a FUSE daemon's answer.
inline bool waitsInACall(pid_t tid, long call) {
  std::ifstream wchan("/proc/self/task/" + std::to_string(tid) + "/wchan");
  std::string where;
  return callOf(tid) == call || (wchan >> where && where == "request_wait_answer");
}

}  // namespace lumora::testsupport
