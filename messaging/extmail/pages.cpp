// The page table of external mail accounts, receiving and mail signatures,
// and the listing of the pictures signatures show, which open to their
// owner (a mail that shows them lists them for its own readers).
#include "messaging/extmail/pages.h"

#include "runtime/files/own_pictures.h"
#include "runtime/frame/page_registry.h"

namespace lumora::messaging::extmail {

void registerSystemTwo(runtime::PageRegistry& pages) {
  pages.add<PQoaemailoption>("QuellinSystemTwo.PQoaemailoption", "/OA_EmailOption.asp");
  pages.add<PQoaemailoptiondo>("QuellinSystemTwo.PQoaemailoptiondo", "/OA_EmailOptionDo.asp");
  pages.add<PQoaemailoptionde>("QuellinSystemTwo.PQoaemailoptionde", "/OA_EmailOptionDel.asp");
  pages.add<PQOutpopmail>("QuellinSystemTwo.PQOutpopmail", "/OutEmail/PopMail.asp");
  pages.add<PQOutemailload>("QuellinSystemTwo.PQOutemailload", "/OutEmail/load.asp", runtime::Reach::Outsiders);
  pages.add<PQOutoaemailsignl>("QuellinSystemTwo.PQOutoaemailsignl", "/OutEmail/OA_EmailSignList.asp");
  pages.add<PQOutoaemailsign>("QuellinSystemTwo.PQOutoaemailsign", "/OutEmail/OA_EmailSign.asp");
  pages.add<PQOutoaemailsignd2>("QuellinSystemTwo.PQOutoaemailsignd2", "/OutEmail/OA_EmailSignDo.asp");
  pages.add<PQOutoaemailsignd>("QuellinSystemTwo.PQOutoaemailsignd", "/OutEmail/OA_EmailSignDel.asp");
  pages.addFileListing("mail.signaturePictures",
                       runtime::pictureListing(runtime::kSignaturePictures, [](runtime::PageContext& ctx) {
                         return runtime::readByOwner(ctx, "r.UserName");
                       }));
}

}  // namespace lumora::messaging::extmail
