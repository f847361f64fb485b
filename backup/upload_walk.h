// What a backup cannot read below the upload folder, judged by what the
// databases list: a folder or file that holds no listed name is passed over
// and named, one that holds one stops the run with the step that lets this
// program's account read it. The tellers judge the folders the hosts' start
// passed over (config/passed_over.h) the same way, without a walk.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/core.h"

namespace lumora::backup {

// Why a look at a path failed, by its errno: the path is not there (gone
// while it was read), or this program may not read it.
bool isGone(int error);
bool isDenied(int error);

// A path below the upload folder this program could not read: a folder it
// could not list or search, or a file it could not open.
struct Unread {
  std::filesystem::path path;
  bool folder = true;
};

// The names one database lists, with the connection its records are read
// through (a view of its copy, or the live database).
struct ListedIn {
  std::string database;
  db::Connection* conn = nullptr;
  std::vector<std::string> names;
};

// The first unread path that is, or holds, a name a database lists (letter
// case folded as the hosts fold it), in one line naming it, an example with
// its records and the step; `ending` closes the line (what the run did).
std::optional<std::string> unreadListedLine(const Installation& where, const std::vector<Unread>& unread,
                                            const std::vector<ListedIn>& listed, const Options& options,
                                            std::string_view ending);
// The names each of the databases (those there) lists, through
// connections opened into `conns`, which the caller keeps while it reads
// their records; none without a listing.
std::vector<ListedIn> listedInDatabases(const std::string& connectString, const std::vector<DatabaseName>& databases,
                                        const Options& options, std::vector<std::unique_ptr<db::Connection>>& conns);
// One line each for the log: the unread paths a backup passed over.
std::vector<std::string> passedOverLines(const std::vector<Unread>& unread);
// The step that lets this program's account (the hosts') read the path.
std::string readStep(const std::filesystem::path& path);

// What the tellers say of a run that an unread folder will stop: the
// folders given (`--auto`'s own walk), or those the hosts' start recorded
// that this program still cannot read, judged by what the live databases
// list; nullopt when none holds a listed name.
std::optional<std::string> unreadUploadsProblem(const Installation& where,
                                                const std::optional<std::vector<std::filesystem::path>>& folders = {});
// The listing and the databases the tellers judge by: the program's own
// (main), none in a process that sets none (nothing is then judged).
void tellersListBy(const Options& options);
// The pair of databases the tellers look at as the run does (tellersListBy's).
std::vector<DatabaseName> tellersPair();

// The order of the walk's names: that of their paths' parts ("a/b" before "a-b").
bool inUploadOrder(std::string_view a, std::string_view b);

}  // namespace lumora::backup
