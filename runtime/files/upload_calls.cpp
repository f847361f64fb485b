// The one road of the pages' file calls in the upload folder.
#include "runtime/files/upload_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/db/statement_count.h"
#include "platform/http/http_util.h"
#include "platform/http/later_removals.h"
#include "platform/sys/local_files.h"
#include "platform/value/vb.h"
#include "runtime/frame/page_runner.h"

namespace lumora::runtime::files {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kWhat = "a file call in the upload folder";
// How often a page that waits on a step reads the calls' clock again (the
// tests move it on).
constexpr auto kLookAgain = std::chrono::milliseconds(50);
// How long a thread of the unit waits for another step before it ends.
constexpr auto kLinger = std::chrono::seconds(30);

std::atomic<bool> gEveryCall{[] {
  const char* v = std::getenv("LUMORA_TEST_EVERY_UPLOAD_CALL");
  return v && *v && std::string_view(v) != "0";
}()};

std::atomic<std::size_t> gShare{0};

thread_local bool tOnStepThread = false;

// A step inside a transaction keeps every other writer waiting as long.
void judgeTransaction() {
  db::waitOutsideTheDatabase(kWhat);
  // A server under test refuses it as the tests' pages do, whatever it logs.
  if (db::openTransactionsOnThisThread() > 0)
    throw db::WaitInTransactionRefused(std::string(kWhat) + " waited while its thread held a database transaction open");
}

[[noreturn]] void pastTheBound(UploadCall::Form form) {
  if (form == UploadCall::Form::Write) throw UploadWriteNotAnswered();
  throw FolderNotAnswering();
}

// The threads that run the steps sent aside: one for each step under way,
// so that a step that waits never holds up another; a thread that has had
// nothing to do for a while ends.
class StepThreads {
 public:
  static StepThreads& process() {
    static auto* threads = new StepThreads();  // never destroyed: its threads may outlive main
    return *threads;
  }

  // A place for a step in its file system's share; false past it.
  bool take(unsigned long long fileSystem) {
    const std::size_t most = gShare.load() ? gShare.load() : kStepsAsideInOneFileSystem;
    std::lock_guard lock(m_);
    std::size_t& n = inFileSystem_[fileSystem];
    if (n >= most) return false;
    ++n;
    ++aside_;
    return true;
  }

  void give(unsigned long long fileSystem) {
    {
      std::lock_guard lock(m_);
      if (const auto it = inFileSystem_.find(fileSystem); it != inFileSystem_.end() && --it->second == 0)
        inFileSystem_.erase(it);
      --aside_;
    }
    none_.notify_all();
  }

  // False when no thread could be had for it.
  bool start(const std::shared_ptr<detail::Aside>& step) {
    {
      std::lock_guard lock(m_);
      if (idle_ > queue_.size()) {
        queue_.push_back(step);
        more_.notify_one();
        return true;
      }
    }
    try {
      std::thread([this, step] {
        tOnStepThread = true;
        run(step);
        work();
      }).detach();
    } catch (const std::system_error& e) {
      http::detail::logError(std::string("no thread could be started for a step in the upload folder: ") + e.what());
      return false;
    }
    return true;
  }

  std::size_t aside() {
    std::lock_guard lock(m_);
    return aside_;
  }

  bool waitUntilNone(std::chrono::milliseconds guard) {
    std::unique_lock lock(m_);
    return none_.wait_for(lock, guard, [&] { return aside_ == 0; });
  }

 private:
  void work() {
    std::unique_lock lock(m_);
    for (;;) {
      ++idle_;
      const bool more = more_.wait_for(lock, kLinger, [&] { return !queue_.empty(); });
      --idle_;
      if (!more) return;
      std::shared_ptr<detail::Aside> step = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      run(step);
      lock.lock();
    }
  }

  void run(const std::shared_ptr<detail::Aside>& step) {
    {
      // Counted where it waits, as the page's own calls would be.
      http::FolderCalls calls;
      if (step->judge) http::foldersChangesTold(step->folder);
      calls.in(step->folder, true);
      step->run();
    }
    bool left;
    {
      std::lock_guard lock(step->m);
      step->done = true;
      left = step->left;
    }
    step->cv.notify_all();
    if (left) leftBehind(*step);
    give(step->fileSystem);
  }

  // A step whose page went on without it: what it made nobody records, and
  // what it would have told the page goes to the host's log.
  static void leftBehind(const detail::Aside& step) {
    for (const fs::path& file : step.makes) http::removeLater(file.string());
    if (!step.error) return;
    try {
      std::rethrow_exception(step.error);
    } catch (const std::exception& e) {
      http::detail::logError("a step in " + step.folder + " that its page left past the bound failed: " + e.what());
    } catch (...) {
      http::detail::logError("a step in " + step.folder + " that its page left past the bound failed");
    }
  }

