// The previous build's service as the tests meet it: it locks its pid file
// as that build did, but writes no `running` mark and keeps no account in
// the state. Given a due time it is in a run: it holds the run lock, has
// logged the run's start, and a SIGTERM does not end it (only a kill does);
// otherwise SIGTERM ends it. Started with any flags (as a unit's
// `QuellinBackUp --service`); what it needs comes from the environment:
//   EARLIER_SYSTEM   the installation's system folder
//   EARLIER_DUE      the due time of the run it is in (none: waiting)
//   EARLIER_TERMED   a file it writes when SIGTERM comes
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

const char* termed = nullptr;
bool inRun = false;

void onTerm(int) {
  if (termed) {
    const int fd = ::open(termed, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      (void)!::write(fd, "term\n", 5);
      ::close(fd);
    }
  }
  if (!inRun) ::_exit(0);
}

}  // namespace

int main() {
  const char* system = std::getenv("EARLIER_SYSTEM");
  if (!system) return 2;
  const std::string folder = system;
  termed = std::getenv("EARLIER_TERMED");
  const char* due = std::getenv("EARLIER_DUE");
  inRun = due && *due;
  struct sigaction on {};
  on.sa_handler = onTerm;
  ::sigaction(SIGTERM, &on, nullptr);
  const int pidFile = ::open((folder + "/QuellinBackUp.pid").c_str(), O_RDWR | O_CREAT, 0644);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (pidFile < 0 || ::fcntl(pidFile, F_SETLK, &lock) != 0) return 1;
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(pidFile, 0) != 0 || ::write(pidFile, pid.data(), pid.size()) < 0) return 1;
  if (inRun) {
    ::mkdir((folder + "/database").c_str(), 0700);
    const int run = ::open((folder + "/database/.backup.lock").c_str(), O_RDWR | O_CREAT, 0600);
    if (run < 0 || ::flock(run, LOCK_EX | LOCK_NB) != 0) return 1;
    std::ofstream(folder + "/QuellinBackUp.log", std::ios::app) << due << "  自动备份开始：" << due << "\n";
  }
  for (;;) ::pause();
}
