// The command-line mode of QuellinBackUp.
#include "backup/cli.h"

#include <ostream>

#include "config/quellin.h"
#include "platform/sys/registry.h"

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

// The message boxes break lines with "\r\n"; a terminal wants "\n".
std::string asLines(std::string_view message) {
  std::string out;
  for (const char c : message)
    if (c != '\r') out += c;
  while (!out.empty() && out.front() == '\n') out.erase(0, 1);
  return out;
}

int report(const Outcome& o, std::ostream& out, std::ostream& err) {
  for (const std::string& d : o.details) err << asLines(d) << "\n";
  for (const std::string& m : o.messages) (o.ok ? out : err) << asLines(m) << "\n";
  return o.ok ? kExitDone : kExitFailed;
}

}  // namespace

std::string usageText() {
  return "usage: QuellinBackUp                          (the backup window)\n"
         "       QuellinBackUp --backup [ARCHIVE]         back up now (default: the saved path)\n"
         "       QuellinBackUp --restore ARCHIVE --yes    restore the whole system from ARCHIVE\n";
}

fs::path chosenArchive(const Installation& where) {
  const auto saved =
      sys::RegistryStore(where.registryRoot).read(std::string(config::kQuellinKey) + std::string(kSysBackUpValue));
  return saved && !saved->empty() ? fs::path(*saved) : where.defaultArchive();
}

std::vector<std::string> leftoverReport(const Installation& where) {
  std::vector<std::string> lines;
  const auto aside = leftoverAsideCopies(where);
  if (aside.empty()) return lines;
  lines.push_back("上次还原未正常结束，被替换的文件保存在：");
  for (const fs::path& p : aside) lines.push_back("  " + p.string());
  return lines;
}

int runCommandLine(const std::vector<std::string>& args, const fs::path& registryRoot, std::ostream& out,
                   std::ostream& err, const Options& options) {
  std::string mode;
  std::optional<std::string> path;
  bool yes = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "--backup" || a == "--restore") && mode.empty()) {
      mode = a;
      if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) path = args[++i];
    } else if (a == "--yes") {
      yes = true;
    } else if (a == "--help" || a == "-h") {
      out << usageText();
      return kExitDone;
    } else {
      err << "QuellinBackUp: unknown flag " << a << "\n" << usageText();
      return kExitUsage;
    }
  }
  if (mode.empty() || (mode == "--restore" && !yes)) {
    err << usageText();
    return kExitUsage;
  }
  Installation where;
  try {
    where = locateInstallation(registryRoot);
  } catch (const VbError& e) {
    err << e.number() << " " << (mode == "--backup" ? kBackupRoutine : kRestoreRoutine) << " " << e.what() << "\n";
    return kExitFailed;
  }
  for (const std::string& line : leftoverReport(where)) err << line << "\n";
  if (mode == "--backup") return report(runBackup(where, path ? fs::path(*path) : chosenArchive(where), options), out, err);
  if (!path || path->empty()) {
    err << kNoSource << "\n";
    return kExitFailed;
  }
  return report(runRestore(where, *path, [&](std::string_view s) { out << s << std::endl; }, options), out, err);
}

}  // namespace lumora::backup
