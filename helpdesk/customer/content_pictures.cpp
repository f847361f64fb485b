// The pictures of customers' request contents.
#include "helpdesk/customer/content_pictures.h"

#include "helpdesk/request_access.h"
#include "runtime/access/accounts.h"
#include "runtime/access/customer_session.h"
#include "runtime/frame/startup.h"

namespace lumora::helpdesk::customer {
namespace {

// Rows of (uploader, request number): the uploader sees his own picture;
// a tied one opens by the request's rule.
runtime::FileAnswer openPicture(runtime::PageContext& ctx, const std::vector<runtime::FileRow>& rows) {
  const std::string customer = runtime::currentCustomer(ctx);
  for (const runtime::FileRow& row : rows) {
    if (!customer.empty() && !isStaffSession(ctx) && runtime::sameAccount(row[0].toText(), customer))
      return runtime::FileAnswer::Open;
    if (!row[1].isNull() && mayOpenRequest(ctx, row[1])) return runtime::FileAnswer::Open;
  }
  return runtime::FileAnswer::Closed;
}

}  // namespace

void PQHelpdeskupfile::pictureStored(runtime::PageContext& ctx, const std::string& storedName) {
  // Staff pictures open to staff as every editor picture does.
  if (isStaffSession(ctx)) return;
  // The editor's pages carry no start-up; this record needs the database.
  runtime::PQSysdbconn2I_init(ctx);
  ctx.db().execute("INSERT INTO QA_ContentPicture (PictureName, Uploader) VALUES (?, ?)",
                   {storedName, runtime::currentCustomer(ctx)});
}

void tieContentPictures(db::Connection& db, const Value& request, std::string_view customer,
                        std::string_view content) {
  for (const db::Row& row : db.query("SELECT PictureName FROM QA_ContentPicture WHERE " +
                                         runtime::accountIsSql("Uploader") + " AND QAID IS NULL",
                                     {std::string(customer)})) {
    const std::string name = row["PictureName"].toText();
    if (content.find("file/" + name) == std::string_view::npos) continue;
    db.execute("UPDATE QA_ContentPicture SET QAID = ? WHERE PictureName = ? AND QAID IS NULL", {request, name});
  }
}

void registerContentPictures(runtime::PageRegistry& pages) {
  pages.addFileListing("helpdesk.contentPictures",
                       {"QA_ContentPicture p LEFT JOIN QA_Manage m ON m.QAID = p.QAID",
                        "p.PictureName",
                        {"p.Uploader", "m.QANumber"},
                        "",
                        openPicture});
}

}  // namespace lumora::helpdesk::customer
