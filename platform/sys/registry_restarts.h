// What the hosts of one installation did at their last restart: the file
// "restarts" in its registry store. Whoever asks for a restart writes a
// new request for its machine ("asked <machine> <token>") before it
// signals the hosts there; each host
// reads the request before it reads the connection text, and records, in a
// line of its own, the request it answered, whether it took the stored
// database or kept the one it served and why, the address it serves and
// the database it serves after it. A tool then knows which of the hosts it
// signalled took its text, which kept theirs, and which have not answered.
// The list is read only as a regular file of the store and within a bound;
// the connection text itself (and so its password) is never written here.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/registry_hosts.h"

namespace lumora::sys {

struct RestartOutcome {
  HostProcess host;
  std::string machine;  // this machine's name, whatever is given
  std::string asked;  // the request it answered; empty: none was asked yet
  bool took = false;
  std::string site;      // the address it serves
  std::string database;  // the database it serves from then on
  std::string reason;    // why it kept the database it served
};

class RestartRecords {
 public:
  static constexpr std::size_t kMaxBytes = 256 * 1024;

  explicit RestartRecords(std::filesystem::path registryRoot);

  // A new request of this machine, before its hosts are signalled: its
  // token. Throws
  // std::runtime_error when the store cannot be written.
  std::string ask();
  // The request a restarting host answers; empty when none was asked or
  // the file cannot be read.
  std::string asked() const;
  // The host's outcome in place of its earlier one; the lines of this
  // machine's hosts that no longer run go, another machine's stay. Throws
  // std::runtime_error.
  void record(const RestartOutcome& outcome);
  // The outcomes recorded (none when the file is missing or unreadable).
  std::vector<RestartOutcome> outcomes() const;

  std::filesystem::path file() const { return root_ / "restarts"; }

 private:
  std::filesystem::path root_;
};

// A reason as the record, a log and a message hold it: a driver's message
// may run over several lines.
std::string oneLine(std::string why);

// The database of a connection text as the record (and a host's log) names
// it, without its password: "NAME（文件夹 F）" or "NAME（PostgreSQL服务器 S，
// 用户 U）".
std::string recordedDatabase(const std::string& text);
// The connection text, without a password, of a database the record names
// so; none when it names none.
std::optional<std::string> textOfRecordedDatabase(const std::string& recorded);

// The outcome of this machine's `host` for the request `asked`, when it has
// recorded one.
std::optional<RestartOutcome> outcomeOf(const std::vector<RestartOutcome>& outcomes, const HostProcess& host,
                                        const std::string& asked);

}  // namespace lumora::sys
