// A test server written in Python, run as a child process on loopback: the
// script gets a folder, prints its port on its first line and serves until
// its standard input closes. The SMTP and POP3 peers of the mail tests run
// on it, one per test suite.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/loopback_port.h"
#include "lumora/source_dir.h"

extern char** environ;

namespace lumora::mailtest {

class PythonPeer {
 public:
  // The Python that can import the modules ("aiosmtpd"), or nullopt.
  static std::optional<std::string> python(const std::string& modules) {
    for (const char* p : {"/usr/bin/python3", "python3"}) {
      const std::string cmd = std::string(p) + " -c 'import " + modules + "' >/dev/null 2>&1";
      if (std::system(cmd.c_str()) == 0) return std::string(p);
    }
    return std::nullopt;
  }

  // Runs the script (a path under the source tree) on the folder; true once it told its port.
  bool start(const std::string& python, const std::string& script, const std::filesystem::path& folder) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    const std::string path = std::string(LUMORA_SOURCE_DIR) + "/" + script;
    const std::string dir = folder.string();
    std::vector<char*> argv{const_cast<char*>(python.c_str()), const_cast<char*>(path.c_str()),
                            const_cast<char*>(dir.c_str()), nullptr};
    const int rc = posix_spawnp(&pid_, python.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    if (rc != 0) return false;
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    port_ = std::atoi(line.c_str());
    return port_ > 0;
  }

  // Closes its input and waits a little for it; then kills it.
  void stop() {
    if (stdin_ >= 0) ::close(stdin_);
    stdin_ = -1;
    if (pid_ > 0) {
      int status = 0;
      for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) ::usleep(20000);
      if (::waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
      }
    }
    pid_ = -1;
  }

  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
};

// A loopback port nobody listens on.
inline int closedPort() { return testsupport::unusedLoopbackPort(); }

// The one peer of a test suite, for SetUpTestSuite: nullptr when Python
// (or what the peer imports) is missing or the peer does not start, and
// the suite's tests then skip.
template <class Peer>
Peer* startSuitePeer() {
  const auto python = Peer::python();
  if (!python) return nullptr;
  auto* peer = new Peer;
  if (peer->start(*python)) return peer;
  delete peer;
  return nullptr;
}

// For TearDownTestSuite.
template <class Peer>
void stopSuitePeer(Peer*& peer) {
  if (peer) peer->stop();
  delete peer;
  peer = nullptr;
}

}  // namespace lumora::mailtest
