// Where the installation keeps its data, from the registry store, where
// the server records its folders at each start.
#include "backup/core.h"

#include <unistd.h>

#include <algorithm>

#include "backup/bounded_calls.h"
#include "backup/engines.h"
#include "config/quellin.h"
#include "config/store_mark.h"
#include "config/tool_command.h"
#include "platform/sys/account_files.h"
#include "platform/sys/registry.h"
#include "platform/sys/registry_hosts.h"
#include "platform/sys/registry_restarts.h"

namespace lumora::backup {
namespace fs = std::filesystem;

namespace {

// Plain concatenation: no separator is put between the key and the name.
std::string valuePath(std::string_view name) { return std::string(config::kQuellinKey) + std::string(name); }

}  // namespace

fs::path Installation::keyFile() const { return registryRoot / config::kMachineKeyFile; }

// Only the system folder is required: without it this throws, as every default hangs on it. A
// missing or empty upload value falls back to "file" under the system folder, and a missing or
// empty web value leaves webFolder as it was constructed.
Installation locateInstallation(const fs::path& registryRoot) {
  sys::RegistryStore store(registryRoot);
  Installation where;
  where.registryRoot = registryRoot;
  const auto sysPath = store.read(valuePath(kSysPathValue));
  // A value that is stored but normalises to nothing is treated like one that is absent.
  const std::string normalised = sysPath ? normaliseSysPath(*sysPath) : "";
  if (normalised.empty())
    throw VbError(config::kRegistryValueMissing,
                  "Unable to open registry key \"" + valuePath(kSysPathValue) + "\" for reading.");
  where.systemFolder = normalised;
  const auto upload = store.read(valuePath(kUploadFolderValue));
  where.uploadFolder = upload && !upload->empty() ? fs::path(*upload) : where.systemFolder / "file";
  if (const auto web = store.read(valuePath(kWebFolderValue)); web && !web->empty()) where.webFolder = *web;
  return where;
}

// Sorts the databases this installation would serve into own, foreign and passed over, by the
// store marks each one holds. The pair must not be empty when the connection text names a database
// outside it, because the first entry's member is borrowed. Throws DatabaseUnread when a database
// that matters cannot be read.
OwnDatabases ownDatabases(const Installation& where, const std::vector<DatabaseName>& pair) {
  std::string text;
  {
    const config::quellin component(where.registryRoot);
    text = component.ConnectString();
  }
  const std::string named = db::ConnectionText::parse(text).database;
  std::vector<DatabaseName> served = pair;
  // A text naming no database counts as the pair. With the pair A and B, naming A or nothing
  // serves both, while naming C serves C alone under A's member.
  const bool ofThePair =
      named.empty() || std::any_of(pair.begin(), pair.end(), [&](const DatabaseName& d) { return d.database == named; });
  if (!ofThePair) served = {{named, pair.front().member}};
  const std::string mine = config::storeId(where.registryRoot);
  const auto engine = engineFor(text);
  OwnDatabases out;
  out.user = db::ConnectionText::parse(text).uid;
  for (const DatabaseName& d : served) {
    std::vector<std::string> marks;
    try {
      marks = engine->storeMarks(d.database);
    } catch (const db::DbError& e) {
      // The partner is judged as the hosts judge it (readMarks): one the
      // server refuses this role they never serve. The named one, or a
      // partner that fails otherwise, fails the run by its own name.
      if (d.database != (named.empty() ? served.front().database : named) && config::refusedToThisRole(e)) {
        out.passedOver.push_back({d, sys::oneLine(e.what())});
        continue;
      }
      throw DatabaseUnread(d.database, e.what());
    }
    // A database without marks counts as own, since no store has claimed it. One marked by several
    // stores is own as long as this store's id is among them.
    if (marks.empty() || std::find(marks.begin(), marks.end(), mine) != marks.end())
      out.own.push_back(d);
    else
      out.foreign.push_back(d.database);
  }
  return out;
}

// `done` completes the words "没有…", so it must be a bare verb such as 备份, without punctuation.
std::string passedOverText(const OwnDatabases& databases, const OwnDatabases::PassedOver& p, std::string_view done) {
  return "数据库 " + p.name.database + " 没有" + std::string(done) + "：数据库服务器拒绝用户 " + databases.user +
         " 使用它（" + p.words + "），本安装的Web服务器也不使用它。";
}

std::string foreignDatabasesText(const std::vector<std::string>& foreign) {
  std::string names;
  for (const std::string& n : foreign) names += (names.empty() ? "" : "、") + n;
  return "数据库 " + names + " " + std::string(kForeignDatabase);
}

// Compares the recorded upload folder with those of the hosts running here and returns a line
// about the first that differs, or nullopt when none does, which includes the case of no running
// host.
std::optional<std::string> uploadFolderProblem(const Installation& where, std::string_view then) {
  // Held in an optional so that the call covers just the identity lookup and ends before the hosts
  // list is read.
  std::optional<bounded::Call> call(std::in_place, where.uploadFolder);
  const std::string stored = sys::folderIdentity(where.uploadFolder);
  call.reset();
  for (const sys::ListedHost& h : sys::HostsList(where.registryRoot).runningHere())
    // One path is one folder: the hosts open their files by path, so a
    // folder put in place of it since is the one they serve.
    if (h.upload != stored && h.uploadFolder.lexically_normal() != where.uploadFolder.lexically_normal())
      return "注册表存储记录的上传文件夹 " + where.uploadFolder.string() + " " + std::string(kUploadFolderDiffers) +
             h.uploadFolder.string() + "。" + std::string(then) + restartToRecord(where);
  return std::nullopt;
}

// `error` is passed in rather than read from errno, which the calls made here could overwrite.
std::string installationFolderRefusal(const fs::path& folder, int error) {
  const std::string account = sys::installationAccountName();
  // Search permission tells the two cases apart: a folder that can be entered must have failed on
  // writing.
  const bool enters = ::access(folder.c_str(), X_OK) == 0;
  return "本程序的账户 " + account + (enters ? " 无法写入" : " 无法进入") + "本安装的文件夹 " + folder.string() + "（" +
         reasonInWords(error) + "），没有备份或还原任何内容：请让账户 " + account +
         " 可以进入并写入这个文件夹，或以本安装的账户运行本程序。";
}

// Adds a sentence to a problem text without landing behind a command, where it would be copied
// along with it. For "A。B，请运行 cmd" the result is "A。", the sentence, then "B，请运行 cmd".
std::string thenSaid(std::string problem, std::string_view sentence) {
  if (sentence.empty()) return problem;
  // A command ends its line: what the run did goes before the step's words
  // (after the sentence that comes before them), else on a line of its own.
  const std::size_t last = problem.find_last_of("\r\n");
  // Only the last line is searched for a command; a text without line breaks is searched from 0.
  const std::size_t from = last == std::string::npos ? 0 : last + 1;
  const auto command = config::commandIn(std::string_view(problem).substr(from));
  if (!command) return problem + std::string(sentence);
  // commandIn saw just the last line, so its offset is shifted by `from` to fit the whole text.
  const std::size_t stop = problem.rfind("。", from + *command);
  // A full stop found on an earlier line does not count: inserting there would split the sentence
  // from the line it belongs to.
  if (stop == std::string::npos || stop < from) return problem + "\r\n" + std::string(sentence);
  // Steps over the whole character, which takes several bytes in UTF-8, so the insertion cannot
  // cut it apart.
  return problem.insert(stop + std::string_view("。").size(), sentence);
}

std::string toolCommand(const Installation& where, std::string_view flags) {
  return config::commandLine("QuellinBackUp", where.registryRoot, flags);
}

// Goes by the effective user, so a run already raised to root prints the command without sudo.
std::string asRoot(std::string_view command) {
  return (::geteuid() == 0 ? "" : "sudo ") + std::string(command);
}

// When archiveInstead gives a path, it follows --auto as one quoted shell word, so spaces in it do
// not break the command.
std::string autoCommand(const Installation& where) {
  const auto instead = archiveInstead(where);
  return toolCommand(where, instead ? "--auto " + config::shellWord(instead->string()) : std::string("--auto"));
}

// Asks archiveInstead just as autoCommand does, so that the words mention a changed archive when
// the command carries one.
std::string autoStep(const Installation& where, std::string_view before) {
  const auto instead = archiveInstead(where);
  return config::commandStep(std::string(before) + "要让本版本的自动备份服务按保存的调度备份" +
                                 (instead ? "（定时备份的备份文件改为 " + instead->string() + "）" : "") + "，请运行",
                             autoCommand(where));
}

// Without a known archive no complete command can be printed, so the flags are only described in
// words.
std::string restoreAgain(const Installation& where, std::string_view words, const std::string& archive) {
  if (archive.empty())
    return std::string(words) + "（命令行：QuellinBackUp 的 --restore 后写备份文件的路径，再加 --yes）。";
  return config::commandStep(std::string(words) + "；要用那次还原的备份文件还原，请运行",
                             toolCommand(where, "--restore " + config::shellWord(archive) + " --yes"));
}

std::string restartToRecord(const Installation& where) {
  return config::commandStep("要重新启动本安装的Web服务器，让它们重新记录所用的文件夹，请运行", "Resetweb.sh",
                             where.registryRoot, "");
}

// Begins with a colon, so it continues a sentence the caller has left open. The command step comes
// last because a command must end its line, which is why `then` goes in the middle.
std::string uploadsMissingAdvice(const Installation& where, std::string_view then) {
  return "：若这些文件已丢失，请先把它们放回上传文件夹。" + std::string(then) +
         "若本安装的Web服务器使用的是另一个上传文件夹，请启动它们；" +
         config::commandStep("要重新启动正在运行的，让它们重新记录所用的文件夹，请运行", "Resetweb.sh", where.registryRoot, "");
}

}  // namespace lumora::backup
