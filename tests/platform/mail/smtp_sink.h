// A real SMTP server on loopback for the mail tests (aiosmtpd, started from
// smtp_sink.py), and what a mail reader made of each message it received.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/platform/mail/python_peer.h"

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

// The bytes as hex, as the sink tells an attachment.
inline std::string hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    out += kHex[static_cast<unsigned char>(c) >> 4];
    out += kHex[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

class SmtpSink {
 public:
  // The Python that has aiosmtpd, or nullopt (the tests then skip).
  static std::optional<std::string> python() { return PythonPeer::python("aiosmtpd"); }

  // A sink for a whole suite, or null where aiosmtpd is missing or it
  // cannot start (the suite's tests then skip).
  static SmtpSink* startedForSuite() {
    const auto py = python();
    if (!py) return nullptr;
    auto* sink = new SmtpSink;
    if (!sink->start(*py)) {
      delete sink;
      return nullptr;
    }
    return sink;
  }
  static void stopForSuite(SmtpSink*& sink) {
    if (sink) sink->stop();
    delete sink;
    sink = nullptr;
  }

  bool start(const std::string& python) {
    dir_ = std::filesystem::temp_directory_path() / ("lumora-smtp-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    return process_.start(python, "tests/platform/mail/smtp_sink.py", dir_);
  }

  void stop() {
    process_.stop();
    std::filesystem::remove_all(dir_);
  }

  int port() const { return process_.port(); }

  // From now on each message is refused at its end (554), or taken again.
  void refuse(bool on) {
    const auto mark = dir_ / "refuse";
    if (on) {
      std::ofstream(mark).put('\n');
    } else {
      std::filesystem::remove(mark);
    }
  }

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
  PythonPeer process_;
  int next_ = 0;
};

}  // namespace lumora::mailtest
