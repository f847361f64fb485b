// A real POP3 server on loopback for the receiving tests (pop3_peer.py on
// Python's standard library): mailboxes are folders the test fills, and
// each keeps a log of the commands it was sent.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace lumora::mailtest {

class Pop3Peer {
 public:
  // The Python to run the peer with, or nullopt (the tests then skip).
  static std::optional<std::string> python() {
    for (const char* p : {"/usr/bin/python3", "python3"}) {
      const std::string cmd = std::string(p) + " -c 'import socketserver, ssl' >/dev/null 2>&1";
      if (std::system(cmd.c_str()) == 0) return std::string(p);
    }
    return std::nullopt;
  }

  bool start(const std::string& python) {
    root_ = std::filesystem::temp_directory_path() /
            ("lumora-pop3-" + std::to_string(::getpid()) + "-" + std::to_string(++serial()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    const std::string script = std::string(LUMORA_SOURCE_DIR) + "/tests/platform/mail/pop3_peer.py";
    const std::string folder = root_.string();
    std::vector<char*> argv{const_cast<char*>(python.c_str()), const_cast<char*>(script.c_str()),
                            const_cast<char*>(folder.c_str()), nullptr};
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
    std::filesystem::remove_all(root_);
  }

  int port() const { return port_; }
  const std::filesystem::path& root() const { return root_; }

  // An empty mailbox with its password; an existing one is emptied.
  void mailbox(const std::string& user, const std::string& password) {
    const auto box = root_ / user;
    std::filesystem::remove_all(box);
    std::filesystem::create_directories(box);
    write(box / "password", password);
  }
  // Adds a message under its UID (names sort in the order they are served).
  void put(const std::string& user, const std::string& uid, const std::string& text) {
    write(root_ / user / (uid + ".eml"), text);
  }
  void control(const std::string& user, const std::string& lines) { write(root_ / user / "control", lines); }
  // The UIDs still in the mailbox, in order.
  std::vector<std::string> uids(const std::string& user) const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(root_ / user))
      if (e.path().extension() == ".eml") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The commands the mailbox's sessions were sent, one per line.
  std::string log(const std::string& user) const {
    std::ifstream in(root_ / user / "log", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void clearLog(const std::string& user) { std::filesystem::remove(root_ / user / "log"); }

 private:
  static int& serial() {
    static int n = 0;
    return n;
  }
  static void write(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }

  std::filesystem::path root_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
};

}  // namespace lumora::mailtest
