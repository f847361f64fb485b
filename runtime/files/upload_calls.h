// The one road of every file call a page makes in the upload folder (open,
// write, fsync, copy, stat, size, remove): whole steps, each counted in the
// folder where it waits, so that a folder whose file server does not answer
// holds up only what lies in it. Where the kernel tells the folder's changes
// (a local disk) a step runs on the page's thread; elsewhere (a file server
// other machines write) on a thread of this unit, while the page waits for
// it at most the bound, holding no connection. Used by the upload reader,
// the attachment store, the file-system helpers, the editor's picture
// receivers and the pages that send a stored file.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/http/folder_calls.h"
#include "platform/http/host.h"
#include "platform/value/value.h"
#include "runtime/files/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::files {

// A read in a folder that has not answered within the bound: the pages that
// send a stored file answer it as /file/ does (503).
class FolderNotAnswering : public std::runtime_error {
 public:
  FolderNotAnswering() : std::runtime_error("The folder of the file does not answer") {}
};

// The calls of a step made on the caller's own thread, in `folder`, while
// this lives. A call made while the thread holds a transaction open keeps
// every other writer waiting as long (db::waitOutsideTheDatabase: refused
// in the tests, reported where the folder's changes go untold). Past the
// bound a write is refused in its words ("Write to file failed.", before
// anything is written), a read with FolderNotAnswering.
class UploadCall {
 public:
  enum class Form { Read, Write };
  UploadCall(const std::filesystem::path& folder, Form form);
  UploadCall(const UploadCall&) = delete;
  UploadCall& operator=(const UploadCall&) = delete;

 private:
  http::FolderCalls calls_;
};

// Whether the folder does not answer now (no call is made).
bool uploadFolderNotAnswering(const std::filesystem::path& folder);

// The tests' judge: every call is checked against an open transaction,
// whatever the folder's file system, and one made inside one is refused
// (LUMORA_TEST_EVERY_UPLOAD_CALL for a server under test).
void judgeEveryUploadCall(bool on);

// A write in the upload folder that failed (a full disk, a folder that does
// not answer): the reader's words, 3004 "Write to file failed.", which a
// save page catches to tell the user in its own; never a path.
class UploadWriteFailed : public VbError {
 public:
  UploadWriteFailed() : VbError(3004, "Write to file failed.") {}
};
[[noreturn]] void uploadWriteFailed();

// A write step refused because its folder did not answer within the bound
// (or a step before it on the page did not): a failed write to the pages,
// told apart where what was committed stands (a rename after its commit).
class UploadWriteNotAnswered : public UploadWriteFailed {};

// How many steps in the folders of one file system (one file server) wait
// aside at once, those whose pages still wait and those left past the
// bound: a quarter of the page threads the host may set aside, so that one
// file server that stops leaves the rest to the others. Past it a page's
// step there is refused at once, as past the bound.
inline constexpr std::size_t kStepsAsideInOneFileSystem = http::kMaxExtraPageThreads / 4;

// The words of a page that sends a stored file its folder cannot give now
// (503); the file is not said to be missing.
inline constexpr std::string_view kFileNotReadableNow = "附件暂时无法读取，请稍后再试。";
[[noreturn]] void fileNotReadableNow(PageContext& ctx);

namespace detail {

// One step sent aside: the page and the unit's thread share it.
struct Aside {
  virtual ~Aside() = default;
  // Runs the step, keeping its outcome; never throws.
  virtual void run() noexcept = 0;
  std::string folder;
  UploadCall::Form form = UploadCall::Form::Read;
  bool judge = false;  // the folder's told judgement is to be made first
  std::vector<std::filesystem::path> makes;
  std::chrono::steady_clock::time_point since;
  unsigned long long fileSystem = 0;
  std::exception_ptr error;
  std::mutex m;
  std::condition_variable cv;
  bool done = false, left = false;
};

template <class R, class Step>
struct StepAside final : Aside {
  explicit StepAside(Step s) : step(std::move(s)) {}
  void run() noexcept override {
    try {
      if constexpr (std::is_void_v<R>)
        step();
      else
        result.emplace(step());
    } catch (...) {
      error = std::current_exception();
    }
  }
  R take() {
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<R>) return std::move(*result);
  }
  Step step;
  std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> result{};
};

enum class Road { Here, Aside, AsideJudged };
// Where a step in `folder` is made; past the bound (or after a step of the
// page left there) it throws as the step's form fails.
Road roadOf(const std::string& folder, UploadCall::Form form);
// Hands the step to a thread of the unit and waits for it, at most the
// bound from its start, holding no connection; past it the step is left
// and this throws as its form fails.
void sendAside(const std::shared_ptr<Aside>& step);
// Whether this thread is one of the unit's, running a step.
bool onStepThread();

// The tests': the steps aside now (waiting or left), a wait until there
// are none (false when the guard came first), and a share of their own
// (0: kStepsAsideInOneFileSystem).
std::size_t stepsAside();
bool waitUntilNoStepAside(std::chrono::milliseconds guard);
void setStepsAsideInOneFileSystem(std::size_t most);

}  // namespace detail

// One whole step of a page's file work in `folder`: a staged file's open,
// writes, fsync and close; a copy; a whole file's read; a rename with its
// folder's fsync; a removal; a look at what lies there. `step` holds copies
// of what it needs (paths, bytes), never the page's context, session,
// connection or answer, since it may outlive the page's wait. A page's steps
// run one after the other. Past the bound a Write step throws
// UploadWriteNotAnswered, a Read step FolderNotAnswering, and no later step
// of the page is made; the files `makes` names (a staged file no journal
// row lists yet) then go to the later removals once the step returns.
template <class Step>
auto uploadStep(const std::filesystem::path& folder, UploadCall::Form form, Step step,
                std::vector<std::filesystem::path> makes = {}) -> decltype(step()) {
  using R = decltype(step());
  if (detail::onStepThread()) return step();
  const std::string at = folder.lexically_normal().string();
  const detail::Road road = detail::roadOf(at, form);
  if (road == detail::Road::Here) {
    const UploadCall call(folder, form);
    return step();
  }
  const auto aside = std::make_shared<detail::StepAside<R, Step>>(std::move(step));
  aside->folder = at;
  aside->form = form;
  aside->judge = road == detail::Road::AsideJudged;
  aside->makes = std::move(makes);
  detail::sendAside(aside);
  return aside->take();
}

// The file as its folder holds it: the exact name, else the one that matches
// it in letter case (the folders on its way as spelled). For a step's body.
std::filesystem::path asStored(const std::filesystem::path& file);

// The whole stored file, read in one step; none when it is no regular
// file or cannot be read. A folder past the bound: FolderNotAnswering.
std::optional<std::string> readUpload(const std::filesystem::path& file);

// Removes the file, at once where its folder answers, else handed on to be
// removed once it does; never waits past the bound.
void removeNowOrLater(const std::filesystem::path& file);

}  // namespace lumora::runtime::files
