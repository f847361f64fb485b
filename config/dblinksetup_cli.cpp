// The set-up tool's command-line mode.
#include "config/dblinksetup_cli.h"

#include <optional>
#include <ostream>

#include "config/dblinksetup_core.h"

namespace lumora::config::dblink {
namespace {

struct Flags {
  std::optional<std::string> server, user, password, confirm;
  std::optional<Database> database;
  bool restart = false;
  bool help = false;
};

// The message boxes break lines with "\r"; a terminal wants "\n".
std::string asLines(std::string_view message) {
  std::string out(message);
  for (char& c : out)
    if (c == '\r') c = '\n';
  return out;
}

bool parseFlags(const std::vector<std::string>& args, Flags& f, std::string& problem) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::optional<std::string>& slot) {
      if (i + 1 >= args.size()) {
        problem = a + " needs a value";
        return false;
      }
      slot = args[++i];
      return true;
    };
    if (a == "--server") {
      if (!value(f.server)) return false;
    } else if (a == "--uid") {
      if (!value(f.user)) return false;
    } else if (a == "--pwd") {
      if (!value(f.password)) return false;
    } else if (a == "--confirm") {
      if (!value(f.confirm)) return false;
    } else if (a == "--sample") {
      f.database = Database::Sample;
    } else if (a == "--production") {
      f.database = Database::Production;
    } else if (a == "--restart") {
      std::optional<std::string> answer;
      if (!value(answer)) return false;
      if (*answer != "yes" && *answer != "no") {
        problem = "--restart takes yes or no";
        return false;
      }
      f.restart = *answer == "yes";
    } else if (a == "--help" || a == "-h") {
      f.help = true;
    } else {
      problem = "unknown flag " + a;
      return false;
    }
  }
  return true;
}

}  // namespace

std::string usageText() {
  return "usage: DbLinkSetup                 (the set-up window)\n"
         "       DbLinkSetup [--server S] [--uid U] [--pwd P [--confirm P]]\n"
         "                   [--sample | --production] [--restart yes|no]\n"
         "Flags left out keep the stored values; --confirm defaults to --pwd.\n"
         "The restart script Resetweb.sh is the one beside this program.\n";
}

int runCommandLine(const std::vector<std::string>& args, const std::filesystem::path& registryRoot,
                   const std::filesystem::path& restartScript, std::ostream& out, std::ostream& err) {
  Flags flags;
  std::string problem;
  if (!parseFlags(args, flags, problem)) {
    err << "DbLinkSetup: " << problem << "\n" << usageText();
    return kExitUsage;
  }
  if (flags.help) {
    out << usageText();
    return kExitDone;
  }
  SetupCore core(registryRoot);
  Form form;
  try {
    form = core.load();
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return kExitCheckFailed;
  }
  if (flags.server) form.server = *flags.server;
  if (flags.user) form.user = *flags.user;
  if (flags.password) form.password = form.confirm = *flags.password;
  if (flags.confirm) form.confirm = *flags.confirm;
  if (flags.database) form.database = *flags.database;

  try {
    if (const auto failure = core.save(form)) {
      err << asLines(failure->message) << "\n";
      return kExitCheckFailed;
    }
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return kExitCheckFailed;
  }
  if (!flags.restart) {
    out << asLines(kDoneNotRestarted) << "\n";
    return kExitDone;
  }
  out << asLines(kWaitLine) << std::endl;
  RestartRun run(restartScript, RestartRun::Output::Inherit);
  const RestartResult result = run.wait();
  if (!result.ok()) {
    err << asLines(restartFailureMessage(result, restartScript)) << "\n";
    return kExitRestartFailed;
  }
  out << asLines(kDoneRestarted) << "\n";
  return kExitDone;
}

}  // namespace lumora::config::dblink
