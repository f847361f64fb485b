// Processes and threads as /proc shows them, for the tests of the hosts
// lists: a process's start, and a second thread whose id a list must not
// take for its process.
#pragma once

#include <pthread.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace lumora::testsupport {

// Field 22 of /proc/<pid>/stat: the start in clock ticks after the boot.
inline std::string startTicksOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream rest(line.substr(line.rfind(')') + 1));
  std::string field;
  for (int i = 3; i <= 22; ++i) rest >> field;
  return field;
}

// Starts a thread of this process that waits for ever; its id.
inline pid_t startWaitingThread() {
  int* told = new int[2];  // the thread's own for ever
  if (::pipe(told) != 0) return 0;
  pthread_t t;
  pthread_create(
      &t, nullptr,
      [](void* fds) -> void* {
        const pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
        (void)!::write(static_cast<int*>(fds)[1], &tid, sizeof tid);
        for (;;) ::pause();
      },
      told);
  pid_t tid = 0;
  (void)!::read(told[0], &tid, sizeof tid);
  return tid;
}

}  // namespace lumora::testsupport
