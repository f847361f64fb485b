// The panorama field's picture dialog. A picture it stores opens to its
// uploader until a saved record holds it; then it is listed as a panorama,
// which opens to staff, and a customer's with him, so that it opens to him
// in his profile as well (listPanoramas).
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

void registerPanoramaPictures(runtime::PageRegistry& pages) {
  pages.addFileListing("usertables.panoramas", {"Usr_Panorama p", "p.PictureName", {"p.Uploader"}, "", openPanorama});
}

}  // namespace lumora::usertables::entry
