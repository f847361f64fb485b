// Helper processes a server keeps beside it for work held out of its own
// address space (the password hashes). Each is started afresh from the
// program's own file in a helper mode, never by a fork of the server: a fork
// of a process whose threads run copies its sessions and secrets and can
// inherit a lock another thread held. A helper gets no environment and no
// descriptor but its socket; one that ends is reaped, logged and replaced.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/eventlog.h"

namespace lumora::sys {

// In a process started as a helper of the mode (its one argument): names
// the process as its keeper named it, unblocks every signal and gives the
// socket it serves on.
// Elsewhere nothing. A program that keeps helpers asks this first thing in
// main, before anything else runs.
std::optional<int> helperSocketOf(int argc, char** argv, std::string_view mode);
// Sent by a helper once it can serve: the keeper hands its socket over only
// then. False when the keeper is gone.
bool announceHelperReady(int socket);

// Keeps helper processes of one mode running. It lives as long as the
// process (made with new, never destroyed): its thread, which starts, reaps
// and replaces every helper, is never joined, since a helper's parent is
// the thread that started it.
class HelperKeeper {
 public:
  struct Hooks {
    // A helper that serves: its process id, and its socket, the caller's
    // to close from now on.
    std::function<void(int pid, int socket)> started;
    // The helper has ended and was reaped; its socket is still the
    // caller's to close.
    std::function<void(int pid)> ended;
  };
  // `name` names the helpers in the log and in the process list.
  HelperKeeper(std::string mode, std::string name, EventLog& log, Hooks hooks);
  HelperKeeper(const HelperKeeper&) = delete;
  HelperKeeper& operator=(const HelperKeeper&) = delete;

  // Starts `count` helpers more, each kept from now on; returns how many
  // started (and announced themselves).
  int start(int count);

 private:
  ~HelperKeeper();
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lumora::sys
