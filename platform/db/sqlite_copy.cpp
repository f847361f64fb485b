// The backup API of SQLite for the backup tool.
#include "platform/db/sqlite_copy.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>

#include "platform/db/db.h"
#include "platform/db/sqlite_driver.h"
#include "platform/sys/pushed_writes.h"

namespace lumora::db {
namespace {

// ---- the copies' own file system: the default one, each call told

FileCalls* gCalls = nullptr;
// The file a copy writes on this thread, pushed to its disk as it grows.
thread_local const std::string* tPushed = nullptr;
// The name under which openFile asks for this file system; handles opened without it use the
// default one.
constexpr const char* kToldVfs = "lumora-told";

// Brackets one file call: before() on entry, after() with the same token on any way out. gCalls is
// read at both ends, so it must not change while a call is under way.
class Told {
 public:
  // SQLite opens temporary files without a name; the listener then gets an empty path.
  explicit Told(const char* path) : token_(gCalls ? gCalls->before(path ? path : "") : 0) {}
  ~Told() {
    if (gCalls) gCalls->after(token_);
  }
  Told(const Told&) = delete;
  Told& operator=(const Told&) = delete;

 private:
  std::uintptr_t token_;
};

// What SQLite sees as its file. base must stay the first member, since SQLite passes a
// sqlite3_file* that is cast back to this type. real points just behind the struct, into the same
// block of memory. pushFd -1 and push null mean that the file is not pushed.
struct ToldFile {
  sqlite3_file base;
  sqlite3_file* real;
  const char* path;  // SQLite keeps it until xClose
  int pushFd;
  sys::PushedWrites* push;
};

// Finds the default file system. This works only while ours is registered as a non-default one;
// otherwise each call would come back to itself without end.
sqlite3_vfs* realVfs() { return sqlite3_vfs_find(nullptr); }
sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<ToldFile*>(f)->real; }
const char* pathOf(sqlite3_file* f) { return reinterpret_cast<ToldFile*>(f)->path; }

// Our descriptor goes after the real xClose: on POSIX, closing any descriptor of a file drops the
// process's locks on it. Everything is released whatever xClose returned, and its code is passed
// on.
int toldClose(sqlite3_file* f) {
  auto* t = reinterpret_cast<ToldFile*>(f);
  int rc = SQLITE_OK;
  {
    const Told told(t->path);
    if (t->real->pMethods) rc = t->real->pMethods->xClose(t->real);
    if (t->pushFd >= 0) ::close(t->pushFd);
  }
  delete t->push;
  t->push = nullptr;
  t->pushFd = -1;
  return rc;
}
// The pattern of the forwarding calls here: announce the path, then call the real method with the
// real file, never with f, whose layout the default methods do not know. Result codes, short reads
// included, go back unchanged.
int toldRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
  const Told told(pathOf(f));
  return real(f)->pMethods->xRead(real(f), buf, n, at);
}
int toldWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
  auto* t = reinterpret_cast<ToldFile*>(f);
  const Told told(t->path);
  const int rc = t->real->pMethods->xWrite(t->real, buf, n, at);
  // Only bytes that were written are reported. With 4096-byte pages, page 3 arrives as offset 8192
  // and length 4096.
  if (rc == SQLITE_OK && t->push) t->push->wrote(static_cast<std::uint64_t>(at), static_cast<std::size_t>(n));
  return rc;
}
int toldTruncate(sqlite3_file* f, sqlite3_int64 size) {
  const Told told(pathOf(f));
  return real(f)->pMethods->xTruncate(real(f), size);
}
int toldSync(sqlite3_file* f, int flags) {
  const Told told(pathOf(f));
  return real(f)->pMethods->xSync(real(f), flags);
}
int toldFileSize(sqlite3_file* f, sqlite3_int64* size) {
  const Told told(pathOf(f));
  return real(f)->pMethods->xFileSize(real(f), size);
}
int toldLock(sqlite3_file* f, int level) {
  const Told told(pathOf(f));
  return real(f)->pMethods->xLock(real(f), level);
}
int toldUnlock(sqlite3_file* f, int level) {
  const Told told(pathOf(f));
  return real(f)->pMethods->xUnlock(real(f), level);
}
int toldCheckReservedLock(sqlite3_file* f, int* out) {
  const Told told(pathOf(f));
  return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int toldFileControl(sqlite3_file* f, int op, void* arg) {
  const Told told(pathOf(f));
  return real(f)->pMethods->xFileControl(real(f), op, arg);
}
// This one, the next and toldShmBarrier pass straight through, so the listener does not hear of
// them.
int toldSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int toldDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int toldShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  const Told told(pathOf(f));
  return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
}
int toldShmLock(sqlite3_file* f, int offset, int n, int flags) {
  const Told told(pathOf(f));
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void toldShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int toldShmUnmap(sqlite3_file* f, int remove) {
  const Told told(pathOf(f));
  return real(f)->pMethods->xShmUnmap(real(f), remove);
}
// When this yields a pointer, SQLite reads the page from mapped memory and no toldRead follows for
// it.
int toldFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
  const Told told(pathOf(f));
  return real(f)->pMethods->xFetch(real(f), at, n, out);
}
int toldUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
  const Told told(pathOf(f));
  return real(f)->pMethods->xUnfetch(real(f), at, p);
}

