// The logic of the backup and restore tool QuellinBackUp apart from its
// screen: where the installation keeps its data, the backup sequence
// (both databases, the upload folder and the machine key into one
// archive), and the restore that checks everything before anything live
// changes. The screen, the command-line mode and the scheduler drive this.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/archive.h"
#include "backup/run_lock.h"
#include "config/quellin.h"
#include "config/store_places.h"
#include "platform/value/value.h"

namespace lumora::db {
class Connection;
}

namespace lumora::backup {

// Texts of the window and its messages.
inline constexpr std::string_view kWindowCaption = "Lumora移动办公系统备份/恢复工具";
inline constexpr std::string_view kTabBackup = "系统备份";
inline constexpr std::string_view kTabRestore = "系统还原";
inline constexpr std::string_view kFrameTarget = "备份目录";
inline constexpr std::string_view kFrameSchedule = "备份时间调度";
inline constexpr std::string_view kFrameSource = "选择还原文件";
inline constexpr std::string_view kButtonBrowse = "浏览...";
inline constexpr std::string_view kButtonBackupNow = "立即备份";
inline constexpr std::string_view kButtonAutoBackup = "自动备份";
inline constexpr std::string_view kButtonClose = "关闭";
inline constexpr std::string_view kButtonRestore = "还原";
inline constexpr std::string_view kMessageTitle = "系统提示";
// What a box says in place of what it cannot show whole.
inline constexpr std::string_view kShownAfterWindowAndLogged =
    "（太宽，窗口中放不下：窗口结束后在终端上完整地打印，也记在日志 QuellinBackUp.log 中）";
inline constexpr std::string_view kStatusReady = " 准备就绪";
inline constexpr std::string_view kBackupProgress = "\r\n正在进行数据备份，请稍候...";
inline constexpr std::string_view kAskBackup = "点击确定执行备份";
inline constexpr std::string_view kNoTarget = "对不起，请选择系统备份目录！";
inline constexpr std::string_view kBackupDone = "备份完成";
inline constexpr std::string_view kNoSource = "对不起，要还原的备份文件！";
inline constexpr std::string_view kAskRestore = "点击确定开始进行系统还原！";
inline constexpr std::string_view kRestoreDone = "系统成功还原";
inline constexpr std::string_view kRestoreFailed = "还原失败！";
inline constexpr std::string_view kSaveDialogTitle = "选择备份文件名";
inline constexpr std::string_view kOpenDialogTitle = "选择要还原的备份文件";
inline constexpr std::string_view kDialogFilter = "Quellin系统备份文件(*.tar.zst)|*.tar.zst";
inline constexpr std::string_view kDefaultArchiveName = "Quellin系统备份.tar.zst";
inline constexpr std::string_view kBackupRoutine = "Form1::cmdZip_Click";
inline constexpr std::string_view kRestoreRoutine = "Form1::cmdUnZip_Click";
// The status line of a restore, in the order the steps run.
inline constexpr std::string_view kStatusUnpacking = "  正在解压缩文件....";
inline constexpr std::string_view kStatusProduction = "  正在还原正式数据库文件....";
inline constexpr std::string_view kStatusProductionFailed = "  还原正式数据库文件失败....";
inline constexpr std::string_view kStatusProductionDone = "  还原正式数据库文件完成....";
inline constexpr std::string_view kStatusSample = "  正在还原样本数据库文件....";
inline constexpr std::string_view kStatusSampleFailed = "  还原样本数据库文件失败....";
inline constexpr std::string_view kStatusSampleDone = "  还原样本数据库文件完成....";
inline constexpr std::string_view kStatusAllDone = "  还原成功完成....";
// Texts of our own: a second run, and the archive path refused.
inline constexpr std::string_view kBusy = "另一个备份或还原正在进行，请稍后再试。";
inline constexpr std::string_view kTargetRefused =
    "备份文件不能放在上传文件夹、网站文件夹或数据库备份文件夹中。";
// What the next run did with a restore that was cut short, and why nothing
// else runs while one stands.
inline constexpr std::string_view kSettledBack =
    "上次还原在数据库还原之前中断，系统保持还原前的状态，暂存的还原文件已删除。";
// The same when some of the staging could not be removed (the lines after
// it name what, with the step).
inline constexpr std::string_view kSettledBackLeft = "上次还原在数据库还原之前中断，系统保持还原前的状态。";
inline constexpr std::string_view kStagingNotRemoved = "以下还原暂存或替换下来的文件无法删除：";
inline constexpr std::string_view kSettledForward = "上次还原在数据库还原之后中断，已用暂存的还原文件完成还原。";
inline constexpr std::string_view kSettleFailed = "上次中断的还原未能完成，下次运行本程序时将再试：";
inline constexpr std::string_view kJournalStands = "上次中断的还原尚未完成，不能备份或还原。";
inline constexpr std::string_view kRestoreUnfinished = "还原未能全部完成，下次运行本程序时将继续完成还原。";
// A journal that cannot be read, or no longer names its restore while a
// database holds a restore's mark, stands until the administrator acts:
// what the run says, what it kept and what to do.
inline constexpr std::string_view kJournalUnreadable = "上次还原的日志无法读取：";
inline constexpr std::string_view kJournalLostItsId = "上次还原的日志已损坏，看不出是哪一次还原：";
inline constexpr std::string_view kMarksRestoreAgain =
    "数据库中留有还原标记，那次还原可能已改动了数据库，系统可能只还原了一部分；没有删除、备份或还原任何文件。"
    "请删除这个日志，再用备份文件重新还原整个系统";
inline constexpr std::string_view kNoMarksRemoveJournal =
    "数据库中没有还原标记，那次还原没有改动数据库；没有删除任何文件。请删除这个日志后再运行本程序。";
inline constexpr std::string_view kMarksUnread =
    "无法读取数据库中的还原标记，没有删除任何文件：请确认数据库可以连接后再运行本程序。";
inline constexpr std::string_view kStagingKept = "暂存的还原文件保留在：";
// A restore's staging or aside copies that no journal names any more.
inline constexpr std::string_view kLeftWithoutJournal = "上次还原留下了以下暂存或替换的文件，但已没有还原日志";
// Followed by that the restore replaces them and how to run it (restoreAgain).
inline constexpr std::string_view kLeftAndMarked =
    "数据库中留有还原标记，上次还原可能只完成了一部分，不能备份：请用备份文件重新还原整个系统";
inline constexpr std::string_view kLeftUnmarked =
    "数据库中没有还原标记，系统保持还原前的状态；确认不再需要后，请删除这些文件。";
// A restore, or a settling that carried one forward, that found no host of
// the installation running on this machine to reopen the databases.
inline constexpr std::string_view kNoHostReached =
    "没有找到本安装在本机运行的Web服务器，没有通知任何服务器：请重新启动本安装的Web服务器，"
    "还原才会生效（较旧版本的数据库在重新启动时升级）。";

// A database of the pair that another installation's hosts serve, an
// archive whose databases are not this installation's, and a store whose
// upload folder is not the one its running hosts serve: refused before
// anything is saved or changed (a restore then says kRestoreChangedNothing).
inline constexpr std::string_view kForeignDatabase =
    "属于另一个安装（数据库中记着另一个注册表存储的编号），本程序不会备份或还原它："
    "同一数据库服务器上的 LumoraOA 和 LumoraOASample 属于同一个安装。若两个安装共用这一对数据库，"
    "请按 README 中“共用一对数据库的两个安装”一步，为其中一个安装换一个自己的数据库。";
inline constexpr std::string_view kNotThisInstallations = "不是本安装的数据库，本安装的数据库是：";
inline constexpr std::string_view kUploadFolderDiffers = "不是本安装正在运行的Web服务器使用的上传文件夹 ";
inline constexpr std::string_view kNothingBackedUp = "没有备份任何内容。";
// A backup that packed all there was but lacks files the databases list.
inline constexpr std::string_view kBackupIncomplete =
    "备份不完整：备份文件已写好，其中有数据库和上传文件夹中现有的全部文件，但缺少上面所说的文件。"
    "能找回的文件请放回上传文件夹后再备份；已丢失的，请修改或删除列出它们的记录。";
// A restore that ended before it changed anything, and one that may have
// changed a database whose marks could not be read.
inline constexpr std::string_view kRestoreChangedNothing = "还原没有改动本安装的任何数据库或文件，系统保持还原前的状态。";
// The upload files' staging could not be made on the upload folder's own
// file system, where every move of the restore must be a rename.
inline constexpr std::string_view kStagingUnplaced = "无法在上传文件夹所在的文件系统上放置还原的暂存文件：";
inline constexpr std::string_view kRestoreMayBeUnfinished =
    "无法读取数据库中的还原标记，不知道还原是否已改动数据库：下次运行本程序时将读取标记，完成还原或恢复还原前的状态。";
// A restore's mark in a database without any journal or staging left.
// Followed by how to run the restore (restoreAgain).
inline constexpr std::string_view kMarkedWithoutJournal =
    "数据库中留有还原标记，但已没有还原日志：上次还原可能只完成了一部分，不能备份：请用备份文件重新还原整个系统";
// A journal naming a path this tool never writes for this installation.
inline constexpr std::string_view kJournalForeignPath = "上次还原的日志已损坏，其中有本程序不会为本安装写下的";

// Registry values under the component's key: the tool's own, and the
// installation's folders that the server records.
inline constexpr std::string_view kSysBackUpValue = "SysBackUp";
using config::kSysPathValue;
using config::kUploadFolderValue;
using config::kWebFolderValue;

// Error numbers of the failure form "<n> Form1::cmdZip_Click <text>".
inline constexpr long kFileError = 75;  // "Path/File access error"

// Where one installation keeps what a backup takes.
struct Installation {
  std::filesystem::path registryRoot;
  std::filesystem::path systemFolder;  // syspath
  std::filesystem::path uploadFolder;
  std::optional<std::filesystem::path> webFolder;

