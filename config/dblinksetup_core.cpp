// The set-up tool's logic: form, checks, connection text, store, restart.
#include "config/dblinksetup_core.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <stdexcept>
#include <vector>

#include "config/lock_wait.h"
#include "config/served_folders.h"
#include "config/store_places.h"
#include "config/tool_command.h"
#include "platform/db/db.h"
#ifdef LUMORA_WITH_POSTGRESQL
#include "platform/db/pg_driver.h"
#endif
#include "platform/sys/account_files.h"
#include "platform/sys/local_files.h"
#include "platform/sys/registry.h"
#include "platform/sys/registry_restarts.h"
#include "platform/sys/settings.h"
#include "platform/sys/shell_word.h"

extern char** environ;

namespace lumora::config::dblink {
namespace fs = std::filesystem;

namespace {

// Blanks only, as the desktop's Trim did: a tab typed into a field stays.
std::string trimBlanks(std::string_view s) {
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const std::size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// A port the form takes: empty, or a whole number from 1 to 65535.
bool isPort(std::string_view port) {
  if (port.empty()) return true;
  if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const int n = std::stoi(std::string(port));
  return n >= 1 && n <= 65535;
}

// A server's part of the text as the form shows it: "[::1]:5432",
// "db:5432" and "db" give the host and the port the driver reads.
void splitServer(const std::string& server, Form& form) {
  if (!server.empty() && server[0] == '[') {
    const std::size_t close = server.find(']');
    if (close != std::string::npos) {
      form.server = server.substr(1, close - 1);
      if (close + 2 <= server.size() && server[close + 1] == ':') form.port = server.substr(close + 2);
      return;
    }
  }
  const std::size_t colon = server.rfind(':');
  const bool hasPort = colon != std::string::npos && server.find(':') == colon && colon + 1 < server.size() &&
                       server.find_first_not_of("0123456789", colon + 1) == std::string::npos;
  form.server = hasPort ? server.substr(0, colon) : server;
  if (hasPort) form.port = server.substr(colon + 1);
}

// A server's database that is not there, and what to do.
std::string missingDatabaseText(const std::string& text) {
  const db::ConnectionText t = db::ConnectionText::parse(text);
  return "数据库服务器 " + t.server + " 上没有数据库 " + t.database + "，Web服务器不会创建它，没有保存任何设置。请先在服务器上创建它" +
         "（例如 CREATE DATABASE \"" + t.database + "\"），或指定服务器上已有的数据库。";
}

// Whether the server refused the password itself, by its code, which is
// the same in every language the server speaks, in any attempt of the
// connection (libpq tries SSL, then without: one of them may be refused by
// pg_hba.conf before any password); every other failure to sign in (no
// password, no server, no right, 28000's role without LOGIN or pg_hba.conf
// line that refuses this address) is not.
bool passwordRefused(const db::DbError& e) { return e.anyAttempt("28P01"); }

}  // namespace

LookRefusal judgeLook(const db::DbError& e) {
  if (passwordRefused(e)) return LookRefusal::Password;
  const std::string state = e.sqlState();
  if (state == "3D000") return LookRefusal::NoDatabase;
  // After the password (no CONNECT, not accepting connections, a role
  // without LOGIN) or before it (pg_hba.conf): the server refuses this
  // role for this database.
  if (state == "28000" || state == "42501" || state == "55000") return LookRefusal::Role;
  return LookRefusal::Other;
}

namespace {

// A refusal of the role for this database (28000: a pg_hba.conf line, a
// role without LOGIN) says nothing of whether the database is there; where
// the role may read pg_database over the server's postgres, that is said
// beside the server's words.
std::string secondOpinion(const std::string& text) {
#ifdef LUMORA_WITH_POSTGRESQL
  try {
    const db::ConnectionText t = db::ConnectionText::parse(text);
    const bool there = !db::pg::queryOnServer(t, "SELECT 1 FROM pg_database WHERE datname = $1", {t.database}).empty();
    return there ? "；服务器上有数据库 " + t.database : "；服务器的 postgres 数据库中没有数据库 " + t.database + " 的记录";
  } catch (const db::DbError&) {
    // postgres refuses this role too: nothing more is known
  }
#endif
  (void)text;
  return "";
}

std::string passwordRefusedText(const std::string& text, const std::string& why) {
  const db::ConnectionText t = db::ConnectionText::parse(text);
  return "数据库服务器 " + t.server + " 拒绝了用户 " + t.uid + " 的密码（" + sys::oneLine(why) +
         "），没有保存任何设置，数据库连接没有改变：请输入这个用户正确的密码。";
}

// The database a text names, as the notice shows it, and the flags that
// name it again.
struct Named {
  bool embedded = false;
  std::string where;     // the folder or the server
  std::string stored;    // the folder or the server as the text has it
  std::string database;  // as stored
  std::string uid;
};

std::optional<Named> namedBy(std::string_view text, const fs::path& dataFolder) {
  if (text.empty()) return std::nullopt;
  db::ConnectionText t;
  try {
    t = db::ConnectionText::parse(text);
  } catch (const db::DbError&) {
    return std::nullopt;
  }
  Named n;
  n.embedded = t.driver == "sqlite";
  n.database = t.database;
  n.stored = t.server;
  n.uid = t.uid;
  n.where = n.embedded ? (dataFolder / t.server).lexically_normal().string() : t.server;
  if (n.embedded && n.where.size() > 1 && n.where.back() == '/') n.where.pop_back();
  return n;
}

std::string describe(const Named& n) {
  return n.embedded ? "嵌入式数据库 " + (fs::path(n.where) / (n.database + ".db")).string()
                    : "PostgreSQL服务器 " + n.where + " 上的数据库 " + n.database;
}

std::string databaseFlag(const Named& n) {
  if (equalsNoCase(n.database, kProductionDatabase)) return "--production";
  if (equalsNoCase(n.database, kSampleDatabase)) return "--sample";
  return "--database " + n.database;
}

// The flags that name every value of the database of `n`, so that run from
// any folder, over any stored text, they store it again: the data folder's
// own embedded databases by "--folder .", another folder as the text has
// it; a server with its port (none: empty), user and database. A server's
// password is left out: the tool asks for it on its terminal.
std::string flagsNaming(const Named& n, const fs::path& dataFolder) {
  if (n.embedded) {
    const bool own = fs::path(n.where) == dataFolder.lexically_normal();
    return "--embedded --folder " + (own ? std::string(".") : shellWord(n.stored)) + " " + databaseFlag(n);
  }
  Form f;
  splitServer(n.where, f);
  return "--postgresql --server " + shellWord(f.server) + " --port " + shellWord(f.port) + " --uid " +
         shellWord(n.uid) + " " + databaseFlag(n);
}

// The line that stores the text of `n` again, over the text of `now`, and
// restarts the hosts on it, on the store at `registryRoot`; it says when it
// asks for a server's password: unless `now` holds that user's on that
// server, which it keeps.
std::string backLine(const Named& n, const Named& now, const fs::path& dataFolder, const fs::path& registryRoot) {
  const bool kept = !now.embedded && equalsNoCase(now.where, n.where) && now.uid == n.uid;
  const std::string asked = n.embedded || kept ? "" : "（它在终端上询问 " + n.uid + " 的密码）";
  return commandStep("要回到现在的数据库并重新启动Web服务，请运行" + asked, "DbLinkSetup", registryRoot,
                     flagsNaming(n, dataFolder) + " --restart yes");
}

// The line of the preparation that makes a new database's tables and
// prints sa's password, on this installation's store.
std::string prepareLine(std::string_view when, const fs::path& dataFolder, const fs::path& registryRoot) {
  return commandStep(std::string(when) + "要在重新启动Web服务之前准备新的数据库并打印 sa 的密码，请运行", "lumora-server",
                     registryRoot, "--data " + shellWord(dataFolder.string()) + " --prepare-only");
}

// What the database switched to holds, and so what the hosts serve.
std::string holdsText(Holds holds, bool sample) {
  const std::string fresh =
      std::string(sample ? "新建的样本数据库只有样本组织" : "新建的数据库是空的") +
      "，现在的数据和账户都不在那里，sa 的密码也是它自己的（LUMORA_SA_PASSWORD；未设置时，准备它的服务器打印一次）";
  const std::string kept =
      "Web服务器按它留下的样子使用它，账户也是它里面的，sa 的密码是它自己原来的那个，不是现在数据库的，也不会再打印";
  switch (holds) {
    case Holds::Nothing:
      return "它还没有准备过：" + fresh;
    case Holds::OwnData:
      return "它存有本安装以前在那里留下的数据：" + kept + "；现在数据库中的数据和账户不在那里";
    case Holds::Data:
      return "它已经有数据：" + kept + "；现在数据库中的数据和账户不在那里";
    case Holds::Unknown:
      break;
  }
  return "现在读不到它，不知道它里面有什么。若它是新建的，" + fresh + "；若它已经有数据，" + kept;
}

// The notice's lines: what the switch leads to, the preparation of a new
// database, the way back; nullopt when the database stays the same.
struct SwitchLines {
  std::string text;
  std::string back;
};
std::optional<SwitchLines> switchLines(std::string_view stored, std::string_view next, Holds holds,
                                       const fs::path& dataFolder, const fs::path& registryRoot) {
  const auto from = namedBy(stored, dataFolder);
  const auto to = namedBy(next, dataFolder);
  if (!from || !to) return std::nullopt;
  if (from->embedded == to->embedded && equalsNoCase(from->database, to->database) &&
      (from->embedded ? from->where == to->where : equalsNoCase(from->where, to->where)))
    return std::nullopt;
  std::string text = "即将改用另一个数据库：" + describe(*to) + "。它不是现在的" + describe(*from) + "：" +
                     holdsText(holds, equalsNoCase(to->database, kSampleDatabase)) +
                     "。现在数据库中的数据留在原处，不会复制或移动过去，两个数据库互不相通";
  if (from->embedded != to->embedded) text += "；嵌入式数据库和 PostgreSQL 之间也不能用备份还原数据";
  text += "。";
  if (holds == Holds::Nothing || holds == Holds::Unknown)
    text += "\r\r" + prepareLine(holds == Holds::Unknown ? "若它是新建的，" : "", dataFolder, registryRoot);
  SwitchLines out{text, backLine(*from, *to, dataFolder, registryRoot)};
  out.text += "\r\r" + out.back;
  return out;
}

}  // namespace

std::optional<std::string> wayBackTo(const std::string& recorded, const fs::path& registryRoot) {
  const auto text = sys::textOfRecordedDatabase(recorded);
  if (!text) return std::nullopt;
  const quellin component(registryRoot);
  const fs::path dataFolder = component.dataFolder();
  const auto to = namedBy(*text, dataFolder);
  if (!to) return std::nullopt;
  std::string stored;
  try {
    stored = component.ConnectString();
  } catch (const std::exception&) {
    // Unreadable: the step asks for a server's password.
  }
  return backLine(*to, namedBy(stored, dataFolder).value_or(Named{}), dataFolder, registryRoot);
}

std::optional<std::string> servedByTheHosts(const fs::path& registryRoot) {
  const std::vector<sys::ListedHost> running = sys::HostsList(registryRoot).runningHere();
  if (running.empty()) return std::nullopt;
  const std::vector<sys::RestartOutcome> outcomes = sys::RestartRecords(registryRoot).outcomes();
  const std::string here = sys::thisMachine();
  std::optional<std::string> served;
  for (const sys::ListedHost& h : running) {
    const sys::HostProcess p{h.pid, h.start, h.boot};
    const auto o = std::find_if(outcomes.begin(), outcomes.end(),
                                [&](const sys::RestartOutcome& r) { return r.machine == here && r.host == p; });
    if (o == outcomes.end()) return std::nullopt;
    const auto text = sys::textOfRecordedDatabase(o->database);
    if (!text || (served && *served != *text)) return std::nullopt;
    served = text;
  }
  return served;
}

std::optional<std::string> switchNotice(std::string_view stored, std::string_view next, Holds holds,
                                        const fs::path& dataFolder, const fs::path& registryRoot) {
  const auto lines = switchLines(stored, next, holds, dataFolder, registryRoot);
  if (!lines) return std::nullopt;
  return lines->text;
}

std::optional<CheckFailure> checkForm(const Form& form) {
  if (form.engine == Engine::Embedded) return std::nullopt;
  if (form.server.empty()) return CheckFailure{std::string(kServerEmpty), Field::Server};
  if (!isPort(trimBlanks(form.port))) return CheckFailure{std::string(kPortInvalid), Field::Port};
  if (form.user.empty()) return CheckFailure{std::string(kUserEmpty), Field::User};
  if (form.password != form.confirm) return CheckFailure{std::string(kPasswordsDiffer), Field::Password, true};
  return std::nullopt;
}

Form formFromText(std::string_view text) {
  Form form;
  if (text.empty()) return form;
  db::ConnectionText t;
  try {
    t = db::ConnectionText::parse(text);
  } catch (const db::DbError&) {
    return form;  // a text this tool cannot read is replaced on OK
  }
  form.database = equalsNoCase(t.database, kProductionDatabase) ? Database::Production : Database::Sample;
  if (!t.database.empty() && !equalsNoCase(t.database, kProductionDatabase) && !equalsNoCase(t.database, kSampleDatabase))
    form.databaseName = t.database;
  if (t.driver == "sqlite") {
    form.folder = t.server;
    return form;
  }
  form.engine = Engine::Server;
  splitServer(t.server, form);
  form.user = t.uid;
  return form;
}

bool holdsPasswordFor(std::string_view text, const Form& form) {
  const Form stored = formFromText(text);
  return stored.engine == Engine::Server && equalsNoCase(stored.server, trimBlanks(form.server)) &&
         stored.port == trimBlanks(form.port) && stored.user == trimBlanks(form.user);
}

std::string passwordNotAsked(const Form& form) {
  return "没有得到数据库用户 " + trimBlanks(form.user) + " 在 " + trimBlanks(form.server) +
         " 上的密码（没有终端可以询问，或输入已经结束），没有保存任何密码：那个服务器要求密码时，Web服务器要有它才能连接。"
         "请在终端上再运行本命令（它会询问密码），或用 --pwd 给出它，或让Web服务器的账户用 ~/.pgpass 或 PGPASSWORD 提供它。";
}

std::string buildText(const Form& form, const fs::path& dataFolder) {
  db::ConnectionText t;
  t.database = !form.databaseName.empty()
                   ? form.databaseName
                   : std::string(form.database == Database::Production ? kProductionDatabase : kSampleDatabase);
  if (form.engine == Engine::Embedded) {
    // Absolute, so that every reader opens the same file whatever its
    // working folder.
    t.driver = "sqlite";
    const fs::path folder = (dataFolder / trimBlanks(form.folder)).lexically_normal();
    std::string s = folder.string();
    if (s.size() > 1 && s.back() == '/') s.pop_back();
    t.server = s;
    return t.str();
  }
  t.driver = "postgresql";
  std::string host = trimBlanks(form.server);
  const std::string port = trimBlanks(form.port);
  if (!port.empty() && host.find(':') != std::string::npos) host = "[" + host + "]";
  t.server = port.empty() ? host : host + ":" + port;
  t.uid = trimBlanks(form.user);
  t.pwd = trimBlanks(form.password);
  return t.str();
}

SetupCore::SetupCore(fs::path registryRoot)
    : component_(std::move(registryRoot)), dataFolder_(component_.dataFolder()) {}

Form SetupCore::load() {
  try {
    current_ = component_.ConnectString();
  } catch (const VbError& e) {
    if (e.number() != kRegistryValueMissing) throw;
    current_.clear();  // first run on this machine
  }
  return formFromText(current_);
}

std::string existingStoreId(const fs::path& registryRoot) {
  return readStoreId(registryRoot).value_or("");
}

std::optional<CheckFailure> SetupCore::check(Form& form, MarkReader reader) {
  notice_.reset();
  wayBack_.reset();
  pending_.reset();
  if (auto failure = checkForm(form)) {
    if (failure->clearPasswords) {
      form.password.clear();
      form.confirm.clear();
    }
    return failure;
  }
  Form stored = form;
  // The password left empty is the one the stored text holds for the same
  // user on the same server and port; another's is not this one's.
  if (form.keepPassword && form.engine == Engine::Server && holdsPasswordFor(current_, form)) {
    try {
      const db::ConnectionText t = db::ConnectionText::parse(current_);
      if (t.driver != "sqlite") stored.password = t.pwd;
    } catch (const db::DbError&) {
      // an unreadable stored text holds no password to keep
    }
  }
  // A folder taken from the data folder needs one: a store kept apart from
  // its data (LUMORA_REGISTRY_ROOT) knows it once a host has started.
  if (form.engine == Engine::Embedded && !fs::path(trimBlanks(form.folder)).is_absolute() &&
      !systemFolderOf(registryRoot()))
    return CheckFailure{"注册表存储 " + registryRoot().string() +
                            " 还没有记下本安装的数据文件夹（Web服务器第一次启动时记下 syspath），相对的数据库位置无从算起，"
                            "没有保存任何设置：请先用 --data 启动一次本安装的Web服务器，或用 --folder 指定数据库所在的绝对路径。",
                        Field::Server};
  const std::string text = buildText(stored, dataFolder_);
  // A folder of embedded databases is judged where it really lies, with
  // its whole tree (once, however often): it becomes this installation's.
  const WholeTreesJudgedOnce judgedOnce;
  const PlaceReader placeReader = reader == MarkReader::Window ? PlaceReader::Window : PlaceReader::CommandLine;
  if (const auto refused = newEmbeddedFolderRefusal(registryRoot(), text, placeReader))
    return CheckFailure{refused->line, Field::Server};
  if (const auto served = embeddedFolderServedRefusal(registryRoot(), text)) return CheckFailure{*served, Field::Server};
  if (const auto refused = embeddedFolderAccountRefusal(text)) return CheckFailure{*refused, Field::Server};
  // The marks are judged before anything is written; marks that cannot be
  // read leave the judgement to the hosts' restart.
  marksUnread_.reset();
  roleRefused_.reset();
  Holds holds = Holds::Unknown;
  // The look answers at once: a table another session holds locked is
  // waited on at most the tellers' bound, then named.
  std::optional<LockWaitBound> lockBound;
  try {
    lockBound.emplace(kLookLockWaitSeconds);
    // A server's database is not made by the hosts: one that is not there
    // is said now, not after a restart that cannot serve it.
    if (form.engine == Engine::Server && !databaseExists(text))
      return CheckFailure{missingDatabaseText(text), Field::Server};
    // Databases copied into the data folder from the installation this one
    // was copied from are its own, as the refusal's way out says.
    if (form.engine == Engine::Embedded) adoptCopiedDatabases(registryRoot(), text);
    bool own = false;
    if (!form.takeOver) {
      MarkVerdict verdict = judgeMarks(text, readMarks(text), existingStoreId(registryRoot()), registryRoot());
      // The database refused is the one this save names, not the stored one.
      if (const auto named = namedBy(text, dataFolder_))
        verdict.takeOver = commandLine("DbLinkSetup", registryRoot(), flagsNaming(*named, dataFolder_) + " --take-over");
      if (verdict.kind == MarkVerdict::Kind::Foreign) return CheckFailure{foreignMarkText(verdict, reader), Field::Server};
      if (verdict.kind == MarkVerdict::Kind::Twin) return CheckFailure{twinMarkText(verdict, reader), Field::Server};
      own = verdict.own;
    }
    holds = !databasePrepared(text) ? Holds::Nothing : own ? Holds::OwnData : Holds::Data;
  } catch (const db::DbError& e) {
    // A password typed or given that the server refuses is never stored;
    // without one the hosts may sign in in their own way.
    const LookRefusal judged = form.engine == Engine::Server ? judgeLook(e) : LookRefusal::Other;
    if (judged == LookRefusal::Password && !form.keepPassword && !trimBlanks(form.password).empty())
      return CheckFailure{passwordRefusedText(text, e.what()), Field::Password, true};
    if (judged == LookRefusal::NoDatabase) return CheckFailure{missingDatabaseText(text), Field::Server};
    // A table held past the bound is named, with that another session holds it.
    marksUnread_ = lockWaitedPast(e) ? lockWaitWords(text) : std::string(e.what());
    // A 28000 may come before any password, and so before the database is
    // looked for: postgres is asked too.
    if (judged == LookRefusal::Role) roleRefused_ = e.sqlState() == "28000" ? secondOpinion(text) : "";
  } catch (const std::runtime_error& e) {
    return CheckFailure{e.what(), Field::Server};
  }
  // After a switch the hosts kept away from, the database now is the one
  // they serve, not the one stored.
  const std::string now = servedByTheHosts(registryRoot()).value_or(current_);
  keptBack_.reset();
  if (auto lines = switchLines(now, text, holds, dataFolder_, registryRoot())) {
    notice_ = std::move(lines->text);
    wayBack_ = std::move(lines->back);
  } else if (const auto from = namedBy(now, dataFolder_), to = namedBy(text, dataFolder_);
             from && to && !from->embedded && from->uid != to->uid) {
    // The same database under another role: no switch to say, but a host
    // that keeps the one it serves needs the way back to it all the same.
    keptBack_ = backLine(*from, *to, dataFolder_, registryRoot());
  }
  pending_ = Pending{text, form.engine == Engine::Embedded, form.takeOver, placeReader};
  return std::nullopt;
}

std::optional<CheckFailure> SetupCore::store() {
  if (!pending_) return std::nullopt;
  const Pending p = *pending_;
  pending_.reset();
  if (p.takeOver) {
    try {
      takeOverMarks(p.text, {storeId(registryRoot()), registryRoot()});
    } catch (const db::DbError& e) {
      marksUnread_ = e.what();
    } catch (const std::runtime_error& e) {
      return CheckFailure{e.what(), Field::Server};
    }
  }
  // An outside folder carries the store's record before a database is
  // first opened there, so that no host of another installation serving a
  // folder that holds it answers its files; a store without its id yet
  // leaves that to its hosts' first start, which makes the id.
  if (p.embedded) {
    const WholeTreesJudgedOnce judgedOnce;
    try {
      if (const auto refused = claimOutsideEmbeddedFolder(registryRoot(), dataFolder_, p.text, p.reader))
        return CheckFailure{refused->line, Field::Server};
    } catch (const std::runtime_error& e) {
      return CheckFailure{"无法在嵌入式数据库的文件夹 " + embeddedFolderOf(p.text, std::nullopt).string() +
                              " 中记下本安装（" + e.what() + "），没有保存任何设置：请让本程序的账户可以写入它。",
                          Field::Server};
    }
  }
  component_.writeConnectString(p.text);
  current_ = p.text;
  return std::nullopt;
}

std::optional<CheckFailure> SetupCore::save(Form& form, MarkReader reader) {
  if (auto failure = check(form, reader)) return failure;
  return store();
}

std::optional<std::string> SetupCore::embeddedFolderAccountRefusal(const std::string& text) const {
  if (!sys::accountWrittenFor()) return std::nullopt;
  fs::path folder;
  try {
    folder = embeddedFolderOf(text, dataFolder_);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (folder.empty()) return std::nullopt;
  // A folder still to be made is made in the nearest one there.
  fs::path judged = folder;
  std::error_code ec;
  while (judged.has_parent_path() && judged != judged.root_path() && !fs::exists(judged, ec))
    judged = judged.parent_path();
  errno = 0;
  if (sys::accountMayWrite(judged)) return std::nullopt;
  const int why = errno != 0 ? errno : EACCES;
  return "本安装的账户 " + sys::installationAccountName() + " 不能写入嵌入式数据库的文件夹 " + judged.string() + "（" +
         std::strerror(why) + "），Web服务器无法在那里使用数据库，没有保存任何设置：请指定这个账户可以写入的文件夹，"
         "或让它可以写入这个文件夹。";
}

std::string SetupCore::storedDatabase() const {
  try {
    return db::ConnectionText::parse(current_).database;
  } catch (const db::DbError&) {
    return "";
  }
}

std::string SetupCore::roleRefusedText() const {
  db::ConnectionText t;
  try {
    t = db::ConnectionText::parse(current_);
  } catch (const db::DbError&) {
    // the text stored is the one checked: it reads
  }
  return "数据库服务器 " + t.server + " 拒绝用户 " + t.uid + " 使用数据库 " + t.database + "（" +
         sys::oneLine(marksUnread_.value_or("")) + roleRefused_.value_or("") + "）";
}

std::string SetupCore::unreadMessage() const {
  const std::string database = storedDatabase();
  if (roleRefused_)
    return "数据库配置已保存，但" + roleRefusedText() +
           "。\r\r重新启动Web服务时服务器会用它自己的方式再连接它：服务器仍然拒绝时，Web服务器会继续使用原来的数据库，"
           "并在日志中记下原因。";
  return "数据库配置已保存，但无法读取数据库 " + database + " 的安装标记（" + marksUnread_.value_or("") +
         "），不知道它是否属于另一个安装。\r\r重新启动Web服务时服务器会检查它：它若属于另一个安装，"
         "服务器会继续使用原来的数据库，并在日志中记下原因。";
}

// A wait as it was set: a test's shortened one is no whole second.
static std::string waitText(std::chrono::milliseconds wait) {
  const long long ms = wait.count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " 秒" : std::to_string(ms) + " 毫秒";
}

static std::string seamGivenUp(const char* seam) {
  return "LUMORA_TEST_BEFORE_RESTART（只供测试使用）指定的 " + std::string(seam) + " 在 " + waitText(seamWait) +
         "内没有出现或写完，本程序不再等它，按没有设置它继续重新启动Web服务。";
}

// A test's seam between the check and the restart, where the test changes
// what the tool checked: it only waits, until the file the setting names
// is there or, a FIFO, has been written and closed; at most seamWait, so
// that a setting left in a deployed environment holds no switch back.
static std::optional<std::string> waitAtSeam() {
  const char* seam = std::getenv("LUMORA_TEST_BEFORE_RESTART");
  if (!seam || !*seam) return std::nullopt;
  const auto until = std::chrono::steady_clock::now() + seamWait;
  const auto left = [&] {
    return std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
  };
  for (;;) {
    struct stat st {};
    if (::stat(seam, &st) == 0) {
      if (!S_ISFIFO(st.st_mode)) return std::nullopt;
      // Opened without waiting for a writer; read once one has come, to
      // its end (poll tells no end before a writer has opened it).
      const int fd = ::open(seam, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0 && errno == EINTR) continue;
      if (fd < 0) return std::nullopt;
      for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left(), 1000)));
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0) {
          char buf[64];
          const ssize_t n = ::read(fd, buf, sizeof buf);
          if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
          continue;
        }
        if (left() == 0) {
          ::close(fd);
          return seamGivenUp(seam);
        }
      }
      ::close(fd);
      return std::nullopt;
    }
    if (left() == 0) return seamGivenUp(seam);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The hosts are counted before they are signalled, and the request they
