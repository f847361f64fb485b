// A real POP3 server on loopback for the receiving tests (pop3_peer.py on
// Python's standard library): mailboxes are folders the test fills, and
// each keeps a log of the commands it was sent.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/mail/python_peer.h"

namespace lumora::mailtest {

class Pop3Peer {
 public:
  // The Python to run the peer with, or nullopt (the tests then skip).
  static std::optional<std::string> python() { return PythonPeer::python("socketserver, ssl"); }

  bool start(const std::string& python) {
    root_ = std::filesystem::temp_directory_path() /
            ("lumora-pop3-" + std::to_string(::getpid()) + "-" + std::to_string(++serial()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    return process_.start(python, "tests/platform/mail/pop3_peer.py", root_);
  }

  void stop() {
    process_.stop();
    std::filesystem::remove_all(root_);
  }

  int port() const { return process_.port(); }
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
  PythonPeer process_;
};

}  // namespace lumora::mailtest
