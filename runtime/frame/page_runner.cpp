// The page stub: creates the page class, calls I_init and OnEndPage.
#include "runtime/frame/page_runner.h"

#include <cstdlib>
#include <exception>

#include "platform/db/statement_count.h"

namespace lumora::runtime::frame {
namespace {

// The page's virtual folder, for MapPath: "/helpdesk/a.asp" -> "/helpdesk".
std::string folderOf(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

// Set for the page bench only: each page answers with the number of SQL
// statements it ran, so a page that reads one row at a time shows, how
// many of them may have written, so a page that writes on every view
// shows, how often it waited on the database server, and how often its
// shared-value updates had to read again.
bool countsStatements() {
  static const bool on = [] {
    const char* v = std::getenv("LUMORA_COUNT_STATEMENTS");
    return v && *v && std::string_view(v) != "0";
  }();
  return on;
}

// The page this thread runs, and the pages that run it.
struct CurrentPage;
thread_local CurrentPage* tPage = nullptr;
struct CurrentPage {
  PageContext& ctx;
  CurrentPage* outer;
  bool leftAWait = false;
  explicit CurrentPage(PageContext& c) : ctx(c), outer(tPage) { tPage = this; }
  ~CurrentPage() {
    tPage = outer;
    if (outer && leftAWait) outer->leftAWait = true;
  }
};

}  // namespace

bool handBackPageConnection() {
  bool all = true;
  for (CurrentPage* p = tPage; p; p = p->outer)
    if (p->ctx.conn && !p->ctx.conn->handBack() && !p->ctx.conn->handedBack()) all = false;
  return all;
}

void markPageLeftAWait() {
  if (tPage) tPage->leftAWait = true;
}

bool pageLeftAWait() { return tPage && tPage->leftAWait; }

void runPage(Environment& env, const PageRegistry::Entry& entry, Request& request,
             Response& response, Session& session) {
  Server server(env.settings.webRoot, folderOf(request.path()), env.settings.uploadRoot);
  PageContext ctx{env, request, response, session, env.application, server,
                  entry.library, entry.className};
  const CurrentPage current(ctx);
  std::unique_ptr<Page> page = entry.make();
  const long long statementsBefore = db::statementsOnThisThread();
  const long long writesBefore = db::writesOnThisThread();
  const long long writeTransactionsBefore = db::writeTransactionsOnThisThread();
  const long long tripsBefore = db::roundTripsOnThisThread();
  try {
    page->I_init(ctx);
  } catch (const EndPage&) {
    // The page stopped early; what it wrote stands.
  } catch (...) {
    const FailureInfo f = describeFailure(std::current_exception());
    reportError(ctx, "I_init", f.number, f.description);
  }
  try {
    page->OnEndPage();
  } catch (const std::exception& e) {
    env.log->error(entry.progId + " OnEndPage: " + e.what());
  }
  if (countsStatements()) {
    response.addHeader("X-Lumora-Statements", std::to_string(db::statementsOnThisThread() - statementsBefore));
    response.addHeader("X-Lumora-Writes", std::to_string(db::writesOnThisThread() - writesBefore));
    response.addHeader("X-Lumora-Write-Transactions",
                       std::to_string(db::writeTransactionsOnThisThread() - writeTransactionsBefore));
    response.addHeader("X-Lumora-Round-Trips", std::to_string(db::roundTripsOnThisThread() - tripsBefore));
    response.addHeader("X-Lumora-Shared-Retries", std::to_string(ctx.sharedOnDb ? ctx.sharedOnDb->retries() : 0));
  }
}

bool Dispatcher::isPage(std::string_view path) const { return pages_.byAddress(path) != nullptr; }

bool Dispatcher::servesMedia(std::string_view path) const {
  const auto* e = pages_.byAddress(path);
  return e && e->kind == PageKind::Media;
}

bool Dispatcher::servesScript(std::string_view path) const {
  const auto* e = pages_.byAddress(path);
  return e && e->kind == PageKind::Script;
}

bool Dispatcher::answersOtherOrigins(std::string_view path) const {
  const auto* e = pages_.byAddress(path);
  return e && e->kind == PageKind::SignIn;
}

void Dispatcher::run(Request& request, Response& response, Session& session) {
  const auto* e = pages_.byAddress(request.path());
  if (!e) {
    response.setStatus(404, "Not Found");
    response.write("Not Found");
    return;
  }
  runPage(env_, *e, request, response, session);
}

}  // namespace lumora::runtime::frame