// answer is written after the text, so a host that answers it read the
// text stored.
std::optional<std::string> SetupCore::restartBegins() {
  std::optional<std::string> seamLine = waitAtSeam();
  signalled_ = sys::HostsList(registryRoot()).runningHere();
  asked_.clear();
  askFailed_.clear();
  try {
    asked_ = sys::RestartRecords(registryRoot()).ask();
  } catch (const std::exception& e) {
    askFailed_ = e.what();
  }
  return seamLine;
}

std::optional<std::string> SetupCore::confirmAfterRestart() {
  // Each host signalled records what its restart did; one that stopped
  // since serves nothing, and one that records nothing within the wait
  // (stopped by a signal, hung) is told as not answering.
  const auto until = std::chrono::steady_clock::now() + restartWait;
  const sys::RestartRecords records(registryRoot());
  std::vector<std::string> kept, silent;
  for (;;) {
    kept.clear();
    silent.clear();
    const std::vector<sys::RestartOutcome> outcomes = asked_.empty() ? std::vector<sys::RestartOutcome>{}
                                                                     : records.outcomes();
    for (const sys::ListedHost& h : signalled_) {
      const sys::HostProcess p{h.pid, h.start, h.boot};
      const auto o = sys::outcomeOf(outcomes, p, asked_);
      if (!o) {
        if (sys::runsNow(p)) silent.push_back("进程 " + std::to_string(h.pid) + " 的Web服务器");
        continue;
      }
      if (!o->took)
        kept.push_back("Web服务器 " + o->site + "（进程 " + std::to_string(h.pid) + "）继续使用原来的数据库 " +
                       o->database + "：" + o->reason);
    }
    if (silent.empty() || std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (kept.empty() && silent.empty()) return std::nullopt;
  const std::string database = storedDatabase();
  std::string out = "数据库配置已保存，但";
  if (roleRefused_)
    out += roleRefusedText() + "，";
  else if (marksUnread_)
    out += "本程序无法读取数据库 " + database + "（" + sys::oneLine(*marksUnread_) + "），";
  out += "不是本安装的每台Web服务器都改用了数据库 " + database + "：";
  for (const std::string& line : kept) out += "\r" + line;
  const std::string waited = waitText(restartWait);
  for (const std::string& host : silent)
    out += "\r" + host + "在 " + waited + "内没有回应重新启动（" +
           (askFailed_.empty() ? "它可能被暂停或没有响应" : "无法在注册表存储中记下这次重新启动：" + askFailed_) +
           "），不知道它使用哪个数据库。";
  const std::optional<std::string>& back = wayBack_ ? wayBack_ : keptBack_;
  out += "\r注册表存储中保存的是数据库 " + database + " 的连接字符串：" +
         std::string(back ? "在运行下面回到现在的数据库的命令之前，" : "") +
         "以后每次启动Web服务器和每次备份都会使用它。";
  if (back) out += "\r\r" + *back;
  return out;
}

// The first start of a new installation's host that makes the store the
// tool looked for, when its data folder holds it as "registry".
static std::string newHostStep(const fs::path& registryRoot) {
  const fs::path store = storePathOf(registryRoot);
  if (store.filename() != "registry" || !store.has_parent_path())
    return "新的安装请先用 lumora-server 的 --data 指定它的数据文件夹，启动一次它的Web服务器，再设置它的数据库。";
  return commandStep("新的安装请先启动一次它的Web服务器，再设置它的数据库；要启动它，请运行", "lumora-server", registryRoot,
                     "--data " + shellWord(store.parent_path().string()));
}

std::optional<std::string> startProblem(const fs::path& registryRoot) {
  if (const auto problem = storeProblem(registryRoot)) return describe(*problem);
  // A store the tool made where no installation is would be one whose
  // places nobody has judged: the hosts' first start makes the store.
  std::error_code ec;
  if (fs::symlink_status(registryRoot / "registry", ec).type() == fs::file_type::not_found)
    return "注册表存储 " + registryRoot.string() +
           " 还不存在，这里没有Lumora安装，没有保存任何设置：请在本安装的文件夹中运行本程序，或用 "
           "LUMORA_REGISTRY_ROOT 指定本安装的注册表存储。" + newHostStep(registryRoot);
  const auto problem = folderProblem(registryRoot, MakeFolder::No);
  if (!problem) return std::nullopt;
  return "无法写入注册表存储 " + registryRoot.string() + (problem->why.empty() ? "" : "（" + problem->why + "）") +
         "：请让本程序的账户可以写入它，或用 LUMORA_REGISTRY_ROOT 指定本安装的注册表存储。";
}

fs::path ownExecutable() { return fs::read_symlink("/proc/self/exe"); }

fs::path restartScriptBeside(const fs::path& executable) {
  return executable.parent_path() / kRestartScriptName;
}

std::string restartFailureMessage(const RestartResult& r, const fs::path& script) {
  std::string why;
  switch (r.kind) {
    case RestartResult::Kind::Missing:
      why = "找不到重新启动Web服务的脚本 " + script.string() + "。";
      break;
    case RestartResult::Kind::NotStarted:
      why = "无法启动重新启动Web服务的脚本 " + script.string() + "（" + std::strerror(r.code) + "）。";
      break;
    case RestartResult::Kind::Killed:
      why = "重新启动Web服务失败，脚本被信号 " + std::to_string(r.code) + " 终止。";
      break;
    case RestartResult::Kind::Ended:
      if (r.code == kNoHostReached)
        return "没有找到本安装在本机运行的Web服务器，没有重新启动任何服务器。\r\r"
               "数据库配置已保存，请重新启动本安装的Web服务器，修改才会起作用。";
      why = "重新启动Web服务失败，脚本的退出码为 " + std::to_string(r.code) + "。";
      break;
  }
  return why + "\r\r数据库配置已保存，重新启动Web服务后修改才会起作用。";
}

namespace {

// Our environment with LUMORA_REGISTRY_ROOT naming `root`.
std::vector<std::string> environmentFor(const fs::path& root) {
  std::vector<std::string> env;
  constexpr std::string_view kName = "LUMORA_REGISTRY_ROOT=";
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).rfind(kName, 0) != 0) env.emplace_back(*e);
  std::error_code ec;
  const fs::path absolute = fs::absolute(root, ec);
  env.push_back(std::string(kName) + (ec ? root : absolute).lexically_normal().string());
  return env;
}

}  // namespace

