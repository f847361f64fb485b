// The one road of every file call a page makes in the upload folder (open,
// write, fsync, copy, stat, size, remove): each is made inside an UploadCall,
// which counts it in the folder where it waits, so that a folder whose file
// server does not answer holds up only what lies in it. Used by the upload
// reader, the attachment store, the file-system helpers, the editor's
// picture receivers and the pages that send a stored file.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/http/folder_calls.h"
#include "platform/value/value.h"
#include "runtime/files/namespace.h"

namespace lumora::runtime::files {

// A read in a folder that has not answered past the bound: the pages that
// send a stored file answer it as /file/ does (503).
class FolderNotAnswering : public std::runtime_error {
 public:
  FolderNotAnswering() : std::runtime_error("The folder of the file does not answer") {}
};

// The calls made in `folder` while this lives. A call made while the
// thread holds a transaction open keeps every other writer waiting as long
// (db::waitOutsideTheDatabase: refused in the tests, reported where the
// folder's changes go untold). Past the bound a write is refused in its
// words ("Write to file failed.", before anything is written), a read with
// FolderNotAnswering. Where the folder's changes go untold the page hands
// its connection back and the calls are made inside an http::SlowWork.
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

// One whole step of a page's file work in `folder`: a staged file's open,
// writes, fsync and close; a copy; a whole file's read; a rename with its
// folder's fsync; a removal; a look at what lies there. `step` holds copies
// of what it needs (paths, bytes), never the page's context, session,
// connection or answer, since it may outlive the page's wait. Past the
// bound a Write step throws UploadWriteFailed, a Read step
// FolderNotAnswering.
template <class Step>
auto uploadStep(const std::filesystem::path& folder, UploadCall::Form form, Step step) -> decltype(step()) {
  const UploadCall call(folder, form);
  return step();
}

// The whole stored file, read in its folder; none when it is no regular
// file or cannot be read. A folder past the bound: FolderNotAnswering.
std::optional<std::string> readUpload(const std::filesystem::path& file);

// Removes the file, at once where its folder answers, else handed on to be
// removed once it does; never waits on a folder that does not answer.
void removeNowOrLater(const std::filesystem::path& file);

}  // namespace lumora::runtime::files
