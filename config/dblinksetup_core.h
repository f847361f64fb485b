// The logic of the connection set-up tool DbLinkSetup, apart from its screen:
// the window's texts, reading the stored connection text into the form, the
// checks of OK, building and storing the text, and running the web-service
// restart script. The screen and the command-line mode both drive this. The
// form chooses the engine: the embedded database, a file in a folder (the
// data folder unless another is named), or a PostgreSQL server with its
// host, port, user and password.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/quellin.h"
#include "config/store_mark.h"
#include "config/store_places.h"
#include "platform/sys/registry_hosts.h"

namespace lumora::config::dblink {

// Texts of the set-up window, its wait window and its messages.
inline constexpr std::string_view kWindowCaption = "Lumora移动办公系统数据库配置";
inline constexpr std::string_view kFrameCaption = "数据库连接参数";
inline constexpr std::string_view kLabelEngine = "数据库类型";
inline constexpr std::string_view kOptionEmbedded = "嵌入式数据库";
inline constexpr std::string_view kOptionServer = "PostgreSQL服务器";
inline constexpr std::string_view kLabelFolder = "数据库位置";
inline constexpr std::string_view kLabelServer = "数据库服务器";
inline constexpr std::string_view kLabelPort = "数据库端口";
inline constexpr std::string_view kLabelUser = "数据库用户名";
inline constexpr std::string_view kLabelPassword = "数据库密码";
inline constexpr std::string_view kLabelConfirm = "密码确认";
inline constexpr std::string_view kLabelDatabase = "系统数据库";
inline constexpr std::string_view kOptionSample = "样本数据库";
inline constexpr std::string_view kOptionProduction = "正式数据库";
inline constexpr std::string_view kButtonOk = "确定(&O)";
inline constexpr std::string_view kButtonCancel = "取消(&C)";
inline constexpr std::string_view kLabelUrl = "网        址：";
inline constexpr std::string_view kLabelEmail = "电子信箱：";
inline constexpr std::string_view kWaitLine = "正在重新启动Web服务，请稍候......";
inline constexpr std::string_view kMessageTitle = "系统提示";
inline constexpr std::string_view kServerEmpty = "数据库服务器不能为空.";
inline constexpr std::string_view kUserEmpty = "数据库用户名不能为空.";
inline constexpr std::string_view kPortInvalid = "数据库端口必须是1到65535之间的数字.";
inline constexpr std::string_view kPasswordsDiffer = "两次输入的密码不一致，请重新输入.";
// "\r" breaks the line, as in the message boxes of the desktop.
inline constexpr std::string_view kRestartQuestion =
    "重新启动Web服务修改才能起作用，\r\r 是否需要重新启动 Web 服务？";
inline constexpr std::string_view kDoneRestarted = "数据库配置成功.";
inline constexpr std::string_view kDoneNotRestarted = "数据库配置成功，重新启动Web服务后修改才会起作用。";
// A switch not confirmed.
inline constexpr std::string_view kNothingSaved = "没有保存任何设置，数据库连接没有改变。";

inline constexpr std::string_view kProductionDatabase = "LumoraOA";
inline constexpr std::string_view kSampleDatabase = "LumoraOASample";
inline constexpr std::string_view kRestartScriptName = "Resetweb.sh";
// The restart script's status when it found no host of the installation
// running on this machine, and so signalled none.
inline constexpr int kNoHostReached = 3;

enum class Engine { Embedded, Server };
enum class Database { Sample, Production };
enum class Field { Server, Port, User, Password, Confirm };

// The window's fields as typed (untrimmed), the chosen engine and database.
// The stored password is never shown: both password fields left empty keep
// it (keepPassword), as an edit form's empty password means "unchanged".
struct Form {
  Engine engine = Engine::Embedded;
  std::string folder;  // the embedded database's folder; empty: the data folder
  std::string server;  // the PostgreSQL server's host
  std::string port;    // its port; empty: the client's default
  std::string user;
  std::string password;
  std::string confirm;
  Database database = Database::Sample;
  // A database of another name on the server (the command line's
  // --database): the installation's own, beside another's pair.
  std::string databaseName;
  bool keepPassword = false;
  // The marks of an installation gone for good are taken over (README).
  bool takeOver = false;
};

// A check of OK that failed: its message, where the focus goes and whether
// both password fields are emptied.
struct CheckFailure {
  std::string message;
  Field focus;
  bool clearPasswords = false;
};

// The first check of OK that fails, or nullopt. The embedded database
// needs none; a server of blanks passes.
std::optional<CheckFailure> checkForm(const Form& form);

// The form a stored text shows, without its password. An empty or
// unreadable text gives empty fields with the embedded engine and the
// sample database chosen.
Form formFromText(std::string_view text);

// Whether the stored text holds the password of the form's user on the
// form's server and port, the only one a save keeps.
bool holdsPasswordFor(std::string_view text, const Form& form);

// What a switch to a server's user whose password no one could be asked
// for (no terminal, or its input ended) says: none was stored, and one is
// needed where the server asks for it.
std::string passwordNotAsked(const Form& form);

// The five-part text, fields trimmed of blanks: "driver={sqlite};server=
// <folder>;database=LumoraOA or LumoraOASample;uid=;pwd=" with the folder
// resolved against the data folder, or "driver={postgresql};server=host[:
// port];database=...;uid=...;pwd=...". A value holding ";", "=", braces or
// edge blanks is written in braces ("pwd={a;b}").
std::string buildText(const Form& form, const std::filesystem::path& dataFolder);

// What the database a switch leads to holds, as far as the tool can tell.
enum class Holds {
  Nothing,  // new: no host has prepared it (no file, no tables)
  Data,     // prepared: data and accounts of its own
  OwnData,  // prepared, and marked by this installation's hosts
  Unknown,  // it could not be read
};

// What OK says before a switch to another database than the stored text
// names (another engine, server, folder or name): the database switched
// to is another one, and what it holds: a new one is empty with its own sa
// (and, on a line of its own, the command that prepares it and prints sa's
// password), one with data is served as it was left, with its own
// accounts; the data of the one served stays where it is; and on the last
// line the command that goes back to it, acting on the store at
// `registryRoot`, naming every value of the stored text but a password.
// Lines are broken with "\r". None when the database stays the same, or
// when nothing was stored before.
std::optional<std::string> switchNotice(std::string_view stored, std::string_view next, Holds holds,
                                        const std::filesystem::path& dataFolder,
                                        const std::filesystem::path& registryRoot);

// How long a restart's hosts are given to record what they did (a test
// setting shortens it).
inline constexpr std::chrono::milliseconds kRestartWait{30000};
inline std::chrono::milliseconds restartWait = kRestartWait;

// How long a restart waits at most for the test setting
// LUMORA_TEST_BEFORE_RESTART's file (the tests shorten it): left in a
// deployed environment, it holds no switch back for longer.
inline std::chrono::milliseconds seamWait{60000};

// The database every running host of this machine serves by its last
// restart record, as a connection text without a password; none when no
// host runs, one has no record, or they serve different ones.
std::optional<std::string> servedByTheHosts(const std::filesystem::path& registryRoot);

// The switch's way back to the database a host's restart record names (what
// the hosts serve), over the text stored now: the step the switch printed.
// None when the record names no database this tool can store again.
std::optional<std::string> wayBackTo(const std::string& recorded, const std::filesystem::path& registryRoot);

// How the tool judges the server's refusal of a connection to the database
// it looks at, by the code of the attempt that went furthest in the
// server's order: the password refused (28P01, by any attempt), no such
// database (3D000), this role refused for this database with the server's
// words (28000 from pg_hba.conf or a role without LOGIN, 42501 no
// CONNECT, 55000 not accepting connections), or any other failure (53300,
// no server, no code) told in its words.
enum class LookRefusal { Password, NoDatabase, Role, Other };
LookRefusal judgeLook(const db::DbError& e);

class SetupCore {
 public:
  // The data folder is the installation's (quellin::dataFolder()).
  explicit SetupCore(std::filesystem::path registryRoot);

