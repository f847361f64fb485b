// Runs the database tools of the backup (pg_dump, pg_restore) as children:
// an argument vector and no shell, extra environment for the child only,
// its output gathered for the failure text, and the child ended with us.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::backup {

struct ChildResult {
  bool started = false;
  int exitCode = -1;   // when it ended by itself
  int signal = 0;      // when a signal ended it
  std::string output;  // its standard output and error, cut to 64 KiB
  bool ok() const { return started && signal == 0 && exitCode == 0; }
  // The output's last line, or a description of how it ended.
  std::string reason() const;
};

// Starts argv[0] (found on PATH) with argv, the inherited environment plus
// `extraEnvironment` ("NAME=value"), standard input from /dev/null, and
// waits for it. `onStarted` runs once the child exists; when it throws,
// the child is killed and the exception passes on. With `output`, what the
// child writes to its standard output is handed to it piece by piece (its
// standard error alone is gathered); when it throws, likewise.
ChildResult runChild(const std::vector<std::string>& argv,
                     const std::vector<std::string>& extraEnvironment = {},
                     const std::function<void()>& onStarted = {},
                     const std::function<void(std::string_view piece)>& output = {});

}  // namespace lumora::backup