// Filled by position, so the order must match sqlite3_io_methods. Version 3 promises SQLite the
// shared-memory and fetch methods, which the default file system's files must therefore have as
// well.
const sqlite3_io_methods kToldMethods = {
    3,           toldClose,        toldRead,        toldWrite,        toldTruncate,   toldSync,
    toldFileSize, toldLock,        toldUnlock,      toldCheckReservedLock, toldFileControl, toldSectorSize,
    toldDeviceCharacteristics, toldShmMap, toldShmLock, toldShmBarrier, toldShmUnmap, toldFetch,
    toldUnfetch};

// SQLite supplies the memory, szOsFile bytes of it, and the real file takes the part behind
// ToldFile.
int toldOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  auto* t = reinterpret_cast<ToldFile*>(f);
  t->real = reinterpret_cast<sqlite3_file*>(t + 1);
  t->real->pMethods = nullptr;
  t->path = name;
  t->pushFd = -1;
  t->push = nullptr;
  // SQLite calls xClose on a file whose pMethods is set, even after a failed open. Null until the
  // real file has methods means that toldClose never runs on a file that was not set up.
  f->pMethods = nullptr;
  const Told told(name);
  const int rc = realVfs()->xOpen(realVfs(), name, t->real, flags, outFlags);
  // A file SQLite could not open it still closes, by its own methods.
  if (!t->real->pMethods) return rc;
  f->pMethods = &kToldMethods;
  // Matches the exact name SQLite passes, which is the full path. The copy's journal has another
  // name and is not pushed, nor is the source.
  if (rc == SQLITE_OK && name && tPushed && *tPushed == name) {
    // A descriptor of our own on the copy, for its pushes: the engine's
    // own is not ours to reach.
    t->pushFd = ::open(name, O_RDONLY | O_CLOEXEC);
    // Without a descriptor or memory the copy still goes on, only unpushed; toldClose closes the
    // descriptor either way.
    if (t->pushFd >= 0) t->push = new (std::nothrow) sys::PushedWrites(t->pushFd);
  }
  return rc;
}
int toldDelete(sqlite3_vfs*, const char* name, int syncDir) {
  const Told told(name);
  return realVfs()->xDelete(realVfs(), name, syncDir);
}
int toldAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  const Told told(name);
  return realVfs()->xAccess(realVfs(), name, flags, out);
}
int toldFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  const Told told(name);
  return realVfs()->xFullPathname(realVfs(), name, n, out);
}
// From here down the calls concern no database file, so they pass through untold.
void* toldDlOpen(sqlite3_vfs*, const char* name) { return realVfs()->xDlOpen(realVfs(), name); }
void toldDlError(sqlite3_vfs*, int n, char* out) { realVfs()->xDlError(realVfs(), n, out); }
void (*toldDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return realVfs()->xDlSym(realVfs(), h, sym); }
void toldDlClose(sqlite3_vfs*, void* h) { realVfs()->xDlClose(realVfs(), h); }
int toldRandomness(sqlite3_vfs*, int n, char* out) { return realVfs()->xRandomness(realVfs(), n, out); }
int toldSleep(sqlite3_vfs*, int micros) { return realVfs()->xSleep(realVfs(), micros); }
int toldCurrentTime(sqlite3_vfs*, double* out) { return realVfs()->xCurrentTime(realVfs(), out); }
int toldGetLastError(sqlite3_vfs*, int n, char* out) { return realVfs()->xGetLastError(realVfs(), n, out); }
int toldCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return realVfs()->xCurrentTimeInt64(realVfs(), out);
}

