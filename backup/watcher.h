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

#include "backup/bounded_calls.h"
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
// How long a cut run's watcher waits for each partial file's removal
// before it names the file as left.
inline constexpr int kRemoveMilliseconds = 2000;

// What the folder that did not answer cost, said after its name: the
// tellers', a run's or the window's words, by the flags.
std::string unansweredLine(const std::string& folder, long long seconds, const std::vector<std::string>& args,
                           const std::string& step);
// The same for the window while it runs `work` (立即备份, 还原).
std::string unansweredLine(const std::string& folder, long long seconds, const std::vector<std::string>& args,
                           const std::string& step, bounded::Work work);

// Runs `work` (the flags `args`, none for the window) in a child process and
// watches it; the status to end with. Without shared memory, `work` here.
// The child keeps no descriptor of the caller's but its standard input,
// output and error, and those that are no terminal reach the caller
// through the watcher, so that the caller's output ends when it does. A
// run cut in a call, or by a signal while it is held in one, has its
// partial files removed where their folder answers and named where it
// does not, and the signal's line said when the run could not say it.
// The service (--service) runs here itself and watches its due runs.
int runWatched(const std::vector<std::string>& args, const std::function<int()>& work);

// A due run of the service in a child that the service watches: its
// outcome; past the bound, the run's line naming the folder that does not
// answer and the step that replaces the run, that folder in `unanswered`.
// A signal for the service waits, as it did, until the run has ended. Where
// the service's own state and log lie in that folder, it says so and ends.
Outcome watchedDueRun(const Installation& where, const std::function<Outcome()>& run);

}  // namespace lumora::backup