RestartRun::RestartRun(const fs::path& script, Output output, const fs::path& registryRoot) {
  std::error_code ec;
  if (!fs::is_regular_file(script, ec)) {
    result_ = {RestartResult::Kind::Missing, 0};
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (output == Output::Discard) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  const std::string path = script.string();
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  std::vector<std::string> env;
  std::vector<char*> envp;
  if (!registryRoot.empty()) {
    env = environmentFor(registryRoot);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
  const int rc = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.empty() ? environ : envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    pid_ = -1;
    result_ = {RestartResult::Kind::NotStarted, rc};
  }
}

// The script is waited for even when the tool ends early, so it never
// lingers as a zombie of ours.
RestartRun::~RestartRun() {
  if (pid_ > 0) wait();
}

void RestartRun::collect(int status) {
  pid_ = -1;
  if (WIFEXITED(status)) {
    // posix_spawn reports a failed exec as exit 127 of the child.
    result_ = {RestartResult::Kind::Ended, WEXITSTATUS(status)};
  } else {
    result_ = {RestartResult::Kind::Killed, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
  }
}

bool RestartRun::poll() {
  if (pid_ <= 0) return true;
  int status = 0;
  const pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == 0) return false;
  if (r < 0) {
    if (errno == EINTR) return false;
    pid_ = -1;
    result_ = {RestartResult::Kind::NotStarted, errno};
    return true;
  }
  collect(status);
  return true;
}

RestartResult RestartRun::wait() {
  while (pid_ > 0) {
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      pid_ = -1;
      result_ = {RestartResult::Kind::NotStarted, errno};
      break;
    }
    collect(status);
  }
  return result_;
}

}  // namespace lumora::config::dblink