// Registered once, beside the default, which the rest of the program uses.
const char* toldVfs() {
  // Static because SQLite keeps the pointer it is given at registration and uses it for later
  // opens.
  static std::once_flag registered;
  static sqlite3_vfs vfs{};
  std::call_once(registered, [] {
    sqlite3_vfs* r = realVfs();
    // Version 2 covers xCurrentTimeInt64. The system-call members belong to version 3 and stay
    // unset.
    vfs.iVersion = 2;
    // Room for both structs in one block. On a 64-bit build ToldFile takes 40 bytes, so the real
    // file starts at byte 40, where toldOpen puts it with t + 1.
    vfs.szOsFile = static_cast<int>(sizeof(ToldFile)) + r->szOsFile;
    vfs.mxPathname = r->mxPathname;
    vfs.zName = kToldVfs;
    vfs.xOpen = toldOpen;
    vfs.xDelete = toldDelete;
    vfs.xAccess = toldAccess;
    vfs.xFullPathname = toldFullPathname;
    vfs.xDlOpen = toldDlOpen;
    vfs.xDlError = toldDlError;
    vfs.xDlSym = toldDlSym;
    vfs.xDlClose = toldDlClose;
    vfs.xRandomness = toldRandomness;
    vfs.xSleep = toldSleep;
    vfs.xCurrentTime = toldCurrentTime;
    vfs.xGetLastError = toldGetLastError;
    vfs.xCurrentTimeInt64 = toldCurrentTimeInt64;
    // The 0 keeps the default file system the default, which realVfs() depends on.
    sqlite3_vfs_register(&vfs, 0);
  });
  return kToldVfs;
}

// The copy's own file, pushed to its disk while this lives on the thread.
class PushedCopy {
 public:
  // tPushed points at the member, not at the caller's string, so it holds as long as this object
  // does. The destructor sets null and not an earlier value, so two must not be nested on one
  // thread.
  explicit PushedCopy(const std::string& path) : path_(path) { tPushed = &path_; }
  ~PushedCopy() { tPushed = nullptr; }
  PushedCopy(const PushedCopy&) = delete;
  PushedCopy& operator=(const PushedCopy&) = delete;

 private:
  std::string path_;
};

// SQLite usually hands back a handle even when opening fails, and that one must be closed too.
// Closing null does nothing. Copying a Handle would close the database twice.
struct Handle {
  sqlite3* db = nullptr;
  ~Handle() { sqlite3_close_v2(db); }
};

