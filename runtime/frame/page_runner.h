// Runs one page class for one request under the page frame's rules: the
// end-page error ends it quietly, any other failure of the page method is
// reported in the standard form; then OnEndPage. Also the host's view of
// the pages (PageHandler).
#pragma once

#include "platform/http/host.h"
#include "runtime/frame/namespace.h"
#include "runtime/frame/page.h"
#include "runtime/frame/page_registry.h"

namespace lumora::runtime::frame {

void runPage(Environment& env, const PageRegistry::Entry& entry, Request& request,
             Response& response, Session& session);

// While the page this thread runs waits on slow work (a password hash, a
// call in the upload folder made aside): its connection, and that of each
// page that runs it, gives its engine handle back to the pool, when it can
// (db::Connection::handBack), and takes one again at its next statement.
// False when one of them keeps its handle (a transaction is open).
bool handBackPageConnection();

// The page this thread runs has left a wait past its bound (a step of its
// file work in a folder that did not answer): it makes no more such
// steps, and so do the pages that run it. Outside a page it marks nothing.
void markPageLeftAWait();
bool pageLeftAWait();

class Dispatcher final : public http::PageHandler {
 public:
  Dispatcher(Environment& env, const PageRegistry& pages) : env_(env), pages_(pages) {}
  bool isPage(std::string_view path) const override;
  bool servesMedia(std::string_view path) const override;
  bool servesScript(std::string_view path) const override;
  bool answersOtherOrigins(std::string_view path) const override;
  void run(Request& request, Response& response, Session& session) override;

 private:
  Environment& env_;
  const PageRegistry& pages_;
};

}  // namespace lumora::runtime::frame