  std::filesystem::path databaseFolder() const { return systemFolder / "database"; }
  std::filesystem::path keyFile() const;
  // The default archive path and the schedule's file.
  std::filesystem::path defaultArchive() const { return systemFolder / std::string(kDefaultArchiveName); }
  std::filesystem::path scheduleFile() const { return systemFolder / "sysconfig.xml"; }
};

using config::normaliseSysPath;

// This tool with its flags (shell words), as its lines print it for the
// reader to run: on the installation's store, by its full path.
std::string toolCommand(const Installation& where, std::string_view flags);
// A command that needs root as a step prints it: with sudo when this
// program runs as another account.
std::string asRoot(std::string_view command);
// `--auto` for the saved schedule: with the archive it would take instead
// (archiveInstead) when the saved archive's folder is gone, which it
// would refuse.
std::string autoCommand(const Installation& where);
// `words` that say to restore the whole system again, and the restore of
// the archive to run, which ends the line; when no archive is known, the
// words say how to name one (no command).
std::string restoreAgain(const Installation& where, std::string_view words, const std::string& archive = {});
// The step that has this build's service serve the saved schedule
// (--auto), after `before`, which ends its line.
std::string autoStep(const Installation& where, std::string_view before = {});
// The step that makes the hosts record their folders again, after a folder
// they do not serve is named: a line's last words and its command.
std::string restartToRecord(const Installation& where);
// What to do about files the databases list that the upload folder lacks,
// after "数据库列出的 N 个文件不在上传文件夹 X 中（例如 …）": `then`
// (what the run did) comes before the step that ends the line.
std::string uploadsMissingAdvice(const Installation& where, std::string_view then = {});

// A folder of the installation (its database folder) that this process
// cannot enter or write (`error`), named as such, in one line.
std::string installationFolderRefusal(const std::filesystem::path& folder, int error);
// A problem's text with a sentence of what the run did (kNothingBackedUp):
// after it; where its last line ends in a command, before the words of
// that step (after the sentence before them), else on a line of its own.
std::string thenSaid(std::string problem, std::string_view sentence);

// Reads the installation from the registry store. Throws VbError (the
// registry's "cannot open key" number) when syspath is missing.
Installation locateInstallation(const std::filesystem::path& registryRoot);

// The two databases and their members, production first.
struct DatabaseName {
  std::string database;  // LumoraOA
  std::string member;    // QuellinOA.backup
};
std::vector<DatabaseName> defaultDatabases();

// The databases of the connection text's server that the installation
// serves: for a text naming a database of the pair (`pair`, LumoraOA and
// LumoraOASample by default) both, else the one it names, in the
// production database's place. One whose mark names another store is
// another installation's; one without a mark is taken for its own.
struct OwnDatabases {
  std::vector<DatabaseName> own;     // the production database's place first
  std::vector<std::string> foreign;  // of the pair, another installation's
  // Of the pair, the other database that the server refuses this role
  // (config::refusedToThisRole), which its hosts never serve: passed over,
  // with the server's words.
  struct PassedOver {
    DatabaseName name;
    std::string words;
  };
  std::vector<PassedOver> passedOver;
  // The user the connection text names, for the words of one passed over.
  std::string user;
};
// A database of the run that cannot be read: which, and why.
class DatabaseUnread : public std::runtime_error {
 public:
  DatabaseUnread(std::string database, const std::string& why)
      : std::runtime_error(why), database_(std::move(database)) {}
  const std::string& database() const { return database_; }

