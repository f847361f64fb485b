// A real SMTP server on loopback for the mail tests (aiosmtpd, started from
// smtp_sink.py), and what a mail reader made of each message it received.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace lumora::mailtest {

// One received message: the bytes as sent and the reader's view, key by key.
struct Received {
  std::string raw;
  std::multimap<std::string, std::string> fields;
  std::string get(const std::string& key) const {
    const auto it = fields.find(key);
    return it == fields.end() ? "" : it->second;
  }
  std::vector<std::string> all(const std::string& key) const {
    std::vector<std::string> out;
    for (auto [a, b] = fields.equal_range(key); a != b; ++a) out.push_back(a->second);
    return out;
  }
};

class SmtpSink {
 public:
  // The Python that has aiosmtpd, or nullopt (the tests then skip).
  static std::optional<std::string> python() {
    for (const char* p : {"/usr/bin/python3", "python3"}) {
      const std::string cmd = std::string(p) + " -c 'import aiosmtpd' >/dev/null 2>&1";
      if (std::system(cmd.c_str()) == 0) return std::string(p);
    }
    return std::nullopt;
  }

  bool start(const std::string& python) {
    dir_ = std::filesystem::temp_directory_path() / ("lumora-smtp-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    const std::string script = std::string(LUMORA_SOURCE_DIR) + "/tests/platform/mail/smtp_sink.py";
    const std::string folder = dir_.string();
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
    std::filesystem::remove_all(dir_);
  }

  int port() const { return port_; }

  // Messages received since the last call, in order.
  std::vector<Received> take() {
    std::vector<Received> out;
    for (;; ++next_) {
      char base[16];
      std::snprintf(base, sizeof base, "%03d", next_ + 1);
      const auto txt = dir_ / (std::string(base) + ".txt");
      if (!std::filesystem::exists(txt)) break;
      Received r;
      r.raw = slurp(dir_ / (std::string(base) + ".eml"));
      std::istringstream lines(slurp(txt));
      for (std::string line; std::getline(lines, line);) {
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos) r.fields.emplace(line.substr(0, tab), unescape(line.substr(tab + 1)));
      }
      out.push_back(std::move(r));
    }
    return out;
  }

 private:
  static std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] != '\\' || i + 1 == s.size()) {
        out += s[i];
        continue;
      }
      const char n = s[++i];
      out += n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n;
    }
    return out;
  }

  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
  int next_ = 0;
};

}  // namespace lumora::mailtest
