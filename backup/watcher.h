// The process a shell or the service waits for: it only watches. The tool's
// work runs in a child of it, which notes each call on a folder that may lie
// on another machine's file server (backup/bounded_calls.h); a call that does
// not return within its bound, or a Ctrl-C, ends the child, and the watcher
// says so in one line and ends, whatever call the child is left in.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/core.h"

namespace lumora::backup {

// How long one call may take, on the tool's clock: the tellers' and the
// window's calls answer at once, a run's calls within a minute on a share
// under load.
inline constexpr long long kTellerCallSeconds = 10;
inline constexpr long long kRunCallSeconds = 60;
// A signal that ends the tool waits this long (real time) for the child to
// end by itself (a hand backup removes its partial files) before it is
// killed.
inline constexpr int kCutGraceMilliseconds = 700;

// What the folder that did not answer cost, said after its name: the
// tellers', a run's or the window's words, by the flags.
std::string unansweredLine(const std::string& folder, long long seconds, const std::vector<std::string>& args,
                           const std::string& step);

// Runs `work` (the flags `args`, none for the window) in a child process and
// watches it; the status to end with. Without shared memory, `work` here.
// The service (--service) runs here itself and watches its due runs.
int runWatched(const std::vector<std::string>& args, const std::function<int()>& work);

// A due run of the service in a child that the service watches: its
// outcome; past the bound, the run's line naming the folder that does not
// answer and the step that replaces the run, that folder in `unanswered`.
// A signal for the service waits, as it did, until the run has ended. Where
// the service's own state and log lie in that folder, it says so and ends.
Outcome watchedDueRun(const Installation& where, const std::function<Outcome()>& run);

}  // namespace lumora::backup