 private:
  std::string database_;
};
// Throws DatabaseUnread when a database cannot be read (the partner too,
// but for a refusal of this role), else when the connection text cannot.
OwnDatabases ownDatabases(const Installation& where, const std::vector<DatabaseName>& pair);
// The line of a partner passed over: its name, the server's words, and
// that the hosts do not use it; `done`, what the run did without it.
std::string passedOverText(const OwnDatabases& databases, const OwnDatabases::PassedOver& p, std::string_view done);
// The refusal of a run over a pair of which one is another installation's.
std::string foreignDatabasesText(const std::vector<std::string>& foreign);

class Engine;
// The databases a backup packs, as its run looks at them first, before it
// writes anything: the connection text, the database it names, the
// installation's own databases and one engine for them all; `refusal`, the
// run's line, when the named database is gone, out of reach or without
// our schema, or one of the pair is another installation's. The tellers
// ask the same look, so that none says 0 for a run that fails on it.
struct LookedDatabases {
  std::string text, named;
  OwnDatabases found;
  std::shared_ptr<Engine> engine;
  std::optional<std::string> refusal;
};
LookedDatabases lookAtDatabases(const Installation& where, const std::vector<DatabaseName>& pair);

// Why the store's upload folder is not the one its running hosts serve
// (neither its path nor, by device and inode, another name of it), for the
// administrator, `then` (what the run did) before the step that ends the
// line; nullopt when it is.
std::optional<std::string> uploadFolderProblem(const Installation& where, std::string_view then = {});

// What another installation's store names, where it really lies, among
// the places a run writes (config/store_places.h): for a backup to
// `archive`, and a schedule that runs it, the system folder, the upload
// folder, the embedded databases' folder, the archive (and the owner its
// manifest records) and a database a twin of this installation serves; for
// a restore all of them but the archive. The refusal in one line with what to do; nullopt when none is.
// A schedule's start judges the upload folder's every folder too
// (walkUploads), and the whole folder of an archive it is about to record;
// a backup, which walks it as it packs, says so.
enum class UploadsWalked { Here, ByTheCaller };
std::optional<std::string> backupPlacesProblem(const Installation& where, const std::filesystem::path& archive,
                                               UploadsWalked walked = UploadsWalked::Here);
std::optional<std::string> restorePlacesProblem(const Installation& where);
// The store and the system folder alone, where every run of the tool writes
// first (its lock, log, state and pid files): judged before anything is.
std::optional<std::string> storeAndSystemProblem(const Installation& where);
// The owner an archive written now records: this store, and the archive
// where it really lies.
config::PlaceRecord archiveOwner(const Installation& where, const std::filesystem::path& archive);

// Every regular file below the upload folder, by its name below it
// ("a/b.doc"), in the order of its path's parts, links not followed and the
// restore's own folders at its top left out; the folders it could not read
// (list or search) and those gone while it read, apart, and the links (and
// whatever else is neither a file nor a folder) it passed over; or, at the
// first folder at any depth that is another installation's
// (config::InnerPlaces), the refusal in one line naming it, and no files.
// `before` is told each folder before it is listed.
struct UploadWalk {
  std::vector<std::string> files, links;
  std::vector<std::filesystem::path> unreadable, gone;
  std::optional<std::string> refusal;
};
// Without `names`, only the judgement: no file's or link's name is kept
// (a restore's walk of millions of files).
UploadWalk walkUploads(const Installation& where,
                       const std::function<void(const std::filesystem::path&)>& before = {}, bool names = true);

// The room of a file system: bytes free to this program, and its size.
struct DiskSpace {
  std::uint64_t free = 0, total = 0;
};
// The file system of the folder, as statvfs tells it.
DiskSpace diskSpaceOf(const std::filesystem::path& folder);

// The share of each file system a restore leaves free, in percent:
// LUMORA_RESTORE_RESERVE, a whole number from 0 to 100, 5 when unset;
// throws sys::SettingRefused for any other value.
inline constexpr std::string_view kReserveSetting = "LUMORA_RESTORE_RESERVE";
double restoreReserveFromEnvironment();

// Whose archive path a backup writes: one given by hand (--backup, 立即备份),
// or the schedule's saved path (--auto, 自动备份, the due run), whose
// refusals' steps mend it with --auto.
enum class ArchiveRoad { ByHand, Scheduled };

// Settings a caller may change: tests name other databases, limits and
// points where a failure is injected.
struct Options {
  ArchiveRoad road = ArchiveRoad::Scheduled;
  // The pair of the connection text's server (tests name others); which of
  // them, or which other database, is the installation's follows from the
  // connection text and the databases' marks (ownDatabases).
  std::vector<DatabaseName> databases = defaultDatabases();
  std::uint64_t maxMemberBytes = std::uint64_t(1) << 40;
  // What a restore's staging leaves free on each file system it writes to.
  double restoreReservePercent = restoreReserveFromEnvironment();
  // How the room of a folder's file system is read (diskSpaceOf when empty).
  std::function<DiskSpace(const std::filesystem::path&)> diskSpace;
  std::function<Date()> now;  // the system clock when empty
  // In a restore: before each member is staged ("stage:<member>"), before
  // each step that changes live data ("database:LumoraOA", "file:<name>",
  // "key"), once a database restore is under way ("applying:LumoraOA") and
  // once it has committed ("committed:LumoraOA"), once the old key is aside
  // ("key:aside") and the new key in place ("key:placed"), and before the
  // aside copies and the staging go ("cleanup"); the same in the next run
  // that carries a cut-short restore forward. In a backup, once a
  // database's copy is written under its temporary name
  // ("copied:LumoraOA"), once the archive is begun ("archive") and before
  // each member goes into it ("archive:<member>"). In the service, once it holds its lock ("held")
  // and before each wait ("waiting").
  // A throw there is a failure of that step.
  std::function<void(std::string_view step)> hook;
  // In a backup: its own work moved (bytes packed into the archive, a
  // database's copy grew), from the run's thread or a watcher beside it.
  std::function<void()> moved;
  // The schema version the program knows (the schema files' by default).
  std::optional<long long> programSchemaVersion;
  // The stored names that a database lists (pictures, attachments), read
  // through a connection that sees what its copy holds: a backup finds each
  // in the upload folder or says how many it missed where. Not asked when
  // empty.
  std::function<std::vector<std::string>(db::Connection& conn, const std::string& database)> listedUploads;
  // The records that list each of the names (a backup names them with each
  // file it lacks). Not asked when empty.
  std::function<std::map<std::string, std::vector<std::string>>(db::Connection& conn, const std::string& database,
                                                                const std::vector<std::string>& names)>
      listingRecords;
};

// The outcome shown to the user: message boxes in order.
struct Outcome {
  bool ok = false;
  std::vector<std::string> messages;
  // Why a step failed, where the boxes say only the outcome (for the
  // command line and the log).
  std::vector<std::string> details;
  // A backup whose archive was written without some files the databases
  // list (the messages name them): not ok, and not a failure either.
  bool incomplete = false;
  // What a backup could not read below the upload folder (folders and
  // files), once it walked it; unset when it ended before.
  std::optional<std::vector<std::filesystem::path>> unread = std::nullopt;
  // A due run ended at a folder that did not answer: that folder.
  std::string unanswered = {};
};

// The backup made whole: each of the installation's databases backed up
// (or recorded absent), then the archive written once and renamed, each
// upload file packed as it was measured for the manifest, and what went or
// changed since named at its end (a lacking file where a record lists it). Refused,
// saving nothing, while the store's upload folder is not its running
// hosts', a database of the pair is another installation's or the upload
// folder lacks every file the databases list. One that lacks some of them
// packs the rest, names each missing file with its records (details, the
// manifest) and ends incomplete with kBackupIncomplete. "备份完成" only when
// every step succeeded.
Outcome runBackup(const Installation& where, const std::filesystem::path& archive, const Options& options = {});

// What a restore says of an archive that lacks files: how many, the first
// of them with their records.
std::string lackedFilesText(const std::vector<Manifest::Missing>& missing);
// The records that list a file as a lacking file's line names them: the
// first few, and how many in all when there are more.
std::string recordsSaid(const std::vector<std::string>& records);

// The restore: verify and stage, then apply under its journal. `status`
// receives the status line's texts in order. Before the first database
// commits, a failure leaves the installation as it was; from then on the
// journal stays for the next run, which carries the restore forward.
Outcome runRestore(const Installation& where, const std::filesystem::path& archive,
                   const std::function<void(std::string_view)>& status = {}, const Options& options = {});

// What settling a cut-short restore did.
struct Settled {
  std::vector<std::string> lines;  // for the window and the log; none when nothing was found
  bool standing = false;           // its journal still stands: no backup or restore may run
  // No journal, but a restore's files and a mark it left: the installation
  // may be half restored, so no backup runs (a restore replaces it all).
  bool backupRefused = false;
  // Where the lines about what a restore left without a journal begin (the
  // end when there are none): a restore that completes replaces it.
  std::size_t leftoverFrom = static_cast<std::size_t>(-1);
};

// Settles a restore that was cut short, which its journal names: rolled
// back (the staging removed) when no database of the installation holds
// its mark, else carried forward from the staging (the databases without
// its mark restored again, the files and the key put in place, the aside
// copies removed; the hosts are then signalled). A journal that cannot be
// read, or lost the restore's id while a database holds a restore's mark,
// stands untouched; staging and aside copies that no journal names are
// listed with their sizes. A key step of an earlier version cut short is
// mended too. Every run and every start of the tool does this first; a run
// under way is left alone.
Settled settleInterruptedRestore(const Installation& where, const Options& options = {});

// The start of every backup and restore: the database folder made private,
// the run lock taken and a cut-short restore settled. The lock is null
// when another run holds it; a journal that still stands ends the lines
// with kJournalStands.
struct BegunRun {
  std::unique_ptr<RunLock> lock;
  Settled settled;
  // Without a lock: why, one line. kBusy while another run holds it; a
  // folder the account cannot enter or write is named as such.
  std::string refusal;
};
BegunRun beginRun(const Installation& where, const Options& options = {});

// Whether a cut-short restore may have left the machine key aside, for the
// settling to put back: its journal stands, or an earlier version's list
// names a key aside.
bool restoreMayMendKey(const Installation& where);

// Aside copies that a restore of an earlier version, killed, left behind,
// for the administrator.
std::vector<std::filesystem::path> leftoverAsideCopies(const Installation& where);

// Why `archive` may not be written, in one line, before anything is: it
// lies inside the upload or the database folder, or, links resolved,
// inside a folder a host of the installation serves (the store's list of
// them, or the web folder of a store without one), named with the host
// and when it recorded it; nullopt when it may.
// A place that cannot be told (a folder on its path the account may not
// enter) is refused as archiveFolderRefusal says.
// A symbolic link at the path itself (to a file, or to nothing), which the
// archive would replace, is refused naming where it leads, with the step of
// `road` that names that file itself when the backup would take it.
std::optional<std::string> targetRefusal(const Installation& where, const std::filesystem::path& archive,
                                         ArchiveRoad road = ArchiveRoad::Scheduled);
// Why `archive` may not be written for what lies at its path: anything but
// a regular file (a device, a FIFO, a socket, a folder; a link by what it
// leads to), in one line naming it and what it is; nullopt when nothing
// or a regular file lies there. targetRefusal asks it.
std::optional<std::string> archiveKindRefusal(const std::filesystem::path& archive);
// The archive a schedule may take in place of the saved one, whose folder is
// gone (left behind by a moved installation): where it went along with
// the installation's folders, else the default in the data folder, when
// the backup would take it; nullopt otherwise.
std::optional<std::filesystem::path> archiveInstead(const Installation& where);
// Whether a backup would take `archive` as it stands: its folder there, and
// nothing of the path refused (targetRefusal, archivePathProblem,
// archiveFolderProblem).
bool archiveTaken(const Installation& where, const std::filesystem::path& archive);
// Why the installation's account (the one root's tools write for, else this
// process's) cannot write the archive in its folder: one line naming the
// archive, the folder, the account and `why`, with the step.
std::string archiveFolderRefusal(const std::filesystem::path& archive, const std::filesystem::path& folder,
                                 const std::string& why);
// A system error in the tool's words: "磁盘已满" for ENOSPC, "只读文件系统"
// for EROFS, ...
std::string reasonInWords(int error);
// The line of a backup whose archive (written as `file`) could not be
// written for `error`: the path, the reason and what was kept.
std::string archiveWriteFailure(const std::filesystem::path& archive, const std::filesystem::path& file, int error);
// Whether that account may make the archive in its folder (enter it and
// write there), as the backup that writes it will need; nullopt when it may.
std::optional<std::string> archiveFolderProblem(const std::filesystem::path& archive);

// Signals the installation's hosts that run on this machine (the store's
// `hosts` list), as Resetweb.sh does, so they reopen the databases. Returns
// how many were reached.
int signalHosts(const std::filesystem::path& registryRoot);

// Records, in the store's record of archives (platform/sys/archive_record.h),
// the archive with the files it is written as (its partial file, the
// databases' copies' partial files), before any of them is made: the hosts
// answer none of them. Throws std::runtime_error with the text for the user
// when the record cannot be written.
void recordArchive(const Installation& where, const std::filesystem::path& archive,
                   const std::vector<DatabaseName>& databases = defaultDatabases());
// The file a database's copy is written as before it is renamed in.
std::filesystem::path databaseCopyPartialOf(const std::filesystem::path& copy);

}  // namespace lumora::backup
