// The set-up tool's command-line mode.
#include "config/dblinksetup_cli.h"

#include <optional>
#include <ostream>

#include "config/dblinksetup_core.h"
#include "platform/db/db.h"

namespace lumora::config::dblink {
namespace {

struct Flags {
  std::optional<std::string> folder, server, port, user, password, confirm, databaseName;
  std::optional<Engine> engine;
  std::optional<Database> database;
  bool restart = false;
  bool takeOver = false;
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
    if (a == "--embedded") {
      f.engine = Engine::Embedded;
    } else if (a == "--postgresql") {
      f.engine = Engine::Server;
    } else if (a == "--folder") {
      if (!value(f.folder)) return false;
    } else if (a == "--server" || a == "--host") {
      if (!value(f.server)) return false;
    } else if (a == "--port") {
      if (!value(f.port)) return false;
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
    } else if (a == "--database") {
      if (!value(f.databaseName)) return false;
      if (f.databaseName->empty() || f.databaseName->size() > 63 ||
          f.databaseName->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") !=
              std::string::npos) {
        problem = "--database takes a name of letters, digits and _ only";
        return false;
      }
    } else if (a == "--take-over") {
      f.takeOver = true;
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
  // A folder names the embedded database, a host or port a server.
  const bool serverFlags = f.server || f.port || f.user || f.password || f.confirm;
  if (f.folder && (serverFlags || f.engine == Engine::Server)) {
    problem = "--folder is for the embedded database only";
    return false;
  }
  if ((f.server || f.port) && f.engine == Engine::Embedded) {
    problem = "--server and --port are for a PostgreSQL server only";
    return false;
  }
  if (f.databaseName && f.database) {
    problem = "--database goes without --sample and --production";
    return false;
  }
  if (!f.engine && f.folder) f.engine = Engine::Embedded;
  if (!f.engine && (f.server || f.port)) f.engine = Engine::Server;
  return true;
}

}  // namespace

std::string usageText() {
  return "usage: DbLinkSetup                 (the set-up window)\n"
         "       DbLinkSetup --embedded [--folder DIR] [--sample | --production] [--restart yes|no]\n"
         "       DbLinkSetup --postgresql --server HOST [--port N] --uid U [--pwd P [--confirm P]]\n"
         "                   [--sample | --production | --database NAME] [--restart yes|no]\n"
         "       DbLinkSetup ... --take-over   (the databases of an installation gone for good)\n"
         "Flags left out keep the stored values (the stored password of the same\n"
         "user on the same server and port is kept when --pwd is left out, else it\n"
         "is asked for on the terminal, and without one none is stored); --confirm\n"
         "defaults to --pwd. The embedded database\n"
         "lies in the data folder unless --folder names another; a relative folder\n"
         "is taken from the data folder. --database names a database of the\n"
         "installation's own beside LumoraOA and LumoraOASample, which belong to one\n"
         "installation. --take-over takes the databases' marks from an installation\n"
         "whose hosts have not marked them for a day. The restart script Resetweb.sh\n"
         "is the one beside this program.\n";
}

int runCommandLine(const std::vector<std::string>& args, const std::filesystem::path& registryRoot,
                   const std::filesystem::path& restartScript, std::ostream& out, std::ostream& err,
                   const PasswordAsker& askPassword) {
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
  if (const auto problem = startProblem(registryRoot)) {
    err << *problem << "\n";
    return kExitCheckFailed;
  }
  SetupCore core(registryRoot);
  Form form;
  try {
    form = core.load();
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return kExitCheckFailed;
  }
  // Another engine starts from its own empty fields.
  if (flags.engine && *flags.engine != form.engine) {
    Form fresh;
    fresh.engine = *flags.engine;
    fresh.database = form.database;
    fresh.databaseName = form.databaseName;
    form = fresh;
  }
  if (flags.folder) form.folder = *flags.folder;
  if (flags.server) form.server = *flags.server;
  if (flags.port) form.port = *flags.port;
  if (flags.user) form.user = *flags.user;
  if (flags.password) form.password = form.confirm = *flags.password;
  if (flags.confirm) form.confirm = *flags.confirm;
  if (flags.database) {
    form.database = *flags.database;
    form.databaseName.clear();
  }
  if (flags.databaseName) form.databaseName = *flags.databaseName;
  form.takeOver = flags.takeOver;
  form.keepPassword = !flags.password && !flags.confirm;
  // No password to keep: a switch to a server from the embedded database or
  // from another server (the way back a notice prints) asks for it rather
  // than printing one; with no one to ask, none is stored.
  bool noneAsked = false;
  if (form.keepPassword && form.engine == Engine::Server && !holdsPasswordFor(core.currentText(), form)) {
    const auto typed = askPassword ? askPassword("数据库用户 " + form.user + " 在 " + form.server +
                                                 " 上的密码（没有密码时直接按回车）：")
                                   : std::nullopt;
    form.password = form.confirm = typed.value_or("");
    form.keepPassword = false;
    noneAsked = !typed;
  }

  try {
    const auto failure = core.save(form);
    if (core.uploadsUnanswered()) err << *core.uploadsUnanswered() << std::endl;
    if (failure) {
      err << asLines(failure->message) << "\n";
      return kExitCheckFailed;
    }
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return kExitCheckFailed;
  }
  // Said only where the look went without one: a server that signed the
  // user in needed none.
  if (noneAsked && core.marksUnread()) err << asLines(passwordNotAsked(form)) << "\n";
  // Said before the hosts switch, whether this run restarts them or not.
  if (core.notice()) out << asLines(*core.notice()) << std::endl;
  if (!flags.restart) {
    if (core.marksUnread()) {
      err << asLines(core.unreadMessage()) << "\n";
      return kExitMarksUnread;
    }
    out << asLines(kDoneNotRestarted) << "\n";
    return kExitDone;
  }
  out << asLines(kWaitLine) << std::endl;
  if (const auto seam = core.restartBegins()) err << *seam << std::endl;
  RestartRun run(restartScript, RestartRun::Output::Inherit, registryRoot);
  const RestartResult result = run.wait();
  if (!result.ok()) {
    err << asLines(restartFailureMessage(result, restartScript)) << "\n";
    return kExitRestartFailed;
  }
  // Success once the hosts took the text, not when they were signalled.
  if (const auto instead = core.confirmAfterRestart()) {
    err << asLines(*instead) << "\n";
    return kExitMarksUnread;
  }
  out << asLines(kDoneRestarted) << "\n";
  return kExitDone;
}

}  // namespace lumora::config::dblink
