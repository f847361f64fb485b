// An upload folder whose file server has stopped, while this lives: one
// call waits there (held by the hold seam), the calls' clock moved past the
// bound, so the folder is judged not answering; at the end the clock goes
// back and the call is let go. No time passes: the clock is moved.
#pragma once

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/http/folder_calls.h"
#include "runtime/files/upload_calls.h"
#include "testkit/page_test.h"

namespace lumora::testsupport {

class StalledUploads {
 public:
  explicit StalledUploads(const std::filesystem::path& folder) : held_(folder) {
    waiting_ = std::thread([file = folder / "held-by-the-stop"] {
      try {
        (void)runtime::files::readUpload(file);
      } catch (const runtime::files::FolderNotAnswering&) {
        // Its own wait past the bound, where the unit waits aside.
      }
    });
    held_.waitUntilHeld();
    http::detail::moveClock(kPast);
  }
  ~StalledUploads() {
    http::detail::moveClock(-kPast);
    held_.letGo();
    waiting_.join();
  }
  StalledUploads(const StalledUploads&) = delete;
  StalledUploads& operator=(const StalledUploads&) = delete;

 private:
  static constexpr std::chrono::milliseconds kPast =
      std::chrono::duration_cast<std::chrono::milliseconds>(http::kNotAnsweringAfter) + std::chrono::seconds(1);
  testkit::HeldFolder held_;
  std::thread waiting_;
};

}  // namespace lumora::testsupport
