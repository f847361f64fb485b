// The own-box search of the drafts and the sent box.
#include "messaging/mailboxes/own_box.h"

namespace lumora::messaging::mailboxes {
namespace {

namespace search = runtime::search;

constexpr search::Field kFields[] = {{runtime::maillist::kSubjectKind, "EmailSubject"}};

}  // namespace

runtime::maillist::BoxResult ownBox(runtime::PageContext& ctx, std::string_view status,
                                    std::string_view columns) {
  runtime::maillist::BoxResult r;
  r.terms = search::requestCriteria(ctx.request, kFields);
  search::ListQuery q;
  q.columns = std::string(columns) +
              ", (SELECT COUNT(*) FROM ZQ_EmailAttachments a WHERE a.EmailID = ZQ_Email.ZQID) AS Attached";
  q.from = "ZQ_Email";
  q.key = "ZQID";
  q.where = "EmailFrom = ? AND EmailStatus = ?";
  q.params = {ctx.session["UserName"], Value(std::string(status))};
  q.orderBy = "ZQID DESC";
  r.result = search::run(ctx.db(), q, search::conditionOf(r.terms, kFields), ctx.request["start"],
                         search::rowsPerPage(ctx));
  return r;
}

}  // namespace lumora::messaging::mailboxes
