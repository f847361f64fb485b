// The application event log in place: error entries go to syslog; the tests
// use the capturing log.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::sys {

class EventLog {
 public:
  virtual ~EventLog() = default;
  virtual void error(std::string_view text) = 0;
  virtual void info(std::string_view text) = 0;
};

class SyslogEventLog final : public EventLog {
 public:
  explicit SyslogEventLog(std::string ident = "lumora");
  ~SyslogEventLog() override;
  void error(std::string_view text) override;
  void info(std::string_view text) override;

 private:
  std::string ident_;
};

class MemoryEventLog final : public EventLog {
 public:
  void error(std::string_view text) override;
  void info(std::string_view text) override;
  std::vector<std::string> errors() const;
  void clear();

 private:
  mutable std::mutex m_;
  std::vector<std::string> errors_;
};

}  // namespace lumora::sys
