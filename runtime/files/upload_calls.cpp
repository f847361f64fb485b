// The one road of the pages' file calls in the upload folder.
#include "runtime/files/upload_calls.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/db/statement_count.h"
#include "platform/http/later_removals.h"
#include "platform/value/vb.h"
#include "runtime/frame/page_runner.h"

namespace lumora::runtime::files {
namespace {

constexpr std::string_view kWhat = "a file call in the upload folder";

std::atomic<bool> gEveryCall{[] {
  const char* v = std::getenv("LUMORA_TEST_EVERY_UPLOAD_CALL");
  return v && *v && std::string_view(v) != "0";
}()};

}  // namespace

UploadCall::UploadCall(const std::filesystem::path& folder, Form form) {
  const std::string at = folder.lexically_normal().string();
  if (gEveryCall.load(std::memory_order_relaxed)) {
    db::waitOutsideTheDatabase(kWhat);
    // A server under test refuses it as the tests' pages do, whatever it logs.
    if (db::openTransactionsOnThisThread() > 0)
      throw db::WaitInTransactionRefused(std::string(kWhat) + " waited while its thread held a database transaction open");
  }
  if (http::notAnswering(at)) {
    if (form == Form::Write) uploadWriteFailed();
    throw FolderNotAnswering();
  }
  const bool slow = !http::foldersChangesTold(at);
  if (slow) {
    db::waitOutsideTheDatabase(kWhat);
    // Another page takes the database handle while this one waits.
    frame::handBackPageConnection();
  }
  calls_.in(at, slow);
}

bool uploadFolderNotAnswering(const std::filesystem::path& folder) {
  return http::notAnswering(folder.lexically_normal().string());
}

void judgeEveryUploadCall(bool on) { gEveryCall.store(on, std::memory_order_relaxed); }

void uploadWriteFailed() { throw UploadWriteFailed(); }

std::optional<std::string> readUpload(const std::filesystem::path& file) {
  const UploadCall call(file.parent_path(), UploadCall::Form::Read);
  std::ifstream in(file, std::ios::binary);
  std::error_code ec;
  if (!in || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(bytes).str();
}

void removeNowOrLater(const std::filesystem::path& file) {
  // A file left while a transaction is open (a reader that ends inside
  // one) is not removed under it either.
  if (db::openTransactionsOnThisThread() > 0 || uploadFolderNotAnswering(file.parent_path())) {
    http::removeLater(file.string());
    return;
  }
  try {
    const UploadCall call(file.parent_path(), UploadCall::Form::Write);
    ::unlink(file.c_str());
  } catch (const UploadWriteFailed&) {
    http::removeLater(file.string());  // it stopped answering meanwhile
  }
}

}  // namespace lumora::runtime::files