  // Reads the stored text (the first run has none: empty) and returns the
  // form it shows. Throws VbError when the store cannot be read.
  Form load();
  // The text read at start, later the text written.
  const std::string& currentText() const { return current_; }

  // The folder a relative or empty embedded location is taken from.
  const std::filesystem::path& dataFolder() const { return dataFolder_; }
  const std::filesystem::path& registryRoot() const { return component_.root(); }

  // OK up to the question, storing nothing: the checks, and the text
  // built. A failed check empties both passwords where it says so. A
  // database that another installation serves, or the partner of one, is
  // refused as a check, with advice for `reader`.
  std::optional<CheckFailure> check(Form& form, MarkReader reader = MarkReader::CommandLine);
  // After a check that passed: the text stored protected (the databases'
  // marks taken over first where the form says so, an outside folder
  // claimed), or why it was not. Throws when the store cannot be written.
  std::optional<CheckFailure> store();
  // Both, for a command line: its flags are the confirmation.
  std::optional<CheckFailure> save(Form& form, MarkReader reader = MarkReader::CommandLine);

  // After a check of a switch to another database: what to say before the
  // switch takes (switchNotice), and its last line, the way back.
  const std::optional<std::string>& notice() const { return notice_; }
  const std::optional<std::string>& wayBack() const { return wayBack_; }

