// The panorama field's picture dialog. A customer's picture is recorded
// with him, so that it opens to him in his profile as it opens to staff.
#include "usertables/entry/pages.h"

#include "runtime/access/accounts.h"
#include "runtime/access/customer_session.h"
#include "runtime/frame/startup.h"

namespace lumora::usertables::entry {
namespace {

// Rows of (uploader): staff open every panorama, a customer his own.
runtime::FileAnswer openPanorama(runtime::PageContext& ctx, const std::vector<runtime::FileRow>& rows) {
  if (ctx.session.get("islongin").toText() == "true" && !ctx.session.get("UserName").isBlank())
    return runtime::FileAnswer::Open;
  const std::string customer = runtime::currentCustomer(ctx);
  for (const runtime::FileRow& row : rows)
    if (!customer.empty() && runtime::sameAccount(row[0].toText(), customer)) return runtime::FileAnswer::Open;
  return runtime::FileAnswer::Closed;
}

}  // namespace

void PQtwup::pictureStored(runtime::PageContext& ctx, const std::string& storedName) {
  const std::string customer = runtime::currentCustomer(ctx);
  // Staff pictures open to staff as every editor picture does.
  if (customer.empty()) return;
  // The dialog carries no start-up; this record needs the database.
  runtime::PQSysdbconn2I_init(ctx);
  ctx.db().execute("INSERT INTO Usr_Panorama (PictureName, Uploader) VALUES (?, ?)", {storedName, customer});
}

void registerPanoramaPictures(runtime::PageRegistry& pages) {
  pages.addFileListing("usertables.panoramas", {"Usr_Panorama p", "p.PictureName", {"p.Uploader"}, "", openPanorama});
}

}  // namespace lumora::usertables::entry
