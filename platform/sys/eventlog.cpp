// The event log: syslog for the server, a capturing log for the tests.
#include "platform/sys/eventlog.h"

#include <syslog.h>

namespace lumora::sys {

// openlog keeps the pointer it is given, so the ident lives in the object.
SyslogEventLog::SyslogEventLog(std::string ident) : ident_(std::move(ident)) {
  ::openlog(ident_.c_str(), LOG_PID, LOG_USER);
}

SyslogEventLog::~SyslogEventLog() { ::closelog(); }

// The text goes in as an argument, never as the format: a "%" in an error
// description stays a "%".
void SyslogEventLog::error(std::string_view text) {
  ::syslog(LOG_ERR, "%.*s", static_cast<int>(text.size()), text.data());
}

void SyslogEventLog::info(std::string_view text) {
  ::syslog(LOG_INFO, "%.*s", static_cast<int>(text.size()), text.data());
}

void MemoryEventLog::error(std::string_view text) {
  std::lock_guard lock(m_);
  errors_.emplace_back(text);
}

void MemoryEventLog::info(std::string_view) {}

std::vector<std::string> MemoryEventLog::errors() const {
  std::lock_guard lock(m_);
  return errors_;
}

void MemoryEventLog::clear() {
  std::lock_guard lock(m_);
  errors_.clear();
}

}  // namespace lumora::sys