  // The line said when the upload folder the hosts serve did not answer
  // within their bound: the judgement went on without it.
  const std::optional<std::string>& uploadsUnanswered() const { return uploadsUnanswered_; }

  // Why the marks of the database could not be read when OK stored its
  // text (the database server is down): the hosts judge it at their restart.
  const std::optional<std::string>& marksUnread() const { return marksUnread_; }
  // What to say in place of the success after OK with marks unread and no
  // restart.
  std::string unreadMessage() const;
  // Just before the restart script runs: the running hosts counted, the
  // request they answer written. The line to say when the test seam was
  // waited for in vain.
  std::optional<std::string> restartBegins();
  // After the restart script ran: nullopt once every host counted has
  // recorded that it took the stored text, else what to say in place of
  // the success (each host that kept its database and why, each that did
  // not answer within restartWait, and the way back). Waits for them.
  std::optional<std::string> confirmAfterRestart();

 private:
  // The name of the database the stored text names; empty when unread.
  std::string storedDatabase() const;
  // Run by root for another account's installation: why that account
  // cannot write the embedded folder of `text`, before anything is
  // stored or claimed there.
  std::optional<std::string> embeddedFolderAccountRefusal(const std::string& text) const;

  // Looks at the upload folder once, aside and within the hosts' bound.
  void lookAtUploads();

  quellin component_;
  bool uploadsLooked_ = false;
  std::optional<std::string> uploadsUnanswered_;
  std::filesystem::path dataFolder_;
  std::string current_;
  // What the server says of a role it refuses for the database (28000)
  // when the marks were unread for that: the second opinion, or empty.
  std::string roleRefusedText() const;
  std::optional<std::string> marksUnread_;
  std::optional<std::string> roleRefused_;
  std::optional<std::string> notice_;
  std::optional<std::string> wayBack_;
  // The way back where no switch is said but the hosts may keep what they
  // serve: the same database under another role.
  std::optional<std::string> keptBack_;
  // What a check passed, for the store that follows it.
  struct Pending {
    std::string text;
    bool embedded = false;
    bool takeOver = false;
    PlaceReader reader = PlaceReader::CommandLine;
  };
  std::optional<Pending> pending_;
  std::vector<sys::ListedHost> signalled_;
  std::string asked_;
  std::string askFailed_;
};

// Whether a call the tool left past its bound still waits on a thread of
// its own: the tool then ends without waiting for it (_Exit).
bool callsLeftWaiting();

// The installation's store id, when it has one yet; never made here.
std::string existingStoreId(const std::filesystem::path& registryRoot);

// Why the tool cannot work on the registry store, in one line with what to
// do: it cannot be read or written, or the machine key of its protected
// text is gone, or there is no store yet (no installation: its hosts'
// first start makes it).
std::optional<std::string> startProblem(const std::filesystem::path& registryRoot);

// The program's own file, from /proc/self/exe.
std::filesystem::path ownExecutable();
// The restart script that belongs to a program: beside its executable.
std::filesystem::path restartScriptBeside(const std::filesystem::path& executable);

struct RestartResult {
  enum class Kind { Ended, Missing, NotStarted, Killed };
  Kind kind = Kind::Ended;
  int code = 0;  // exit status (Ended), signal (Killed), errno (NotStarted)
  bool ok() const { return kind == Kind::Ended && code == 0; }
};

// The message for a restart that did not succeed; the stored text stays.
std::string restartFailureMessage(const RestartResult& r, const std::filesystem::path& script);

// One run of the restart script, started at construction. Its input is
// /dev/null; its output goes to ours or (under the screen) to /dev/null.
// The registry store the tool wrote, when given, is the script's
// LUMORA_REGISTRY_ROOT (absolute), so it restarts that installation's hosts.
class RestartRun {
 public:
  enum class Output { Inherit, Discard };
  RestartRun(const std::filesystem::path& script, Output output, const std::filesystem::path& registryRoot = {});
  ~RestartRun();
  RestartRun(const RestartRun&) = delete;
  RestartRun& operator=(const RestartRun&) = delete;

  // True once the script has ended (or never started).
  bool poll();
  // Blocks until the script ends.
  RestartResult wait();
  const RestartResult& result() const { return result_; }

 private:
  void collect(int status);
  pid_t pid_ = -1;
  RestartResult result_;
};

}  // namespace lumora::config::dblink
