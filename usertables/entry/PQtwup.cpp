// The panorama field's picture dialog. Every picture it stores is listed as
// a panorama, which opens to staff; a customer's is listed with him, so
// that it opens to him in his profile as well.
#include "usertables/entry/pages.h"

#include "runtime/access/accounts.h"
#include "runtime/access/customer_session.h"
#include "runtime/frame/startup.h"

namespace lumora::usertables::entry {
namespace {

// Rows of (the customer who stored it; NULL for staff): staff open every
// panorama, a customer his own.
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
  // The receiver has opened the connection and recorded the uploader.
  const bool staff = runtime::isStaffSignedIn(ctx) && !ctx.session["UserName"].isBlank();
  ctx.db().execute("INSERT INTO Usr_Panorama (PictureName, Uploader) VALUES (?, ?)",
                   {storedName, staff ? Value::null() : Value(runtime::currentCustomer(ctx))});
}

void registerPanoramaPictures(runtime::PageRegistry& pages) {
  pages.addFileListing("usertables.panoramas", {"Usr_Panorama p", "p.PictureName", {"p.Uploader"}, "", openPanorama});
}

}  // namespace lumora::usertables::entry