// Messages name no path: the caller knows which file it gave.
[[noreturn]] void failWith(sqlite3* db, const std::string& what) {
  throw DbError(kProviderError, what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// The system's error behind a failure of the file the copy writes; 0 when
// it is none of that file's (a lock, a read of the source).
int writeError(sqlite3* dst, int rc) {
  // The low byte is the primary code: SQLITE_IOERR_READ is 266, and 266 & 0xff is 10,
  // SQLITE_IOERR. Telling reads from writes needs the extended code, which openFile switches on.
  switch (rc & 0xff) {
    case SQLITE_FULL:
      return ENOSPC;  // the engine keeps no errno for a full disk
    case SQLITE_IOERR:
      if (rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ) return 0;
      [[fallthrough]];
    case SQLITE_CANTOPEN: {
      const int error = dst ? sqlite3_system_errno(dst) : 0;
      // Never 0 here, because the callers take 0 to mean that the copy's file was not at fault.
      return error != 0 ? error : EIO;
    }
  }
  return 0;
}

// A failure of the destination's file is told apart, with its errno.
[[noreturn]] void failWriting(sqlite3* dst, int rc, const std::string& what) {
  // The message is taken before anything else touches the handle. With no handle at all, the
  // code's general text has to do.
  const std::string said = what + ": " + (dst ? sqlite3_errmsg(dst) : sqlite3_errstr(rc));
  if (const int error = writeError(dst, rc); error != 0) throw CopyFileError(said, error);
  throw DbError(kProviderError, said);
}

void openFile(Handle& h, const std::string& path, int flags, const char* vfs = nullptr) {
  // h.db may be set on failure as well, which lets the message be read; the caller's Handle closes
  // it.
  if (const int rc = sqlite3_open_v2(path.c_str(), &h.db, flags, vfs); rc != SQLITE_OK) {
    // A file made here that cannot be made is the destination's failure.
    if (flags & SQLITE_OPEN_CREATE) failWriting(h.db, rc, "The database could not be opened");
    failWith(h.db, "The database could not be opened");
  }
  // A call that meets a lock waits up to 10 seconds before it reports SQLITE_BUSY.
  sqlite3_busy_timeout(h.db, 10000);
  sqlite3_extended_result_codes(h.db, 1);
  registerSqliteFunctions(h.db);
}

// With 32 pages a step, a source of 100 pages calls progress with 68, 36 and 4 remaining; the last
// step returns SQLITE_DONE and reports nothing. A negative pagesPerStep copies everything in one
// step, so progress is not called unless a step ends early with SQLITE_OK.
void copyAll(sqlite3* src, sqlite3* dst, const std::function<void(int, int)>& progress,
             int pagesPerStep) {
  sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
  if (!b) failWith(dst, "The copy could not start");
  int rc = SQLITE_OK;
  int busyRounds = 0;
  try {
    for (;;) {
      rc = sqlite3_backup_step(b, pagesPerStep);
      if (rc == SQLITE_DONE) break;
      // A lock held longer than a minute is a failure, not a wait.
      if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++busyRounds < 3000) {
        sqlite3_sleep(20);
        continue;
      }
      if (rc != SQLITE_OK) break;
      if (progress) progress(sqlite3_backup_remaining(b), sqlite3_backup_pagecount(b));
    }
  } catch (...) {
    // progress may throw, which is how a caller can stop the copy; the backup object has to be
    // released before the exception goes on.
    sqlite3_backup_finish(b);  // rolls the destination's transaction back
    throw;
  }
  // Called after failed steps too, since it frees the backup object. The steps' own rc is kept
  // apart and judged first.
  const int finish = sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE) {
    // A full disk leaves here as CopyFileError with ENOSPC, a lock that outlasted the wait as a
    // plain DbError.
    if (const int error = writeError(dst, rc); error != 0)
      throw CopyFileError(std::string("The copy failed: ") + sqlite3_errstr(rc), error);
    throw DbError(kProviderError, std::string("The copy failed: ") + sqlite3_errstr(rc));
  }
  // All pages may be copied and the end still fail, so both codes count.
  if (finish != SQLITE_OK) failWriting(dst, finish, "The copy failed");
}

}  // namespace

// The listener is not owned and must live until the copies are over. Null ends the telling. Set it
// while no copy or check is running.
void tellCopyCalls(FileCalls* calls) { gCalls = calls; }

