// The page frame's shared parts: the page connection accessor, the end of a
// page and the standard error report with its event-log line.
#include "runtime/frame/page.h"

#include <exception>

#include "runtime/text/html.h"

namespace lumora::runtime::frame {
namespace {

// ADO's text for work on a connection that never opened.
constexpr long kClosedObject = 3704;
// A failure that carries no number of its own (an automation error).
constexpr long kUnspecified = -2147467259;

}  // namespace

db::Connection& PageContext::db() {
  if (!conn) throw VbError(kClosedObject, "Operation is not allowed when the object is closed.");
  return *conn;
}

void endPage() { throw EndPage{}; }

FailureInfo describeFailure(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const VbError& v) {
    return {v.number(), v.what()};
  } catch (const std::exception& x) {
    return {kUnspecified, x.what()};
  } catch (...) {
    return {kUnspecified, "Unspecified error"};
  }
}

void reportError(PageContext& ctx, std::string_view method, long number,
                 std::string_view description, int line) {
  ++ctx.failuresReported;
  const std::string routine = " Routine : " + ctx.pageClass + "." + std::string(method);
  // The log line first, then the page text; the page text is encoded so a
  // description carrying markup cannot run in the reader's browser.
  ctx.log().error(ctx.library + std::to_string(number) + " " + std::string(description) +
                  " LINE #" + std::to_string(line) + routine);
  ctx.response.write(" Error " + html::text(description) + " LINE" + std::to_string(line) +
                     routine);
}

}  // namespace lumora::runtime::frame