  std::mutex m_;
  std::condition_variable more_, none_;
  std::deque<std::shared_ptr<detail::Aside>> queue_;
  std::size_t idle_ = 0, aside_ = 0;
  std::unordered_map<unsigned long long, std::size_t> inFileSystem_;
};

}  // namespace

UploadCall::UploadCall(const std::filesystem::path& folder, Form form) {
  const std::string at = folder.lexically_normal().string();
  if (gEveryCall.load(std::memory_order_relaxed)) judgeTransaction();
  if (http::notAnswering(at)) pastTheBound(form);
  const bool slow = !http::foldersChangesTold(at);
  if (slow) db::waitOutsideTheDatabase(kWhat);
  calls_.in(at, slow);
}

bool uploadFolderNotAnswering(const std::filesystem::path& folder) {
  return http::notAnswering(folder.lexically_normal().string());
}

void judgeEveryUploadCall(bool on) { gEveryCall.store(on, std::memory_order_relaxed); }

void uploadWriteFailed() { throw UploadWriteFailed(); }

void fileNotReadableNow(PageContext& ctx) {
  ctx.response.setStatus(503);
  ctx.response.write(kFileNotReadableNow);
  endPage();
}

namespace detail {

Road roadOf(const std::string& folder, UploadCall::Form form) {
  if (gEveryCall.load(std::memory_order_relaxed)) judgeTransaction();
  if (frame::pageLeftAWait() || http::notAnswering(folder)) {
    frame::markPageLeftAWait();
    pastTheBound(form);
  }
  // Known without a call: a judgement still to be made may wait on the
  // folder's file server too, and is made aside.
  const std::optional<bool> told = http::foldersChangesToldKnown(folder);
  if (told && *told) return Road::Here;
  db::waitOutsideTheDatabase(kWhat);
  return told ? Road::Aside : Road::AsideJudged;
}

void sendAside(const std::shared_ptr<Aside>& step) {
  StepThreads& threads = StepThreads::process();
  step->fileSystem = static_cast<unsigned long long>(http::detail::deviceHolding(step->folder));
  if (!threads.take(step->fileSystem)) {
    frame::markPageLeftAWait();
    pastTheBound(step->form);
  }
  // Another page takes the database handle while this one waits, and
  // another thread the pool's work.
  frame::handBackPageConnection();
  const http::SlowWork aside;
  step->since = http::callClockNow();
  if (!threads.start(step)) {
    threads.give(step->fileSystem);
    frame::markPageLeftAWait();
    pastTheBound(step->form);
  }
  std::unique_lock lock(step->m);
  while (!step->done) {
    if (http::callClockNow() - step->since > http::kNotAnsweringAfter) {
      step->left = true;
      lock.unlock();
      frame::markPageLeftAWait();
      pastTheBound(step->form);
    }
    step->cv.wait_for(lock, kLookAgain);
  }
}

bool onStepThread() { return tOnStepThread; }

std::size_t stepsAside() { return StepThreads::process().aside(); }

bool waitUntilNoStepAside(std::chrono::milliseconds guard) { return StepThreads::process().waitUntilNone(guard); }

void setStepsAsideInOneFileSystem(std::size_t most) { gShare.store(most); }

}  // namespace detail

fs::path asStored(const fs::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0 || errno != ENOENT) return file;
  const std::string name = file.filename().string();
  return http::detail::matchCaseless(file.parent_path(), {name}, true);
}

namespace {

// The whole file, read through one descriptor.
std::optional<std::string> readWhole(const fs::path& file) {
  // A FIFO left at the name is no file: its open does not wait for a writer.
  const int fd = ::open(asStored(file).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct Closed {
    int fd;
    ~Closed() { ::close(fd); }
  } closed{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::optional<std::string> bytes = sys::readUpTo(fd, static_cast<std::size_t>(st.st_size));
  // What it grew by since its status.
  while (bytes) {
    const std::optional<std::string> more = sys::readUpTo(fd, 16 * 1024);
    if (!more) return std::nullopt;
    if (more->empty()) break;
    *bytes += *more;
  }
  return bytes;
}

}  // namespace

std::optional<std::string> readUpload(const std::filesystem::path& file) {
  return uploadStep(file.parent_path(), UploadCall::Form::Read, [file] { return readWhole(file); });
}

void removeNowOrLater(const std::filesystem::path& file) {
  // A file left while a transaction is open (a reader that ends inside
  // one) is not removed under it either.
  if (db::openTransactionsOnThisThread() > 0 || frame::pageLeftAWait() ||
      uploadFolderNotAnswering(file.parent_path())) {
    http::removeLater(file.string());
    return;
  }
  try {
    uploadStep(file.parent_path(), UploadCall::Form::Write, [file] { ::unlink(file.c_str()); });
  } catch (const UploadWriteFailed&) {
    http::removeLater(file.string());  // it stopped answering meanwhile
  }
}

}  // namespace lumora::runtime::files