void sqliteOnlineCopy(const std::string& from, const std::string& to) {
  // Must stand before the destination is opened, as toldOpen decides then whether to push.
  // Declared first, it also outlasts both handles.
  const PushedCopy pushed(to);
  Handle src, dst;
  openFile(src, from, SQLITE_OPEN_READONLY, toldVfs());
  openFile(dst, to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, toldVfs());
  // One step: the source's read transaction covers the whole copy, so a
  // writer meanwhile neither restarts it nor shows in it.
  copyAll(src.db, dst.db, {}, -1);
  char* err = nullptr;
  // The copy is a file of its own: no -wal beside it.
  if (const int rc = sqlite3_exec(dst.db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, &err); rc != SQLITE_OK) {
    // The text is not needed, as failWriting reads the message from the handle; freeing null is
    // harmless.
    sqlite3_free(err);
    failWriting(dst.db, rc, "The copy could not be closed");
  }
}

// Returns "ok", SQLite's own answer, for a sound file. Otherwise it gives the reason the file
// could not be checked, or up to 20 problems joined by "; ".
std::string sqliteCheck(const std::string& path) {
  {
    // This read bypasses SQLite, so it is announced by hand; the block ends the call before the
    // database is opened.
    const Told told(path.c_str());
    std::ifstream in(path, std::ios::binary);
    char header[16] = {};
    in.read(header, sizeof header);
    // The 16 bytes are the 15 characters and their closing NUL. A shorter file fails the read. The
    // test is needed because SQLite takes an empty file for an empty database, which would pass
    // the check.
    if (!in || std::memcmp(header, "SQLite format 3", 16) != 0) return "not an SQLite database";
  }
  Handle h;
  try {
    openFile(h, path, SQLITE_OPEN_READONLY, toldVfs());
  } catch (const DbError& e) {
    // A file that cannot be opened is a result of the check, not an exception for the caller.
    return e.what();
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h.db, "PRAGMA integrity_check(20)", -1, &st, nullptr) != SQLITE_OK)
    return sqlite3_errmsg(h.db);
  std::string out;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (!out.empty()) out += "; ";
    out += text ? text : "";
  }
  // If the check itself breaks off, its error replaces the problems gathered so far. It is read
  // before sqlite3_finalize, while it is still the handle's latest.
  if (rc != SQLITE_DONE) out = sqlite3_errmsg(h.db);
  sqlite3_finalize(st);
  return out;
}

std::unique_ptr<Connection> sqliteCopyReader(const std::string& path) { return openSqliteFileReadOnly(path); }

// Uses the default file system, so the listener hears nothing. A file that cannot be opened throws
// DbError instead of giving nullopt.
std::optional<long long> sqliteSchemaVersion(const std::string& path) {
  Handle h;
  openFile(h, path, SQLITE_OPEN_READONLY);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h.db, "SELECT MAX(Version) FROM OA_SchemaVersion", -1, &st, nullptr) !=
      SQLITE_OK)
    return std::nullopt;  // no such table: made before versions were kept
  std::optional<long long> v;
  // MAX over an empty table still returns one row, holding NULL; that stays nullopt and is not
  // turned into 0.
  if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
    v = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return v;
}

void sqliteCopyInto(const std::string& from, const std::string& live,
                    const std::function<void(int, int)>& progress) {
  Handle src, dst;
  openFile(src, from, SQLITE_OPEN_READONLY);
  // SQLITE_OPEN_CREATE makes the live file if it is not there, and also lets openFile report a
  // failure to open it as CopyFileError when the file is at fault.
  openFile(dst, live, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // The hosts' handles use WAL; keep the live file in it.
  sqlite3_exec(dst.db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
  // Small steps let progress be called along the way, and an exception from it ends the copy with
  // the live file's transaction rolled back.
  copyAll(src.db, dst.db, progress, 32);
}

}  // namespace lumora::db
