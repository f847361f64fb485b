// Files a page could not remove because their folder did not answer (a
// staged upload of a save that failed): handed to the thread that reads the
// store's places, which removes each once its folder answers again, so that
// no page thread waits on that folder for a file nobody needs.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::http {

// Hands `path` on for removal; never waits on its folder.
void removeLater(std::string path);

// The paths handed on since the last take, taken; a path that still cannot
// be removed is handed on again by whoever took it. Those in a folder
// closed until judged (http::closedUntilJudged) wait until it is opened.
std::vector<std::string> takeLaterRemovals();

namespace detail {
// `wake` is called (memory only) whenever a path is handed on, until
// stopped by the number this gives.
int wakeOnRemovals(std::function<void()> wake);
void stopWakingOnRemovals(int id);
// The folder closed until judged was opened: its waiting paths are taken
// at the next take.
void wakeLaterRemovals();
// The folder was refused: the paths waiting in it are dropped.
void dropLaterRemovalsIn(std::string_view folder);
}  // namespace detail

}  // namespace lumora::http
