// Files a page could not remove because their folder did not answer (a
// staged upload of a save that failed, the files a committed delete freed):
// handed to the thread that reads the store's places, which removes each
// once its folder answers again, so that no page thread waits on that
// folder for a file nobody needs. Those below the upload folder are kept in
// a file of the installation's store until they are removed, so that the
// next start finds the ones a stop left.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::http {

// Hands `path` (a file, or a folder to go whole) on for removal; never
// waits on its folder, nor on the store.
void removeLater(std::string path);

// The paths handed on since the last take, taken; a path that still cannot
// be removed is handed on again by whoever took it. Those in a folder
// closed until judged (http::closedUntilJudged) wait until it is opened.
std::vector<std::string> takeLaterRemovals();

// Removes what lies at `path`: a file or link, or a folder with all it
// holds (read-only files too, links not followed). 0, or the errno of
// what failed; nothing there is no failure.
int removeWhole(const std::string& path);

// The paths taken that were removed, or given up: the record forgets them.
void removedLater(const std::vector<std::string>& paths);

// The record's file in the store.
inline constexpr std::string_view kLaterRemovalsFile = "removals";

// From now on the removals handed on below `uploads` are kept in `record`,
// and those it holds (a run before this one handed them on) are handed on
// again. The record is read and written on a thread of its own, under a
// lock the store's other hosts take too; it names each path relative to
// `uploads`, and a line that would leave it is passed over.
void keepLaterRemovals(std::filesystem::path record, std::filesystem::path uploads);

namespace detail {
// `wake` is called (memory only) whenever a path is handed on, until
// stopped by the number this gives.
int wakeOnRemovals(std::function<void()> wake);
void stopWakingOnRemovals(int id);
// The tests': returns once the record holds every change made before.
void awaitLaterRemovalsKept();
// The tests' stop of a process: what was handed on is forgotten and
// nothing more is kept, the record staying as it is.
void forgetLaterRemovals();
// The folder closed until judged was opened: its waiting paths are taken
// at the next take.
void wakeLaterRemovals();
// The folder was refused: the paths waiting in it are dropped.
void dropLaterRemovalsIn(std::string_view folder);
}  // namespace detail

}  // namespace lumora::http
